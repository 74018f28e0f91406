// The game's random numbers: one seeded generator for the whole run (`--seed` repeats a run).
#pragma once
#include <cstdint>

namespace engine::Random {

/// Reseeds the generator.
void InitState(uint64_t seed);
/// An integer in [a, b); returns a when b <= a.
int Range(int a, int b);
/// A float in [a, b] (both ends possible).
float Range(float a, float b);
/// A float in [0, 1].
float Value();
/// A point inside the unit sphere (used for shakes).
void InsideUnitSphere(float& x, float& y, float& z);

/// A second stream for purely visual randomness (particles): effects never shift the draws that
/// decide the game, so a seeded run plays the same whatever the effects do. Seeded with the main
/// stream's seed by InitState.
namespace Effects {
float Range(float a, float b);
float Value();
}  // namespace Effects

}  // namespace engine::Random
