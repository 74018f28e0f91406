/*
 * Lets the player host a private room or join one by code. Both choices load the same scene, and
 * the code kept in OnlineModeSession is what sets them apart, so it must be cleared or stored
 * before loading. Start finds or makes that session and fills the code field from a pending
 * invitation or, failing that, from the session's code. Update waits until the screen is ready and
 * then shows, once, an error the session carries.
 */
#include "online/private_online_mode_question_controller.h"

#include "engine/render/button.h"
#include "engine/render/image.h"
#include "engine/render/input_field.h"
#include "engine/render/rect_transform.h"
#include "engine/render/text.h"
#include "engine/tween.h"
#include "online/online_mode_session.h"
#include "online/room_invitation.h"
#include "rules/game_controller.h"
#include "rules/unlocked_characters.h"
#include "staging/roster/character_configuration.h"
#include "staging/roster/character_pool.h"
#include "widgets/shared_roster.h"
#include "shell/localization.h"
#include "shell/localization_helper.h"
#include "shell/master_sfx_player.h"
#include "shell/scene_loader_manager.h"

using engine::Color;
using engine::Ease;
using engine::Ref;

namespace {
// Trims both ends and keeps inner spaces: for " AB 12\n" first is 1 and the last kept index is 5,
// so five characters, "AB 12", are returned. Text of nothing but whitespace must return early,
// since substr would throw on npos.
std::string Stripped(const std::string& text) {
  const char* space = " \t\r\n\f\v";
  auto first = text.find_first_not_of(space);
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(space) - first + 1);
}

// Opened from an invitation link, the screen comes first: the session that the name screen
// would have made takes the saved name and the fighter last chosen.
OnlineModeSession* SessionOfTheSavedPlayer() {
  auto* session = engine::GameObject::Create("OnlineModeSession")->AddComponent<OnlineModeSession>();
  if (auto* pool = SharedCharacterPool()) {
    int index = GameController::Load().characterIndex;
    // A saved index outside the pool falls back on the first fighter.
    auto* fighter = pool->Get(index >= 0 && index < pool->Length() ? index : 0);
    auto* config = fighter ? fighter->GetComponent<CharacterConfiguration>() : nullptr;
    // A fighter that isn't unlocked is not set; the session is then returned without one chosen
    // here.
    if (config && UnlockedCharacters::IsUnlocked(config->GetIdentifier())) session->SetPlayer(fighter);
  }
  return session;
}

engine::Text* ChildText(engine::GameObject* go) {
  if (!go) return nullptr;
  auto* t = go->transform.Find("Text");
  return t ? t->gameObject()->GetComponent<engine::Text>() : nullptr;
}
}  // namespace

void PrivateOnlineModeQuestionController::Start() {
  SceneController::Start();
  // The listener checks this reference before use, as the input field may still call it after the
  // controller is gone.
  Ref<PrivateOnlineModeQuestionController> self(this);
  if (codeInput) codeInput->onValueChanged.AddListener([self](const std::string&) {
    if (self) self->CodeInputChanged();
  });
  auto* session = engine::FindObjectOfType<OnlineModeSession>();
  if (!session) session = SessionOfTheSavedPlayer();
  // An invitation comes before a code left in the session. Each path settles the join button: by
  // CodeInputChanged when there is text to judge, or by disabling it directly.
  if (auto invited = room_invitation::TakePending(); invited && codeInput) {
    // Through the field's own rules, as if typed.
    codeInput->text.clear();
    codeInput->InsertText(*invited);
    CodeInputChanged();
  } else if (session && session->GetCode() && codeInput) {
    codeInput->text = *session->GetCode();
    CodeInputChanged();
  } else if (joinGameButton) {
    joinGameButton->interactable = false;
  }
}

void PrivateOnlineModeQuestionController::Localize() {
  using Online = Localization::tables::Online;
  LocalizationHelper::Translate(hostGameLabel.get(), Online::tableName, Online::Keys::hostGame);
  LocalizationHelper::Translate(enterCodeLabel.get(), Online::tableName, Online::Keys::code);
  LocalizationHelper::Translate(joinGameLabel.get(), Online::tableName, Online::Keys::joinGame);
}

void PrivateOnlineModeQuestionController::Update() {
  SceneController::Update();
  if (!isReady || errorChecked_) return;
  // Set before the session is looked up, so the check is made once and isn't repeated every frame
  // when there is no session or no error.
  errorChecked_ = true;
  auto* session = engine::FindObjectOfType<OnlineModeSession>();
  if (!session) return;
  if (auto message = session->GetError()) StartSequence(ShowError(*message));
}

void PrivateOnlineModeQuestionController::CodeInputChanged() {
  // Uses the same trimming as JoinRoom, so a code of spaces alone doesn't enable the button.
  if (joinGameButton) joinGameButton->interactable = codeInput && !Stripped(codeInput->text).empty();
}

void PrivateOnlineModeQuestionController::HostGame() {
  UIButtonSFX();
  // A code left from an earlier room would otherwise be carried into the new scene.
  if (auto* session = engine::FindObjectOfType<OnlineModeSession>()) session->ResetCode();
  if (auto* loader = engine::FindObjectOfType<SceneLoaderManager>()) loader->PrivateOnlineMode();
}

void PrivateOnlineModeQuestionController::JoinRoom() {
  UIButtonSFX();
  // The button is disabled for an empty code; a tap that still gets here changes nothing.
  std::string code = codeInput ? Stripped(codeInput->text) : "";
  if (code.empty()) return;
  if (auto* session = engine::FindObjectOfType<OnlineModeSession>()) session->SetCode(code);
  if (auto* loader = engine::FindObjectOfType<SceneLoaderManager>()) loader->PrivateOnlineMode();
}

// Fades the message in while it rises to its place, holds it, then plays the same movement
// backwards. The text is taken by value because the coroutine outlives the call.
engine::Sequence PrivateOnlineModeQuestionController::ShowError(std::string message) {
  auto* container = errorContainer.get();
  if (!container) co_return;
  container->SetActive(true);
  Ref<engine::Text> text(ChildText(container));
  Ref<engine::Image> image(container->GetComponent<engine::Image>());
  Ref<engine::RectTransform> rect(container->GetComponent<engine::RectTransform>());
  LocalizationHelper::Translate(text.get(), Localization::tables::Online::tableName, message);
  const Color clear{1, 1, 1, 0};
  // The colours and position are read before the first fade, as they serve both as its goal and as
  // the values restored at the end.
  Color textColor = text ? text->color : Color::White();
  Color imageColor = image ? image->color : Color::White();
  engine::Vec2 home = rect ? rect->anchoredPosition() : engine::Vec2{0, 0};
  // With a home height of 40 and a distance of 30, the message starts at 10 and rises to 40.
  engine::Vec2 below{home.x, home.y - errorAnimationDistance};
  // Capturing by reference works here because the locals live on in the coroutine across its
  // waits. The tween callbacks hold their own references instead, since they may run after it has
  // ended.
  auto fade = [&](Color textFrom, Color textTo, Color imageFrom, Color imageTo, engine::Vec2 from, engine::Vec2 to) {
    if (text)
      engine::Tween::Colour(text.get(), engine::Tween::Key("FadeIn{0}", text->GetInstanceID()), textFrom, textTo,
                            errorAnimationFadeTime, Ease::InOutQuad, [text](Color c) { if (text) text->color = c; });
    if (image) {
      engine::Tween::Colour(image.get(), engine::Tween::Key("FadeIn{0}", image->GetInstanceID()), imageFrom, imageTo,
                            errorAnimationFadeTime, Ease::InOutQuad, [image](Color c) { if (image) image->color = c; });
      // The movement is tied to the image, so a container without one fades its text in place.
      if (rect)
        engine::Tween::Vector2(image.get(), engine::Tween::Key("FadeUp{0}", image->GetInstanceID()), from, to,
                               errorAnimationFadeTime, Ease::InOutQuad,
                               [rect](engine::Vec2 p) { if (rect) rect->SetAnchoredPosition(p); });
    }
  };
  fade(clear, textColor, clear, imageColor, below, home);
  co_await engine::Wait(errorAnimationFadeTime);
  co_await engine::Wait(errorAnimationShowTime);
  fade(textColor, clear, imageColor, clear, home, below);
  co_await engine::Wait(errorAnimationFadeTime);
  // Puts back the exact starting values, because the next error reads them as its home position
  // and full colours.
  if (rect) rect->SetAnchoredPosition(home);
  if (text) text->color = textColor;
  if (image) image->color = imageColor;
  // Fetched anew, as the container may have been destroyed during the waits.
  if (auto* c = errorContainer.get()) c->SetActive(false);
}

void PrivateOnlineModeQuestionController::UIButtonSFX() {
  if (MasterSFXPlayer::_player) MasterSFXPlayer::_player->UISFX();
}
