#include "shell/kept_objects.h"

#include "engine/audio/audio_source.h"
#include "engine/render/button.h"
#include "engine/render/canvas.h"
#include "engine/render/image.h"
#include "engine/render/rect_transform.h"
#include "engine/render/renderer.h"
#include "engine/render/text.h"
#include "shell/font_manager.h"
#include "shell/google_play_games_controller.h"
#include "shell/localization_settings.h"
#include "shell/master_audio_player.h"
#include "shell/master_sfx_player.h"
#include "shell/transition_doors.h"
#include "shell/ui_kit.h"
#include "staging/audio_source_sfx.h"
#include "staging/shake.h"
#include "staging/staging_hooks.h"

namespace shell {
namespace {

using Clip = std::shared_ptr<const engine::AudioClip>;
Clip Sound(const std::string& path) { return engine::AudioClip::Load(path); }

engine::AudioSource* QuietSource(engine::GameObject* go) {
  auto* s = go->AddComponent<engine::AudioSource>();
  s->playOnAwake = false;
  return s;
}

void MakeDoors() {
  // Above every scene's canvases, the service screens excepted.
  auto* canvas = ui::Canvas("TransitionDoors", 1000);
  auto* go = canvas->gameObject();
  go->tag = "Untagged";  // the doors must not be shaken as a scene canvas
  QuietSource(go);
  go->AddComponent<AudioSourceSFX>();
  auto* left = ui::Stretch(ui::Image(canvas->transform(), "LeftDoor", "assets/art/doors/door_left.svg", {0, 0},
                                     {0, 0}, {968, 1096}));
  left->GetComponent<engine::RectTransform>()->pivot = {1, 0.5f};
  auto* right = ui::Stretch(ui::Image(canvas->transform(), "RightDoor", "assets/art/doors/door_right.svg", {0, 0},
                                      {0, 0}, {968, 1096}));
  right->GetComponent<engine::RectTransform>()->pivot = {0, 0.5f};
  // Every transition starts with them: they stay on the GPU while a scene leaves them undrawn.
  for (auto* door : {left, right})
    if (auto& art = door->sprite.texture) art->keepOnGpu = true;
  // The shut doors swallow taps: nothing behind them can be pressed mid-transition.
  auto* doors = go->AddComponent<TransitionDoors>();
  doors->leftDoor = engine::Ref<engine::RectTransform>(left->GetComponent<engine::RectTransform>());
  doors->rightDoor = engine::Ref<engine::RectTransform>(right->GetComponent<engine::RectTransform>());
  doors->bellSFX = Sound("assets/audio/sfx/bell.ogg");
  doors->doorsSFX = Sound("assets/audio/sfx/doors.ogg");
  doors->isOpen = false;
  doors->lastIsOpen = false;
  engine::DontDestroyOnLoad(go);
}

void MakeMusicPlayer() {
  auto* go = engine::GameObject::Create("MasterAudioPlayer");
  QuietSource(go);
  QuietSource(go);
  auto* p = go->AddComponent<MasterAudioPlayer>();
  p->menuMusic = Sound("assets/audio/music/menu_loop.ogg");
  p->drumRoll = Sound("assets/audio/music/drum_roll.ogg");
  p->startMusic = Sound("assets/audio/music/ingame_intro.ogg");
  p->loopMusic = {Sound("assets/audio/music/ingame_loop_1.ogg"), Sound("assets/audio/music/ingame_loop_2.ogg")};
  engine::DontDestroyOnLoad(go);
}

void MakeEffectsPlayer() {
  auto* go = engine::GameObject::Create("MasterSFXPlayer");
  QuietSource(go);
  auto* p = go->AddComponent<MasterSFXPlayer>();
  p->uiClick = Sound("assets/audio/sfx/ui_click.ogg");
  p->gong = Sound("assets/audio/sfx/gong.ogg");
  p->lifeUp = Sound("assets/audio/sfx/life_up.ogg");
  p->winSuperPower = Sound("assets/audio/sfx/super_power_won.ogg");
  p->selectedAttack = Sound("assets/audio/sfx/attack_selected.ogg");
  engine::DontDestroyOnLoad(go);
}

}  // namespace

void EnsureKeptObjects() {
  if (!LocalizationSettings::IsInitialized()) LocalizationSettings::Initialize();
  // A window held upright: the bars are the game's ink, and the one below asks to turn it.
  if (!engine::Renderer::Get().barPicture) {
    engine::Renderer::Get().letterboxColor = ui::kInk;
    engine::Renderer::Get().barPicture = engine::Sprite::Load("assets/art/ui/turn_device.svg");
  }
  // The referee's announcements and the fighters' notices come from our string tables, however
  // the localization came to be initialized.
  staging::SetTranslator([](const std::string& table, const std::string& key) {
    return LocalizationSettings::GetLocalizedString(table, key);
  });
  if (!TransitionDoors::_this) MakeDoors();
  if (!MasterAudioPlayer::_player) MakeMusicPlayer();
  if (!MasterSFXPlayer::_player) MakeEffectsPlayer();
  if (!FontManager::_mainManager) {
    auto* go = engine::GameObject::Create("FontManager");
    go->AddComponent<FontManager>();
    engine::DontDestroyOnLoad(go);
  }
  // From the first frame on: the menu's drum roll and the doors shake the screen on a first run too.
  if (!Shake::Find()) engine::GameObject::Create("Shake")->AddComponent<Shake>();
  if (!GooglePlayGamesController::_this) {
    auto* go = engine::GameObject::Create("GooglePlayGamesController");
    go->AddComponent<GooglePlayGamesController>();
    engine::DontDestroyOnLoad(go);
  }
}

}  // namespace shell
