// The engine's single random source; seeded once per run so runs and tests repeat.
#pragma once

#include <cstdint>
#include <random>

#include "engine/core/Math.h"

namespace engine {

class Random {
public:
    static void Seed(uint64_t seed);
    static uint64_t CurrentSeed();
    // Uniform float in [min, max] (both ends possible).
    static float Range(float min, float max);
    // Uniform integer in [min, maxExclusive); returns min when the range is empty.
    static int Range(int min, int maxExclusive);
    // Uniform float in [0, 1].
    static float Value();
    // Uniform point inside the unit sphere.
    static Vec3 InsideUnitSphere();
    // Uniform point inside the unit circle.
    static Vec2 InsideUnitCircle();
    static std::mt19937_64& Engine();
};

}  // namespace engine
