// The "SingleMode" scene: the arena with the referee and the two fighter places, the head-up
// display on the reference canvas, the hand and super-power buttons, the lesson panels, the
// pause menu and the Harder/Easier banners, all wired to the SingleModeController.
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/render/button.h"
#include "engine/render/camera.h"
#include "engine/render/canvas.h"
#include "engine/render/image.h"
#include "engine/render/rect_transform.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text.h"
#include "rules/single_mode_difficulty.h"
#include "shell/ui_kit.h"
#include "single/coins_displayer.h"
#include "single/combo_displayer.h"
#include "single/score_displayer.h"
#include "single/single_mode_controller.h"
#include "single/single_scene_parts.h"
#include "single/single_scenes.h"
#include "single/tutorial.h"
#include "staging/arena_builder.h"
#include "staging/fighter_setup.h"
#include "staging/roster/character_pool.h"
#include "staging/roster/fighter_rig.h"
#include "widgets/attack_options.h"
#include "widgets/attack_stack.h"
#include "widgets/hud_builders.h"
#include "widgets/level_displayer.h"
#include "widgets/lives_displayer.h"
#include "widgets/shared_roster.h"

using engine::Color;
using engine::Ref;
using engine::Vec2;

namespace {

constexpr const char* kSfx = "assets/audio/sfx/";
// Turns a bare name into a clip path: "harder" loads assets/audio/sfx/harder.ogg.
SingleModeController::Clip Sfx(const std::string& name) { return engine::AudioClip::Load(kSfx + name + ".ogg"); }

const Color kDown = Color::Hex("#8ecdf5");

engine::Button* HandButton(engine::Transform* parent, int attack, const char* art, float y, SingleModeController* singleController) {
  Ref<SingleModeController> c(singleController);
  auto* plate = ui::Button(parent, "SelectOption:" + std::to_string(attack), "assets/art/ui/button_round.svg", {0.5f, 0.5f},
                           {0, y}, {210, 210}, [c, attack] {
                             if (c) c->SelectOption(attack);
                           });
  auto* icon = ui::Image(&plate->gameObject()->transform, "Icon", art, {0.5f, 0.5f}, {0, 4}, {150, 150});
  icon->raycastTarget = false;
  // 1/2/3 or left/up/right: Rock, Paper, Scissors wherever the shuffle puts them.
  const SDL_Keycode arrows[] = {SDLK_LEFT, SDLK_UP, SDLK_RIGHT};
  ui::KeyHint(plate, std::to_string(attack + 1), {SDLK_1 + attack, SDLK_KP_1 + attack, arrows[attack]});
  return plate;
}

// Makes a super-power button and returns its stock label through counter, which must not be null.
// The label reads "x0" until something writes the real stock.
engine::Button* PowerButton(engine::Transform* parent, const std::string& name, const char* art, float y,
                            engine::Text** counter, std::function<void()> onClick) {
  auto* plate = ui::Button(parent, name, "assets/art/ui/button_round.svg", {0.5f, 0.5f}, {0, y}, {170, 170},
                           std::move(onClick));
  auto* icon = ui::Image(&plate->gameObject()->transform, "Icon", art, {0.5f, 0.5f}, {0, 6}, {120, 120});
  icon->raycastTarget = false;
  *counter = ui::Label(&plate->gameObject()->transform, "Counter", "x0", 44, {0.5f, 0}, {40, 10}, {110, 56});
  return plate;
}

engine::GameObject* Banner(engine::Transform* parent, const char* name, const char* under, Color tint) {
  auto* img = ui::Ribbon(parent, name, {0.5f, 0.5f}, {0, 60}, {1100, 293});
  img->color = tint;
  ui::Label(&img->gameObject()->transform, under, "", 84, {0.5f, 0.5f}, {0, 18}, {720, 124});
  img->gameObject()->SetActive(false);
  return img->gameObject();
}

struct Lesson {
  int floor;
  bool hide;
  std::vector<std::string> tags;
};

}  // namespace

void BuildSingleModeScene() {
  single_parts::EnsureKeptObjects();
  auto* pool = SharedCharacterPool();

  // The controller and what lives on its object (the fight sequence goes there too).
  auto* controllerGo = engine::GameObject::Create("SingleModeController");
  auto* source = controllerGo->AddComponent<engine::AudioSource>();
  source->playOnAwake = false;
  controllerGo->AddComponent<AudioSourceSFX>();
  controllerGo->AddComponent<SingleModeDifficulty>();
  auto* singleController = controllerGo->AddComponent<SingleModeController>();

  // The arena with the referee; the fighters come per floor into the two places.
  staging::StageOptions stage;
  stage.leftFighter = stage.rightFighter = "";
  stage.sequenceHost = controllerGo;
  auto handles = staging::BuildStage(stage);
  auto* referee = handles.referee;
  if (referee) {
    // The lessons lift the referee by this tag and give him a speech bubble.
    referee->gameObject()->tag = "Referee";
    single_parts::AddLessonBubble(referee->gameObject());
  }
  auto* playerPlace = engine::GameObject::Create("PlayerPlace", &handles.root->transform);
  playerPlace->transform.localPosition = {-staging::kFighterX, 0, 0};
  auto* cpuPlace = engine::GameObject::Create("CPUPlace", &handles.root->transform);
  cpuPlace->transform.localPosition = {staging::kFighterX, 0, 0};
  engine::GameObject::Create("SceneLoaderManager")->AddComponent<SceneLoaderManager>();
  Ref<SingleModeController> c(singleController);

  singleController->referee = referee;
  singleController->player = playerPlace;
  singleController->cpu = cpuPlace;
  singleController->characterPool = pool;
  singleController->attackSelection = Sfx("attack_selected");
  singleController->illuminatiSFX = Sfx("illuminati");
  singleController->spendCoinsSuccess = Sfx("coins_spent");
  singleController->spendCoinsFail = Sfx("coins_refused");
  singleController->destinyLevelSFX = Sfx("destiny_hit");
  singleController->strongPunchSFX = Sfx("strong_punch");
  singleController->harderSFX = Sfx("harder");
  singleController->easierSFX = Sfx("easier");
  singleController->zandokaTemplate = handles.zandokaTemplate;

  // The head-up display.
  auto* hudCanvas = ui::Canvas("HUD", 10);
  auto* hud = &hudCanvas->gameObject()->transform;

  // Hearts and streak dots, top left.
  singleController->livesDisplayer = widgets::MakeLivesDisplayer(hud, "Lives", {0, 1}, {40, -30}, false, 116);

  // The floor panel slides down from the top edge after each verdict.
  auto* level = widgets::MakeFloorPanel(hud, "LevelDisplayer");
  auto* floorImg = level->gameObject()->GetComponent<engine::Image>();
  {
    auto* badge = ui::Image(&floorImg->gameObject()->transform, "NewRecord", "assets/art/hud/new_record.svg", {0.5f, 0},
                            {0, -70}, {240, 128});
    badge->raycastTarget = false;
    badge->color = {1, 1, 1, 0};
    ui::Label(&badge->gameObject()->transform, "Text", "Record!", 40, {0.5f, 0.5f}, {0, 0}, {200, 60});
    badge->gameObject()->SetActive(false);
  }
  singleController->levelDisplayer = level;

  // Coins and score, top right, on one plate: nearly opaque, as the white score digits stand on it
  // over whatever the arena shows there (a banner's white disc in a 1280 px wide window).
  widgets::MakeHudPlate(hud, "CoinsAndScorePlate", {1, 1}, {-180, -62}, {380, 295})->color = ui::kInk.WithAlpha(0.9f);
  auto* coinsRect = ui::Rect(hud, "Coins", {1, 1}, {-200, -80}, {300, 100});
  auto* coins = coinsRect->gameObject()->AddComponent<CoinsDisplayer>();
  ui::Image(&coinsRect->gameObject()->transform, "Icon", "assets/art/hud/coin.svg", {0, 0.5f}, {50, 0}, {88, 88})
      ->raycastTarget = false;
  auto* coinLabel = ui::Label(&coinsRect->gameObject()->transform, "Label", "0", 72, {0, 0.5f}, {190, 0}, {180, 90});
  coinLabel->alignment = engine::TextAnchor::MiddleLeft;
  singleController->coinsDisplayer = coins;

  auto* scoreRect = ui::Rect(hud, "Score", {1, 1}, {-200, -205}, {340, 140});
  auto* score = scoreRect->gameObject()->AddComponent<ScoreDisplayer>();
  score->scoreLabel = ui::Label(&scoreRect->gameObject()->transform, "ScoreLabel", "Score", 40, {0.5f, 1}, {0, 0},
                                {320, 50}, JankenColors::white);
  score->scoreText = ui::Label(&scoreRect->gameObject()->transform, "ScoreText", "0", 72, {0.5f, 0}, {0, 0}, {320, 86},
                               JankenColors::white);
  singleController->scoreDisplayer = score;

  // The combo counter, left of the middle: between the hearts' plate and the referee's countdown,
  // clear of both, and above the hand icons.
  auto* comboRect = ui::Rect(hud, "Combo", {0.5f, 1}, {-365, -170}, {250, 170});
  widgets::MakeHudPlate(&comboRect->gameObject()->transform, "Plate", {0.5f, 0.5f}, {0, 5}, {240, 185});
  auto* combo = comboRect->gameObject()->AddComponent<ComboDisplayer>();
  combo->value =
      ui::Label(&comboRect->gameObject()->transform, "Value", "0", 110, {0.5f, 0.5f}, {0, 20}, {230, 120});
  combo->label = ui::Label(&comboRect->gameObject()->transform, "Label", "Combo", 40, {0.5f, 0}, {0, 10},
                           {230, 50}, Color::Hex("#ffe066"));
  combo->labelColor = Color::Hex("#ffe066");
  combo->labelColorHide = combo->labelColor.WithAlpha(0);
  {
    // A sticker above the plate's top right corner: clear of the digits (three of them too) and,
    // to the left of the middle, of the floor display that slides down after a verdict.
    auto* badge = ui::Image(&comboRect->gameObject()->transform, "NewRecord", "assets/art/hud/new_record.svg", {1, 1},
                            {-20, 80}, {150, 80});
    badge->raycastTarget = false;
    badge->color = {1, 1, 1, 0};
    ui::Label(&badge->gameObject()->transform, "Text", "Record!", 28, {0.5f, 0.5f}, {0, 0}, {130, 40})->color = {1, 1, 1, 0};
  }
  comboRect->gameObject()->SetActive(false);
  singleController->comboDisplayer = combo;

  // The hand icons of each level's turns, above each fighter.
  singleController->leftStack = widgets::MakeAttackStack(hud, "LeftStack", {0.5f, 1}, {-560, -330});
  singleController->rightStack = widgets::MakeAttackStack(hud, "RightStack", {0.5f, 1}, {560, -330});

  // The hand buttons and the super powers.
  auto* optionsRect = ui::Full(hud, "AttackOptions");
  auto* options = optionsRect->gameObject()->AddComponent<AttackOptions>();
  auto* optionsSource = optionsRect->gameObject()->AddComponent<engine::AudioSource>();
  optionsSource->playOnAwake = false;
  optionsRect->gameObject()->AddComponent<AudioSourceSFX>();
  options->spendSuperPowerFail = Sfx("power_refused");
  engine::Ref<SingleModeController> match(singleController);
  options->canTakePicks = [match] { return match && match->CanTakePicks(); };
  options->performZandoka = [match] {
    if (match) match->PerformZandoka();
  };
  auto* hands = ui::Rect(&optionsRect->gameObject()->transform, "Attacks", {0, 0.5f}, {40, -120}, {230, 700});
  hands->pivot = {0, 0.5f};
  options->attacksContainer = hands;
  options->positions = {230, 0, -230};
  HandButton(&hands->gameObject()->transform, 0, roster::assets::kRock, 230, singleController);
  HandButton(&hands->gameObject()->transform, 1, roster::assets::kPaper, 0, singleController);
  HandButton(&hands->gameObject()->transform, 2, roster::assets::kScissors, -230, singleController);
  // Laid out for the controls on the left (Start mirrors both containers): the powers stand
  // on the right edge, their container's near side 230 units in from it.
  auto* powers = ui::Rect(&optionsRect->gameObject()->transform, "SuperAttacks", {1, 0.5f}, {-230, -120}, {190, 600});
  powers->pivot = {0, 0.5f};
  options->superAttacksContainer = powers;
  Ref<AttackOptions> o(options);
  engine::Text* counter = nullptr;
  options->timeMaster = PowerButton(&powers->gameObject()->transform, "TimeMaster", roster::assets::kTimeMasterPower, 195,
                                    &counter, [o] { if (o) o->TimeMaster(); });
  options->timeMasterLabel = counter;
  ui::KeyHint(options->timeMaster.get(), "Q", {SDLK_q});
  options->magicWand = PowerButton(&powers->gameObject()->transform, "SelectOption:3", roster::assets::kMagicWandPower, 0,
                                   &counter, [c] { if (c) c->SelectOption(3); });
  options->magicWandLabel = counter;
  ui::KeyHint(options->magicWand.get(), "W", {SDLK_w});
  options->zandoka = PowerButton(&powers->gameObject()->transform, "Zandoka", roster::assets::kZandokaPower, -195, &counter,
                                 [o] { if (o) o->Zandoka(); });
  options->zandokaLabel = counter;
  ui::KeyHint(options->zandoka.get(), "E", {SDLK_e});
  singleController->attackOptions = options;

  // The lesson panels sit over the display but under the buttons they teach.
  single_parts::BuildLessons(hud, singleController, score, referee);
  optionsRect->transform()->SetAsLastSibling();

  auto* pauseButton = ui::Button(hud, "Pause", "assets/art/ui/button_pause.svg", {0.5f, 1}, {330, -90}, {120, 120},
                                 [c] { if (c) c->Pause(); });
  ui::KeyHint(pauseButton, "P", {SDLK_p});

  // The pause menu is drawn over the whole display.
  auto* topCanvas = ui::Canvas("PauseCanvas", 900);
  auto* top = &topCanvas->gameObject()->transform;
  auto* pauseRect = ui::Full(top, "PauseUI");
  pauseRect->gameObject()->AddComponent<engine::Image>()->color = {0.08f, 0.05f, 0.12f, 0.72f};
  auto* panel = ui::Panel(&pauseRect->gameObject()->transform, "Panel", {0.5f, 0.5f}, {0, 0}, {780, 620}, true);
  engine::Text* label = nullptr;
  auto* resume = ui::WideButton(&panel->gameObject()->transform, "Resume", "Resume", {0.5f, 0.5f}, {0, 180}, {520, 150},
                                [c] { if (c) { c->UIButtonSFX(); c->Pause(); } }, &label,
                                ui::ButtonStyle::Primary);
  ui::KeyHint(resume, "P", {SDLK_p, SDLK_RETURN, SDLK_KP_ENTER, SDLK_SPACE});
  singleController->resumeLabel = label;
  singleController->pauseUIOptionsButton = ui::WideButton(&panel->gameObject()->transform, "OpenOptions", "Options", {0.5f, 0.5f},
                                             {0, 0}, {520, 150}, [c] { if (c) { c->UIButtonSFX(); c->OpenOptions(); } },
                                             &label);
  singleController->optionsLabel = label;
  ui::WideButton(&panel->gameObject()->transform, "Back", "Back", {0.5f, 0.5f}, {0, -180}, {520, 150},
                 [c] { if (c) { c->UIButtonSFX(); c->Back(); } }, &label, ui::ButtonStyle::Danger);
  singleController->backLabel = label;
  pauseRect->gameObject()->SetActive(false);
  singleController->pauseUI = pauseRect->gameObject();
  // The banners show while the doors are shut between floors: above the doors' canvas.
  auto* bannerCanvas = ui::Canvas("BannerCanvas", 1100);
  auto* banners = &bannerCanvas->gameObject()->transform;
  singleController->harderUI = Banner(banners, "HarderUI", "HarderUnder", Color::Hex("#ffc24d"));
  singleController->easierUI = Banner(banners, "EasierUI", "EasierUnder", Color::Hex("#9be7a8"));
  // The beat after the last heart: the arena dims under a ribbon, over the HUD, under the pause
  // menu and the doors.
  auto* gameOverCanvas = ui::Canvas("GameOverCanvas", 800);
  auto* gameOver = ui::Box(&gameOverCanvas->gameObject()->transform, "GameOverUI", {0.08f, 0.05f, 0.12f, 0.5f},
                           {0.5f, 0.5f}, {0, 0}, {1920, 1080});
  gameOver->raycastTarget = false;
  auto* ribbon = Banner(&gameOver->gameObject()->transform, "GameOverRibbon", "GameOverUnder", Color::Hex("#ff5a6e"));
  ribbon->SetActive(true);
  // Low, on the ring's floor: the fighters' faces say the rest.
  ribbon->GetComponent<engine::RectTransform>()->SetAnchoredPosition({0, -300});
  gameOver->gameObject()->SetActive(false);
  singleController->gameOverUI = gameOver->gameObject();
}
