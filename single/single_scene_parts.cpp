/*
 * Supplies the pieces that the single mode scenes share: the kept objects, an arena used as a
 * backdrop, the referee's speech bubble and the lesson panels. The bubble and the lessons are
 * built inactive and only prepared here. All lessons share one darkening overlay in the world,
 * while their text panels sit on the display's canvas under one root, which is handed to the
 * controller. Lessons refer to figures by tag, so the scene has to tag its objects to match; the
 * SingleMode scene does so for "Referee".
 */
#include "single/single_scene_parts.h"

#include <string>
#include <vector>

#include "engine/prefs.h"
#include "engine/render/camera.h"
#include "engine/render/canvas.h"
#include "engine/render/image.h"
#include "engine/render/rect_transform.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text.h"
#include "rules/players_preferences_controller.h"
#include "shell/kept_objects.h"
#include "shell/ui_kit.h"
#include "single/score_displayer.h"
#include "single/single_mode_controller.h"
#include "single/tutorial.h"
#include "staging/arena_builder.h"
#include "staging/roster/fighter_rig.h"
#include "widgets/screen_deps.h"

using engine::Color;
using engine::Vec2;

namespace single_parts {

void EnsureKeptObjects() { shell::EnsureKeptObjects(); }

// The stage may come without a referee, hence the test. When he is not wanted he is switched off,
// not destroyed.
void Backdrop(bool keepReferee) {
  staging::StageOptions stage;
  stage.leftFighter = stage.rightFighter = "";
  stage.backdrop = true;
  auto handles = staging::BuildStage(stage);
  if (handles.referee && !keepReferee) handles.referee->gameObject()->SetActive(false);
}

// Parents the bubble to the referee, so it follows him when a lesson moves him. It stays inactive
// until something shows it.
void AddLessonBubble(engine::GameObject* referee) {
  auto* bubble = engine::GameObject::Create("Tutorial", &referee->transform);
  // Leaning a little away from the CPU, whose hand must stay in view, and small enough to stand
  // between the combo counter's plate and the pause button.
  bool cpuOnLeft = engine::Prefs::GetInt(PlayersPreferencesController::CONTROLPOSITIONKEY, 0) == 1;
  // The side is read once, while building. A stored 1 leans the bubble by 0.08 to the right; any
  // other value, including the default 0 when nothing is stored, leans it by 0.08 to the left.
  bubble->transform.localPosition = {cpuOnLeft ? 0.08f : -0.08f, 2.45f, 0};
  // Turns canvas units into world units: the 480 by 240 bubble becomes about 2.26 by 1.13.
  bubble->transform.localScale = {0.0047f, 0.0047f, 1};
  auto* r = bubble->AddComponent<engine::RectTransform>();
  r->sizeDelta = {480, 240};
  auto* canvas = bubble->AddComponent<engine::Canvas>();
  canvas->renderMode = engine::RenderMode::WorldSpace;
  canvas->sortingLayerName = "Foreground";
  canvas->sortingOrder = 40;
  auto* img = bubble->AddComponent<engine::Image>();
  img->sprite = engine::Sprite::Load("assets/art/referee/bubble.svg");
  img->raycastTarget = false;
  // The bubble's white, inside its outline and above its tail.
  img->innerBox = {0.2f, 0.34f, 0.56f, 0.46f};
  auto* text = ui::Label(&bubble->transform, "Text", "", 40, {0.5f, 0.5f}, {-10, 17}, {266, 108}, ui::kInk);
  text->outlineWidth = 0;
  bubble->SetActive(false);
}

namespace {
// One row of the lesson table. The floor number also forms the panel's name and its text keys, so
// each floor may appear only once.
struct Lesson {
  int floor;
  bool hide;
  std::vector<std::string> tags;
};
}  // namespace

// Builds one overlay and six panels, all inactive, and leaves their root in the controller's
// tutorial field, the only result the caller gets.
void BuildLessons(engine::Transform* hud, SingleModeController* smc, ScoreDisplayer* score, Referee* referee) {
  (void)referee;
  // The darkening covers the arena in the world, so the lifted fighters can stand above it.
  auto* overlay = engine::GameObject::Create("TutorialOverlay");
  overlay->transform.localPosition = {0, staging::kCameraY, 0};
  // At this scale 1400 by 800 units cover 14 by 8 in the world, centred on the camera's height.
  overlay->transform.localScale = {0.01f, 0.01f, 1};
  overlay->AddComponent<engine::RectTransform>()->sizeDelta = {1400, 800};
  auto* canvas = overlay->AddComponent<engine::Canvas>();
  canvas->renderMode = engine::RenderMode::WorldSpace;
  canvas->sortingOrder = 22;
  auto* panelGo = engine::GameObject::Create("Panel", &overlay->transform);
  panelGo->AddComponent<engine::RectTransform>()->Stretch();
  auto* panel = panelGo->AddComponent<engine::Image>();
  // Starts fully transparent, so activating the overlay darkens nothing until its alpha is raised.
  panel->color = {0, 0, 0, 0};
  panel->raycastTarget = false;
  overlay->SetActive(false);

  auto* root = ui::Full(hud, "Tutorial");
  const Lesson lessons[] = {
      {0, false, {"CPU", "CPUAttack", "Referee"}}, {5, false, {"CPU", "CPUAttack", "Referee"}},
      {6, false, {"CPU", "CPUAttack"}},            {7, false, {"Player", "Referee"}},
      {9, true, {"CPU", "CPUAttack"}},             {10, true, {"CPU", "Referee"}},
  };
  for (const auto& l : lessons) {
    // Floor 5 gives the panel "Level_5" and the keys "Level_5_Text" and "Level_5_LongText".
    // Changing a floor in the table therefore also changes which texts are asked for.
    std::string n = std::to_string(l.floor);
    auto* box = ui::Image(&root->gameObject()->transform, "Level_" + n, "assets/art/ui/panel.svg", {0.5f, 0}, {0, 40},
                          {1080, 250});
    box->preserveAspect = false;
    box->raycastTarget = false;
    box->color = Color::Hex("#3a2a4f");
    auto* lesson = box->gameObject()->AddComponent<Tutorial>();
    lesson->hide = l.hide;
    // The same overlay goes to every lesson, so whatever one lesson leaves on it is what the next
    // one finds.
    lesson->cameraOverlay = overlay;
    lesson->tagsMoveToFront = l.tags;
    lesson->text = "Level_" + n + "_Text";
    lesson->longText = "Level_" + n + "_LongText";
    lesson->scoreDisplayer = score;
    auto* text = ui::Label(&box->gameObject()->transform, "LongText", "", 46, {0.5f, 0.5f}, {0, 0}, {980, 210},
                           JankenColors::white);
    text->bestFit = true;
    lesson->longTextObject = text;
    box->gameObject()->SetActive(false);
  }
  // The root is off as well as each panel inside it, so showing a lesson takes activating both.
  root->gameObject()->SetActive(false);
  smc->tutorial = root->gameObject();
}

}  // namespace single_parts
