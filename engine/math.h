// Small value types shared by the whole engine: points, colours, rectangles, easing curves.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  // Compares exactly, with no tolerance for rounding.
  constexpr bool operator==(const Vec2&) const = default;
  Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
  Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
  float Length() const { return std::sqrt(x * x + y * y); }
  static float Distance(Vec2 a, Vec2 b) { return (a - b).Length(); }
  /// Moves `from` toward `to` by at most `maxStep`, never overshooting.
  static Vec2 MoveTowards(Vec2 from, Vec2 to, float maxStep) {
    Vec2 d = to - from;
    float len = d.Length();
    // From (0, 0) to (3, 4) a maxStep of 5 lands exactly on the target, and 2.5 gives (1.5, 2).
    // The zero test matters for a negative maxStep, where the division below would be by zero.
    if (len <= maxStep || len == 0) return to;
    return from + d / len * maxStep;
  }
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
  // Implicit, so a Vec2 can be passed wherever a Vec3 is expected and lies at z = 0.
  constexpr Vec3(Vec2 v) : x(v.x), y(v.y), z(0) {}
  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr bool operator==(const Vec3&) const = default;
  constexpr Vec2 xy() const { return {x, y}; }
};

/// A colour with float channels in [0, 1], straight (not premultiplied) alpha.
struct Color {
  // Opaque white by default. The constructors do not clamp; values outside the range last until
  // the 8-bit conversions.
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr bool operator==(const Color&) const = default;
  constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  /// "#rrggbb" or "#rrggbbaa"; anything else reads as white.
  static Color Hex(const char* hex);
  // Clamped first because casting a float that does not fit is undefined. Adding 0.5 rounds to the
  // nearest step: 0.5 becomes 128.
  uint8_t R8() const { return static_cast<uint8_t>(std::clamp(r, 0.f, 1.f) * 255.f + 0.5f); }
  uint8_t G8() const { return static_cast<uint8_t>(std::clamp(g, 0.f, 1.f) * 255.f + 0.5f); }
  uint8_t B8() const { return static_cast<uint8_t>(std::clamp(b, 0.f, 1.f) * 255.f + 0.5f); }
  uint8_t A8() const { return static_cast<uint8_t>(std::clamp(a, 0.f, 1.f) * 255.f + 0.5f); }
};

struct Rect {
  float x = 0, y = 0, w = 0, h = 0;
  // All four edges count as inside, so two rectangles that share an edge both contain a point on
  // it.
  bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
};

// `t` is not clamped: Lerp(10, 20, 1.5f) gives 25.
inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }
inline Vec2 Lerp(Vec2 a, Vec2 b, float t) { return {Lerp(a.x, b.x, t), Lerp(a.y, b.y, t)}; }
inline Vec3 Lerp(Vec3 a, Vec3 b, float t) { return {Lerp(a.x, b.x, t), Lerp(a.y, b.y, t), Lerp(a.z, b.z, t)}; }
// Blends each channel on its own, so halfway from Clear() to White() is a half-transparent grey,
// not a faint white.
inline Color Lerp(Color a, Color b, float t) {
  return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}

enum class Ease { Linear, InQuad, OutQuad, InOutQuad };

/// The eased progress for a linear progress t in [0, 1].
inline float Evaluate(Ease ease, float t) {
  t = std::clamp(t, 0.f, 1.f);
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return t * (2 - t);
    // The two halves meet at t = 0.5, where both formulas give 0.5, and the second reaches 1 at t
    // = 1.
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
  }
  return t;
}

// Multiply degrees by this to get radians: 90 becomes about 1.5708.
constexpr float kDegToRad = 3.14159265358979f / 180.f;

}  // namespace engine
