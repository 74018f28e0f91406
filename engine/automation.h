// The automation driver: plays the game like a player from a small line-based script, so every
// test can be a player's test.
//
//   wait SECONDS                 let the game run (real frame time)
//   wait-scene NAME [TIMEOUT]    until that scene is active
//   tap NAME                     tap the active, clickable object of that name where it shows on
//                                screen, through the same hit testing as the mouse (waits up to
//                                5 s for it to appear uncovered; fails clearly if it never does,
//                                naming what covers it)
//   tap? NAME                    tap it if it is there, clickable and uncovered now, else go on
//   wait-tappable NAME [TIMEOUT] until that object could be tapped (shown, clickable, uncovered),
//                                without tapping it
//   wait-shown NAME [TIMEOUT]    until an active object of that name is drawn and not fully
//                                transparent (a moment of an animation, whatever its start)
//   tap-raw NAME                 deliver the tap straight to the object, whatever covers it (for
//                                the rare test of what happens when a handler runs anyway)
//   repeat N [until-scene NAME]  ... end   a loop, left early once that scene is active
//   repeat N until-text TEXT     ... end   a loop, left early once some visible text contains TEXT
//   key back                     the device's back key
//   type TEXT                    types into the focused text field
//   screenshot FILE.png          writes the current frame
//   expect-text TEXT [TIMEOUT]   some visible text contains TEXT
//   expect-scene NAME [TIMEOUT]  that scene is active
//   expect-contrast              every visible text reads at WCAG AA contrast against what is
//                                drawn around it (measured from the rendered pixels)
//   quit                         ends the run with exit code 0
// Blank lines and lines starting with # are ignored. A failing line ends the run with exit code
// 2 and a message naming the line. Time-outs count real frame time (game time may be paused).
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class GameObject;

namespace Automation {

/// The active object named `name` whose components take clicks and that a tap on screen reaches
/// (nothing covers it), or null with `why` filled in. `throughCovers` leaves covers out.
GameObject* FindClickable(const std::string& name, std::string* why = nullptr, bool throughCovers = false);
/// Taps it now at its place on screen (down, up, click through the input layer's hit testing).
/// "" on success, else the reason (what covers it, when something does).
std::string Tap(const std::string& name);
/// Delivers the tap straight to the object's handlers, whatever covers it. "" or the reason.
std::string TapRaw(const std::string& name);
/// True when an active object named `name` is drawn and not fully transparent.
bool IsShown(const std::string& name);
/// True when some active, visible text contains `text`.
bool AnyVisibleTextContains(const std::string& text);
/// Whether the screen is changing now (doors moving between scenes), when a tap that asks for
/// another screen is not taken. The layer that runs the screens says how to tell (SetChanging).
bool ScreenChanging();
void SetChanging(std::function<bool()> changing);
/// Every visible text now on screen (for error messages and tests).
std::vector<std::string> VisibleTexts();

/// What the driver needs from the input and UI layers; the frame loop plugs them in.
struct Hooks {
  std::function<bool(GameObject*, std::string*)> tap;  ///< through the hit testing; false + why
  std::function<void(GameObject*)> tapRaw;              ///< straight to the handlers
  std::function<bool(GameObject*, std::string*)> reachable;  ///< a tap on screen would reach it
  std::function<std::vector<std::string>()> visibleTexts;
  std::function<void()> back;
  std::function<void(const std::string&)> type;
  std::function<bool(const std::string&)> screenshot;
  std::function<bool(GameObject*)> isShown;  ///< drawn and not fully transparent
  std::function<bool(GameObject*)> isDrawn;  ///< its picture or text is drawn visibly now (wait-shown)
  std::function<std::vector<std::string>()> lowContrastTexts;  ///< visible texts below WCAG AA
};
void SetHooks(Hooks hooks);

struct Command {
  int line = 0;
  std::string verb;
  std::vector<std::string> args;
  std::string rest;  ///< everything after the verb, for texts with spaces
};

/// A parsed script with its program counter. Step() runs one frame's worth of it.
class Script {
 public:
  /// Parses the text; returns null and fills `error` on a bad line.
  static std::unique_ptr<Script> Parse(const std::string& text, std::string* error);
  static std::unique_ptr<Script> Load(const std::string& path, std::string* error);
  /// Advances on this frame; `frameSeconds` is the frame's real time.
  void Step(float frameSeconds);
  bool finished() const { return finished_; }
  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }
  bool quitRequested() const { return quit_; }

 private:
  struct Loop {
    size_t start;
    int remaining;
    std::string untilScene;
    std::string untilText;  ///< left once a visible text contains it
  };
  void Fail(const Command& c, const std::string& why);
  size_t FindEnd(size_t from) const;
  std::vector<Command> commands_;
  size_t pc_ = 0;
  /// Starts the current wait at its first frame, else counts the frame into it.
  void StepWait(float frameSeconds) {
    if (!waiting_) {
      waiting_ = true;
      waited_ = 0;
    } else {
      waited_ += frameSeconds;
    }
  }
  float waited_ = 0;
  bool waiting_ = false;
  std::vector<Loop> loops_;
  bool finished_ = false;
  bool quit_ = false;
  std::string error_;
  std::string name_ = "script";
};

}  // namespace Automation
}  // namespace engine
