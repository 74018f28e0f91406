// Clip and controller files: parsing, sampling, the path cache and named in-memory clips.
#include "engine/anim/animation_clip.h"

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <unordered_map>

#include "engine/assets.h"
#include "engine/atomic_file.h"
#include "engine/log.h"
#include "engine/math.h"

namespace engine {

namespace anim_detail {
// Shared with animator.cpp: one warning per distinct problem, not one per frame.
bool FirstTime(const std::string& what);
}  // namespace anim_detail

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// State shared by the two Load functions, ClipFor and FirstTime, kept until Animation::Clear. The
// file maps are keyed by canonical path, or by the path as given when there is no canonical one. A
// null value in them is a remembered failure, so a bad file is neither read nor warned about
// again. Nothing here locks, so two threads must not use it at once.
struct Registry {
  std::unordered_map<std::string, std::shared_ptr<const AnimationClip>> clipFiles;
  std::unordered_map<std::string, std::shared_ptr<const AnimatorController>> controllerFiles;
  std::unordered_map<std::string, std::shared_ptr<const AnimationClip>> named;
  std::set<std::string> warned;
};

Registry& R() {
  static Registry* r = new Registry;  // never destroyed: animators may outlive statics at exit
  return *r;
}

// Returns false so that a bool reader can report and leave in one statement; functions that return
// a pointer call it and then return nullptr themselves. The message is dropped when the caller
// passed no string.
bool Fail(std::string* error, const std::string& message) {
  if (error) *error = message;
  return false;
}

// Sets the property together with its count of values, which ReadKey then checks keys against. On
// an unknown name both outputs keep what they had.
bool ReadProperty(const std::string& s, AnimProperty& p, int& components) {
  if (s == "position") p = AnimProperty::Position, components = 2;
  else if (s == "rotation") p = AnimProperty::Rotation, components = 1;
  else if (s == "scale") p = AnimProperty::Scale, components = 2;
  else if (s == "color" || s == "colour") p = AnimProperty::Color, components = 4;
  else return false;
  return true;
}

/// One key: [t, v...] with numbers, or [t, "#rrggbb(aa)"] for a colour.
bool ReadKey(const json& k, AnimationTrack& track, size_t index, std::string* error) {
  std::string where = "track '" + track.path + "' key " + std::to_string(index);
  if (!k.is_array() || k.size() < 2 || !k[0].is_number()) return Fail(error, where + ": expected [time, value...]");
  AnimationKey key;
  key.time = k[0].get<float>();
  // A text colour fills all four channels itself, so it skips the count check below.
  if (track.property == AnimProperty::Color && k[1].is_string()) {
    Color c = Color::Hex(k[1].get<std::string>().c_str());
    key.value[0] = c.r, key.value[1] = c.g, key.value[2] = c.b, key.value[3] = c.a;
    track.keys.push_back(key);
    return true;
  }
  // The time is not counted: [0.5, 10, 20] has n = 2.
  size_t n = k.size() - 1;
  size_t want = static_cast<size_t>(track.components);
  // Position may carry z and colour may leave out alpha, decided by the first key for all.
  if (index == 0 && track.property == AnimProperty::Position && n == 3) track.components = 3, want = 3;
  // Colour is judged key by key, so three and four values may mix in one track, while a position
  // track must keep the count of its first key. Passing this check also means n is at most 4, the
  // size of key.value.
  bool ok = n == want || (track.property == AnimProperty::Color && n == 3);
  if (!ok) return Fail(error, where + ": expected " + std::to_string(want) + " values, got " + std::to_string(n));
  for (size_t i = 0; i < n; ++i) {
    if (!k[i + 1].is_number()) return Fail(error, where + ": values must be numbers");
    key.value[i] = k[i + 1].get<float>();
  }
  // A colour given without alpha is opaque.
  if (track.property == AnimProperty::Color && n == 3) key.value[3] = 1;
  track.keys.push_back(key);
  return true;
}

// Fills the clip in place and stops at the first error, which can leave it half filled; FromJson
// then throws that clip away.
bool ReadClip(const json& j, AnimationClip& clip, std::string* error) {
  if (!j.is_object()) return Fail(error, "a clip is a JSON object");
  clip.name = j.value("name", std::string());
  clip.length = j.value("length", 0.f);
  clip.loop = j.value("loop", false);
  clip.speed = j.value("speed", 1.f);
  // Zero is accepted, since Finish replaces it with a length taken from the keys and events.
  if (clip.length < 0) return Fail(error, "negative length");
  if (j.contains("tracks")) {
    if (!j["tracks"].is_array()) return Fail(error, "\"tracks\" must be a list");
    for (auto& t : j["tracks"]) {
      if (!t.is_object()) return Fail(error, "a track is an object");
      AnimationTrack track;
      track.path = t.value("path", std::string());
      std::string prop = t.value("property", std::string());
      if (!ReadProperty(prop, track.property, track.components))
        return Fail(error, "track '" + track.path + "': unknown property '" + prop + "'");
      std::string interp = t.value("interpolation", std::string("linear"));
      if (interp == "step" || interp == "constant") track.interpolation = AnimInterpolation::Step;
      else if (interp != "linear") return Fail(error, "track '" + track.path + "': unknown interpolation '" + interp + "'");
      if (!t.contains("keys") || !t["keys"].is_array() || t["keys"].empty())
        return Fail(error, "track '" + track.path + "': no keys");
      size_t i = 0;
      // The index does more than name the key in errors: key 0 may widen a position track to three
      // values, so keys must be read in file order.
      for (auto& k : t["keys"])
        if (!ReadKey(k, track, i++, error)) return false;
      clip.tracks.push_back(std::move(track));
    }
  }
  if (j.contains("events")) {
    if (!j["events"].is_array()) return Fail(error, "\"events\" must be a list");
    for (auto& e : j["events"]) {
      if (!e.is_object() || !e.contains("function") || !e["function"].is_string())
        return Fail(error, "an event needs a \"function\" name");
      AnimationEvent ev;
      ev.time = e.value("time", 0.f);
      ev.function = e["function"].get<std::string>();
      ev.stringParameter = e.value("string", std::string());
      ev.intParameter = e.value("int", 0);
      ev.floatParameter = e.value("float", 0.f);
      clip.events.push_back(std::move(ev));
    }
  }
  // Must come after all tracks and events are in. The file may list keys in any order, but Sample
  // searches them as a sorted list.
  clip.Finish();
  return true;
}

}  // namespace

namespace anim_detail {
// The insert reports true only when the text was not yet in the set, so the same text gives false
// until Clear empties it.
bool FirstTime(const std::string& what) { return R().warned.insert(what).second; }
}  // namespace anim_detail

// ---- AnimationTrack ----------------------------------------------------------------------------

void AnimationTrack::Sample(float t, float out[4]) const {
  // A track without keys yields zeros, and so do the components a property does not use.
  for (int i = 0; i < 4; ++i) out[i] = 0;
  if (keys.empty()) return;
  // Finds the first key later than t, so a key exactly at t already counts as reached. With keys
  // at 0, 1, 1 and 2 and t = 1, next is the key at 2 and the second key at 1 is used, which lets a
  // pair of equal times make a sudden jump.
  auto next = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const AnimationKey& k) { return v < k.time; });
  if (next == keys.begin()) {
    std::copy(keys.front().value, keys.front().value + 4, out);
    return;
  }
  const AnimationKey& a = *(next - 1);
  // Past the last key there is nothing to blend towards; a step track holds the earlier key until
  // the next one is reached.
  if (next == keys.end() || interpolation == AnimInterpolation::Step) {
    std::copy(a.value, a.value + 4, out);
    return;
  }
  const AnimationKey& b = *next;
  float span = b.time - a.time;
  // With a = 10 at 1 s, b = 20 at 3 s and t = 1.5, span is 2, u is 0.25 and the result is 12.5.
  // Rotation is blended as a plain number too: 350 to 10 passes through 180, not through 0.
  float u = span > 0 ? (t - a.time) / span : 1.f;
  for (int i = 0; i < 4; ++i) out[i] = Lerp(a.value[i], b.value[i], u);
}

// ---- AnimationClip -----------------------------------------------------------------------------

void AnimationClip::Finish() {
  float last = 0;
  for (auto& t : tracks) {
    // The stable sort keeps keys of equal time in the order they were added, and Sample depends on
    // that order to choose between them.
    std::stable_sort(t.keys.begin(), t.keys.end(), [](auto& a, auto& b) { return a.time < b.time; });
    if (!t.keys.empty()) last = std::max(last, t.keys.back().time);
  }
  std::stable_sort(events.begin(), events.end(), [](auto& a, auto& b) { return a.time < b.time; });
  if (!events.empty()) last = std::max(last, events.back().time);
  // Without a length, a last key at 1.5 and a last event at 2 give 2. A positive length stays even
  // if keys lie beyond it, so a second Finish after adding later keys does not extend a length
  // derived by the first.
  if (length <= 0) length = last;
}

std::shared_ptr<AnimationClip> AnimationClip::FromJson(const json& j, std::string* error) {
  auto clip = std::make_shared<AnimationClip>();
  if (!ReadClip(j, *clip, error)) return nullptr;
  return clip;
}

std::shared_ptr<AnimationClip> AnimationClip::Parse(std::string_view text, std::string* error) {
  // With exceptions turned off, bad text comes back as a discarded value, tested next.
  json j = json::parse(text, nullptr, false);
  if (j.is_discarded()) {
    Fail(error, "not valid JSON");
    return nullptr;
  }
  return FromJson(j, error);
}

std::shared_ptr<const AnimationClip> AnimationClip::Load(const std::string& path) {
  auto& r = R();
  std::string full = CanonicalAssetPath(path);
  // The fallback gives a path that cannot be resolved a key as well, so its failure is cached like
  // any other.
  std::string key = full.empty() ? path : full;
  if (auto it = r.clipFiles.find(key); it != r.clipFiles.end()) return it->second;
  std::shared_ptr<const AnimationClip> clip;
  std::string text, error;
  if (full.empty() || !ReadWholeFile(full, text)) {
    LogWarning("Animation: clip file '" + path + "' not found");
  } else if (auto parsed = Parse(text, &error)) {
    // A file "walk.json" without a name becomes "walk". This is done before the clip is cached and
    // shared as const.
    if (parsed->name.empty()) parsed->name = fs::path(full).stem().string();
    clip = parsed;
  } else {
    LogWarning("Animation: clip file '" + path + "': " + error);
  }
  // Stored on failure too, as null.
  r.clipFiles[key] = clip;
  return clip;
}

// ---- AnimatorController ------------------------------------------------------------------------

void AnimatorController::SetState(int value, std::shared_ptr<const AnimationClip> clip) {
  State s;
  // The name has to be read before the next line moves the clip away.
  s.reference = clip ? clip->name : "";
  s.clip = std::move(clip);
  // Keeps ClipFor from looking anything up, even when the clip given is null.
  s.resolved = true;
  states_[value] = std::move(s);
}

void AnimatorController::SetState(int value, const std::string& reference) {
  State s;
  s.reference = reference;
  // The new state starts unresolved and replaces the old one whole, so a clip found for an earlier
  // reference is forgotten.
  states_[value] = std::move(s);
}

// Looks the reference up on the first call and keeps the answer in the state's mutable fields,
// null included. A clip registered under that name afterwards is therefore not picked up by this
// controller unless SetState binds the state again.
std::shared_ptr<const AnimationClip> AnimatorController::ClipFor(int value) const {
  auto it = states_.find(value);
  if (it == states_.end()) return nullptr;
  const State& s = it->second;
  if (!s.resolved) {
    s.resolved = true;
    auto& named = R().named;
    // A registered name wins over a file of the same name.
    if (auto n = named.find(s.reference); n != named.end()) {
      s.clip = n->second;
    } else {
      std::error_code ec;
      fs::path local = fs::path(baseDir_) / s.reference;
      // With base folder "assets/anim", "walk.json" is tried as "assets/anim/walk.json" first. The
      // error code keeps a failing file check from throwing; it then counts as not found and the
      // reference is loaded as written.
      if (!baseDir_.empty() && fs::path(s.reference).is_relative() && fs::exists(local, ec))
        s.clip = AnimationClip::Load(local.string());
      else
        s.clip = AnimationClip::Load(s.reference);
    }
  }
  return s.clip;
}

std::shared_ptr<AnimatorController> AnimatorController::FromJson(const json& j, const std::string& baseDir,
                                                                 std::string* error) {
  if (!j.is_object()) {
    Fail(error, "a controller is a JSON object");
    return nullptr;
  }
  auto c = std::make_shared<AnimatorController>();
  c->baseDir_ = baseDir;
  c->parameter = j.value("parameter", std::string("State"));
  c->defaultValue = j.value("default", 0);
  c->crossFade = std::max(0.f, j.value("crossFade", 0.f));
  if (!j.contains("states") || !j["states"].is_object()) {
    Fail(error, "a controller needs \"states\"");
    return nullptr;
  }
  for (auto& [k, v] : j["states"].items()) {
    int value = 0;
    try {
      size_t used = 0;
      value = std::stoi(k, &used);
      // stoi stops at the first character that is no digit: "12x" gives 12 with used = 2 of 3, so
      // it is refused here. Text with no number, or one too large for int, makes stoi itself throw
      // into the same handler.
      if (used != k.size()) throw std::invalid_argument(k);
    } catch (const std::exception&) {
      Fail(error, "state '" + k + "' is not an integer");
      return nullptr;
    }
    if (v.is_string()) {
      // Only the reference is stored, so a missing clip file does not fail the controller; it
      // shows when ClipFor first needs it.
      c->SetState(value, v.get<std::string>());
    } else if (v.is_object()) {
      std::string clipError;
      // An inline clip is read at once, and an error in it rejects the whole controller.
      auto clip = AnimationClip::FromJson(v, &clipError);
      if (!clip) {
        Fail(error, "state " + k + ": " + clipError);
        return nullptr;
      }
      c->SetState(value, std::shared_ptr<const AnimationClip>(clip));
    } else {
      Fail(error, "state " + k + ": expected a clip file name or an inline clip");
      return nullptr;
    }
  }
  return c;
}

std::shared_ptr<AnimatorController> AnimatorController::Parse(std::string_view text, const std::string& baseDir,
                                                              std::string* error) {
  json j = json::parse(text, nullptr, false);
  if (j.is_discarded()) {
    Fail(error, "not valid JSON");
    return nullptr;
  }
  return FromJson(j, baseDir, error);
}

std::shared_ptr<const AnimatorController> AnimatorController::Load(const std::string& path) {
  auto& r = R();
  std::string full = CanonicalAssetPath(path);
  std::string key = full.empty() ? path : full;
  // A hit may be null, meaning that an earlier load failed.
  if (auto it = r.controllerFiles.find(key); it != r.controllerFiles.end()) return it->second;
  std::shared_ptr<const AnimatorController> controller;
  std::string text, error;
  if (full.empty() || !ReadWholeFile(full, text)) {
    LogWarning("Animation: controller file '" + path + "' not found");
  } else if (auto parsed = Parse(text, fs::path(full).parent_path().string(), &error)) {
    controller = parsed;
  } else {
    LogWarning("Animation: controller file '" + path + "': " + error);
  }
  r.controllerFiles[key] = controller;
  return controller;
}

// ---- Animation ---------------------------------------------------------------------------------

void Animation::RegisterClip(const std::string& name, std::shared_ptr<const AnimationClip> clip) {
  // Replaces a clip already under this name; states that have resolved the name keep the clip they
  // found.
  R().named[name] = std::move(clip);
}

// Drops only the registry's own references. Clips and controllers held elsewhere live on, and
// states already resolved keep their clips.
void Animation::Clear() {
  auto& r = R();
  r.clipFiles.clear();
  r.controllerFiles.clear();
  r.named.clear();
  r.warned.clear();
}

}  // namespace engine
