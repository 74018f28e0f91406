// Animation data: clips (key frames of an object's parts, events at key frames) and controllers
// (which clip plays for which value of an integer parameter). Both are plain values, loaded
// from JSON files (cached by path), parsed from JSON text, or built in code. The file format is
// described in engine/anim/README.md.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine {

enum class AnimProperty { Position, Rotation, Scale, Color };
enum class AnimInterpolation { Linear, Step };

struct AnimationKey {
  float time = 0;
  float value[4] = {0, 0, 0, 0};
};

/// One property of one part over time.
struct AnimationTrack {
  std::string path;  ///< child path from the animated object, "Body/Head"; "" is the object itself
  AnimProperty property = AnimProperty::Position;
  AnimInterpolation interpolation = AnimInterpolation::Linear;
  /// Values per key: position 2 (x, y) or 3 (x, y, z), rotation 1 (degrees), scale 2, colour 4.
  int components = 2;
  std::vector<AnimationKey> keys;  ///< sorted by time

  /// The value at `time` (held before the first key and after the last).
  void Sample(float time, float out[4]) const;
};

/// A call made when play passes `time`: the operation `function` with its optional arguments.
struct AnimationEvent {
  float time = 0;
  std::string function;
  std::string stringParameter;
  int intParameter = 0;
  float floatParameter = 0;
};

class AnimationClip {
 public:
  std::string name;
  float length = 0;    ///< seconds; a looping clip wraps here
  bool loop = false;
  float speed = 1;     ///< multiplies the animator's speed
  std::vector<AnimationTrack> tracks;
  std::vector<AnimationEvent> events;  ///< sorted by time

  /// A clip file, cached by path. A missing or broken file logs once and yields null.
  static std::shared_ptr<const AnimationClip> Load(const std::string& path);
  /// A clip from JSON text or a parsed document; null with `error` set when it is not a clip.
  static std::shared_ptr<AnimationClip> Parse(std::string_view json, std::string* error = nullptr);
  static std::shared_ptr<AnimationClip> FromJson(const nlohmann::json& json, std::string* error = nullptr);

  /// Sorts keys and events; a clip without a length takes its last key or event time.
  /// Call after building a clip in code.
  void Finish();
};

/// Which clip plays for which value of the controlling parameter.
class AnimatorController {
 public:
  std::string parameter = "State";  ///< the integer parameter that picks the state
  int defaultValue = 0;             ///< the state before anything is set
  float crossFade = 0;              ///< seconds of blending from the old pose into a new state

  /// Binds a state to a clip built in code.
  void SetState(int value, std::shared_ptr<const AnimationClip> clip);
  /// Binds a state to a clip reference: a name given to Animation::RegisterClip, or a clip
  /// file (relative to the controller's folder, then as given).
  void SetState(int value, const std::string& clipReference);
  /// The clip of a state, resolved on first use; null (logged once) when it cannot be found.
  std::shared_ptr<const AnimationClip> ClipFor(int value) const;
  bool HasState(int value) const { return states_.count(value) > 0; }

  /// A controller file, cached by path. A missing or broken file logs once and yields null.
  static std::shared_ptr<const AnimatorController> Load(const std::string& path);
  /// `baseDir` is where relative clip files are looked for.
  static std::shared_ptr<AnimatorController> Parse(std::string_view json, const std::string& baseDir = "",
                                                   std::string* error = nullptr);
  static std::shared_ptr<AnimatorController> FromJson(const nlohmann::json& json, const std::string& baseDir = "",
                                                      std::string* error = nullptr);

 private:
  struct State {
    std::string reference;
    mutable std::shared_ptr<const AnimationClip> clip;
    mutable bool resolved = false;
  };
  std::map<int, State> states_;
  std::string baseDir_;
};

namespace Animation {

/// Makes an in-memory clip reachable by name from controllers (clips generated in code).
void RegisterClip(const std::string& name, std::shared_ptr<const AnimationClip> clip);
/// Advances every active animator by this frame's time. The frame loop calls it once a frame,
/// after the behaviour, sequences and tweens.
void Tick();
/// Forgets cached files, registered clips and "logged once" marks (test tear-down).
void Clear();

}  // namespace Animation
}  // namespace engine
