#include "staging/roster/fighter_rig.h"

#include "staging/staging_hooks.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/anim/animator.h"
#include "engine/assets.h"
#include "engine/log.h"
#include "engine/render/canvas.h"
#include "engine/render/image.h"
#include "engine/render/rect_transform.h"
#include "engine/render/sprite_renderer.h"

using nlohmann::json;

namespace roster {
namespace {

// The rig file is read once; a missing or broken file leaves an empty rig (logged), and no
// fighter can be built.
const json& Rig() {
  static const json rig = [] {
    std::ifstream in(engine::AssetPath("assets/art/rig.json"));
    json j = json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.contains("characters")) {
      engine::LogError("roster: assets/art/rig.json is missing or broken");
      return json::object({{"characters", json::object()}, {"order", json::array()}});
    }
    return j;
  }();
  return rig;
}

// The pointer leads into the static rig, so it stays valid as long as the rig does; callers test
// it for null.
const json* Character(const std::string& id) {
  auto& chars = Rig()["characters"];
  auto it = chars.find(id);
  return it == chars.end() ? nullptr : &*it;
}

// Parts rasterized at the rig's 100 per unit would be magnified and soft at the fight camera.
engine::Sprite PartSprite(const json& p) {
  engine::Vec2 pivot{p["pivot"][0].get<float>(), p["pivot"][1].get<float>()};
  // Sizes in the rig are world units, so raising pixels per unit and design size together leaves
  // the world size alone: at a rig scale of 100, a side of 0.5 becomes 80 pixels at 160 per unit.
  float ppu = Rig().value("pixelsPerUnit", 100.f) * kFightRasterBoost;
  engine::Vec2 design{};
  if (p.contains("size")) design = {p["size"][0].get<float>() * ppu, p["size"][1].get<float>() * ppu};
  else ppu /= kFightRasterBoost;  // the SVG's own size then, at the rig's own scale
  return engine::Sprite::Load(p["sprite"].get<std::string>().insert(0, "assets/"), ppu, pivot, design);
}

}  // namespace

void FighterRig::CollectDraws(engine::DrawList& list) {
  auto* body = GetComponent<engine::SpriteRenderer>();
  engine::Color tint = body ? body->color : engine::Color::White();
  int base = body ? body->sortingOrder : sortingOrder;
  std::string layer = body ? body->sortingLayerName : sortingLayerName;
  if (tint.a <= 0) return;
  // A see-through figure is drawn whole first and faded as one picture, so that its limbs do
  // not show through its body.
  bool fading = tint.a < 1 && !list.inGroup();
  if (fading) {
    // The group takes the body's place in the drawing order and carries the whole alpha, so the
    // tint goes on with alpha 1; kept at 0.5, it would fade the pieces a second time, to 0.25.
    // Inside a group that is already open, each piece is multiplied by the alpha instead.
    list.BeginGroup({engine::SortingLayers::Rank(layer), base}, engine::Color::White().WithAlpha(tint.a));
    tint.a = 1;
  }
  // Draw with the figure's tint and order for this call only; the parts keep their own values
  // for the animations and the fighter's code.
  auto drawAsFigure = [&](engine::SpriteRenderer* sr, int order) {
    engine::Color own = sr->color;
    int ownOrder = sr->sortingOrder;
    std::string ownLayer = sr->sortingLayerName;
    sr->color = {own.r * tint.r, own.g * tint.g, own.b * tint.b, own.a * tint.a};
    sr->sortingOrder = order;
    sr->sortingLayerName = layer;
    sr->CollectDraws(list);
    sr->color = own;
    sr->sortingOrder = ownOrder;
    sr->sortingLayerName = ownLayer;
  };
  if (body && body->isActiveAndEnabled()) {
    // The body's colour is already the tint, so it is drawn as white; otherwise a red of 0.5 would
    // be multiplied by itself and come out as 0.25.
    engine::Color own = body->color;
    body->color = engine::Color::White();
    drawAsFigure(body, base);
    body->color = own;
  }
  for (auto* part : gameObject()->GetComponentsInChildren<RigPart>()) {
    auto* sr = part->GetComponent<engine::SpriteRenderer>();
    // The part's renderer is disabled on purpose, so only the object's activity decides whether it
    // shows.
    if (!sr || !part->gameObject()->activeInHierarchy()) continue;
    drawAsFigure(sr, base + part->orderOffset);
  }
  if (fading) list.EndGroup();
}

std::vector<std::string> CharacterIds() {
  std::vector<std::string> ids;
  for (auto& id : Rig().value("order", json::array())) ids.push_back(id.get<std::string>());
  return ids;
}

std::string DisplayName(const std::string& identifier) {
  const json* c = Character(identifier);
  if (!c) return std::string();
  // A title rather than a name is said in the player's language.
  std::string entry = c->value("nameEntry", std::string());
  if (!entry.empty()) return staging::Translate("InGame", entry);
  return c->value("name", std::string());
}

engine::Color SignatureColor(const std::string& identifier) {
  const json* c = Character(identifier);
  std::string hex = c ? c->value("color", std::string()) : std::string();
  return hex.empty() ? engine::Color::White() : engine::Color::Hex(hex.c_str());
}

engine::Sprite Avatar(const std::string& identifier) {
  const json* c = Character(identifier);
  if (!c) return {};
  return engine::Sprite::Load("assets/" + c->value("avatar", std::string()), 100, {0.5f, 0.5f});
}

float FigureHeight(const std::string& identifier) {
  const json* c = Character(identifier);
  return c ? c->value("height", 2.f) : 2.f;
}

float HeadTop(const std::string& identifier) {
  const json* c = Character(identifier);
  float height = FigureHeight(identifier);
  // A "headTop" of 2.3 over a height of 2 gives 2.3, one of 1.8 gives 2, and a missing one gives
  // the height.
  return c ? std::max(height, c->value("headTop", height)) : height;
}

engine::Sprite FightPicture(const std::string& path, engine::Vec2 worldSize, engine::Vec2 pivot) {
  return engine::Sprite::Load(path, kFightPixelsPerUnit, pivot, worldSize * kFightPixelsPerUnit);
}

bool HasRivalOutfit(const std::string& identifier) {
  const json* c = Character(identifier);
  return c && c->contains("rivalFolder");
}

void WearOutfit(engine::GameObject* fighter, const std::string& identifier, bool rival) {
  auto* rig = fighter ? fighter->GetComponent<FighterRig>() : nullptr;
  const json* c = Character(identifier);
  if (!rig || !c || rig->rivalOutfit == rival || (rival && !c->contains("rivalFolder"))) return;
  auto dressed = [&](const json& part) {
    json p = part;
    std::string own = part["sprite"].get<std::string>();
    if (rival) p["sprite"] = (*c)["rivalFolder"].get<std::string>() + own.substr(own.rfind('/'));
    return PartSprite(p);
  };
  if (auto* body = fighter->GetComponent<engine::SpriteRenderer>()) body->sprite = dressed((*c)["body"]);
  for (auto& p : (*c)["parts"])
    if (auto* t = fighter->transform.Find(p["path"].get<std::string>()))
      if (auto* sr = t->gameObject()->GetComponent<engine::SpriteRenderer>()) sr->sprite = dressed(p);
  rig->rivalOutfit = rival;
}

engine::GameObject* BuildFighter(const std::string& identifier, engine::Transform* parent, FighterOptions options) {
  const json* c = Character(identifier);
  if (!c) {
    engine::LogError("roster: no character '" + identifier + "' in the rig");
    return nullptr;
  }
  auto* root = engine::GameObject::Create(identifier, parent);
  auto* body = root->AddComponent<engine::SpriteRenderer>();
  body->sprite = PartSprite((*c)["body"]);
  body->drawnByOwner = true;  // with the figure, by the FighterRig
  root->AddComponent<FighterRig>();
  float height = c->value("height", 2.f);
  auto* click = root->AddComponent<engine::ClickArea>();
  click->size = {1.1f, height};
  click->offset = {0, height / 2};

  std::map<std::string, engine::GameObject*> byPath{{"", root}};
  for (auto& p : (*c)["parts"]) {
    std::string path = p["path"].get<std::string>();
    std::string parentPath = p["parent"].get<std::string>();
    auto* up = byPath.count(parentPath) ? byPath[parentPath] : root;
    auto* go = engine::GameObject::Create(path.substr(path.rfind('/') + 1), &up->transform);
    go->transform.localPosition = {p["position"][0].get<float>(), p["position"][1].get<float>(), 0};
    go->transform.localRotation = p.value("rotation", 0.f);
    auto* sr = go->AddComponent<engine::SpriteRenderer>();
    sr->sprite = PartSprite(p);
    sr->color = engine::Color::White().WithAlpha(p.value("alpha", 1.f));
    sr->enabled = false;  // drawn by the FighterRig
    go->AddComponent<RigPart>()->orderOffset = p.value("order", 0);
    byPath[path] = go;
  }

  auto* animator = root->AddComponent<engine::Animator>();
  std::string controller = "assets/anim/" + identifier + (options.judge ? "/judge_controller.json" : "/controller.json");
  animator->SetController(controller);

  if (options.displayers && !options.judge) {
    // The hand played, out in front at hand height; hidden, it is the model of the drifting copies.
    auto* attack = engine::GameObject::Create("Attack", &root->transform);
    auto hp = c->value("handPosition", json::array({0.8, 1.0}));
    attack->transform.localPosition = {hp[0].get<float>() + 0.25f, hp[1].get<float>() + 0.2f, 0};
    auto* asr = attack->AddComponent<engine::SpriteRenderer>();
    asr->sprite = FightPicture(assets::kRock, {0.7f, 0.7f});
    asr->size = {0.7f, 0.7f};
    asr->sortingOrder = 20;
    // The computer's next hand, large, above the head and whatever it wears and out in front,
    // towards the middle of the ring where the player's eyes are.
    float crown = HeadTop(identifier);
    auto* pre = engine::GameObject::Create("PreAttack", &root->transform);
    pre->transform.localPosition = {0.55f, crown + 0.62f, 0};
    auto* psr = pre->AddComponent<engine::SpriteRenderer>();
    psr->sprite = FightPicture(assets::kRock, {1.1f, 1.1f});
    psr->size = {1.1f, 1.1f};  // whichever hand picture it shows
    psr->sortingOrder = 20;
    // The bar that fills while the computer is about to switch hands, under the preview.
    auto* bar = engine::GameObject::Create("ChangeAttackFillBar", &root->transform);
    bar->transform.localPosition = {0.55f, crown + 0.02f, 0};
    bar->transform.localScale = {0.004f, 0.004f, 1};
    auto* canvas = bar->AddComponent<engine::Canvas>();
    canvas->renderMode = engine::RenderMode::WorldSpace;
    canvas->sortingOrder = 20;
    bar->AddComponent<engine::RectTransform>()->sizeDelta = {200, 40};
    auto* bg = bar->AddComponent<engine::Image>();
    bg->sprite = engine::Sprite::Load("assets/art/hud/fill_bar_bg.svg");
    auto* fill = engine::GameObject::Create("Fill", &bar->transform);
    fill->AddComponent<engine::RectTransform>()->Stretch(6);
    auto* fi = fill->AddComponent<engine::Image>();
    fi->sprite = engine::Sprite::Load("assets/art/hud/fill_bar_fill.svg");
    fi->type = engine::ImageType::Filled;
    fi->fillMethod = engine::FillMethod::Horizontal;
    fi->fillAmount = 0;
    bar->SetActive(false);
  }
  return root;
}

}  // namespace roster
