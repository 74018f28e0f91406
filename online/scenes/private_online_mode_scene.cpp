// The "PrivateOnlineMode" scene: the lobby (code, players, the owner's configuration and start),
// the fight stage with its display (names and hearts, hand stacks, hand buttons, horns, round
// banner, all-vs-all row), the bracket, the champion, a scrolling backdrop behind the lobby,
// bracket and champion, the status lines over the doors and the exit dialog, all wired to the
// PrivateOnlineController.
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/render/button.h"
#include "engine/render/canvas.h"
#include "engine/render/draw_list.h"
#include "engine/render/image.h"
#include "engine/render/rect_transform.h"
#include "engine/render/text.h"
#include "online/online_player_displayer.h"
#include "online/online_players_displayer.h"
#include "online/online_scenes.h"
#include "online/online_tournament_displayer.h"
#include "online/player_deathmatch_displayer.h"
#include "online/player_lives_displayer.h"
#include "online/players_deathmatch_displayers.h"
#include "online/private_online_controller.h"
#include "online/scenes/online_scene_parts.h"
#include "shell/audio_source_sfx.h"
#include "shell/scene_loader_manager.h"
#include "single/attack_stack.h"
#include "single/level_displayer.h"
#include "single/lives_displayer.h"
#include "single/shared_roster.h"
#include "single/ui_kit.h"
#include "staging/arena_builder.h"
#include "staging/arena_controller.h"
#include "staging/arena_ornaments.h"
#include "staging/character_in_game_controller.h"
#include "staging/effect_templates.h"
#include "staging/janken_colors.h"
#include "staging/particle_effects.h"
#include "staging/referee.h"
#include "staging/roster/character_pool.h"
#include "staging/roster/fighter_rig.h"

using engine::Color;
using engine::Ref;
using engine::Vec2;

namespace {
using Op = void (PrivateOnlineController::*)();

PrivateOnlineController::Clip Sfx(const std::string& name) {
  return engine::AudioClip::Load("assets/audio/sfx/" + name + ".wav");
}

engine::Button* Call(engine::Transform* parent, const std::string& name, const std::string& art, Vec2 anchor, Vec2 pos,
                     Vec2 size, Ref<PrivateOnlineController> c, Op op, bool click = true) {
  return ui::Button(parent, name, art, anchor, pos, size, [c, op, click] {
    if (!c) return;
    if (click) c->UIButtonSFX();
    (c.get()->*op)();
  });
}

/// A lobby or bracket slot: avatar, name and (for the lobby) the owner's crown.
OnlinePlayerDisplayer* Slot(engine::Transform* parent, const std::string& name, Vec2 pos, float scale) {
  auto* r = ui::Rect(parent, name, {0.5f, 0.5f}, pos, Vec2{200, 230} * scale);
  auto* slot = r->gameObject()->AddComponent<OnlinePlayerDisplayer>();
  auto* avatar = ui::Image(&r->gameObject()->transform, "Avatar", "", {0.5f, 1}, {0, -10 * scale}, Vec2{150, 150} * scale);
  avatar->color = slot->clearWhite;
  avatar->raycastTarget = false;
  auto* label = ui::Label(&r->gameObject()->transform, "Name", "", 40 * scale, {0.5f, 0}, {0, 8 * scale},
                          Vec2{220, 56} * scale, JankenColors::clearWhite);
  auto* crown = ui::Image(&r->gameObject()->transform, "Owner", "assets/art/ui/crown.svg", {0.5f, 1}, {55 * scale, -10 * scale},
                          Vec2{70, 56} * scale);
  crown->color = slot->clearWhite;
  crown->raycastTarget = false;
  slot->avatar = Ref<engine::Image>(avatar);
  slot->playerName = Ref<engine::Text>(label);
  slot->owner = Ref<engine::Image>(crown);
  return slot;
}

/// A value between its less and more buttons, with its caption above.
void Setting(engine::Transform* parent, const std::string& caption, float y, Ref<engine::Text>& captionLabel,
             Ref<engine::Text>& value, Ref<engine::GameObject>& controls, Ref<PrivateOnlineController> c, Op less, Op more) {
  captionLabel = Ref<engine::Text>(ui::Label(parent, caption + "Label", caption, 44, {1, 0.5f}, {-410, y + 60}, {420, 60},
                                             JankenColors::white));
  value = Ref<engine::Text>(ui::Label(parent, caption + "Value", "", 56, {1, 0.5f}, {-440, y}, {360, 80}));
  auto* group = ui::Rect(parent, caption + "Controls", {1, 0.5f}, {-330, y}, {580, 100});
  controls = Ref<engine::GameObject>(group->gameObject());
  std::string lessName = caption == "Type" ? "RequestPrevType" : "RequestLess" + caption;
  std::string moreName = caption == "Type" ? "RequestNextType" : "RequestMore" + caption;
  Call(&group->gameObject()->transform, lessName, "assets/art/ui/button_back.svg", {0, 0.5f}, {45, 0}, {90, 90}, c, less);
  auto* next = Call(&group->gameObject()->transform, moreName, "assets/art/ui/button_back.svg", {1, 0.5f}, {-45, 0},
                    {90, 90}, c, more);
  next->transform()->localScale = {-1, 1, 1};
}
}  // namespace

void BuildPrivateOnlineModeScene() {
  online_parts::EnsureKeptObjects();
  auto* pool = SharedCharacterPool();

  auto* controllerGo = engine::GameObject::Create("PrivateOnlineController");
  controllerGo->AddComponent<engine::AudioSource>()->playOnAwake = false;
  controllerGo->AddComponent<AudioSourceSFX>();
  auto* proc = controllerGo->AddComponent<PrivateOnlineController>();
  engine::GameObject::Create("SceneLoaderManager")->AddComponent<SceneLoaderManager>();
  Ref<PrivateOnlineController> c(proc);
  proc->characterPool = Ref<CharacterPool>(pool);
  proc->attackSelection = Sfx("attack_selected");
  proc->destinyLevelSFX = Sfx("destiny_hit");
  proc->strongPunchSFX = Sfx("strong_punch");

  // The game layer holds the whole stage (the camera apart) and the match display, so the lobby,
  // bracket and champion show over the scrolling backdrop alone.
  auto* gameLayer = engine::GameObject::Create("GameLayer");
  staging::StageOptions stage;
  stage.leftFighter = stage.rightFighter = "boylee";
  stage.sequenceHost = controllerGo;
  auto handles = staging::BuildStage(stage);
  if (handles.camera) handles.camera->gameObject()->transform.SetParent(nullptr);
  if (handles.root) handles.root->transform.SetParent(&gameLayer->transform);
  proc->gameLayer = Ref<engine::GameObject>(gameLayer);
  proc->referee = Ref<Referee>(handles.referee);
  proc->arena = Ref<ArenaController>(handles.arena);
  if (handles.left) proc->playerOne = Ref<engine::GameObject>(handles.left->gameObject());
  if (handles.right) proc->playerTwo = Ref<engine::GameObject>(handles.right->gameObject());

  auto* backdrop = engine::GameObject::Create("MoveBackground");
  backdrop->transform.localPosition = {0, staging::kCameraY, 0};
  auto* tiles = backdrop->AddComponent<TiledSprite>();
  tiles->sprite = engine::Sprite::Load("assets/art/arena/clouds_back.svg", 100);
  tiles->color = Color::Hex("#7a5cc7");
  tiles->size = {16, 9};
  tiles->sortingLayerName = "Background";
  backdrop->AddComponent<MovementBackground>();
  proc->moveBackground = Ref<engine::GameObject>(backdrop);

  // The match display.
  auto* hud = &ui::Canvas("GameHUD", online_parts::kHudOrder)->gameObject()->transform;
  hud->SetParent(&gameLayer->transform);
  auto nameAndLives = [&](const char* name, Vec2 anchor, float x, bool right) {
    auto* rect = ui::Rect(hud, name, anchor, {x, -40}, {460, 260});
    rect->pivot = {right ? 1.f : 0.f, 1};
    auto* d = rect->gameObject()->AddComponent<PlayerLivesDisplayer>();
    auto* label = ui::Label(&rect->gameObject()->transform, "Name", "", 60, {0.5f, 1}, {0, -40}, {440, 80});
    d->playerName = Ref<engine::Text>(label);
    d->withLivesNameY = -40;
    d->withoutLivesNameY = -60;
    d->livesDisplayer = Ref<LivesDisplayer>(online_parts::Lives(&rect->gameObject()->transform, "Lives",
                                                                {right ? 1.f : 0.f, 1}, {0, -90}, right));
    return d;
  };
  proc->playerOneDisplayer = Ref<PlayerLivesDisplayer>(nameAndLives("PlayerOneDisplayer", {0, 1}, 40, false));
  proc->playerTwoDisplayer = Ref<PlayerLivesDisplayer>(nameAndLives("PlayerTwoDisplayer", {1, 1}, -40, true));
  proc->playerOneStack = Ref<AttackStack>(online_parts::Stack(hud, "PlayerOneStack", {0.5f, 1}, {-540, -420}));
  proc->playerTwoStack = Ref<AttackStack>(online_parts::Stack(hud, "PlayerTwoStack", {0.5f, 1}, {540, -420}));
  proc->phaseDisplayer = Ref<LevelDisplayer>(online_parts::FloorPanel(hud, "PhaseDisplayer"));
  proc->phaseDisplayer->GetDisplayer()->rectTransform()->sizeDelta = {340, 110};
  proc->phaseDisplayer->GetDisplayer()->fontSize = 56;

  auto* attacks = ui::Rect(hud, "AttackOptions", {0, 0.5f}, {40, -120}, {230, 700});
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
    online_parts::IconButton(&attacks->gameObject()->transform, handList[i].name, handList[i].art, {0.5f, 0.5f},
                             {0, 230.f - 230.f * i}, {210, 210}, [c, op] {
                               if (c) (c.get()->*op)();
                             });
  }
  attacks->gameObject()->SetActive(false);
  proc->attackOptions = Ref<engine::GameObject>(attacks->gameObject());

  auto* spectators = ui::Rect(hud, "SpectatorOptions", {0.5f, 0}, {0, 300}, {1400, 200});
  auto horn = [&](const char* name, float x, int left) {
    auto* b = online_parts::IconButton(&spectators->gameObject()->transform, name, "assets/art/ui/horn.svg", {0.5f, 0.5f},
                                       {x, 0}, {180, 180}, [c, left] {
                                         if (c) c->EmitHorn(left);
                                       });
    if (left != 1) b->transform.localScale = {-1, 1, 1};
    return Ref<engine::Button>(b->GetComponent<engine::Button>());
  };
  proc->spectatorHornLeft = horn("EmitHorn:1", -560, 1);
  proc->spectatorHornRight = horn("EmitHorn:0", 560, 0);
  spectators->gameObject()->SetActive(false);
  proc->spectatorOptions = Ref<engine::GameObject>(spectators->gameObject());

  auto* row = ui::Rect(hud, "PlayersDeathmatchDisplayers", {0.5f, 0}, {0, 110}, {1000, 130});
  auto* deathmatch = row->gameObject()->AddComponent<PlayersDeathmatchDisplayers>();
  deathmatch->characterPool = Ref<CharacterPool>(pool);
  {
    auto* t = ui::Rect(&row->gameObject()->transform, "PlayerDeathmatchDisplayer", {0.5f, 0.5f}, {0, 0}, {110, 130});
    auto* d = t->gameObject()->AddComponent<PlayerDeathmatchDisplayer>();
    auto* avatar = ui::Image(&t->gameObject()->transform, "Avatar", "", {0.5f, 1}, {0, -50}, {100, 100});
    avatar->raycastTarget = false;
    d->avatar = Ref<engine::Image>(avatar);
    d->lifesLabel = Ref<engine::Text>(ui::Label(&t->gameObject()->transform, "Lifes", "x3", 40, {0.5f, 0}, {0, 20},
                                                {110, 50}));
    t->gameObject()->SetActive(false);
    deathmatch->playerDeathmatchDisplayerTemplate = Ref<engine::GameObject>(t->gameObject());
  }
  proc->playersDeathmatchDisplayers = Ref<PlayersDeathmatchDisplayers>(deathmatch);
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
  proc->confettiLeft = confetti("ConfettiLeft", {-2.f, 1.5f, 0}, Color::Hex("#ffe066"));
  proc->confettiRight = confetti("ConfettiRight", {2.f, 1.5f, 0}, Color::Hex("#8ecdf5"));
  proc->confettiParticle = confetti("ConfettiChampion", {0, 2.2f, 0}, Color::Hex("#ff8a80"));
  {
    auto* sfx = engine::GameObject::Create("ConfettiSFX", &effects->transform);
    sfx->AddComponent<engine::AudioSource>()->playOnAwake = false;
    sfx->AddComponent<AudioSourceSFX>();
    auto* party = sfx->AddComponent<PartyHorn>();
    for (int i = 1; i <= 3; ++i) party->partyHorns.push_back(Sfx("party_horn_" + std::to_string(i)));
    sfx->SetActive(false);
    proc->confettiSFX = Ref<engine::GameObject>(sfx);
  }

  // The lobby.
  auto* configCanvas = ui::Canvas("ConfigLayer", online_parts::kHudOrder);
  auto* config = &configCanvas->gameObject()->transform;
  proc->configLayer = Ref<engine::GameObject>(configCanvas->gameObject());
  proc->roomCodeLabel = Ref<engine::Text>(ui::Label(config, "RoomCodeLabel", "Code", 44, {0, 1}, {330, -70}, {520, 60},
                                                    JankenColors::white));
  proc->roomCodeText = Ref<engine::Text>(ui::Label(config, "RoomCodeText", "", 84, {0, 1}, {330, -150}, {520, 110}));
  Call(config, "ToggleCode", "assets/art/ui/button_round.svg", {0, 1}, {890, -150}, {90, 90}, c,
       &PrivateOnlineController::ToggleCode);
  auto* list = ui::Rect(config, "PlayersDisplayer", {0.5f, 0.5f}, {-230, -30}, {1000, 520});
  auto* players = list->gameObject()->AddComponent<OnlinePlayersDisplayer>();
  players->characterPool = Ref<CharacterPool>(pool);
  for (int i = 0; i < 8; ++i) {
    Vec2 at{-375.f + 250.f * static_cast<float>(i % 4), i < 4 ? 130.f : -130.f};
    players->playersDisplayers.emplace_back(Slot(&list->gameObject()->transform, "Slot" + std::to_string(i), at, 1));
  }
  proc->playersDisplayer = Ref<OnlinePlayersDisplayer>(players);
  Setting(config, "Players", 260, proc->playersLabel, proc->maxPlayersValue, proc->maxPlayersControls, c,
          &PrivateOnlineController::RequestLessPlayers, &PrivateOnlineController::RequestMorePlayers);
  Setting(config, "Turns", 40, proc->turnsLabel, proc->turnsValue, proc->turnsControls, c,
          &PrivateOnlineController::RequestLessTurns, &PrivateOnlineController::RequestMoreTurns);
  Setting(config, "Type", -180, proc->typeLabel, proc->typeValue, proc->typeControls, c,
          &PrivateOnlineController::RequestPrevType, &PrivateOnlineController::RequestNextType);
  proc->startButton = Ref<engine::Button>(ui::WideButton(config, "RequestStartMatches", "Start", {1, 0}, {-330, 120},
                                                         {460, 160}, [c] {
                                                           if (!c) return;
                                                           c->UIButtonSFX();
                                                           c->RequestStartMatches();
                                                         }));
  proc->startButton->gameObject()->SetActive(false);
  for (auto* controls : {proc->maxPlayersControls.get(), proc->turnsControls.get(), proc->typeControls.get()})
    controls->SetActive(false);

  // The bracket: four quarterfinal slots a side, two semifinal slots, one final slot.
  auto* phasesCanvas = ui::Canvas("PhasesLayer", online_parts::kHudOrder);
  auto* phases = phasesCanvas->gameObject()->AddComponent<OnlineTournamentDisplayer>();
  phases->characterPool = Ref<CharacterPool>(pool);
  auto group = [&](const char* name, float x, int count, float spacing) {
    auto* g = ui::Rect(&phasesCanvas->gameObject()->transform, name, {0.5f, 0.5f}, {x, -20}, {220, 900});
    for (int i = 0; i < count; ++i) {
      float y = spacing * (static_cast<float>(count - 1) / 2.f - static_cast<float>(i));
      Slot(&g->gameObject()->transform, "Slot" + std::to_string(i), {0, y}, 0.8f);
    }
    return Ref<engine::GameObject>(g->gameObject());
  };
  phases->quarterFinalsA = group("QuarterFinalsA", -780, 4, 210);
  phases->semiFinalsA = group("SemiFinalsA", -470, 2, 420);
  phases->finalA = group("FinalA", -170, 1, 0);
  phases->finalB = group("FinalB", 170, 1, 0);
  phases->semiFinalsB = group("SemiFinalsB", 470, 2, 420);
  phases->quarterFinalsB = group("QuarterFinalsB", 780, 4, 210);
  phasesCanvas->gameObject()->SetActive(false);
  proc->phasesLayer = Ref<OnlineTournamentDisplayer>(phases);

  // The champion on a podium of light, with the name above.
  auto* resultsLayer = engine::GameObject::Create("ResultsLayer");
  auto* championPlace = engine::GameObject::Create("Champion", &resultsLayer->transform);
  championPlace->transform.localPosition = {0, 0.1f, 0};
  championPlace->transform.localScale = {1.3f, 1.3f, 1};
  proc->champion = Ref<engine::GameObject>(championPlace);
  auto* resultsCanvas = ui::Canvas("ResultsCanvas", online_parts::kHudOrder);
  resultsCanvas->gameObject()->transform.SetParent(&resultsLayer->transform);
  proc->championLabel = Ref<engine::Text>(ui::Label(&resultsCanvas->gameObject()->transform, "ChampionLabel",
                                                    "The champion is", 60, {0.5f, 1}, {0, -90}, {1200, 90},
                                                    JankenColors::white));
  proc->championName = Ref<engine::Text>(ui::Label(&resultsCanvas->gameObject()->transform, "ChampionName", "", 110,
                                                   {0.5f, 1}, {0, -200}, {1400, 150}, Color::Hex("#ffe066")));
  resultsLayer->SetActive(false);
  proc->resultsLayer = Ref<engine::GameObject>(resultsLayer);

  // Leaving: always at hand.
  auto* top = &ui::Canvas("ExitButtonCanvas", online_parts::kHudOrder + 5)->gameObject()->transform;
  online_parts::IconButton(top, "ShowExitDialog", "", {0, 0}, {90, 90}, {120, 120}, [c] {
    if (!c) return;
    c->UIButtonSFX();
    c->ShowExitDialog();
  })->GetComponent<engine::Image>()->sprite = engine::Sprite::Load("assets/art/ui/button_back.svg");

  // The status line keeps below the lobby's list.
  online_parts::StatusLines(proc->gameMessage, proc->playersOnlineMessage, {-230, -360}, 72);
  proc->exitTemplate = Ref<engine::GameObject>(online_parts::ExitDialogTemplate());
}
