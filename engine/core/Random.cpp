/*
 * Draws all its values from one shared 64-bit Mersenne Twister, so a result depends on the seed
 * and on how many draws came before it.
 */
#include "engine/core/Random.h"

namespace engine {

namespace {
struct RandomState {
    std::mt19937_64 gen{1};
    uint64_t seed = 1;
};
RandomState& State() {
    static RandomState s;
    return s;
}
// 24 uniform bits mapped to [0, 1]; independent of the standard library's distributions.
float Unit() { return static_cast<float>(State().gen() >> 40) / static_cast<float>((1u << 24) - 1); }
}  // namespace

void Random::Seed(uint64_t seed) {
    State().seed = seed;
    State().gen.seed(seed);
}
uint64_t Random::CurrentSeed() { return State().seed; }
float Random::Value() { return Unit(); }
float Random::Range(float min, float max) { return min + (max - min) * Unit(); }
int Random::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - min);
    // For min 3 and maxExclusive 7 the span is 4, so the remainder 0 to 3 gives 3 to 6.
    return min + static_cast<int>(State().gen() % span);
}
// Draws points in the enclosing cube until one lands in the sphere, which keeps the density even;
// the number of draws per call therefore varies.
Vec3 Random::InsideUnitSphere() {
    for (;;) {
        Vec3 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (p.SqrMagnitude() <= 1.0f) return p;
    }
}
Vec2 Random::InsideUnitCircle() {
    for (;;) {
        Vec2 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (p.x * p.x + p.y * p.y <= 1.0f) return p;
    }
}
// Draws made directly on this generator advance the same sequence as the methods above.
std::mt19937_64& Random::Engine() { return State().gen; }

}  // namespace engine
