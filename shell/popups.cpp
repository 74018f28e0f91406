#include "shell/popups.h"

#include <vector>

#include "engine/object.h"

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
}

void Popups::Closed(engine::GameObject* root) {
  std::erase_if(Stack(), [root](const OpenPopup& p) { return !p.root || p.root.get() == root; });
}

bool Popups::CloseTopmost() {
  DropClosed();
  auto& open = Stack();
  if (open.empty()) return false;
  OpenPopup top = std::move(open.back());
  open.pop_back();
  if (top.close) top.close();
  return true;
}

bool Popups::AnyOpen() {
  DropClosed();
  return !Stack().empty();
}

void Popups::ResetForTests() { Stack().clear(); }
