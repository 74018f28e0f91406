/*
 * Draws from two separate Mersenne Twister streams, one for the game and one for effects. Each
 * seeds itself from the system at first use, so a run repeats only after InitState and with the
 * same order of calls.
 */
#include "engine/random.h"

#include <random>

namespace engine::Random {
namespace {
std::mt19937_64& Engine() {
  static std::mt19937_64 engine{std::random_device{}()};
  return engine;
}

std::mt19937_64& EffectsEngine() {
  static std::mt19937_64 engine{std::random_device{}()};
  return engine;
}

float RangeOf(std::mt19937_64& engine, float a, float b) {
  // An empty or reversed range returns without using up a draw.
  if (b <= a) return a;
  // Closed interval: draw in [0, 1] inclusive.
  double u = static_cast<double>(engine() >> 11) / static_cast<double>((1ull << 53) - 1);
  // The top 53 bits divided by their largest value: all zeros give a, all ones give b.
  return static_cast<float>(a + (b - a) * u);
}
}  // namespace

void InitState(uint64_t seed) {
  Engine().seed(seed);
  // A different seed keeps effects from replaying the game's own sequence.
  EffectsEngine().seed(seed ^ 0x9e3779b97f4a7c15ull);
}

int Range(int a, int b) {
  if (b <= a) return a;
  // The distribution includes both ends, so Range(0, 3) asks for 0 to 2.
  return std::uniform_int_distribution<int>(a, b - 1)(Engine());
}

float Range(float a, float b) { return RangeOf(Engine(), a, b); }

float Value() { return Range(0.f, 1.f); }

void InsideUnitSphere(float& x, float& y, float& z) {
  // Points of the cube outside the sphere are thrown away, which keeps the spread even; the number
  // of draws used therefore varies.
  do {
    x = Range(-1.f, 1.f);
    y = Range(-1.f, 1.f);
    z = Range(-1.f, 1.f);
  } while (x * x + y * y + z * z > 1.f);
}

namespace Effects {
float Range(float a, float b) { return RangeOf(EffectsEngine(), a, b); }
float Value() { return Range(0.f, 1.f); }
}  // namespace Effects

}  // namespace engine::Random
