/*
 * Darkens the scene around a lesson, raises the tagged sprites and the referee's bubble in the
 * drawing order, and later restores those sprites and hides the lesson. Show saves each tagged
 * sprite's order before changing it; HideSequence writes the saved orders back, clears the lists
 * and switches off the panel's parent. HideSequence is reached either through Hide, which Show
 * starts when `hide` is set, or through HideCoroutine, which cancels pending sequences first.
 * ToggleCameraOverlay runs the fades in both directions.
 */
#include "single/tutorial.h"

#include <algorithm>

#include "engine/render/canvas.h"
#include "engine/render/image.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text.h"
#include "engine/tween.h"
#include "single/score_displayer.h"
#include "single/single_mode_controller.h"
#include "widgets/screen_deps.h"

using engine::Color;
using engine::Ease;
using engine::Ref;

bool Tutorial::IsTutorialLevel(int level) {
  return std::find(levelsWithTutorial.begin(), levelsWithTutorial.end(), level) != levelsWithTutorial.end();
}

bool Tutorial::LevelsWithChangeAttack(int level) {
  return std::find(levelsWithChangeAttack.begin(), levelsWithChangeAttack.end(), level) != levelsWithChangeAttack.end();
}

void Tutorial::UpdateCurrentFont() {
  if (longTextObject) longTextObject->font = FontManager::GetCPFont();
}

namespace {
// The bubble may be a sprite or a world canvas; either way its drawing order is raised.
void SetOrder(engine::GameObject* go, int order) {
  if (!go) return;
  if (auto* sr = go->GetComponent<engine::SpriteRenderer>()) sr->sortingOrder = order;
  if (auto* c = go->GetComponent<engine::Canvas>()) c->sortingOrder = order;
}
}  // namespace

void Tutorial::Show() {
  if (scoreDisplayer) scoreDisplayer->Toggle(false);
  ToggleCameraOverlay(true);
  // The index is read once, before the elements move, since putting one of them in that place can
  // shift the root itself.
  if (auto* root = transform()->parent()) {
    int index = root->GetSiblingIndex();
    for (auto& e : moveToFront)
      if (e) e->transform.SetSiblingIndex(index);
  }
  for (const auto& tag : tagsMoveToFront) {
    tagsObjects.clear();
    for (auto* go : engine::World::Get().FindGameObjectsWithTag(tag)) {
      tagsObjects.emplace_back(go);
      if (auto* sr = go->GetComponent<engine::SpriteRenderer>()) {
        // The two lists grow together, so entry i of one belongs to entry i of the other;
        // HideSequence depends on that pairing.
        originalSpriteIndex.push_back(sr->sortingOrder);
        finalSpriteRenderers.emplace_back(sr);
        sr->sortingOrder = spriteOverlayIndex;
      }
    }
  }
  referee = engine::FindObjectOfType<Referee>();
  if (referee) {
    auto* t = referee->transform()->Find("Tutorial");
    refereeTutorial = t ? t->gameObject() : nullptr;
    if (refereeTutorial) {
      refereeTutorial->SetActive(true);
      // One above the lifted sprites: with the default index of 25, the bubble and its text are
      // drawn at 26.
      SetOrder(refereeTutorial.get(), spriteOverlayIndex + 1);
      if (auto* tt = refereeTutorial->transform.Find("Text")) {
        LocalizationHelper::Translate(tt->gameObject()->GetComponent<engine::Text>(), "Tutorial", text);
        SetOrder(tt->gameObject(), spriteOverlayIndex + 1);
      }
    }
  }
  if (hide) Hide();
}

void Tutorial::Hide() { StartSequence(HideSequence(true)); }

// An ordinary function, not a coroutine: pending sequences are stopped at the call itself, and the
// new one is made afterwards so that the stop cannot reach it. The caller has to run the sequence
// it gets back.
engine::Sequence Tutorial::HideCoroutine() {
  StopAllSequences();
  return HideSequence(false);
}

engine::Sequence Tutorial::HideSequence(bool timed) {
  // With `hide` off even a timed call goes straight on, and the controller is not told at the end.
  if (timed && hide) co_await engine::Wait(hideInSeconds);
  if (scoreDisplayer) scoreDisplayer->Toggle(true);
  ToggleCameraOverlay(false);
  for (size_t i = 0; i < finalSpriteRenderers.size() && i < originalSpriteIndex.size(); ++i)
    if (finalSpriteRenderers[i]) finalSpriteRenderers[i]->sortingOrder = originalSpriteIndex[i];
  finalSpriteRenderers.clear();
  originalSpriteIndex.clear();
  if (refereeTutorial) refereeTutorial->SetActive(false);
  // The root goes last: hiding it stops this sequence.
  auto* singleController = timed && hide ? engine::FindObjectOfType<SingleModeController>() : nullptr;
  if (auto* root = transform()->parent()) root->gameObject()->SetActive(false);
  // No co_await may come between switching the root off and this call: the sequence would end
  // there and LessonHidden would not be reached.
  if (singleController) singleController->LessonHidden();
}

void Tutorial::ToggleCameraOverlay(bool show) {
  if (show) {
    if (cameraOverlay) cameraOverlay->SetActive(true);
    if (longTextObject) {
      longTextObject->gameObject()->SetActive(true);
      LocalizationHelper::Translate(longTextObject.get(), "Tutorial", longText);
    }
  }
  Color shown = overlayColor, hidden{0, 0, 0, 0};
  if (cameraOverlay) {
    auto* panelT = cameraOverlay->transform.Find("Panel");
    Ref<engine::Image> panel(panelT ? panelT->gameObject()->GetComponent<engine::Image>() : nullptr);
    Ref<engine::GameObject> overlay = cameraOverlay;
    Ref<engine::Text> lt = longTextObject;
    // The overlay stays active through the fade out and is switched off, with the text, on
    // completion. The callbacks hold Refs and test them because the objects may be destroyed
    // within the 0.4 seconds.
    engine::Tween::Colour(cameraOverlay.get(), engine::Tween::Key("Toggle{0}", cameraOverlay->GetInstanceID()),
                          show ? hidden : shown, show ? shown : hidden, 0.4f, Ease::InOutQuad,
                          [panel](Color c) { if (panel) panel->color = c; })
        .OnComplete([overlay, lt, show] {
          if (overlay) overlay->SetActive(show);
          if (lt) lt->gameObject()->SetActive(show);
        });
  }
  if (longTextObject) {
    Ref<engine::Text> lt = longTextObject;
    engine::Tween::Colour(lt.get(), engine::Tween::Key("Toggle{0}", lt->GetInstanceID()),
                          show ? JankenColors::clearWhite : JankenColors::white,
                          show ? JankenColors::white : JankenColors::clearWhite, 0.4f, Ease::InOutQuad,
                          [lt](Color c) { if (lt) lt->color = c; });
  }
}
