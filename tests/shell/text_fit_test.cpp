// The text fit check sees what no table holds: a name laid on a ribbon must keep inside the
// ribbon's flat, and fit its own box, in every language's font.
#include <algorithm>

#include "engine/render/canvas.h"
#include "engine/render/image.h"
#include "engine/render/rect_transform.h"
#include "engine/render/text.h"
#include "shell/text_fit_check.h"
#include "shell/ui_kit.h"
#include "shell_fixture.h"

namespace {

class TextFitTest : public ShellTest {};

bool Mentions(const std::string& what) {
  const auto& all = text_fit_check::Overflows();
  return std::any_of(all.begin(), all.end(), [&](const std::string& l) { return l.find(what) != std::string::npos; });
}

TEST_F(TextFitTest, NamesOnARibbonAreCheckedAgainstItsFlatAndTheirBox) {
  auto* canvas = ui::Canvas("FitCanvas");
  // The ribbon's picture keeps its aspect: its flat is narrower than the box it is fitted in.
  auto* ribbon = ui::Ribbon(canvas->transform(), "Plate", {0.5f, 0.5f}, {0, 0}, {900, 200});
  struct Case {
    const char* name;
    const char* text;
    engine::Vec2 box;
    bool overflows;
  };
  const Case cases[] = {
      {"Fits", "Lee", {480, 76}, false},
      {"WiderThanTheFlat", "Lee", {700, 76}, true},    // the old title box, out over the tails
      {"NameTooLong", "Grandpa Jiro of the mountains", {480, 76}, true},  // does not shrink enough
  };
  for (const Case& c : cases) {
    auto* t = ui::Label(ribbon->transform(), c.name, c.text, 60, {0.5f, 0.5f}, {0, 10}, c.box);
    t->wrap = false;
  }
  for (auto& o : engine::World::Get().objects())
    if (auto* r = o->GetComponent<engine::RectTransform>()) r->ApplyLayout();
  text_fit_check::CheckNewEntries();
  for (const Case& c : cases) EXPECT_EQ(Mentions(std::string("Plate/") + c.name + " "), c.overflows) << c.name;
}

}  // namespace
