#include "shell/ui_kit.h"

namespace ui {

using engine::Vec2;

engine::Canvas* MakeCanvas(const std::string& name, int sortingOrder) {
  auto* go = engine::GameObject::Create(name);
  go->tag = "Canvas";
  go->AddComponent<engine::RectTransform>();
  auto* canvas = go->AddComponent<engine::Canvas>();
  canvas->sortingOrder = sortingOrder;
  return canvas;
}

engine::RectTransform* MakeRect(const std::string& name, engine::Transform* parent, Vec2 anchor, Vec2 position,
                                Vec2 size) {
  auto* go = engine::GameObject::Create(name, parent);
  auto* rt = go->AddComponent<engine::RectTransform>();
  rt->Set(anchor, anchor, anchor, position, size);
  return rt;
}

engine::RectTransform* MakeStretched(const std::string& name, engine::Transform* parent) {
  auto* go = engine::GameObject::Create(name, parent);
  auto* rt = go->AddComponent<engine::RectTransform>();
  rt->Stretch();
  return rt;
}

engine::Image* MakeImage(const std::string& name, engine::Transform* parent, const std::string& spritePath,
                         Vec2 anchor, Vec2 position, Vec2 size, engine::Color color) {
  auto* rt = MakeRect(name, parent, anchor, position, size);
  auto* image = rt->gameObject()->AddComponent<engine::Image>();
  if (!spritePath.empty()) image->sprite = engine::Sprite::Load(spritePath);
  image->color = color;
  return image;
}

engine::Text* MakeText(const std::string& name, engine::Transform* parent, const std::string& text, Vec2 anchor,
                       Vec2 position, Vec2 size, float fontSize, engine::Color color) {
  auto* rt = MakeRect(name, parent, anchor, position, size);
  auto* t = rt->gameObject()->AddComponent<engine::Text>();
  t->text = text;
  t->fontSize = fontSize;
  t->color = color;
  t->raycastTarget = false;
  t->bestFit = true;
  t->minSize = fontSize * 0.4f;
  return t;
}

engine::Button* MakeButton(const std::string& name, engine::Transform* parent, const std::string& spritePath,
                           Vec2 anchor, Vec2 position, Vec2 size, std::function<void()> onClick,
                           engine::Color color) {
  auto* image = MakeImage(name, parent, spritePath, anchor, position, size, color);
  auto* button = image->gameObject()->AddComponent<engine::Button>();
  if (onClick) button->onClick.AddListener(std::move(onClick));
  return button;
}

engine::Text* AddCaption(engine::Component* on, const std::string& text, float fontSize, engine::Color color) {
  auto* rt = MakeStretched("Text", on->transform());
  rt->Stretch(12);
  auto* t = rt->gameObject()->AddComponent<engine::Text>();
  t->text = text;
  t->fontSize = fontSize;
  t->color = color;
  t->raycastTarget = false;
  t->bestFit = true;
  t->minSize = fontSize * 0.4f;
  t->outlineWidth = 4;
  t->outlineColor = kInk;
  return t;
}

}  // namespace ui
