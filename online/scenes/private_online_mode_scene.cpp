// The "PrivateOnlineMode" scene: the lobby (code, players, the owner's configuration and start),
// the fight stage with its display (names and hearts, hand stacks, hand buttons, horns, round
// banner, all-vs-all row), the bracket, the champion, the arena always in view with a shade and
// drifting clouds over it behind the lobby, bracket and champion, the status lines over the doors
// and the exit dialog, all wired to the PrivateOnlineController.
#include <cmath>
#include <string>
#include <vector>

#include "engine/render/camera.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/render/button.h"
#include "engine/render/canvas.h"
#include "engine/render/draw_list.h"
#include "engine/render/image.h"
#include "engine/render/rect_transform.h"
#include "engine/render/text.h"
#include "online/away_rival_notice.h"
#include "online/offline_panel.h"
#include "online/online_player_displayer.h"
#include "online/online_players_displayer.h"
#include "online/online_scenes.h"
#include "online/online_tournament_displayer.h"
#include "online/player_deathmatch_displayer.h"
#include "online/player_lives_displayer.h"
#include "online/players_deathmatch_displayers.h"
#include "online/private_online_controller.h"
#include "online/scenes/online_scene_parts.h"
#include "staging/in_game_sequence.h"
#include "online/status_line_placement.h"
#include "shell/scene_loader_manager.h"
#include "shell/ui_kit.h"
#include "staging/arena_builder.h"
#include "staging/arena_controller.h"
#include "staging/arena_ornaments.h"
#include "staging/audio_source_sfx.h"
#include "staging/character_in_game_controller.h"
#include "staging/effect_templates.h"
#include "staging/janken_colors.h"
#include "staging/particle_effects.h"
#include "staging/referee.h"
#include "staging/roster/character_pool.h"
#include "staging/roster/fighter_rig.h"
#include "widgets/attack_stack.h"
#include "widgets/hud_builders.h"
#include "widgets/level_displayer.h"
#include "widgets/lives_displayer.h"
#include "widgets/shared_roster.h"

using engine::Color;
using engine::Ref;
using engine::Vec2;

namespace {
using Op = void (PrivateOnlineController::*)();

PrivateOnlineController::Clip Sfx(const std::string& name) {
  return engine::AudioClip::Load("assets/audio/sfx/" + name + ".ogg");
}

engine::Button* Call(engine::Transform* parent, const std::string& name, const std::string& art, Vec2 anchor,
                     Vec2 pos, Vec2 size, Ref<PrivateOnlineController> c, Op op, bool click = true) {
  return ui::Button(parent, name, art, anchor, pos, size, [c, op, click] {
    if (!c) return;
    if (click) c->UIButtonSFX();
    (c.get()->*op)();
  });
}

/// A lobby or bracket slot: avatar, name and (for the lobby) the owner's crown.
/// `plate` puts a "?" plate where the avatar goes, so that a round not decided yet still shows
/// its places; the portrait covers it once known.
OnlinePlayerDisplayer* Slot(engine::Transform* parent, const std::string& name, Vec2 pos, float scale,
                            bool plate = false) {
  auto* r = ui::Rect(parent, name, {0.5f, 0.5f}, pos, Vec2{200, 230} * scale);
  auto* slot = r->gameObject()->AddComponent<OnlinePlayerDisplayer>();
  if (plate) {
    auto* card = ui::Panel(&r->gameObject()->transform, "Place", {0.5f, 1}, {0, -10 * scale}, Vec2{150, 150} * scale,
                           true);
    card->border = {24, 24, 24, 24};
    card->raycastTarget = false;
    ui::Label(card->transform(), "Undecided", "?", 90 * scale, {0.5f, 0.5f}, {0, 0}, Vec2{120, 120} * scale,
              Color::Hex("#ffe066"))
        ->raycastTarget = false;
  }
  auto* avatar = ui::Image(&r->gameObject()->transform, "Avatar", "", {0.5f, 1}, {0, -10 * scale},
                           Vec2{150, 150} * scale);
  avatar->color = slot->clearWhite;
  avatar->raycastTarget = false;
  auto* label = ui::Label(&r->gameObject()->transform, "Name", "", 40 * scale, {0.5f, 0}, {0, 8 * scale},
                          Vec2{220, 56} * scale, JankenColors::clearWhite);
  // A name is one word to the eye, even a long one without spaces: it shrinks, it never wraps.
  label->wrap = false;
  auto* crown = ui::Image(&r->gameObject()->transform, "Owner", "assets/art/ui/crown.svg", {0.5f, 1},
                          {55 * scale, -10 * scale}, Vec2{70, 56} * scale);
  crown->color = slot->clearWhite;
  crown->raycastTarget = false;
  slot->avatar = Ref<engine::Image>(avatar);
  slot->playerName = Ref<engine::Text>(label);
  slot->owner = Ref<engine::Image>(crown);
  return slot;
}

/// The lobby's settings column: its centre, this far from the right edge.
constexpr float kSettingsFromRight = 440;
/// Where a rectangle of `width` anchored on the right edge goes so that it is centred on the column.
float OnSettingsColumn(float width) {
  return -(kSettingsFromRight - width / 2);
}

/// A value between its less and more buttons, with its caption above. The value shrinks to fit
/// between the buttons (the kinds' names are long in some languages).
void Setting(engine::Transform* parent, const std::string& caption, float y, Ref<engine::Text>& captionLabel,
             Ref<engine::Text>& value, Ref<engine::GameObject>& controls, Ref<PrivateOnlineController> c,
             Op less, Op more) {
  captionLabel =
      Ref<engine::Text>(ui::Label(parent, caption + "Label", caption, 44, {1, 0.5f},
                                  {OnSettingsColumn(420), y + 60}, {420, 60}, JankenColors::white));
  auto* v = ui::Label(parent, caption + "Value", "", 56, {1, 0.5f}, {OnSettingsColumn(360), y}, {360, 80});
  v->wrap = false;
  v->bestFit = true;
  v->minSize = 28;
  value = Ref<engine::Text>(v);
  auto* group = ui::Rect(parent, caption + "Controls", {1, 0.5f}, {OnSettingsColumn(660), y}, {660, 100});
  controls = Ref<engine::GameObject>(group->gameObject());
  std::string lessName = caption == "Type" ? "RequestPrevType" : "RequestLess" + caption;
  std::string moreName = caption == "Type" ? "RequestNextType" : "RequestMore" + caption;
  Call(&group->gameObject()->transform, lessName, ui::kArrowArt, {0, 0.5f}, {45, 0},
       {90, 90}, c, less);
  auto* next = Call(&group->gameObject()->transform, moreName, ui::kArrowArt, {1, 0.5f},
                    {-45, 0}, {90, 90}, c, more);
  next->transform()->localScale = {-1, 1, 1};
}

/// The axis-aligned strokes of the bracket, each from `a` to `b` (local to `parent`'s centre): gold
/// lines in an ink edge, like every outline of the game. The edges go first, so that the lines
/// join without a seam where they meet.
void Strokes(engine::Transform* parent, const std::vector<std::pair<Vec2, Vec2>>& strokes) {
  constexpr float kWidth = 10, kEdge = 5;
  for (bool edge : {true, false})
    for (auto& [a, b] : strokes) {
      Vec2 centre{(a.x + b.x) / 2, (a.y + b.y) / 2};
      Vec2 size{std::fabs(b.x - a.x) + kWidth, std::fabs(b.y - a.y) + kWidth};
      if (edge) size = size + Vec2{2 * kEdge, 2 * kEdge};
      auto* line = ui::Box(parent, edge ? "Edge" : "Line", edge ? ui::kInk : Color::Hex("#ffe066"), {0.5f, 0.5f},
                           centre, size);
      line->raycastTarget = false;
    }
}

/// The strokes from a column of slots (two by two) to the slots of the next round: a stub from
/// each slot, a bar joining each pair, and a stub on to the next round at the pair's middle.
/// `side` is 1 for the left half of the bracket (strokes go right), -1 for the right half.
void JoinPairs(engine::Transform* group, const std::vector<float>& ys, float slotHalfWidth, float toNext,
               float side) {
  const float bar = slotHalfWidth + 50;
  std::vector<std::pair<Vec2, Vec2>> strokes;
  for (size_t i = 0; i + 1 < ys.size(); i += 2) {
    strokes.push_back({{side * slotHalfWidth, ys[i]}, {side * bar, ys[i]}});
    strokes.push_back({{side * slotHalfWidth, ys[i + 1]}, {side * bar, ys[i + 1]}});
    strokes.push_back({{side * bar, ys[i]}, {side * bar, ys[i + 1]}});
    float middle = (ys[i] + ys[i + 1]) / 2;
    strokes.push_back({{side * bar, middle}, {side * toNext, middle}});
  }
  Strokes(group, strokes);
}
}  // namespace

void BuildPrivateOnlineModeScene() {
  online_parts::EnsureKeptObjects();
  auto* pool = SharedCharacterPool();

  auto* controllerGo = engine::GameObject::Create("PrivateOnlineController");
  controllerGo->AddComponent<engine::AudioSource>()->playOnAwake = false;
  controllerGo->AddComponent<AudioSourceSFX>();
  auto* privateController = controllerGo->AddComponent<PrivateOnlineController>();
  engine::GameObject::Create("SceneLoaderManager")->AddComponent<SceneLoaderManager>();
  Ref<PrivateOnlineController> c(privateController);
  privateController->characterPool = Ref<CharacterPool>(pool);
  privateController->attackSelection = Sfx("attack_selected");
  privateController->destinyLevelSFX = Sfx("destiny_hit");
  privateController->strongPunchSFX = Sfx("strong_punch");

  // The game layer holds the whole stage (the camera apart) and the match display, so the lobby,
  // bracket and champion show over the scrolling backdrop alone.
  auto* gameLayer = engine::GameObject::Create("GameLayer");
  staging::StageOptions stage;
  stage.leftFighter = stage.rightFighter = "boylee";
  stage.sequenceHost = controllerGo;
  // The room opens on its lobby, on the arena's wider view; a match closes in through the
  // camera's zoom (FrameTheFight), so the fight's zoom steps are those of the wider view.
  stage.backdrop = true;
  auto handles = staging::BuildStage(stage);
  if (handles.sequence) handles.sequence->cameraSizeDelta = staging::kCameraSizeDelta * staging::kBackdropCameraSize / staging::kCameraSize;
  if (handles.camera) handles.camera->gameObject()->transform.SetParent(nullptr);
  // The arena, and the floors the fighters and the champion stand on, stay in view behind the
  // lobby, the bracket and the champion.
  auto* arenaBackdrop = engine::GameObject::Create("ArenaBackdrop");
  if (handles.root) {
    for (const char* part : {"Arena", "FightersFloor", "RefereeFloor"})
      if (auto* t = handles.root->transform.Find(part)) t->SetParent(&arenaBackdrop->transform);
    handles.root->transform.SetParent(&gameLayer->transform);
  }
  privateController->gameLayer = Ref<engine::GameObject>(gameLayer);
  privateController->referee = Ref<Referee>(handles.referee);
  privateController->arena = Ref<ArenaController>(handles.arena);
  if (handles.left) privateController->playerOne = Ref<engine::GameObject>(handles.left->gameObject());
  if (handles.right) privateController->playerTwo = Ref<engine::GameObject>(handles.right->gameObject());

  // Over the arena (not over the champion, who stands on the layer above it): a shade, and under
  // it slowly drifting clouds kept faint, so that the lobby and the bracket read well and no
  // ghost of a cloud passes behind their texts.
  auto* backdrop = engine::GameObject::Create("MoveBackground");
  backdrop->transform.localPosition = {0, staging::kCameraY, 0};
  auto* tiles = backdrop->AddComponent<TiledSprite>();
  tiles->sprite = engine::Sprite::Load("assets/art/arena/clouds_back.svg", 100);
  tiles->color = Color::White().WithAlpha(0.08f);
  tiles->size = {16, 9};
  tiles->sortingLayerName = "Arena";
  tiles->sortingOrder = 39;
  backdrop->AddComponent<MovementBackground>();
  {
    auto* veil = engine::GameObject::Create("Shade", &backdrop->transform);
    auto* shade = veil->AddComponent<TiledSprite>();
    shade->sprite = engine::Sprite::Load("assets/art/ui/white.svg", 100);
    shade->color = Color::Hex("#2b1d2e").WithAlpha(0.5f);
    shade->size = {16, 9};
    shade->sortingLayerName = "Arena";
    shade->sortingOrder = 40;
  }
  privateController->moveBackground = Ref<engine::GameObject>(backdrop);

  // The match display.
  auto* hud = &ui::Canvas("GameHUD", online_parts::kHudOrder)->gameObject()->transform;
  hud->SetParent(&gameLayer->transform);
  auto nameAndLives = [&](const char* name, Vec2 anchor, float x, bool right) {
    auto* rect = ui::Rect(hud, name, anchor, {x, -40}, {460, 260});
    rect->pivot = {right ? 1.f : 0.f, 1};
    auto* d = rect->gameObject()->AddComponent<PlayerLivesDisplayer>();
    // The name above the hearts' plate and the string of lights; a little lower when alone.
    auto* label = ui::Label(&rect->gameObject()->transform, "Name", "", 60, {0.5f, 1}, {0, 0}, {440, 80});
    d->playerName = Ref<engine::Text>(label);
    d->withLivesNameY = 0;
    d->withoutLivesNameY = -20;
    d->livesDisplayer = Ref<LivesDisplayer>(online_parts::Lives(&rect->gameObject()->transform, "Lives",
                                                                {right ? 1.f : 0.f, 1}, {0, -90}, right));
    return d;
  };
  privateController->playerOneDisplayer = Ref<PlayerLivesDisplayer>(nameAndLives("PlayerOneDisplayer", {0, 1}, 40, false));
  privateController->playerTwoDisplayer = Ref<PlayerLivesDisplayer>(nameAndLives("PlayerTwoDisplayer", {1, 1}, -40, true));
  privateController->playerOneStack =
      Ref<AttackStack>(online_parts::Stack(hud, "PlayerOneStack", {0.5f, 1}, {-540, -420}));
  privateController->playerTwoStack = Ref<AttackStack>(online_parts::Stack(hud, "PlayerTwoStack", {0.5f, 1}, {540, -420}));
  // The round's name comes down over the bracket, before the match display is shown: it keeps a
  // canvas of its own, outside the match display's layer.
  auto* phaseCanvas = &ui::Canvas("PhaseCanvas", online_parts::kHudOrder + 2)->gameObject()->transform;
  privateController->phaseDisplayer = Ref<LevelDisplayer>(online_parts::FloorPanel(phaseCanvas, "PhaseDisplayer"));
  privateController->phaseDisplayer->GetDisplayer()->rectTransform()->sizeDelta = {340, 110};
  privateController->phaseDisplayer->GetDisplayer()->fontSize = 56;

  // Between the hearts' plate above and the exit button in the corner below, clear of both.
  auto* attacks = ui::Rect(hud, "AttackOptions", {0, 0.5f}, {40, -62}, {230, 530});
  attacks->pivot = {0, 0.5f};
  const struct {
    const char* name;
    const char* art;
    Op op;
  } handList[] = {{"SelectRock", roster::assets::kRock, &PrivateOnlineController::SelectRock},
                  {"SelectPaper", roster::assets::kPaper, &PrivateOnlineController::SelectPaper},
                  {"SelectScissors", roster::assets::kScissors, &PrivateOnlineController::SelectScissors}};
  for (int i = 0; i < 3; ++i) {
    Op op = handList[i].op;
    online_parts::IconButton(&attacks->gameObject()->transform, handList[i].name, handList[i].art,
                             {0.5f, 0.5f}, {0, 177.f - 177.f * i}, {160, 160}, [c, op] {
                               if (c) (c.get()->*op)();
                             });
  }
  attacks->gameObject()->SetActive(false);
  privateController->attackOptions = Ref<engine::GameObject>(attacks->gameObject());

  auto* spectators = ui::Rect(hud, "SpectatorOptions", {0.5f, 0}, {0, 300}, {1400, 200});
  auto horn = [&](const char* name, float x, int left) {
    auto* b = online_parts::IconButton(&spectators->gameObject()->transform, name, "assets/art/ui/horn.svg",
                                       {0.5f, 0.5f}, {x, 0}, {180, 180}, [c, left] {
                                         if (c) c->EmitHorn(left);
                                       });
    if (left != 1) b->transform.localScale = {-1, 1, 1};
    return Ref<engine::Button>(b->GetComponent<engine::Button>());
  };
  privateController->spectatorHornLeft = horn("EmitHorn:1", -600, 1);
  privateController->spectatorHornRight = horn("EmitHorn:0", 600, 0);
  spectators->gameObject()->SetActive(false);
  privateController->spectatorOptions = Ref<engine::GameObject>(spectators->gameObject());

  // Above the players line; each avatar with its lives under it.
  auto* row = ui::Rect(hud, "PlayersDeathmatchDisplayers", {0.5f, 0}, {0, 100}, {1000, 150});
  auto* deathmatch = row->gameObject()->AddComponent<PlayersDeathmatchDisplayers>();
  deathmatch->characterPool = Ref<CharacterPool>(pool);
  {
    auto* t = ui::Rect(&row->gameObject()->transform, "PlayerDeathmatchDisplayer", {0.5f, 0.5f}, {0, 0},
                       {110, 150});
    auto* d = t->gameObject()->AddComponent<PlayerDeathmatchDisplayer>();
    auto* avatar = ui::Image(&t->gameObject()->transform, "Avatar", "", {0.5f, 1}, {0, 0}, {100, 100});
    avatar->raycastTarget = false;
    d->avatar = Ref<engine::Image>(avatar);
    d->lifesLabel = Ref<engine::Text>(
        ui::Label(&t->gameObject()->transform, "Lifes", "x3", 38, {0.5f, 0}, {0, 0}, {110, 50}));
    t->gameObject()->SetActive(false);
    deathmatch->playerDeathmatchDisplayerTemplate = Ref<engine::GameObject>(t->gameObject());
  }
  privateController->playersDeathmatchDisplayers = Ref<PlayersDeathmatchDisplayers>(deathmatch);
  gameLayer->SetActive(false);

  // Confetti for the horns and the champion, and the party horn that goes with them.
  auto* effects = engine::GameObject::Create("Effects");
  auto confetti = [&](const char* name, engine::Vec3 at, Color tint) {
    auto* t = staging::MakeChargeTemplate(&effects->transform);
    t->name = name;
    t->transform.localPosition = at;
    if (auto* p = t->GetComponent<GeneralParticle>()) p->SetColor(tint);
    return Ref<engine::GameObject>(t);
  };
  privateController->confettiLeft = confetti("ConfettiLeft", {-2.f, 1.5f, 0}, Color::Hex("#ffe066"));
  privateController->confettiRight = confetti("ConfettiRight", {2.f, 1.5f, 0}, Color::Hex("#8ecdf5"));
  privateController->confettiParticle = confetti("ConfettiChampion", {0, 2.2f, 0}, Color::Hex("#ff8a80"));
  {
    auto* sfx = engine::GameObject::Create("ConfettiSFX", &effects->transform);
    sfx->AddComponent<engine::AudioSource>()->playOnAwake = false;
    sfx->AddComponent<AudioSourceSFX>();
    auto* party = sfx->AddComponent<PartyHorn>();
    for (int i = 1; i <= 3; ++i) party->partyHorns.push_back(Sfx("party_horn_" + std::to_string(i)));
    sfx->SetActive(false);
    privateController->confettiSFX = Ref<engine::GameObject>(sfx);
  }

  // The lobby.
  auto* configCanvas = ui::Canvas("ConfigLayer", online_parts::kHudOrder);
  auto* config = &configCanvas->gameObject()->transform;
  privateController->configLayer = Ref<engine::GameObject>(configCanvas->gameObject());
  // The code and the list share one column on the left, the settings another on the right.
  constexpr float kListX = -280;
  // The code and the button that shows or hides it stand above the string of lights along the top
  // of the wall, the invitation button just below it.
  privateController->roomCodeLabel = Ref<engine::Text>(
      ui::Label(config, "RoomCodeLabel", "Code", 40, {0, 1}, {420, -12}, {520, 48}, JankenColors::white));
  privateController->roomCodeText =
      Ref<engine::Text>(ui::Label(config, "RoomCodeText", "", 72, {0, 1}, {420, -60}, {520, 76}));
  auto* toggle = Call(config, "ToggleCode", "assets/art/ui/button_round.svg", {0, 1}, {960, -63}, {70, 70},
                      c, &PrivateOnlineController::ToggleCode);
  ui::Label(&toggle->gameObject()->transform, "Mark", "?", 44, {0.5f, 0.5f}, {0, 3}, {62, 62}, ui::kInk)
      ->raycastTarget = false;
  // Under the code, the link that brings a friend straight to it.
  engine::Text* inviteCaption = nullptr;
  ui::WideButton(config, "CopyInvitationLink", "Copy invitation link", {0, 1}, {420, -208}, {520, 96}, [c] {
    if (!c) return;
    c->UIButtonSFX();
    c->CopyInvitationLink();
  }, &inviteCaption);
  inviteCaption->bestFit = true;  // the longer languages shrink onto the button
  inviteCaption->minSize = 22;
  privateController->invitationLabel = Ref<engine::Text>(inviteCaption);
  // The lobby's two columns stand on solid panels: the players on the left, the settings on the
  // right, ten units apart.
  ui::Panel(config, "PlayersPanel", {0.5f, 0.5f}, {kListX - 10, -30}, {920, 600}, true)->raycastTarget = false;
  auto* list = ui::Rect(config, "PlayersDisplayer", {0.5f, 0.5f}, {kListX, -30}, {960, 520});
  auto* players = list->gameObject()->AddComponent<OnlinePlayersDisplayer>();
  players->characterPool = Ref<CharacterPool>(pool);
  for (int i = 0; i < 8; ++i) {
    Vec2 at{-360.f + 240.f * static_cast<float>(i % 4), i < 4 ? 130.f : -130.f};
    players->playersDisplayers.emplace_back(
        Slot(&list->gameObject()->transform, "Slot" + std::to_string(i), at, 1));
  }
  privateController->playersDisplayer = Ref<OnlinePlayersDisplayer>(players);
  ui::Panel(config, "SettingsPlate", {1, 0.5f}, {OnSettingsColumn(680), 60}, {680, 640}, true)->raycastTarget = false;
  Setting(config, "Players", 260, privateController->playersLabel, privateController->maxPlayersValue, privateController->maxPlayersControls, c,
          &PrivateOnlineController::RequestLessPlayers, &PrivateOnlineController::RequestMorePlayers);
  Setting(config, "Turns", 40, privateController->turnsLabel, privateController->turnsValue, privateController->turnsControls, c,
          &PrivateOnlineController::RequestLessTurns, &PrivateOnlineController::RequestMoreTurns);
  Setting(config, "Type", -180, privateController->typeLabel, privateController->typeValue, privateController->typeControls, c,
          &PrivateOnlineController::RequestPrevType, &PrivateOnlineController::RequestNextType);
  engine::Text* startCaption = nullptr;
  privateController->startButton = Ref<engine::Button>(ui::WideButton(config, "RequestStartMatches", "Start", {1, 0},
                                                         {OnSettingsColumn(460), 120}, {460, 160}, [c] {
                                                           if (!c) return;
                                                           c->UIButtonSFX();
                                                           c->RequestStartMatches();
                                                         }, &startCaption, ui::ButtonStyle::Primary));
  privateController->startLabel = Ref<engine::Text>(startCaption);
  privateController->startButton->gameObject()->SetActive(false);
  for (auto* controls : {privateController->maxPlayersControls.get(), privateController->turnsControls.get(), privateController->typeControls.get()})
    controls->SetActive(false);

  // The bracket: four quarterfinal slots a side, two semifinal slots, one final slot, joined by
  // strokes that go with their round's group (a room of four shows no quarterfinals). It keeps
  // above the status line and the exit button.
  auto* phasesCanvas = ui::Canvas("PhasesLayer", online_parts::kHudOrder);
  auto* phases = phasesCanvas->gameObject()->AddComponent<OnlineTournamentDisplayer>();
  phases->characterPool = Ref<CharacterPool>(pool);
  // Portraits of 120 units, the quarterfinals' column between the round's plate above and the
  // exit button below.
  constexpr float kSlotScale = 0.8f, kBracketY = -10, kQuarterSpacing = 190;
  constexpr float kSlotHalfWidth = 100 * kSlotScale;
  constexpr float kQuarterX = 780, kSemiX = 470, kFinalX = 170;
  auto group = [&](const char* name, float x, int count, float spacing, float nextX) {
    auto* g =
        ui::Rect(&phasesCanvas->gameObject()->transform, name, {0.5f, 0.5f}, {x, kBracketY}, {220, 900});
    std::vector<float> ys;
    for (int i = 0; i < count; ++i)
      ys.push_back(spacing * (static_cast<float>(count - 1) / 2.f - static_cast<float>(i)));
    // Strokes first, so the slots are drawn over their ends.
    float side = x < 0 ? 1.f : -1.f;
    if (count > 1)
      JoinPairs(&g->gameObject()->transform, ys, kSlotHalfWidth, std::fabs(nextX - x) - kSlotHalfWidth, side);
    for (int i = 0; i < count; ++i)
      Slot(&g->gameObject()->transform, "Slot" + std::to_string(i), {0, ys[static_cast<size_t>(i)]},
           kSlotScale, true);
    return Ref<engine::GameObject>(g->gameObject());
  };
  phases->quarterFinalsA = group("QuarterFinalsA", -kQuarterX, 4, kQuarterSpacing, -kSemiX);
  phases->semiFinalsA = group("SemiFinalsA", -kSemiX, 2, 2 * kQuarterSpacing, -kFinalX);
  phases->finalA = group("FinalA", -kFinalX, 1, 0, 0);
  phases->finalB = group("FinalB", kFinalX, 1, 0, 0);
  phases->semiFinalsB = group("SemiFinalsB", kSemiX, 2, 2 * kQuarterSpacing, kFinalX);
  phases->quarterFinalsB = group("QuarterFinalsB", kQuarterX, 4, kQuarterSpacing, kSemiX);
  ui::Label(&phasesCanvas->gameObject()->transform, "Versus", "VS", 72, {0.5f, 0.5f}, {0, kBracketY + 20},
            {160, 100}, Color::Hex("#ffe066"));
  phasesCanvas->gameObject()->SetActive(false);
  privateController->phasesLayer = Ref<OnlineTournamentDisplayer>(phases);

  // The champion on a podium of light, with the name above.
  auto* resultsLayer = engine::GameObject::Create("ResultsLayer");
  auto* championPlace = engine::GameObject::Create("Champion", &resultsLayer->transform);
  championPlace->transform.localPosition = {0, 0.1f, 0};
  championPlace->transform.localScale = {1.3f, 1.3f, 1};
  privateController->champion = Ref<engine::GameObject>(championPlace);
  auto* resultsCanvas = ui::Canvas("ResultsCanvas", online_parts::kHudOrder);
  resultsCanvas->gameObject()->transform.SetParent(&resultsLayer->transform);
  privateController->championLabel =
      Ref<engine::Text>(ui::Label(&resultsCanvas->gameObject()->transform, "ChampionLabel", "The champion is",
                                  60, {0.5f, 1}, {0, -90}, {1200, 90}, JankenColors::white));
  privateController->championName =
      Ref<engine::Text>(ui::Label(&resultsCanvas->gameObject()->transform, "ChampionName", "", 110, {0.5f, 1},
                                  {0, -200}, {1400, 150}, Color::Hex("#ffe066")));
  resultsLayer->SetActive(false);
  privateController->resultsLayer = Ref<engine::GameObject>(resultsLayer);

  // Leaving: always at hand.
  auto* top = &ui::Canvas("ExitButtonCanvas", online_parts::kHudOrder + 5)->gameObject()->transform;
  const Vec2 exitAnchor{0, 0}, exitPos{90, 90};
  ui::BackButton(top, exitAnchor, exitPos, {120, 120}, "ShowExitDialog");

  // The status line keeps below the lobby's list, between the exit and the start buttons, and
  // shrinks to fit there; during a match it moves up into the sky, between the players' names,
  // clear of the all-vs-all players' row along the bottom.
  const Vec2 lobbyStatus{kListX + 40, -360};
  online_parts::StatusLines(privateController->gameMessage, privateController->playersOnlineMessage, lobbyStatus, 64);
  if (auto* status = privateController->gameMessage.get()) {
    status->wrap = false;
    status->bestFit = true;
    status->minSize = 32;
    if (auto* r = status->rectTransform()) r->sizeDelta = {940, 64 * 1.45f};
    auto* placement = status->gameObject()->AddComponent<StatusLinePlacement>();
    placement->matchLayer = Ref<engine::GameObject>(gameLayer);
    placement->lobbyPosition = lobbyStatus;
    placement->matchPosition = {0, 540 - 24 - 64 * 1.45f / 2};
  }
  privateController->offlinePanel = Ref<OfflinePanel>(online_parts::OfflineShade(exitAnchor, exitPos));
  privateController->awayNotice = Ref<AwayRivalNotice>(online_parts::AwayRivalLine());
  privateController->exitTemplate = Ref<engine::GameObject>(online_parts::ExitDialogTemplate());
}
