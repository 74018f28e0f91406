// The menu scene: sunburst backdrop, the logo on the left, the buttons on the right.
#include <cmath>
#include <sstream>

#include "engine/audio/audio_source.h"
#include "engine/render/button.h"
#include "engine/render/camera.h"
#include "engine/render/canvas.h"
#include "engine/render/image.h"
#include "engine/render/rect_transform.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text.h"
#include "shell/data_folder_notice.h"
#include "shell/follow_graphic_alpha.h"
#include "shell/kept_objects.h"
#include "shell/localization.h"
#include "shell/key_focus.h"
#include "shell/menu_controller.h"
#include "shell/particles.h"
#include "shell/scene_loader_manager.h"
#include "shell/shell_scene_builders.h"
#include "shell/sunburst_backdrop.h"
#include "shell/ui_kit.h"
#include "staging/audio_source_sfx.h"

namespace shell {
namespace {

using engine::Color;
using engine::Vec2;

// Builds a button that starts invisible, with its image clear and its caption at alpha 0, until
// ShowButtons paints the image white. A null captionKey leaves the caption out, as the two round
// icon buttons need.
engine::Button* MenuButton(engine::Transform* parent, MenuController* menu, const std::string& name,
                           const char* captionKey, Vec2 pos, Vec2 size, const std::string& sprite,
                           std::function<void()> action, float fontSize = 64) {
  auto* b = ui::Stretch(ui::Button(parent, name, sprite, {0.5f, 0.5f}, pos, size, std::move(action), Color::Clear()));
  if (captionKey) {
    auto* caption = ui::Caption(b, captionKey, fontSize);
    // Ties the caption's alpha to the button's image, so the menu has to colour only one graphic
    // per button.
    caption->gameObject()->AddComponent<FollowGraphicAlpha>()->source =
        engine::Ref<engine::Graphic>(b->GetComponent<engine::Image>());
    caption->color.a = 0;
    // Registered so that Localize can translate it again. Caption keeps the bare pointer, so the
    // key has to outlive the menu, as the table's constants do.
    menu->captions.push_back({engine::Ref<engine::Text>(caption), captionKey});
  }
  return b;
}

engine::Image* IconOnButton(engine::Button* b, const std::string& sprite, Vec2 size) {
  auto* icon = ui::Stretch(ui::Image(b->transform(), "Icon", sprite, {0.5f, 0.5f}, {0, 4}, size, Color::Clear()));
  // The icon lies over the button and must not take the taps meant for it.
  icon->raycastTarget = false;
  icon->gameObject()->AddComponent<FollowGraphicAlpha>()->source =
      engine::Ref<engine::Graphic>(b->GetComponent<engine::Image>());
  return icon;
}

}  // namespace

// Builds the whole scene in code: camera and backdrop, loader, controller, logo, buttons, notice
// strip and flash. The controller is made early because the later parts are wired into its fields,
// and MenuButton adds to its captions as it goes.
void BuildMenuScene() {
  EnsureKeptObjects();
  using Keys = Localization::tables::Menu::Keys;

  auto* cam = engine::GameObject::Create("Main Camera");
  cam->tag = "MainCamera";
  cam->transform.localPosition = {0, 0, -10};
  AddSunburstBackdrop(cam->AddComponent<engine::Camera>());

  auto* loaderObject = engine::GameObject::Create("SceneLoaderManager");
  auto* loader = loaderObject->AddComponent<SceneLoaderManager>();
  // The button actions outlive this function, so they capture Refs and test them before use
  // instead of holding raw pointers.
  engine::Ref<SceneLoaderManager> nav(loader);

  auto* controllerObject = engine::GameObject::Create("MenuController");
  auto* menu = controllerObject->AddComponent<MenuController>();
  menu->currentMusic = Music::Menu;
  engine::Ref<MenuController> self(menu);
  // Shared by the buttons that change scene. Each action clicks first and then navigates.
  auto click = [self] {
    if (self) self->UIButtonSFX();
  };

  auto* canvas = ui::Canvas("MenuCanvas", 0);

  // The logo: three pieces stacked, the caption under them.
  auto* logoRect = ui::Rect(canvas->transform(), "Logo", {0.5f, 0.5f}, {-400, 40}, {760, 900});
  auto* logoObject = logoRect->gameObject();
  auto* logoSource = logoObject->AddComponent<engine::AudioSource>();
  // Nothing should sound when the scene opens, so the logo's source and those of the pieces wait
  // for an explicit play.
  logoSource->playOnAwake = false;
  logoObject->AddComponent<AudioSourceSFX>();
  auto* logo = logoObject->AddComponent<LogoMusicBox>();
  const char* pieceArt[] = {"assets/art/logo/piece_1.svg", "assets/art/logo/piece_2.svg",
                            "assets/art/logo/piece_3.svg"};
  const Vec2 pieceSize[] = {{528, 221}, {528, 221}, {625, 221}};
  // The rows are 210 apart and each piece is 221 high, so neighbours overlap by 11 units. The
  // first two are also shifted 40 to the left and right of the centre.
  const Vec2 piecePos[] = {{-40, 300}, {40, 90}, {0, -120}};
  // Pointers to the three named fields let one loop fill them: i = 0 sets pieceOne, i = 2
  // pieceThree.
  engine::Ref<engine::Button>* slots[] = {&logo->pieceOne, &logo->pieceTwo, &logo->pieceThree};
  for (int i = 0; i < 3; ++i) {
    auto* rect = ui::Rect(logoRect->transform(), "OnPieceTapped:" + std::to_string(i), {0.5f, 0.5f}, piecePos[i],
                          pieceSize[i]);
    // The art sits in a child that LogoMusicBox expects to be called "Image", while the button and
    // the sound source sit on the parent. It starts clear, for the intro to fade in.
    auto* image = ui::Stretch(ui::Image(rect->transform(), "Image", pieceArt[i], {0.5f, 0.5f}, {0, 0}, pieceSize[i],
                                        Color::Clear()));
    auto* button = rect->gameObject()->AddComponent<engine::Button>();
    // The button's graphic has to be named, because its image is on the child and not on its own
    // object.
    button->targetGraphic = engine::Ref<engine::Graphic>(image);
    auto* source = rect->gameObject()->AddComponent<engine::AudioSource>();
    source->playOnAwake = false;
    rect->gameObject()->AddComponent<AudioSourceSFX>();
    *slots[i] = engine::Ref<engine::Button>(button);
  }
  logo->japaneseImage = engine::Ref<engine::Image>(ui::Stretch(ui::Image(logoRect->transform(), "Caption",
                                                                         "assets/art/logo/caption.svg", {0.5f, 0.5f},
                                                                         {0, -330}, {608, 160}, Color::Clear())));
  // The caption is only a picture, so it takes no taps.
  logo->japaneseImage->raycastTarget = false;
  auto clip = [](const std::string& name) { return engine::AudioClip::Load("assets/audio/logo/" + name + ".ogg"); };
  // Each pass adds one clip to all three lists, which keeps their indices in step: index 1 is the
  // marimba everywhere, and pieceTwoSFX[1] is marimba_2.ogg. A new instrument needs all three
  // files.
  for (const char* instrument : {"piano", "marimba", "chiptune"}) {
    logo->pieceOneSFX.push_back(clip(std::string(instrument) + "_1"));
    logo->pieceTwoSFX.push_back(clip(std::string(instrument) + "_2"));
    logo->pieceThreeSFX.push_back(clip(std::string(instrument) + "_3"));
  }
  logo->animationPieceOneAudioClip = clip("intro_1");
  logo->animationPieceTwoAudioClip = clip("intro_2");
  logo->animationPieceThreeAudioClip = clip("intro_3");
  logo->initialColor = Color(1, 1, 1, 0);
  logo->notesParticles = engine::Ref<engine::GameObject>(MakeNotesTemplate());
  menu->logo = engine::Ref<LogoMusicBox>(logo);

  // The buttons: the container's direct children appear together.
  auto* container = ui::Rect(canvas->transform(), "Buttons", {0.5f, 0.5f}, {480, 0}, {700, 1000});
  // MenuController walks only the direct children of this object. A button nested deeper would
  // stay clear and would not be switched on or off with the others.
  menu->buttonsContainer = engine::Ref<engine::GameObject>(container->gameObject());
  const std::string wide = "assets/art/ui/button_wide.svg", round = "assets/art/ui/button_round.svg";
  // The keyboard walks the three with the arrows; Enter or Space takes the one it stands on.
  auto* keys = container->gameObject()->AddComponent<KeyFocus>();
  // The three wide buttons go to KeyFocus from top to bottom. They are 200 high and 220 apart,
  // which leaves gaps of 20.
  keys->Add(MenuButton(container->transform(), menu, "SingleModeSelection", Keys::singlePlayer, {0, 250}, {600, 200},
                       ui::ButtonArt(ui::ButtonStyle::Primary), [nav, click] {
                         click();
                         if (nav) nav->SingleModeSelection();
                       }));
  keys->Add(MenuButton(container->transform(), menu, "OnlineModeSelection", Keys::online, {0, 30}, {600, 200}, wide,
                       [nav, click] {
                         click();
                         if (nav) nav->OnlineModeSelection();
                       }));
  keys->Add(MenuButton(container->transform(), menu, "OptionsFromMenu", Keys::options, {0, -190}, {600, 200}, wide,
                       [nav, click] {
                         click();
                         if (nav) nav->OptionsFromMenu();
                       }));
  // The two round buttons do not call click, because ShowAchievements and ShowLeaderboards play
  // the interface sound themselves, and it would sound twice.
  auto* achievements = MenuButton(container->transform(), menu, "ShowAchievements", nullptr, {-120, -390},
                                  {170, 170}, round, [self] {
                                    if (self) self->ShowAchievements();
                                  });
  IconOnButton(achievements, "assets/art/particles/star.svg", {90, 90});
  auto* leaderboards = MenuButton(container->transform(), menu, "ShowLeaderboards", nullptr, {120, -390},
                                  {170, 170}, round, [self] {
                                    if (self) self->ShowLeaderboards();
                                  });
  IconOnButton(leaderboards, "assets/art/ui/crown.svg", {96, 84});

  // Credits stand apart, in the corner.
  auto* credits = ui::Stretch(ui::Button(canvas->transform(), "Credits", wide, {0, 0}, {30, 30}, {330, 110},
                                         [nav, click] { click(); if (nav) nav->Credits(); }, Color::Clear()));
  // The pivot moves to the lower left corner, so the position is set again to count from there:
  // the 330 by 110 button then covers 30 to 360 across and 30 to 140 up.
  credits->GetComponent<engine::RectTransform>()->pivot = {0, 0};
  credits->GetComponent<engine::RectTransform>()->SetAnchoredPosition({30, 30});
  auto* creditsCaption = ui::Caption(credits, Keys::credits, 44);
  // Credits is not made by MenuButton, so its caption is tied to the image and registered for
  // translation by hand.
  creditsCaption->gameObject()->AddComponent<FollowGraphicAlpha>()->source =
      engine::Ref<engine::Graphic>(credits->GetComponent<engine::Image>());
  menu->captions.push_back({engine::Ref<engine::Text>(creditsCaption), Keys::credits});
  // Handed over separately, since a walk through the container would miss it. The menu holds the
  // image to colour it and reaches the Button through its object.
  menu->creditsButton = engine::Ref<engine::Image>(credits->GetComponent<engine::Image>());

  // A read-only data folder is said once, on a dark strip along the top edge, clear of the logo.
  auto* noticeStrip = ui::Box(canvas->transform(), "DataFolderNotice", ui::kInk, {0.5f, 1}, {0, 0}, {1920, 90});
  noticeStrip->color.a = 0.85f;
  // The strip runs across the full 1920 width, so it lets taps through to whatever lies under it.
  noticeStrip->raycastTarget = false;
  auto* noticeLabel = ui::Label(noticeStrip->transform(), "Text", "", 40, {0.5f, 0.5f}, {0, 0}, {1800, 80});
  auto* notice = noticeStrip->gameObject()->AddComponent<DataFolderNotice>();
  notice->label = engine::Ref<engine::Text>(noticeLabel);

  // The flash covers everything of the scene.
  auto* flashCanvas = ui::Canvas("FlashCanvas", 500);
  flashCanvas->gameObject()->tag = "Untagged";
  auto* white = ui::Stretch(ui::Image(flashCanvas->transform(), "WhiteScreen", "", {0.5f, 0.5f}, {0, 0}, {1920, 1080},
                                      Color(1, 1, 1, 0)));
  white->GetComponent<engine::RectTransform>()->Stretch(-20);
  // The full-screen image must not swallow taps meant for the menu below.
  white->raycastTarget = false;
  // Stays off until ZandokaWelcome switches it on for the flash, and goes off again afterwards. On
  // later visits in the run, Show keeps it off.
  white->gameObject()->SetActive(false);
  menu->whiteScreen = engine::Ref<engine::Image>(white);

  // A template only: FlashPeak passes it to PlayEffect together with the position below.
  menu->confettiParticle = engine::Ref<engine::GameObject>(MakeConfettiTemplate());
  menu->confettiPosition = {0, 5.6f, 0};
}

}  // namespace shell
