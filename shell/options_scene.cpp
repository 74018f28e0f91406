// The options scene: two volume sliders, the control side, vibration and the five flags.
#include "engine/audio/audio_source.h"
#include "engine/render/button.h"
#include "engine/render/camera.h"
#include "engine/render/canvas.h"
#include "engine/render/image.h"
#include "engine/render/rect_transform.h"
#include "engine/render/text.h"
#include "shell/game_service_screens.h"
#include "shell/kept_objects.h"
#include "shell/language_controller.h"
#include "shell/localization.h"
#include "shell/localize_string_event.h"
#include "shell/master_audio_player.h"
#include "shell/options_controller.h"
#include "shell/scene_loader_manager.h"
#include "shell/shell_scene_builders.h"
#include "shell/ui_kit.h"
#include "staging/audio_source_sfx.h"

namespace shell {
namespace {

using engine::Color;
using engine::Vec2;
using Keys = Localization::tables::Options::Keys;
// The string table that Bind and the title use; the transfer button's caption has a table of its
// own.
constexpr const char* kTable = Localization::tables::Options::tableName;

/// A binding that hands the translation of `key` to `setter` whenever the language changes.
void Bind(engine::GameObject* on, const char* key, std::function<void(const std::string&)> setter) {
  // The binding lives on the object whose text it feeds, while the translation itself goes to
  // `setter`, which for these rows is a method of the controller.
  auto* b = on->AddComponent<LocalizeStringEvent>();
  b->table = kTable;
  b->key = key;
  b->onUpdateString = std::move(setter);
}

// Makes an empty row heading; its words arrive through a binding. The text is right-aligned in a
// box 620 wide, so headings of different lengths end at the same x beside their controls.
engine::Text* Heading(engine::Transform* parent, const std::string& name, Vec2 pos) {
  auto* t = ui::PlainText(parent, name, "", 60, {0.5f, 0.5f}, pos, {620, 100}, ui::kMint);
  t->alignment = engine::TextAnchor::MiddleRight;
  t->outlineWidth = 5;
  t->outlineColor = ui::kInk;
  return t;
}

// Builds a slider as a track with two full-size areas inside, one for the fill and one for the
// knob, and hands both moving parts to the Slider component. `changed` gets no value, so it has to
// look at the slider itself.
engine::Slider* MakeSlider(engine::Transform* parent, const std::string& name, Vec2 pos, float maxValue,
                           std::function<void()> changed) {
  auto* track = ui::Stretch(ui::Image(parent, name, "assets/art/ui/slider_track.svg", {0.5f, 0.5f}, pos, {720, 72}));
  auto* slider = track->gameObject()->AddComponent<engine::Slider>();
  // The whole travel is heard: the track ends where the stored volume stops.
  slider->maxValue = maxValue;
  auto* fillArea = ui::Full(track->transform(), "Fill Area");
  fillArea->Stretch(8);
  auto* fill = ui::Stretch(ui::Image(fillArea->transform(), "Fill", "assets/art/ui/slider_fill.svg", {0, 0}, {0, 0},
                                     {0, 0}));
  // Fill and knob ignore the pointer, which leaves presses to the track that carries the Slider.
  fill->raycastTarget = false;
  fill->GetComponent<engine::RectTransform>()->Stretch();
  auto* handleArea = ui::Full(track->transform(), "Handle Area");
  auto* handle =
      ui::Stretch(ui::Image(handleArea->transform(), "Handle", "assets/art/ui/slider_knob.svg", {0, 0}, {0, 0},
                            {96, 0}));
  handle->raycastTarget = false;
  slider->fillRect = engine::Ref<engine::RectTransform>(fill->GetComponent<engine::RectTransform>());
  slider->handleRect = engine::Ref<engine::RectTransform>(handle->GetComponent<engine::RectTransform>());
  // The callback is copied into the listener, because the parameter is gone once this function
  // returns.
  slider->onValueChanged.AddListener([changed](float) { changed(); });
  return slider;
}

}  // namespace

// Creates the controller before any widget, because the callbacks hold a reference to it and its
// fields are filled in as the rows are built.
void BuildOptionsScene() {
  EnsureKeptObjects();

  auto* cam = engine::GameObject::Create("Main Camera");
  cam->tag = "MainCamera";
  cam->transform.localPosition = {0, 0, -10};
  cam->AddComponent<engine::Camera>()->backgroundColor = Color::Hex("#5b4b8a");

  auto* loader = engine::GameObject::Create("SceneLoaderManager")->AddComponent<SceneLoaderManager>();
  engine::Ref<SceneLoaderManager> nav(loader);

  auto* controllerObject = engine::GameObject::Create("OptionsController");
  auto* source = controllerObject->AddComponent<engine::AudioSource>();
  // This source holds the sound for trying out the effect volume, so it must stay silent when the
  // scene opens.
  source->playOnAwake = false;
  source->clip = engine::AudioClip::Load("assets/audio/sfx/toing.ogg");
  auto* options = controllerObject->AddComponent<OptionsController>();
  options->currentMusic = Music::Menu;
  options->audioSource = engine::Ref<engine::AudioSource>(source);
  // These replace the defaults from the class: an unchosen button is greyed as well as
  // see-through. They are set before the language row, which copies the inactive colour.
  options->controlActiveColor = Color(1, 1, 1, 1);
  options->controlInactiveColor = Color(0.55f, 0.55f, 0.65f, 0.55f);
  // Callbacks capture this reference instead of the bare pointer and test it before use, so one
  // that fires after the controller is gone does nothing.
  engine::Ref<OptionsController> self(options);
  auto click = [self] {
    if (self) self->UIButtonSFX();
  };

  auto* canvas = ui::Canvas("OptionsCanvas", 0);
  // Centred at (0, -20) with a size of 1640 by 960, the panel covers x from -820 to 820.
  auto* panel = ui::Stretch(ui::Image(canvas->transform(), "Panel", "assets/art/ui/panel.svg", {0.5f, 0.5f}, {0, -20},
                                      {1640, 960}));
  // Sliced with 40-unit borders, so the corners keep their shape when the picture is stretched to
  // this size.
  panel->type = engine::ImageType::Sliced;
  panel->border = {40, 40, 40, 40};
  panel->color = Color(1, 1, 1, 0.22f);
  // The panel is only a backdrop and must not take presses meant for the controls.
  panel->raycastTarget = false;

  auto* title = ui::PlainText(canvas->transform(), "Title", "", 84, {0.5f, 1}, {0, -100}, {900, 120}, ui::kGold);
  title->outlineWidth = 6;
  title->outlineColor = ui::kInk;
  // The title is bound straight to its text through `target`, since the controller has no field or
  // setter for it, unlike the row headings.
  auto* titleBinding = title->gameObject()->AddComponent<LocalizeStringEvent>();
  titleBinding->table = kTable;
  titleBinding->key = Keys::title;
  titleBinding->target = engine::Ref<engine::Text>(title);

  ui::BackButton(canvas->transform(), {0, 1}, {110, -100}, {150, 150});

  // Moving to another device: the game service's transfer code.
  auto* transfer = ui::Stretch(ui::Button(canvas->transform(), "AnotherDevice", "assets/art/ui/button_wide.svg", {1, 1},
                                          {-220, -100}, {360, 110}, [click] {
                                            click();
                                            GameServiceScreens::ShowTransfer();
                                          }));
  auto* transferCaption = ui::Caption(transfer, "", 38);
  auto* transferBinding = transferCaption->gameObject()->AddComponent<LocalizeStringEvent>();
  // Bind always uses the options table, so this caption, whose words are in the game-service
  // table, sets up its binding by hand.
  transferBinding->table = Localization::tables::GameServices::tableName;
  transferBinding->key = "AnotherDevice";
  transferBinding->target = engine::Ref<engine::Text>(transferCaption);

  // Centres of the two columns. Headings, 620 wide, run from -740 to -120, and sliders, 720 wide,
  // from -30 to 690, which leaves 90 between them.
  const float labelX = -430, controlX = 330;
  // The five rows spread over the panel below the title (the panel spans 460 .. -500).
  const float kRows[] = {225, 80, -65, -210, -355};
  // Rows hang from the canvas and not from the panel, so their positions count from the canvas
  // centre and the panel's -20 shift does not move them.
  auto* t = canvas->transform();

  // Volumes.
  auto* music = Heading(t, "MusicLabel", {labelX, kRows[0]});
  options->musicLabel = engine::Ref<engine::Text>(music);
  Bind(music->gameObject(), Keys::music, [self](const std::string& s) {
    if (self) self->UpdateMusicString(s);
  });
  // The slider's upper end comes from the audio player's own limit, so changing that limit
  // rescales the slider without an edit here.
  options->musicSlider = engine::Ref<engine::Slider>(MakeSlider(t, "ChangeMusicVolume", {controlX, kRows[0]}, MasterAudioPlayer::maxMusicVolume, [self] {
    if (self) self->ChangeMusicVolume();
  }));
  auto* sfx = Heading(t, "SfxLabel", {labelX, kRows[1]});
  options->sfxLabel = engine::Ref<engine::Text>(sfx);
  Bind(sfx->gameObject(), Keys::sfx, [self](const std::string& s) {
    if (self) self->UpdatSFXString(s);
  });
  options->sfxSlider = engine::Ref<engine::Slider>(MakeSlider(t, "ChangeSFXVolume", {controlX, kRows[1]}, MasterAudioPlayer::maxSfxVolume, [self] {
    if (self) self->ChangeSFXVolume();
  }));

  // Two-choice rows: the chosen button is lit, the other dimmed.
  auto pair = [&](const char* heading, const char* headingKey, Vec2 headingPos, const char* leftName,
                  const char* leftKey, std::function<void()> leftAction, const char* rightName, const char* rightKey,
                  std::function<void()> rightAction, engine::Ref<engine::Image>& leftImage,
                  engine::Ref<engine::Image>& rightImage, engine::Ref<engine::Text>& headingLabel,
                  engine::Ref<engine::Text>& leftLabel, engine::Ref<engine::Text>& rightLabel,
                  void (OptionsController::*setHeading)(const std::string&),
                  void (OptionsController::*setLeft)(const std::string&),
                  void (OptionsController::*setRight)(const std::string&)) {
    // Builds one row and writes its widgets into the controller fields passed by reference, so the
    // order of the arguments decides which field gets which button.
    auto* h = Heading(t, heading, headingPos);
    headingLabel = engine::Ref<engine::Text>(h);
    // The setter is a pointer to a member, captured by value because this helper's parameters no
    // longer exist when the language changes.
    Bind(h->gameObject(), headingKey, [self, setHeading](const std::string& s) {
      if (self) (self.get()->*setHeading)(s);
    });
    // With controlX at 330 the buttons are centred at 140 and 520. At 340 wide they cover -30 to
    // 310 and 350 to 690, the same outer edges as the sliders above.
    auto* l = ui::Stretch(ui::Button(t, leftName, "assets/art/ui/button_wide.svg", {0.5f, 0.5f},
                                     {controlX - 190, headingPos.y}, {340, 110}, std::move(leftAction)));
    auto* r = ui::Stretch(ui::Button(t, rightName, "assets/art/ui/button_wide.svg", {0.5f, 0.5f},
                                     {controlX + 190, headingPos.y}, {340, 110}, std::move(rightAction)));
    // The controller gets the button's Image, the part that takes the active or inactive colour.
    leftImage = engine::Ref<engine::Image>(l->GetComponent<engine::Image>());
    rightImage = engine::Ref<engine::Image>(r->GetComponent<engine::Image>());
    auto* lt = ui::Caption(l, "", 46);
    auto* rt = ui::Caption(r, "", 46);
    leftLabel = engine::Ref<engine::Text>(lt);
    rightLabel = engine::Ref<engine::Text>(rt);
    // Captions start empty and are filled by their own bindings, so both buttons change language
    // along with the heading.
    Bind(lt->gameObject(), leftKey, [self, setLeft](const std::string& s) {
      if (self) (self.get()->*setLeft)(s);
    });
    Bind(rt->gameObject(), rightKey, [self, setRight](const std::string& s) {
      if (self) (self.get()->*setRight)(s);
    });
  };
  pair("ControlsLabel", Keys::controls, {labelX, kRows[2]}, "SelectLeftControl", Keys::left,
       [self, click] {
         // The click sound comes first and does not depend on the choice, so pressing the side
         // already chosen is heard as well.
         click();
         if (self) self->SelectLeftControl();
       },
       "SelectRightControl", Keys::right,
       [self, click] {
         click();
         if (self) self->SelectRightControl();
       },
       options->leftControl, options->rightControl, options->controlsLabel, options->controlLeftLabel,
       options->controlRightLabel, &OptionsController::UpdateControlsString,
       &OptionsController::UpdateLeftControlString, &OptionsController::UpdateRightControlString);
  // "Yes" takes the left place and "no" the right, matching the order of the Image and Text fields
  // and of the setters at the end of the call.
  pair("VibrateLabel", Keys::vibration, {labelX, kRows[3]}, "SetVibrateYes", Keys::yes,
       [self, click] {
         click();
         if (self) self->SetVibrateYes();
       },
       "SetVibrateNo", Keys::no,
       [self, click] {
         click();
         if (self) self->SetVibrateNo();
       },
       options->vibrateButtonYes, options->vibrateButtonNo, options->vibrateLabel, options->vibrateYesLabel,
       options->vibrateNoLabel, &OptionsController::UpdateVibrationString, &OptionsController::UpdateVibrateYesString,
       &OptionsController::UpdateVibrateNoString);

  // Languages.
  auto* language = Heading(t, "LanguageLabel", {labelX, kRows[4]});
  options->languageLabel = engine::Ref<engine::Text>(language);
  Bind(language->gameObject(), Keys::language, [self](const std::string& s) {
    if (self) self->UpdateLanguageString(s);
  });
  // An empty parent for the flags that also carries their controller. It gets a RectTransform
  // because the flags are placed by anchors relative to it.
  auto* flags = engine::GameObject::Create("LanguageController", t);
  flags->AddComponent<engine::RectTransform>();
  auto* languages = flags->AddComponent<LanguageController>();
  // The flags not chosen are greyed like the other unchosen toggles, so the chosen one stands out.
  languages->inactiveColor = options->controlInactiveColor;
  engine::Ref<LanguageController> lang(languages);
  // Pairs each language code with the address of the controller field for its button, so the loop
  // can fill the right one. The order here is the order on screen from left to right.
  const std::pair<const char*, engine::Ref<engine::Image>*> codes[] = {{"en", &languages->enButton},
                                                                      {"es", &languages->esButton},
                                                                      {"es-CL", &languages->esClButton},
                                                                      {"ja", &languages->jaButton},
                                                                      {"pt-BR", &languages->ptBrButton}};
  // The bound must match the number of pairs above. The flags are centred at 30, 180, 330, 480 and
  // 630, so the third sits exactly on controlX; another language needs a new spacing too.
  for (int i = 0; i < 5; ++i) {
    std::string code = codes[i].first;
    // The code names both the object and the picture: "es-CL" gives "OnFlagClicked:es-CL" and
    // "assets/art/flags/es-CL.svg". The press handler keeps its own copy of the string, since
    // `code` ends with each pass of the loop.
    auto* flag = ui::Stretch(ui::Button(&flags->transform, "OnFlagClicked:" + code,
                                        "assets/art/flags/" + code + ".svg", {0.5f, 0.5f},
                                        {controlX - 300 + 150.f * i, kRows[4]}, {128, 88},
                                        [lang, click, code] { click(); if (lang) lang->OnFlagClicked(code); }));
    // Flags differ in proportions, so each is fitted inside the 128 by 88 box instead of being
    // stretched to it.
    flag->GetComponent<engine::Image>()->preserveAspect = true;
    *codes[i].second = engine::Ref<engine::Image>(flag->GetComponent<engine::Image>());
  }
}

}  // namespace shell
