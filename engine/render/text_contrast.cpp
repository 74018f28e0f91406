#include "engine/render/text_contrast.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/object.h"
#include "engine/render/button.h"
#include "engine/render/canvas.h"
#include "engine/render/rect_transform.h"
#include "engine/render/renderer.h"
#include "engine/render/text.h"
#include "engine/tween.h"

namespace engine {
namespace {

float Channel(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }

float Luminance(Color c) { return RelativeLuminance(c.r, c.g, c.b); }

float Ratio(float a, float b) { return (std::max(a, b) + 0.05f) / (std::min(a, b) + 0.05f); }

float Median(std::vector<float> v) {
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

struct Box {
  int x0, y0, x1, y1;
};

std::vector<Color> Grab(const Box& b) {
  std::vector<Color> out;
  out.reserve(static_cast<size_t>((b.x1 - b.x0) * (b.y1 - b.y0)));
  for (int y = b.y0; y < b.y1; ++y)
    for (int x = b.x0; x < b.x1; ++x) out.push_back(Renderer::Get().ReadPixel(x, y));
  return out;
}

float Distance(Color a, Color b) { return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b); }

std::string PathOf(const Transform* t) {
  std::string path;
  for (; t; t = t->parent()) path = t->gameObject()->name + (path.empty() ? "" : "/" + path);
  return path;
}

}  // namespace

float RelativeLuminance(float r, float g, float b) {
  return 0.2126f * Channel(r) + 0.7152f * Channel(g) + 0.0722f * Channel(b);
}

namespace {

// Where a text's letters (and outline) may show on screen, when it is one to judge now.
std::optional<Box> JudgedBox(Text* text) {
  auto* rt = text ? text->rectTransform() : nullptr;
  if (!rt || !text->IsVisibleOnScreen()) return std::nullopt;
  // A text in the middle of its own fade is a passing frame, not what stays to be read.
  if (Tween::IsAnimating(text)) return std::nullopt;
  // The caption of a control that cannot be used now is dimmed on purpose (WCAG sets no level
  // for inactive controls).
  for (const Transform* t = text->transform(); t; t = t->parent())
    if (auto* b = t->gameObject()->GetComponent<Button>()) {
      if (!b->interactable) return std::nullopt;
      break;
    }
  Vec2 c[4];
  if (!rt->GetScreenCorners(c)) return std::nullopt;
  Vec2 screen = Renderer::Get().ScreenSize();
  float pad = text->outlineWidth * Renderer::Get().UiScale() + 2;
  float minX = c[0].x, maxX = c[0].x, minY = c[0].y, maxY = c[0].y;
  for (auto& p : c) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  // Screen corners count y upwards from the bottom; pixels count downwards from the top.
  Box box{std::max(0, static_cast<int>(minX - pad)), std::max(0, static_cast<int>(screen.y - maxY - pad)),
          std::min(static_cast<int>(screen.x), static_cast<int>(maxX + pad + 1)),
          std::min(static_cast<int>(screen.y), static_cast<int>(screen.y - minY + pad + 1))};
  if (box.x1 <= box.x0 || box.y1 <= box.y0) return std::nullopt;
  return box;
}

// The box as drawn without the text: what lies behind its letters.
std::vector<Color> GrabWithout(Text* text, const Box& box) {
  bool wasEnabled = text->enabled;
  text->enabled = false;
  Renderer::Get().DrawFrame();
  auto without = Grab(box);
  text->enabled = wasEnabled;
  return without;
}

std::optional<TextContrast> Judge(const Text* text, const std::vector<Color>& with, const std::vector<Color>& without) {
  // The letters: changed pixels drawn in (nearly) the text's own colour.
  Color fill = text->color;
  fill.r *= text->tint.r;
  fill.g *= text->tint.g;
  fill.b *= text->tint.b;
  std::vector<float> letters, under, ring;
  const float a = std::clamp(text->color.a * text->tint.a, 0.f, 1.f);
  for (size_t i = 0; i < with.size(); ++i) {
    if (Distance(with[i], without[i]) < 0.08f) continue;
    // A translucent text's letters are its colour over what lies behind.
    Color expected{fill.r * a + without[i].r * (1 - a), fill.g * a + without[i].g * (1 - a),
                   fill.b * a + without[i].b * (1 - a), 1};
    if (Distance(with[i], expected) < 0.12f) {
      letters.push_back(Luminance(with[i]));
      under.push_back(Luminance(without[i]));
    } else {
      ring.push_back(Luminance(with[i]));
    }
  }
  if (letters.size() < 8) return std::nullopt;
  TextContrast out;
  float letterL = Median(letters);
  // Outlines are drawn at least two pixels wide (see Text).
  bool outlined = text->outlineWidth > 0 && ring.size() >= letters.size() / 4;
  // Letters read against their outline or against the ground, whichever stands apart from them
  // more: an outline the ground's own colour (a dark outline on a dark plate) leaves only its
  // blended edge as the ring, which says nothing about how the letters read.
  out.ratio = Ratio(letterL, Median(under));
  if (outlined) out.ratio = std::max(out.ratio, Ratio(letterL, Median(ring)));
  // Large text: 24 px and up (our faces are bold) as shown in the 1080-line reference frame.
  out.required = text->fontSize >= 24 ? 3.f : 4.5f;
  return out;
}

}  // namespace

std::optional<TextContrast> MeasureTextContrast(Text* text) {
  auto box = JudgedBox(text);
  if (!box) return std::nullopt;
  Renderer::Get().DrawFrame();
  auto with = Grab(*box);
  auto without = GrabWithout(text, *box);
  Renderer::Get().DrawFrame();
  return Judge(text, with, without);
}

std::vector<std::string> LowContrastTexts() {
  // One frame with everything for all the texts, then one without each text: a full frame costs
  // much on a busy machine, and the scene stands still meanwhile.
  struct Judged {
    Text* text;
    Box box;
    std::vector<Color> with;
  };
  std::vector<Judged> texts;
  for (auto* t : FindObjectsOfType<Text>())
    if (auto box = JudgedBox(t)) texts.push_back({t, *box, {}});
  std::vector<std::string> out;
  if (texts.empty()) return out;
  Renderer::Get().DrawFrame();
  for (auto& j : texts) j.with = Grab(j.box);
  for (auto& j : texts) {
    auto m = Judge(j.text, j.with, GrabWithout(j.text, j.box));
    if (!m || m->passes()) continue;
    char figures[64];
    std::snprintf(figures, sizeof figures, " %.2f:1, needs %.1f:1", m->ratio, m->required);
    out.push_back(PathOf(j.text->transform()) + ": \"" + j.text->text + "\"" + figures);
  }
  Renderer::Get().DrawFrame();
  return out;
}

}  // namespace engine
