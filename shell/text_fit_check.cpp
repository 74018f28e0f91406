/*
 * Measures live text elements between frames. One pass takes the texts recorded with a table entry
 * and tries every translation in them; a second takes the other visible overlay texts and tries
 * only the fonts. Both write trial values into the real element, ask it whether it overflows, and
 * put the shown values back. A shared set of keys keeps work from being repeated, and findings
 * pile up in one list for the whole run.
 */
#include "shell/text_fit_check.h"

#include <set>
#include <tuple>

#include <algorithm>
#include <cmath>

#include "engine/frame_hooks.h"
#include "engine/render/canvas.h"
#include "engine/render/image.h"
#include "engine/render/rect_transform.h"
#include "engine/render/text.h"
#include "engine/scene.h"
#include "shell/font_manager.h"
#include "shell/shown_entries.h"

namespace text_fit_check {
namespace {

struct WindowSize {
  const char* name;
  float pixelsPerUnit;  ///< of the 1920×1080 reference frame fitted into the window
};
// The scale is the smaller of width/1920 and height/1080: for 720x1280 that is 0.375 from the
// width, not 1.19 from the height.
constexpr WindowSize kSizes[] = {{"1920x1080", 1.f}, {"1280x720", 720.f / 1080}, {"800x450", 450.f / 1080},
                                 {"720x1280", 720.f / 1920}};

// Keys of what has been checked, from both passes. Nothing here clears it.
std::set<std::string> g_checked;
std::vector<std::string> g_overflows;
bool g_enabled = false;

std::string PathOf(const engine::Transform* t) {
  std::string path;
  for (; t; t = t->parent()) path = t->gameObject()->name + (path.empty() ? "" : "/" + path);
  return path;
}

// The font the element would take in `locale` (the game's fonts come in a Latin and a Japanese cut).
std::string FontFor(const std::string& font, const std::string& locale) {
  // Made only to read the font names. Either cut is recognised, so the result does not depend on
  // the language now shown; a font outside the two pairs is kept.
  FontManager m;
  bool ja = locale == "ja";
  if (font == m.CPMainFont || font == m.CPJapaseneFont) return ja ? m.CPJapaseneFont : m.CPMainFont;
  if (font == m.CPMainFontPlain || font == m.CPJapaseneFontPlain) return ja ? m.CPJapaseneFontPlain : m.CPMainFontPlain;
  return font;
}

// Falls back to the fallback locale and then to the key itself, so a missing translation is still
// measured as some text.
std::string Translation(const ShownEntry& e, const std::string& locale) {
  auto entry = LocalizationSettings::GetEntry(e.table, e.key, locale);
  if (!entry) entry = LocalizationSettings::GetEntry(e.table, e.key, LocalizationSettings::fallbackLocale);
  return LocalizationSettings::Format(entry.value_or(e.key), e.args);
}

// Whether the text's box reaches out of the inner box of the picture it lies on (its parent's).
bool OutsideItsPicture(engine::Text* text) {
  auto* parent = text->transform()->parent();
  auto* image = parent ? parent->gameObject()->GetComponent<engine::Image>() : nullptr;
  auto* own = text->rectTransform();
  auto* frame = image ? image->rectTransform() : nullptr;
  // Without a picture or a set inner box there is nothing to reach out of.
  if (!own || !frame || image->innerBox.w <= 0 || image->innerBox.h <= 0) return false;
  engine::Vec2 o[4], c[4];
  frame->GetWorldCorners(o);
  own->GetWorldCorners(c);
  // The inner box is a part of the picture as drawn, which a kept aspect may narrow.
  const engine::Rect whole = frame->rect(), drawn = image->DrawnRect();
  // Turns shares of the drawn picture into shares of its whole rectangle. With a whole width of
  // 200 and 100 drawn from x = 50, an inner x of 0.1 and width of 0.8 become (50 + 10) / 200 = 0.3
  // and 80 / 200 = 0.4.
  engine::Rect in = image->innerBox;
  if (whole.w > 0 && whole.h > 0)
    in = {(drawn.x - whole.x + in.x * drawn.w) / whole.w, (drawn.y - whole.y + in.y * drawn.h) / whole.h,
          in.w * drawn.w / whole.w, in.h * drawn.h / whole.h};
  // Walks from corner 0 along the edges to corners 1 and 3, giving a world point for a pair of
  // shares.
  auto at = [&](float fx, float fy) {
    return engine::Vec2{o[0].x + (o[1].x - o[0].x) * fx + (o[3].x - o[0].x) * fy,
                        o[0].y + (o[1].y - o[0].y) * fx + (o[3].y - o[0].y) * fy};
  };
  engine::Vec2 a = at(in.x, in.y), b = at(in.x + in.w, in.y + in.h);
  // A thousandth of the picture's width is allowed for rounding. The min and max below let either
  // axis run backwards.
  float slack = 1e-3f * std::fabs(o[1].x - o[0].x);
  for (const auto& p : c)
    if (p.x < std::min(a.x, b.x) - slack || p.x > std::max(a.x, b.x) + slack || p.y < std::min(a.y, b.y) - slack ||
        p.y > std::max(a.y, b.y) + slack)
      return true;
  return false;
}

}  // namespace

void Enable() {
  // A second hook would only repeat the work.
  if (g_enabled) return;
  g_enabled = true;
  engine::AddBetweenFramesHook([] { CheckNewEntries(); });
}

void CheckNewEntries() {
  // Nothing is marked as checked yet, so these texts get their turn once the tables are ready.
  if (!LocalizationSettings::IsInitialized()) return;
  const auto live = shown_entries::Live();
  for (const ShownEntry& e : live) {
    engine::Text* text = e.text.get();
    std::string where = engine::SceneManager::ActiveSceneName() + ":" + PathOf(text->transform());
    // The shown text is part of the key, so the same entry with other arguments is checked again.
    std::string id = where + "|" + e.table + "/" + e.key + "|" + text->text;
    if (!g_checked.insert(id).second) continue;
    if (OutsideItsPicture(text))
      g_overflows.push_back(where + " " + e.table + "/" + e.key + ": the box reaches out of its picture's inner box");
    // The loop overwrites the live element, so both values must be restored after it.
    const std::string shownText = text->text, shownFont = text->font;
    for (const auto& locale : LocalizationSettings::AvailableLocales()) {
      text->text = Translation(e, locale.code);
      text->font = FontFor(shownFont, locale.code);
      for (const auto& size : kSizes)
        if (text->OverflowsAt(size.pixelsPerUnit))
          g_overflows.push_back(where + " " + e.table + "/" + e.key + " [" + locale.code + "] at " + size.name +
                                ": \"" + text->text + "\"");
    }
    text->text = shownText;
    text->font = shownFont;
  }
  // What no table holds (names, room codes, numbers) is checked as it stands, once shown, in
  // the font of every language.
  std::set<const engine::Text*> fromTables;
  // Texts with a recorded entry were handled above and are left out of the second pass.
  for (const ShownEntry& e : live) fromTables.insert(e.text.get());
  for (engine::Text* text : engine::FindObjectsOfType<engine::Text>()) {
    // A hidden text is skipped before its key is stored, so it is still checked once it shows.
    if (fromTables.count(text) || text->text.empty() || !text->IsVisibleOnScreen()) continue;
    // The window sizes' scales are the screen's: a text in the world is drawn at the camera's.
    auto* canvas = text->rectTransform() ? text->rectTransform()->canvas() : nullptr;
    if (!canvas || canvas->renderMode != engine::RenderMode::ScreenSpaceOverlay) continue;
    std::string where = engine::SceneManager::ActiveSceneName() + ":" + PathOf(text->transform());
    if (!g_checked.insert(where + "||" + text->text).second) continue;
    if (OutsideItsPicture(text))
      g_overflows.push_back(where + " \"" + text->text + "\": the box reaches out of its picture's inner box");
    const std::string shownFont = text->font;
    std::set<std::string> fonts;
    for (const auto& locale : LocalizationSettings::AvailableLocales()) {
      text->font = FontFor(shownFont, locale.code);
      // Languages sharing a font are measured once, and the finding names the first of them.
      if (!fonts.insert(text->font).second) continue;
      for (const auto& size : kSizes)
        if (text->OverflowsAt(size.pixelsPerUnit))
          g_overflows.push_back(where + " \"" + text->text + "\" [font of " + locale.code + "] at " + size.name);
    }
    text->font = shownFont;
  }
}

const std::vector<std::string>& Overflows() { return g_overflows; }
// An element counts once for each different text it was checked with.
int Checked() { return static_cast<int>(g_checked.size()); }

}  // namespace text_fit_check
