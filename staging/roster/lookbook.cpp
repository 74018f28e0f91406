/*
 * Renders the roster and the game's main pictures to PNG files, building each scene under its own
 * root object, running a frame, taking a screenshot and destroying the root before the next scene
 * is built. The fighters come from the rig without their fight components, so the handlers
 * registered here answer their clips' events. A posed fighter is given its state, run for a frame
 * and then advanced into the clip before the screenshot. Screenshots that can't be written are
 * counted and the run goes on, and the count decides the return value at the end.
 */
#include "staging/roster/lookbook.h"

#include <filesystem>
#include <utility>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/app.h"
#include "engine/log.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "staging/roster/fighter_rig.h"

namespace {

using engine::GameObject;

// The index is the value given to the animator's "State" and the name is used in the file name, so
// the order must match the controllers' states. The two loops that walk this list count to 7
// themselves.
constexpr const char* kStates[] = {"Stand", "Charge", "Attack", "Wait", "Win", "Lose", "Draw"};
// Child names under "Torso/ArmFront"; the index is the `hand` that AnswerHandEvents takes.
constexpr const char* kHands[] = {"HandRock", "HandPaper", "HandScissors"};

// The camera is a child of the scene's root, so Clear removes it with the rest of the scene.
GameObject* MakeCamera(GameObject* root, float size, engine::Vec2 at, const char* colour) {
  auto* cam = GameObject::Create("Main Camera", &root->transform);
  cam->tag = "MainCamera";
  auto* c = cam->AddComponent<engine::Camera>();
  c->orthographicSize = size;
  c->backgroundColor = engine::Color::Hex(colour);
  cam->transform.localPosition = {at.x, at.y, -10};
  return cam;
}

// `width` is in world units and the height follows from the sprite's own proportions: a sprite
// twice as wide as high, at width 5, becomes 5 by 2.5.
GameObject* Picture(GameObject* root, const std::string& path, engine::Vec3 at, float width, int order = 0) {
  auto* go = GameObject::Create(path, &root->transform);
  go->transform.localPosition = at;
  auto* sr = go->AddComponent<engine::SpriteRenderer>();
  sr->sprite = engine::Sprite::Load(path, 100, {0.5f, 0.5f});
  sr->sortingOrder = order;
  // Without a sprite, or with one of zero width, the size stays as it was, which also avoids a
  // division by zero.
  if (sr->sprite) {
    engine::Vec2 s = sr->sprite.worldSize();
    if (s.x > 0) sr->size = {width, width * s.y / s.x};
  }
  return go;
}

// The fighter's own code is not part of the look book, so its hand events are answered here:
// each character shows a different hand, so all three are seen across the book.
void AnswerHandEvents(GameObject* fighter, int hand) {
  auto* a = fighter->GetComponent<engine::Animator>();
  // Captured by value, because the handlers stay with the animator after this function has
  // returned. The hands are switched through their alpha and not through `enabled`, since the
  // FighterRig draws parts whose renderers stay disabled.
  auto show = [fighter, hand](bool visible) {
    for (int i = 0; i < 3; ++i)
      if (auto* t = fighter->transform.Find(std::string("Torso/ArmFront/") + kHands[i]))
        t->gameObject()->GetComponent<engine::SpriteRenderer>()->color =
            engine::Color::White().WithAlpha(visible && i == hand ? 1.f : 0.f);
  };
  a->events.On("ShowHandAttack", [show](const engine::AnimationEventArgs&) { show(true); });
  a->events.On("HideHandAttack", [show](const engine::AnimationEventArgs&) { show(false); });
  // Sounds and the hand display play no part in a still picture, so these events get handlers that
  // do nothing.
  for (const char* quiet : {"PlaySFX", "ShowAttackDisplayer"}) a->events.On(quiet, [](const engine::AnimationEventArgs&) {});
  // BuildFighter leaves these two active with a rock picture, which would otherwise hang beside
  // every figure. The fill bar is already inactive.
  for (const char* child : {"Attack", "PreAttack"})
    if (auto* t = fighter->transform.Find(child)) t->gameObject()->SetActive(false);
}

// The frame takes a step of 0, so a pose set with Advance isn't moved on before the screenshot.
// False means the file was not written, which is logged here and counted by the caller.
bool Shoot(const std::string& dir, const std::string& name) {
  engine::App::Frame(0);
  bool ok = engine::App::Screenshot((std::filesystem::path(dir) / (name + ".png")).string());
  if (!ok) engine::LogError("lookbook: could not write " + name + ".png");
  return ok;
}

// The frame after Destroy lets the old scene go before the next one is built.
void Clear(GameObject* root) {
  engine::Destroy(root);
  engine::App::Frame(0);
}

}  // namespace

int RunLookbook(const std::string& dir) {
  // With an error_code a failure here doesn't throw. The code isn't read; the result depends on
  // whether the pictures themselves can be written.
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  int failures = 0;
  auto ids = roster::CharacterIds();
  // The list is empty when the rig file can't be read, and then there is nothing to draw.
  if (ids.empty()) return 1;

  // Every character in every state, posed part-way into the clip where the state reads best.
  for (size_t ci = 0; ci < ids.size(); ++ci) {
    const std::string& id = ids[ci];
    for (int s = 0; s < 7; ++s) {
      auto* root = GameObject::Create("Lookbook");
      float h = roster::FigureHeight(id);
      MakeCamera(root, 1.75f, {0.15f, 1.35f}, "#bde0fe");
      auto* f = roster::BuildFighter(id, &root->transform);
      // An identifier in the rig's order without a character entry ends the whole run.
      if (!f) return 1;
      // Characters 0, 3, 6 and 9 show rock, 1, 4 and 7 paper, 2, 5 and 8 scissors.
      AnswerHandEvents(f, static_cast<int>(ci % 3));
      auto* a = f->GetComponent<engine::Animator>();
      // The state is set and a frame run before Advance, so that the time goes into the new
      // state's clip.
      a->SetInteger("State", s);
      engine::App::Frame(0);
      // Win and Draw are taken at 0.35, Attack at 0.2 and the other four states at 0.25.
      a->Advance(s == 4 || s == 6 ? 0.35f : (s == 2 ? 0.2f : 0.25f));
      (void)h;
      // Shoot gives true on success, so the negation adds 1 for each file that was not written.
      failures += !Shoot(dir, id + "-" + kStates[s]);
      Clear(root);
    }
  }
  // The referee between the fighters, with his judging clips.
  for (int s = 0; s < 7; ++s) {
    auto* root = GameObject::Create("Lookbook");
    MakeCamera(root, 1.75f, {0.15f, 1.35f}, "#d8f3dc");
    // As a judge he gets the judging controller and no hand displayers, so AnswerHandEvents isn't
    // needed.
    auto* f = roster::BuildFighter("referee", &root->transform, {.judge = true});
    auto* a = f->GetComponent<engine::Animator>();
    a->events.On("PlaySFX", [](const engine::AnimationEventArgs&) {});
    a->SetInteger("State", s);
    engine::App::Frame(0);
    a->Advance(0.3f);
    failures += !Shoot(dir, std::string("referee-judge-") + kStates[s]);
    Clear(root);
  }
  // The roster in a row with avatars above, facing alternately.
  {
    auto* root = GameObject::Create("Lookbook");
    MakeCamera(root, 3.6f, {0, 2.6f}, "#bde0fe");
    // Centres the row on x = 0: eleven characters span ten steps, from -5.75 to 5.75.
    float step = 1.15f, x0 = -step * (static_cast<float>(ids.size()) - 1) / 2;
    for (size_t i = 0; i < ids.size(); ++i) {
      auto* f = roster::BuildFighter(ids[i], &root->transform);
      AnswerHandEvents(f, 0);
      f->transform.localPosition = {x0 + step * i, 0.2f, 0};
      // Each part is drawn at its body's order plus its own offset. Steps of 30 keep neighbours
      // from mixing their limbs as long as the offsets of a figure span less than that.
      f->GetComponent<engine::SpriteRenderer>()->sortingOrder = static_cast<int>(i) * 30;
      auto* av = GameObject::Create("Avatar", &root->transform);
      av->transform.localPosition = {x0 + step * i, 4.6f, 0};
      auto* sr = av->AddComponent<engine::SpriteRenderer>();
      sr->sprite = roster::Avatar(ids[i]);
      sr->size = {1.3f, 1.3f};
    }
    engine::App::Frame(0);
    failures += !Shoot(dir, "roster");
    Clear(root);
  }
  // Every fighter beside itself in its second outfit, facing each other as in a mirror match.
  {
    auto* root = GameObject::Create("Lookbook");
    MakeCamera(root, 3.6f, {0, 2.6f}, "#bde0fe");
    std::vector<std::string> fighters;
    for (auto& id : ids)
      if (roster::HasRivalOutfit(id)) fighters.push_back(id);
    const int perRow = 5;
    for (size_t i = 0; i < fighters.size(); ++i) {
      // Two rows of five: fighter 7 stands at x = 0 in the lower row. An eleventh would land on
      // the sixth, since any index from 5 up gets the lower y.
      float x = -5.f + 2.5f * static_cast<float>(i % perRow), y = i < perRow ? 2.9f : 0.2f;
      for (bool rival : {false, true}) {
        auto* f = roster::BuildFighter(fighters[i], &root->transform);
        AnswerHandEvents(f, 0);
        f->transform.localPosition = {x + (rival ? 0.55f : -0.55f), y, 0};
        // The rival is mirrored, so the two look at each other.
        f->transform.localScale = {rival ? -1.f : 1.f, 1, 1};
        // Every figure gets its own band of 30: the rival of fighter 3 is number 7 and starts at
        // 210.
        f->GetComponent<engine::SpriteRenderer>()->sortingOrder = static_cast<int>(i * 2 + rival) * 30;
        // For the first of the pair this changes nothing, as a new fighter already wears its own
        // colours.
        roster::WearOutfit(f, fighters[i], rival);
      }
    }
    engine::App::Frame(0);
    failures += !Shoot(dir, "rivals");
    Clear(root);
  }
  // Single pictures, each on its own.
  const std::vector<std::pair<std::string, std::string>> pictures = {
      {"icon-rock", "assets/art/icons/rock.svg"}, {"icon-paper", "assets/art/icons/paper.svg"},
      {"icon-scissors", "assets/art/icons/scissors.svg"}, {"icon-magic_wand", "assets/art/icons/magic_wand.svg"},
      {"icon-illuminati", "assets/art/icons/illuminati.svg"}, {"power-time_master", "assets/art/powers/time_master.svg"},
      {"power-magic_wand", "assets/art/powers/magic_wand.svg"}, {"power-zandoka", "assets/art/powers/zandoka.svg"},
      {"referee-bubble", "assets/art/referee/bubble.svg"}, {"referee-banner", "assets/art/referee/banner.svg"},
      {"hud-heart", "assets/art/hud/heart.svg"}, {"hud-heart_up", "assets/art/hud/heart_up.svg"},
      {"hud-floor_panel_none", "assets/art/hud/floor_panel_none.svg"}, {"hud-floor_panel_up", "assets/art/hud/floor_panel_up.svg"},
      {"hud-floor_panel_down", "assets/art/hud/floor_panel_down.svg"}, {"hud-new_record", "assets/art/hud/new_record.svg"},
      {"hud-coin", "assets/art/hud/coin.svg"}, {"logo-caption", "assets/art/logo/caption.svg"},
      {"flag-en", "assets/art/flags/en.svg"}, {"flag-es", "assets/art/flags/es.svg"}, {"flag-es-CL", "assets/art/flags/es-CL.svg"},
      {"flag-ja", "assets/art/flags/ja.svg"}, {"flag-pt-BR", "assets/art/flags/pt-BR.svg"},
      {"ui-panel", "assets/art/ui/panel.svg"}, {"ui-panel_dark", "assets/art/ui/panel_dark.svg"},
      {"ui-button_wide", "assets/art/ui/button_wide.svg"}, {"ui-button_primary", "assets/art/ui/button_primary.svg"},
      {"ui-button_danger", "assets/art/ui/button_danger.svg"}, {"ui-button_back", "assets/art/ui/button_back.svg"},
      {"ui-button_arrow", "assets/art/ui/button_arrow.svg"},
      {"ui-crown", "assets/art/ui/crown.svg"}, {"ui-horn", "assets/art/ui/horn.svg"},
      {"arena-wall", "assets/art/arena/wall.svg"}, {"arena-floor", "assets/art/arena/floor.svg"}};
  for (auto& [name, path] : pictures) {
    auto* root = GameObject::Create("Lookbook");
    MakeCamera(root, 2.5f, {0, 0}, "#7fb7d9");
    Picture(root, path, {0, 0, 0}, 5.0f);
    failures += !Shoot(dir, name);
    Clear(root);
  }
  // The logo assembled, the doors shut, and the arena with its crowd.
  {
    auto* root = GameObject::Create("Lookbook");
    MakeCamera(root, 5.4f, {0, 0}, "#2a2346");
    Picture(root, "assets/art/logo/piece_1.svg", {-4.6f, 1.6f, 0}, 6.f);
    Picture(root, "assets/art/logo/piece_2.svg", {2.2f, 1.6f, 0}, 6.f);
    Picture(root, "assets/art/logo/piece_3.svg", {0, -1.4f, 0}, 8.f);
    Picture(root, "assets/art/logo/caption.svg", {0, -3.9f, 0}, 5.f);
    failures += !Shoot(dir, "logo");
    Clear(root);
    root = GameObject::Create("Lookbook");
    MakeCamera(root, 5.4f, {0, 0}, "#000000");
    // Each door is 9.6 wide and centred 4.8 from the middle, so their edges meet at x = 0.
    Picture(root, "assets/art/doors/door_left.svg", {-4.8f, 0, 0}, 9.6f);
    Picture(root, "assets/art/doors/door_right.svg", {4.8f, 0, 0}, 9.6f);
    failures += !Shoot(dir, "doors");
    Clear(root);
  }
  {
    auto* root = GameObject::Create("Lookbook");
    MakeCamera(root, 5.f, {0, 2.5f}, "#8fd3ff");
    // The orders stack the arena from back to front: sky -30, clouds -28 and -27, wall -20, crowd
    // -15 to -13, floor -10.
    auto* sky = Picture(root, "assets/art/arena/sky.svg", {0, 2.5f, 0}, 19.f, -30);
    sky->GetComponent<engine::SpriteRenderer>()->color = engine::Color::Hex("#8fd3ff");
    Picture(root, "assets/art/arena/clouds_back.svg", {0, 5.6f, 0}, 19.f, -28);
    Picture(root, "assets/art/arena/clouds_front.svg", {0, 5.0f, 0}, 19.f, -27);
    Picture(root, "assets/art/arena/wall.svg", {0, 2.4f, 0}, 19.f, -20);
    Picture(root, "assets/art/arena/floor.svg", {0, -0.9f, 0}, 19.f, -10);
    for (int i = 0; i < 14; ++i) {
      char path[64];
      std::snprintf(path, sizeof path, "assets/art/arena/crowd/spectator_%02d.svg", i);
      // Even numbers go right and odd ones left, in pairs moving outwards: spectators 4 and 5
      // stand at 4.7 and -4.7. The remainder by 3 varies height and order, so neighbours don't
      // line up.
      float x = (i % 2 ? -1.f : 1.f) * (3.2f + 0.75f * (i / 2));
      Picture(root, path, {x, 1.15f + 0.12f * (i % 3), 0}, 1.1f, -15 + (i % 3));
    }
    auto* l = roster::BuildFighter("boylee", &root->transform);
    l->transform.localPosition = {-1.9f, 0.0f, 0};
    auto* r = roster::BuildFighter("oldwoman", &root->transform);
    r->transform.localPosition = {1.9f, 0.0f, 0};
    r->transform.localScale = {-1, 1, 1};
    auto* ref = roster::BuildFighter("referee", &root->transform, {.judge = true});
    ref->transform.localPosition = {0, 0.3f, 0};
    ref->transform.localScale = {0.85f, 0.85f, 1};
    // AnswerHandEvents isn't used for these two, so their displayers are hidden here; the judge
    // has none.
    for (auto* f : {l, r})
      for (const char* child : {"Attack", "PreAttack"})
        if (auto* t = f->transform.Find(child)) t->gameObject()->SetActive(false);
    engine::App::Frame(0);
    failures += !Shoot(dir, "arena");
    Clear(root);
  }
  engine::LogInfo("lookbook: pictures written to " + dir);
  return failures ? 1 : 0;
}
