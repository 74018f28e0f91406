// The private room's tests: the game entered from the question screen (hosting or joining), and
// small reads of what its screen shows.
#pragma once
#include <nlohmann/json.hpp>

#include "engine/net/socket_manager.h"
#include "engine/render/button.h"
#include "engine/render/input.h"
#include "engine/render/text.h"
#include "engine/scene.h"
#include "engine/settings.h"
#include "online/online_mode_session.h"
#include "online/private_online_controller.h"
#include "online/private_online_mode_question_controller.h"
#include "online_fixture.h"
#include "shell/scene_loader_manager.h"

using Json = nlohmann::ordered_json;

namespace private_room {
// Searches the scene on each call, so a test that outlives a scene change doesn't keep an old
// pointer; the result is null when no controller is found.
inline PrivateOnlineController* PrivateController() {
  return engine::FindObjectOfType<PrivateOnlineController>();
}

// False when no object has that name, otherwise whatever the input layer reports for the tap.
inline bool Tap(const std::string& name) {
  auto* go = engine::World::Get().Find(name);
  return go && engine::Input::Tap(go);
}

inline std::string TextOf(const std::string& name) {
  auto* go = engine::World::Get().Find(name);
  auto* t = go ? go->GetComponent<engine::Text>() : nullptr;
  return t ? t->text : "<none>";
}

}  // namespace private_room
using namespace private_room;

class PrivateOnlineTest : public OnlineTest {
 protected:
  // An empty code hosts; "ZZZZ2222" is stored in the session and joins. A failed assertion here
  // ends only this helper, not the calling test.
  void EnterFromQuestion(const std::string& serverUrl, const std::string& code) {
    engine::Settings::Set("serverUrl", serverUrl);
    auto* s = MakeSession("Hoster", "girlsan");
    if (!code.empty()) s->SetCode(code);
    StartAt(SceneLoaderManager::SceneNames::PrivateOnlineModeQuestion);
    auto* question = engine::FindObjectOfType<PrivateOnlineModeQuestionController>();
    ASSERT_TRUE(RunUntil([&] { return question->isReady; }));
    if (code.empty())
      question->HostGame();
    else
      question->JoinRoom();
    // Waits for the controller as well as the scene name, because callers dereference it at once;
    // the doors may still be closed.
    ASSERT_TRUE(RunUntil([] {
      return engine::SceneManager::ActiveSceneName() == "PrivateOnlineMode" && PrivateController();
    })) << engine::SceneManager::ActiveSceneName();
  }
  OnlineModeSession* Session() { return engine::FindObjectOfType<OnlineModeSession>(); }
};
