/*
 * Finds game objects by name, taps them, and runs line-based scripts built on those actions. Parse
 * checks the text and turns it into commands; Step, called with each frame's time, walks them with
 * a program counter and keeps the current wait and the open loops between calls. A command that
 * has to wait leaves the counter where it is, so the next call tries it again. Contact with input
 * and drawing goes through one shared set of hooks, while object lookups read World directly.
 */
#include "engine/automation.h"

#include <sstream>

#include "engine/atomic_file.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/scene.h"

namespace engine::Automation {
namespace {
// One set for the whole process, replaced as a unit by SetHooks. Any member may be empty, so test
// it before calling.
Hooks hooks;
// Seconds of frame time that 'tap' and 'tap-raw' keep retrying a target before they fail; 'tap?'
// does not wait.
constexpr float kTapPatience = 5.f;
constexpr float kDefaultTimeout = 30.f;

std::vector<std::string> SplitWords(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// Strips the quotes only as a pair. The size check keeps a single quote character from counting as
// both ends.
std::string Unquote(std::string s) {
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
  return s;
}

/// "TEXT [TIMEOUT]": a trailing number is the time-out; quotes keep a text that ends in a number.
void SplitTextAndTimeout(const std::string& rest, std::string& text, float& timeout) {
  text = rest;
  timeout = kDefaultTimeout;
  // Quoted form: "Level 5" 10 gives the text Level 5 and 10 s, while "Level 5" alone keeps the
  // default of 30 s. Without a closing quote the line is treated as unquoted.
  if (!text.empty() && text.front() == '"') {
    auto close = text.find('"', 1);
    if (close != std::string::npos) {
      std::string tail = text.substr(close + 1);
      text = text.substr(1, close - 1);
      auto words = SplitWords(tail);
      if (!words.empty()) timeout = std::stof(words[0]);
      return;
    }
  }
  // Unquoted form: Score 10 5 looks for "Score 10" within 5 s, and Level 5 looks for "Level"
  // within 5 s. A lone 42 has no space before it, so it stays the text.
  auto space = text.find_last_of(' ');
  if (space != std::string::npos) {
    std::string last = text.substr(space + 1);
    char* end = nullptr;
    float v = std::strtof(last.c_str(), &end);
    // The number must fill the whole last word: for "3rd" strtof stops at the r, so the word
    // remains part of the text.
    if (end && *end == 0 && !last.empty()) {
      timeout = v;
      text = text.substr(0, space);
    }
  }
}

bool TakesClicks(const GameObject* o) {
  for (auto& c : o->components())
    if (c->isActiveAndEnabled() && c->AcceptsClicks()) return true;
  return false;
}
}  // namespace

void SetHooks(Hooks h) { hooks = std::move(h); }

namespace {
// Kept apart from the hooks, so SetHooks does not disturb it. While it is empty, ScreenChanging
// answers false.
std::function<bool()> screenChanging;
}
bool ScreenChanging() { return screenChanging && screenChanging(); }
void SetChanging(std::function<bool()> changing) { screenChanging = std::move(changing); }

bool IsShown(const std::string& name) {
  for (auto& o : World::Get().objects()) {
    if (o->name != name || o->IsDestroyed() || !o->activeInHierarchy()) continue;
    // Names need not be unique: one drawn match is enough. Without the isDrawn hook, being active
    // in the hierarchy counts as shown.
    if (!hooks.isDrawn || hooks.isDrawn(o.get())) return true;
  }
  return false;
}

// Returns the first object of that name that passes every test. A match that fails one is only
// remembered, and the search goes on, so an inactive or covered duplicate does not hide a usable
// one later in the list.
GameObject* FindClickable(const std::string& name, std::string* why, bool throughCovers) {
  GameObject* hiddenMatch = nullptr;
  GameObject* inactiveMatch = nullptr;
  std::string covered;
  for (auto& o : World::Get().objects()) {
    if (o->name != name || o->IsDestroyed()) continue;
    if (!o->activeInHierarchy()) {
      inactiveMatch = o.get();
      continue;
    }
    if (!TakesClicks(o.get())) {
      hiddenMatch = o.get();
      continue;
    }
    if (hooks.isShown && !hooks.isShown(o.get())) {
      hiddenMatch = o.get();
      continue;
    }
    if (!throughCovers && hooks.reachable) {
      std::string reason;
      if (!hooks.reachable(o.get(), &reason)) {
        // Keeps the reason of the first covered match; later covered ones do not replace it.
        if (covered.empty()) covered = reason;
        continue;
      }
    }
    return o.get();
  }
  if (why) {
    // The reason reported is the one closest to success: covered comes before not clickable, which
    // comes before inactive, and "no object" is left for when nothing matched.
    if (!covered.empty()) *why = covered + " (a player could not tap it; 'tap-raw' delivers it anyway)";
    else if (hiddenMatch) *why = "'" + name + "' is there but not clickable now (hidden, transparent or disabled)";
    else if (inactiveMatch) *why = "'" + name + "' exists but is inactive";
    else *why = "no object named '" + name + "' in scene '" + SceneManager::ActiveSceneName() + "'";
  }
  return nullptr;
}

namespace {
// Bare tests without an input layer: the tap goes to the components directly.
void DeliverToComponents(GameObject* target) {
  // Indexes and reads the size again on each turn, because a click handler may add components to
  // this object, which could invalidate the iterators of a range loop.
  for (size_t i = 0; i < target->components().size(); ++i) {
    Component* c = target->components()[i].get();
    if (!c->isActiveAndEnabled() || !c->AcceptsClicks()) continue;
    c->OnPointerDown();
    c->OnPointerUp();
    c->OnPointerClick();
  }
}
}  // namespace

std::string Tap(const std::string& name) {
  std::string why;
  GameObject* target = FindClickable(name, &why);
  if (!target) return why;
  if (!hooks.tap) {
    DeliverToComponents(target);
    return "";
  }
  // The hook can still refuse a target that FindClickable accepted; its own reason is then
  // returned.
  return hooks.tap(target, &why) ? "" : why;
}

// Only the cover test is left out: the object must still be active, have a component that takes
// clicks and pass the isShown hook.
std::string TapRaw(const std::string& name) {
  std::string why;
  GameObject* target = FindClickable(name, &why, true);
  if (!target) return why;
  if (hooks.tapRaw) hooks.tapRaw(target);
  else DeliverToComponents(target);
  return "";
}

std::vector<std::string> VisibleTexts() { return hooks.visibleTexts ? hooks.visibleTexts() : std::vector<std::string>{}; }

bool AnyVisibleTextContains(const std::string& text) {
  for (auto& t : VisibleTexts())
    if (t.find(text) != std::string::npos) return true;
  return false;
}

// ---- Scripts -----------------------------------------------------------------------------------

std::unique_ptr<Script> Script::Parse(const std::string& text, std::string* error) {
  auto script = std::unique_ptr<Script>(new Script());
  std::istringstream in(text);
  std::string line;
  int number = 0;
  int depth = 0;
  static const char* verbs[] = {
      "wait", "wait-scene", "wait-tappable", "wait-shown", "tap",          "tap?",           "tap-raw",
      "repeat", "end",      "key",           "type",       "screenshot",   "expect-text",    "expect-scene",
      "expect-contrast", "quit"};
  while (std::getline(in, line)) {
    // Counts blank and comment lines too, so that messages give the line as an editor shows it.
    ++number;
    auto first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#') continue;
    line = line.substr(first);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
    Command c;
    c.line = number;
    auto space = line.find(' ');
    c.verb = line.substr(0, space);
    // Trailing blanks are already trimmed, so a space here is always followed by something and
    // find_first_not_of cannot return npos. For "tap Play Button", rest is "Play Button" and args
    // holds the two words.
    c.rest = space == std::string::npos ? "" : line.substr(line.find_first_not_of(' ', space));
    c.args = SplitWords(c.rest);
    bool known = false;
    for (auto* v : verbs) known = known || c.verb == v;
    auto bad = [&](const std::string& why) {
      if (error) *error = "line " + std::to_string(number) + ": " + why + ": " + line;
      return nullptr;
    };
    if (!known) return bad("unknown command");
    if ((c.verb == "wait" || c.verb == "wait-scene" || c.verb == "wait-tappable" || c.verb == "wait-shown" ||
         c.verb == "tap" ||
         c.verb == "tap?" || c.verb == "tap-raw" || c.verb == "repeat" || c.verb == "screenshot" ||
         c.verb == "expect-text" || c.verb == "expect-scene" || c.verb == "key" || c.verb == "type") &&
        c.args.empty())
      return bad("missing argument");
    if (c.verb == "wait") {
      char* end = nullptr;
      std::strtof(c.args[0].c_str(), &end);
      // strtof has to reach the end of the word: "2.5" passes, while "2s" stops at the s and is
      // rejected.
      if (!end || *end) return bad("not a number of seconds");
    }
    if (c.verb == "repeat") {
      // atoi gives 0 for a word that does not start with a number, so this rejects those along
      // with zero and negative counts.
      if (std::atoi(c.args[0].c_str()) <= 0) return bad("repeat needs a positive count");
      // A text may contain spaces and so span several words, hence at least three; a scene name
      // must be exactly one.
      bool untilText = c.args.size() >= 3 && c.args[1] == "until-text";
      if (c.args.size() != 1 && !(c.args.size() == 3 && c.args[1] == "until-scene") && !untilText)
        return bad("expected 'repeat N', 'repeat N until-scene NAME' or 'repeat N until-text TEXT'");
      ++depth;
    }
    // The depth drops only for an 'end', as the left test guards the decrement. Step relies on
    // this check: it uses loops_.back() at an 'end' without testing for an empty stack.
    if (c.verb == "end" && --depth < 0) return bad("'end' without 'repeat'");
    if (c.verb == "key" && c.args[0] != "back") return bad("only 'key back' is known");
    script->commands_.push_back(std::move(c));
  }
  if (depth != 0) {
    if (error) *error = "a 'repeat' has no 'end'";
    return nullptr;
  }
  return script;
}

std::unique_ptr<Script> Script::Load(const std::string& path, std::string* error) {
  std::string text;
  if (!ReadWholeFile(path, text)) {
    if (error) *error = "cannot open script " + path;
    return nullptr;
  }
  auto s = Parse(text, error);
  if (!s && error) *error = path + ": " + *error;
  if (s) s->name_ = path;
  return s;
}

// Stops the script for good: failed() is true as soon as error_ is set, and Step returns at once
// when finished_ is set. A message reads like "a.txt:3: tap Play: reason".
void Script::Fail(const Command& c, const std::string& why) {
  error_ = name_ + ":" + std::to_string(c.line) + ": " + c.verb + (c.rest.empty() ? "" : " " + c.rest) +
           ": " + why;
  finished_ = true;
}

// `from` must be the index of a 'repeat', which raises the depth to 1; the 'end' that brings it
// back to 0 is the match. For repeat, tap, repeat, key, end, end from index 0, the depth reaches 2
// and the result is 5.
size_t Script::FindEnd(size_t from) const {
  int depth = 0;
  for (size_t i = from; i < commands_.size(); ++i) {
    if (commands_[i].verb == "repeat") ++depth;
    if (commands_[i].verb == "end" && --depth == 0) return i;
  }
  return commands_.size();
}

// The guard of 1000 turns bounds one frame's work when a loop holds only instant commands; the
// script then carries on from the same place on the next frame.
void Script::Step(float frameSeconds) {
  if (finished_) return;
  // Instant commands run back to back; anything that acts on the game or waits ends the frame.
  for (int guard = 0; guard < 1000 && pc_ < commands_.size(); ++guard) {
    const Command& c = commands_[pc_];
    // Tested before every command, so a loop can end in the middle of a wait in its body, or
    // before the body has run at all. Only the innermost loop is looked at, but after it is popped
    // the next turn tests the one around it.
    if (!loops_.empty() &&
        ((!loops_.back().untilScene.empty() && SceneManager::ActiveSceneName() == loops_.back().untilScene) ||
         (!loops_.back().untilText.empty() && AnyVisibleTextContains(loops_.back().untilText)))) {
      // Leave the loop early: skip to after its end.
      size_t start = loops_.back().start;
      loops_.pop_back();
      pc_ = FindEnd(start) + 1;
      // The wait that was cut off must not lend its elapsed time to the next waiting command.
      waiting_ = false;
      continue;
    }
    if (c.verb == "repeat") {
      // Stores the index of the 'repeat' itself: 'end' jumps to the command after it, and FindEnd
      // has to start on it.
      Loop loop{pc_, std::atoi(c.args[0].c_str()), "", ""};
      if (c.args.size() >= 3 && c.args[1] == "until-scene") loop.untilScene = c.args[2];
      if (c.args.size() >= 3 && c.args[1] == "until-text") {
        // The text is the rest of the line after "until-text", quotes optional.
        std::string text = c.rest.substr(c.rest.find("until-text") + 10);
        loop.untilText = Unquote(text.substr(text.find_first_not_of(' ')));
      }
      loops_.push_back(std::move(loop));
      ++pc_;
      continue;
    }
    if (c.verb == "end") {
      auto& loop = loops_.back();
      // The body has already run once when its 'end' is first reached, so 'repeat 3' counts 2, 1,
      // 0 and runs it three times.
      if (--loop.remaining > 0) {
        pc_ = loop.start + 1;
      } else {
        loops_.pop_back();
        ++pc_;
      }
      continue;
    }
    if (c.verb == "wait") {
      // The first frame only starts the clock, since its time passed before the wait began. With
      // frames of 0.02 s, 'wait 0.05' counts 0, 0.02, 0.04, 0.06 and moves on in the fourth call.
      // The small tolerance below absorbs rounding in the sum.
      if (!waiting_) {
        waiting_ = true;
        waited_ = 0;
        return;
      }
      waited_ += frameSeconds;
      if (waited_ + 1e-6f < std::stof(c.args[0])) return;
      waiting_ = false;
      ++pc_;
      continue;
    }
    if (c.verb == "wait-scene" || c.verb == "expect-scene" || c.verb == "expect-text") {
      std::string what;
      float timeout;
      if (c.verb == "expect-text") {
        SplitTextAndTimeout(c.rest, what, timeout);
      } else {
        what = c.args[0];
        timeout = c.args.size() > 1 ? std::stof(c.args[1]) : kDefaultTimeout;
      }
      // The condition is tested on the first frame and again before the time-out, so one that
      // comes true on the last frame still succeeds.
      StepWait(frameSeconds);
      bool ok = c.verb == "expect-text" ? AnyVisibleTextContains(what) : SceneManager::ActiveSceneName() == what;
      if (ok) {
        waiting_ = false;
        ++pc_;
        continue;
      }
      if (waited_ >= timeout) {
        if (c.verb == "expect-text") {
          std::string seen;
          for (auto& t : VisibleTexts()) seen += (seen.empty() ? "" : " | ") + t;
          Fail(c, "no visible text contains it within " + std::to_string(timeout) + " s; visible: " + seen);
        } else {
          Fail(c, "scene is '" + SceneManager::ActiveSceneName() + "' after " + std::to_string(timeout) + " s");
        }
      }
      return;
    }
    if (c.verb == "wait-shown") {
      float timeout = c.args.size() > 1 ? std::stof(c.args[1]) : kDefaultTimeout;
      StepWait(frameSeconds);
      if (IsShown(c.args[0])) {
        waiting_ = false;
        ++pc_;
        continue;
      }
      if (waited_ >= timeout) Fail(c, "not shown within " + std::to_string(timeout) + " s");
      return;
    }
    if (c.verb == "wait-tappable") {
      float timeout = c.args.size() > 1 ? std::stof(c.args[1]) : kDefaultTimeout;
      StepWait(frameSeconds);
      std::string why;
      if (FindClickable(c.args[0], &why)) {
        waiting_ = false;
        ++pc_;
        continue;
      }
      if (waited_ >= timeout) Fail(c, "not tappable within " + std::to_string(timeout) + " s: " + why);
      return;
    }
    if (c.verb == "tap" || c.verb == "tap?" || c.verb == "tap-raw") {
      std::string name = Unquote(c.rest);
      std::string why;
      bool raw = c.verb == "tap-raw";
      // Looking first tells a target that is not ready, which is worth retrying, from a tap that
      // was refused, which fails at once. Tap and TapRaw then look it up again by name.
      if (FindClickable(name, &why, raw)) {
        why = raw ? TapRaw(name) : Tap(name);
        if (!why.empty()) return Fail(c, why);
        waiting_ = false;
        ++pc_;
        // Ends the frame so that the game can react before the next command looks at it.
        return;
      }
      if (c.verb == "tap?") {
        ++pc_;
        continue;
      }
      StepWait(frameSeconds);
      if (waited_ >= kTapPatience) Fail(c, why);
      return;
    }
    if (c.verb == "key") {
      if (hooks.back) hooks.back();
      ++pc_;
      return;
    }
    if (c.verb == "type") {
      if (hooks.type) hooks.type(c.rest);
      ++pc_;
      return;
    }
    if (c.verb == "screenshot") {
      if (!hooks.screenshot || !hooks.screenshot(c.rest)) return Fail(c, "cannot write the screenshot");
      ++pc_;
      continue;
    }
    if (c.verb == "expect-contrast") {
      std::vector<std::string> low = hooks.lowContrastTexts ? hooks.lowContrastTexts() : std::vector<std::string>{};
      if (!low.empty()) {
        std::string list;
        for (const auto& l : low) list += (list.empty() ? "" : "; ") + l;
        return Fail(c, "texts below WCAG AA contrast: " + list);
      }
      ++pc_;
      continue;
    }
    if (c.verb == "quit") {
      // Ends without an error, so failed() stays false and quitRequested() tells this from running
      // off the end.
      quit_ = true;
      finished_ = true;
      return;
    }
    ++pc_;
  }
  // False when the guard ran out first, which leaves the remaining commands for the next frame.
  if (pc_ >= commands_.size()) finished_ = true;
}

}  // namespace engine::Automation
