#include "shell/popups.h"

#include <vector>

#include "engine/object.h"
#include "shell/scene_loader_manager.h"

namespace {

struct OpenPopup {
  engine::Ref<engine::GameObject> root;  // a pop-up that goes with its scene reads as closed
  std::function<void()> close;
};

std::vector<OpenPopup>& Stack() {
  static std::vector<OpenPopup> open;
  return open;
}

void DropClosed() {
  auto& open = Stack();
  std::erase_if(open, [](const OpenPopup& p) { return !p.root || !p.root->activeInHierarchy(); });
}

}  // namespace

void Popups::Opened(engine::GameObject* root, std::function<void()> close) {
  if (!root) return;
  Closed(root);
  Stack().push_back({engine::Ref<engine::GameObject>(root), std::move(close)});
  // A pop-up takes one back key more before the screen's own: a web page keeps an entry for it.
  SceneLoaderManager::ReportHistoryDepth();
}

void Popups::Closed(engine::GameObject* root) {
  size_t before = Stack().size();
  std::erase_if(Stack(), [root](const OpenPopup& p) { return !p.root || p.root.get() == root; });
  if (Stack().size() != before) SceneLoaderManager::ReportHistoryDepth();
}

bool Popups::CloseTopmost() {
  DropClosed();
  auto& open = Stack();
  if (open.empty()) return false;
  OpenPopup top = std::move(open.back());
  open.pop_back();
  if (top.close) top.close();
  SceneLoaderManager::ReportHistoryDepth();
  return true;
}

bool Popups::AnyOpen() {
  DropClosed();
  return !Stack().empty();
}

int Popups::OpenCount() {
  DropClosed();
  return static_cast<int>(Stack().size());
}

void Popups::ResetForTests() { Stack().clear(); }
