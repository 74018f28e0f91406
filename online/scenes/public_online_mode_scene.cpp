// The "PublicOnlineMode" scene: the fight stage with two fighter places, the names, hearts,
// hand stacks, floor panel and ranking, the hand and super-power buttons, the exit button, the
// status lines over the doors and the exit dialog, all wired to the PublicOnlineController.
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/render/button.h"
#include "engine/render/canvas.h"
#include "engine/render/image.h"
#include "engine/render/rect_transform.h"
#include "engine/render/text.h"
#include "online/matching_wait.h"
#include "online/away_rival_notice.h"
#include "online/offline_panel.h"
#include "online/online_scenes.h"
#include "online/public_online_controller.h"
#include "online/ranking_displayer.h"
#include "online/scenes/online_scene_parts.h"
#include "staging/audio_source_sfx.h"
#include "shell/scene_loader_manager.h"
#include "shell/ui_kit.h"
#include "staging/arena_builder.h"
#include "staging/arena_controller.h"
#include "staging/character_in_game_controller.h"
#include "staging/janken_colors.h"
#include "staging/referee.h"
#include "staging/roster/character_pool.h"
#include "staging/roster/fighter_rig.h"
#include "widgets/attack_options.h"
#include "widgets/attack_stack.h"
#include "widgets/level_displayer.h"
#include "widgets/lives_displayer.h"
#include "widgets/shared_roster.h"

using engine::Ref;
using engine::Vec2;

namespace {
// Takes the bare clip name, without folder or extension: "power_refused" loads
// assets/audio/sfx/power_refused.ogg.
PublicOnlineController::Clip Sfx(const std::string& name) {
  return engine::AudioClip::Load("assets/audio/sfx/" + name + ".ogg");
}
}  // namespace

// Order matters here: the controller comes first because the stage takes its object as sequence
// host and the button callbacks capture a Ref to it. The stage and the HUD follow, and their parts
// are stored in the controller's fields as they are made. Presses then run the other way, from a
// button to the controller, or to AttackOptions for two of the super powers.
void BuildPublicOnlineModeScene() {
  online_parts::EnsureKeptObjects();
  auto* pool = SharedCharacterPool();

  auto* controllerGo = engine::GameObject::Create("PublicOnlineController");
  // Keeps the source silent when the scene opens.
  controllerGo->AddComponent<engine::AudioSource>()->playOnAwake = false;
  controllerGo->AddComponent<AudioSourceSFX>();
  auto* puoc = controllerGo->AddComponent<PublicOnlineController>();
  engine::GameObject::Create("SceneLoaderManager")->AddComponent<SceneLoaderManager>();
  Ref<PublicOnlineController> c(puoc);

  // The stage's two fighters stand in as the places until the real fighters arrive.
  staging::StageOptions stage;
  stage.leftFighter = "boylee";
  stage.rightFighter = "boylee";
  stage.sequenceHost = controllerGo;
  auto handles = staging::BuildStage(stage);
  puoc->referee = Ref<Referee>(handles.referee);
  puoc->arena = Ref<ArenaController>(handles.arena);
  puoc->zandokaTemplate = Ref<engine::GameObject>(handles.zandokaTemplate);
  // Either fighter handle may be null; the matching field then keeps its initial value instead of
  // the code reading through a null pointer.
  if (handles.left) puoc->player = Ref<engine::GameObject>(handles.left->gameObject());
  if (handles.right) puoc->opponent = Ref<engine::GameObject>(handles.right->gameObject());
  puoc->characterPool = Ref<CharacterPool>(pool);
  puoc->attackSelection = Sfx("attack_selected");
  puoc->destinyLevelSFX = Sfx("destiny_hit");
  puoc->strongPunchSFX = Sfx("strong_punch");

  auto* hudCanvas = ui::Canvas("HUD", online_parts::kHudOrder);
  auto* hud = &hudCanvas->gameObject()->transform;

  // Names over the hearts' plates on each side, above the string of lights.
  auto* leftName = ui::Label(hud, "PlayerName", "", 60, {0, 1}, {260, -30}, {440, 80});
  // With the pivot at the top centre, x = 260 and a width of 440 make the name span 40 to 480 from
  // the left edge, so it starts level with the hearts at 40. It ends 110 below the top, just above
  // the hearts at 120. The right side mirrors this.
  leftName->rectTransform()->pivot = {0.5f, 1};
  auto* rightName = ui::Label(hud, "OpponentName", "", 60, {1, 1}, {-260, -30}, {440, 80});
  rightName->rectTransform()->pivot = {0.5f, 1};
  puoc->playerName = Ref<engine::Text>(leftName);
  puoc->opponentName = Ref<engine::Text>(rightName);
  puoc->playerLiveDisplayer = Ref<LivesDisplayer>(online_parts::Lives(hud, "PlayerLives", {0, 1}, {40, -120}, false));
  puoc->opponentLiveDisplayer = Ref<LivesDisplayer>(online_parts::Lives(hud, "OpponentLives", {1, 1}, {-40, -120}, true));

  puoc->levelDisplayer = Ref<LevelDisplayer>(online_parts::FloorPanel(hud, "LevelDisplayer"));
  puoc->rankingDisplayer = Ref<RankingDisplayer>(online_parts::Ranking(hud));
  puoc->leftStack = Ref<AttackStack>(online_parts::Stack(hud, "LeftStack", {0.5f, 1}, {-540, -420}));
  puoc->rightStack = Ref<AttackStack>(online_parts::Stack(hud, "RightStack", {0.5f, 1}, {540, -420}));

  // The hand buttons on the player's side, the super powers on the other.
  auto* optionsRect = ui::Full(hud, "AttackOptions");
  auto* options = optionsRect->gameObject()->AddComponent<AttackOptions>();
  // The options carry a sound source of their own, apart from the controller's.
  optionsRect->gameObject()->AddComponent<engine::AudioSource>()->playOnAwake = false;
  optionsRect->gameObject()->AddComponent<AudioSourceSFX>();
  options->spendSuperPowerFail = Sfx("power_refused");
  // The server keeps no time stock: only the magic wand and the super attack are offered.
  options->timeMasterEnable = false;
  // Under the hearts' plate: the top button and its key hint stay clear of the streak dots.
  auto* hands = ui::Rect(&optionsRect->gameObject()->transform, "Attacks", {0, 0.5f}, {40, -150}, {230, 700});
  // The pivot on the left edge makes x = 40 the margin from the screen's side, so the column
  // covers 40 to 270.
  hands->pivot = {0, 0.5f};
  options->attacksContainer = hands;
  // Centres of the three buttons from top to bottom. At 210 high and 230 apart they leave gaps of
  // 20, and the outer edges at 335 stay within the container's half height of 350.
  options->positions = {230, 0, -230};
  struct Hand {
    const char* name;
    const char* art;
    void (PublicOnlineController::*op)();
  };
  const Hand handList[] = {{"SelectRock", roster::assets::kRock, &PublicOnlineController::SelectRock},
                           {"SelectPaper", roster::assets::kPaper, &PublicOnlineController::SelectPaper},
                           {"SelectScissors", roster::assets::kScissors, &PublicOnlineController::SelectScissors}};
  for (int i = 0; i < 3; ++i) {
    // Copied out of the table so that the callback holds its own value; the table is gone once
    // this function returns.
    auto op = handList[i].op;
    auto* hand = online_parts::IconButton(&hands->gameObject()->transform, handList[i].name, handList[i].art,
                                          {0.5f, 0.5f}, {0, options->positions[static_cast<size_t>(i)]}, {210, 210},
                                          [c, op] {
                                            if (c) (c.get()->*op)();
                                          });
    // In hand order: rock takes 1, keypad 1 and left; paper takes 2, keypad 2 and up; scissors
    // takes 3, keypad 3 and right. Adding i works because SDL numbers these digit keys
    // consecutively.
    const SDL_Keycode arrows[] = {SDLK_LEFT, SDLK_UP, SDLK_RIGHT};
    ui::KeyHint(hand->GetComponent<engine::Button>(), std::to_string(i + 1), {SDLK_1 + i, SDLK_KP_1 + i, arrows[i]});
  }
  auto* powers = ui::Rect(&optionsRect->gameObject()->transform, "SuperAttacks", {1, 0.5f}, {-230, -120}, {190, 600});
  // The pivot on the right edge puts the column between 420 and 230 units from the screen's right
  // side.
  powers->pivot = {1, 0.5f};
  options->superAttacksContainer = powers;
  Ref<AttackOptions> o(options);
  // Builds one power button with its counter and key hint. The button is returned and the
  // counter's text comes back through the label reference, so one call sets two fields of the
  // options.
  auto power = [&](const char* name, const char* key, const char* art, float y, std::function<void()> onClick,
                   Ref<engine::Text>& label) {
    auto* plate = online_parts::IconButton(&powers->gameObject()->transform, name, art, {0.5f, 0.5f}, {0, y}, {170, 170},
                                           std::move(onClick));
    label = Ref<engine::Text>(ui::Label(&plate->transform, "Counter", "x0", 44, {0.5f, 0}, {40, 10}, {110, 56}));
    // SDL's letter keycodes are the lowercase characters, so the capital shown on the hint is
    // converted: 'Q' is 81, and 81 - 65 + 97 gives 113, which is 'q'. The key must therefore be
    // one capital letter from A to Z.
    ui::KeyHint(plate->GetComponent<engine::Button>(), key, {SDL_Keycode(key[0] - 'A' + 'a')});
    return Ref<engine::Button>(plate->GetComponent<engine::Button>());
  };
  // Buttons 170 high, 195 apart, leave gaps of 25. This button is built and stored even though
  // timeMasterEnable is false. Its click goes to AttackOptions, as Zandoka's does, whereas the
  // magic wand's goes straight to the controller.
  options->timeMaster = power("TimeMaster", "Q", roster::assets::kTimeMasterPower, 195, [o] { if (o) o->TimeMaster(); },
                              options->timeMasterLabel);
  options->magicWand = power("SelecMagicWand", "W", roster::assets::kMagicWandPower, 0, [c] { if (c) c->SelecMagicWand(); },
                             options->magicWandLabel);
  options->zandoka = power("Zandoka", "E", roster::assets::kZandokaPower, -195, [o] { if (o) o->Zandoka(); },
                           options->zandokaLabel);
  puoc->attackOptions = Ref<AttackOptions>(options);

  // The back key on screen: the exit question, or leaving at once once the run is over.
  const Vec2 exitAnchor{0.5f, 1}, exitPos{-330, -80};
  ui::BackButton(hud, exitAnchor, exitPos, {120, 120}, "ShowExitDialog");

  // No position or size is passed, so the status lines take the helper's defaults.
  online_parts::StatusLines(puoc->gameMessage, puoc->playersOnlineMessage);
  puoc->matchingWait = Ref<MatchingWait>(online_parts::MatchingWaitPanel());
  puoc->offlinePanel = Ref<OfflinePanel>(online_parts::OfflineShade(exitAnchor, exitPos));
  puoc->awayNotice = Ref<AwayRivalNotice>(online_parts::AwayRivalLine());
  puoc->exitTemplate = Ref<engine::GameObject>(online_parts::ExitDialogTemplate());
}
