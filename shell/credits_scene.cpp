// The credits scene: a list that scrolls inside its card, and the two invitations.
#include "engine/render/button.h"
#include "engine/render/camera.h"
#include "engine/render/canvas.h"
#include "engine/render/image.h"
#include "engine/render/rect_mask_2d.h"
#include "engine/render/rect_transform.h"
#include "engine/render/text.h"
#include "shell/credits_controller.h"
#include "shell/invitation_builders.h"
#include "shell/kept_objects.h"
#include "shell/localization.h"
#include "shell/scene_loader_manager.h"
#include "shell/scroll_rect.h"
#include "shell/shell_scene_builders.h"
#include "shell/sunburst_backdrop.h"
#include "shell/ui_kit.h"

namespace shell {
namespace {

using engine::Color;
using engine::Vec2;

}  // namespace

// Builds the scene from the outside in: kept objects, camera, controller, then the canvas with its
// scrolling list, and last the buttons that stay still above it. The controller is made before the
// list because the list-building code below stores each text in the controller's fields. Headings,
// team lines and thanks are created with empty text; only the tool names are written here.
void BuildCreditsScene() {
  EnsureKeptObjects();

  auto* cam = engine::GameObject::Create("Main Camera");
  cam->tag = "MainCamera";
  cam->transform.localPosition = {0, 0, -10};
  AddSunburstBackdrop(cam->AddComponent<engine::Camera>());

  auto* loader = engine::GameObject::Create("SceneLoaderManager")->AddComponent<SceneLoaderManager>();
  engine::Ref<SceneLoaderManager> nav(loader);

  auto* controllerObject = engine::GameObject::Create("CreditsController");
  auto* credits = controllerObject->AddComponent<CreditsController>();
  credits->currentMusic = Music::Menu;
  engine::Ref<CreditsController> self(credits);
  // The click handler keeps a Ref and tests it at each press, so it holds no bare pointer to the
  // controller.
  auto click = [self] {
    if (self) self->UIButtonSFX();
  };

  auto* canvas = ui::Canvas("CreditsCanvas", 0);
  // The list's window on the dark panel, below the row of buttons; the names show only inside it.
  ui::Panel(canvas->transform(), "CreditsPanel", {0.5f, 0.5f}, {0, -90}, {1340, 860}, true)->raycastTarget = false;
  auto* view = ui::Stretch(ui::Image(canvas->transform(), "CreditsList", "", {0.5f, 0.5f}, {0, -90}, {1280, 800},
                                     Color(0, 0, 0, 0)));
  view->gameObject()->AddComponent<engine::RectMask2D>();
  auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
  // Slow to stop on its own, so the first push carries the whole list past; a touch changes it.
  scroll->decelerationRate = 0.985f;
  // The height of 100 is only a start: the real one is known once every line is placed, and is set
  // through sizeDelta further down.
  auto* content = ui::Rect(view->transform(), "Content", {0.5f, 1}, {0, 0}, {1300, 100});
  scroll->content = engine::Ref<engine::RectTransform>(content);
  credits->scrollRect = engine::Ref<ScrollRect>(scroll);
  credits->speed = 150;

  float y = -120;
  // Both helpers capture y by reference and move it on, so the order of the calls is the order on
  // screen.
  auto heading = [&](const std::string& name) {
    auto* t = ui::PlainText(content->transform(), name, "", 64, {0.5f, 1}, {0, y}, {1200, 90}, ui::kGold);
    t->outlineWidth = 5;
    t->outlineColor = ui::kInk;
    t->raycastTarget = false;
    y -= 90;
    return t;
  };
  auto line = [&](const std::string& text) {
    auto* t = ui::PlainText(content->transform(), "Name", text, 46, {0.5f, 1}, {0, y}, {1200, 64}, ui::kMint);
    t->raycastTarget = false;
    y -= 64;
    return t;
  };
  using Keys = Localization::tables::Credits::Keys;
  // A line is a table key (translated) or, for a tool, its name.
  struct Line {
    std::string text;
    bool key;
  };
  const Line team{Keys::team, true};
  // Each entry points at a Ref field of the controller, which the loop fills with the heading it
  // makes. Adding a block here is enough to move all that follows down.
  const std::vector<std::pair<engine::Ref<engine::Text>*, std::vector<Line>>> blocks = {
      {&credits->gameDesign, {team}},
      {&credits->artDesign, {team}},
      {&credits->programmer, {team}},
      {&credits->music, {team}},
      {&credits->sfx, {team}},
      {&credits->voices, {{"eSpeak NG", false}, {"SoX", false}}},
  };
  for (auto& [headingRef, lines] : blocks) {
    *headingRef = engine::Ref<engine::Text>(heading("Heading"));
    for (auto& l : lines) {
      // A translated line starts empty and is registered with its key; a tool's name is final and
      // stays out of translatedLines.
      auto* t = line(l.key ? "" : l.text);
      if (l.key) credits->translatedLines.emplace_back(engine::Ref<engine::Text>(t), l.text);
    }
    y -= 50;
  }
  auto* thanks = heading("SpecialThanks");
  thanks->font = "";
  credits->specialThanks = engine::Ref<engine::Text>(thanks);
  credits->specialThanksNames.assign(std::begin(Keys::thanks), std::end(Keys::thanks));
  // One line more than there are names, since the thanks text ends each name with a line break:
  // ten names get 64 * 11 = 704.
  float thanksHeight = 64.f * static_cast<float>(credits->specialThanksNames.size() + 1);
  auto* value = ui::PlainText(content->transform(), "SpecialThanksValue", "", 46, {0.5f, 1},
                              {0, y}, {1200, thanksHeight}, ui::kMint);
  value->bestFit = false;
  value->lineSpacing = 1.0f;
  value->alignment = engine::TextAnchor::UpperCenter;
  value->raycastTarget = false;
  credits->specialThanksValue = engine::Ref<engine::Text>(value);
  y -= thanksHeight + 80;
  // y is below zero by now, so -y is the height used, including the 80 left free under the thanks.
  content->sizeDelta = {1300, -y};
  // With the pivot on the top edge, position zero puts the start of the list at the top of its
  // window.
  content->pivot = {0.5f, 1};
  content->SetAnchoredPosition({0, 0});

  // The buttons hang from the canvas, not from the content, so they neither scroll nor get clipped
  // by the mask.
  ui::BackButton(canvas->transform(), {0, 1}, {110, -100}, {150, 150});
  // The invitations: the community chat and the survey.
  auto* community = ui::Stretch(ui::Button(canvas->transform(), "ShowDiscordInvitation",
                                           "assets/art/ui/button_round.svg", {1, 1}, {-110, -100}, {150, 150},
                                           [click] { click(); MakeDiscordInvitation(); }));
  ui::Stretch(ui::Image(community->transform(), "Icon", "assets/art/ui/horn.svg", {0.5f, 0.5f}, {0, 0}, {100, 100}))
      ->raycastTarget = false;
  auto* survey = ui::Stretch(ui::Button(canvas->transform(), "ShowSurveyInvitation", "assets/art/ui/button_round.svg",
                                        {1, 1}, {-280, -100}, {150, 150},
                                        [click] { click(); MakeGoogleFormsInvitation(false); }));
  ui::Stretch(ui::Image(survey->transform(), "Icon", shell::kSurveyArt, {0.5f, 0.5f}, {0, 0}, {84, 98}))
      ->raycastTarget = false;
}

}  // namespace shell
