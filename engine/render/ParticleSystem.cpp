/*
 * Runs particle effects on the CPU and keeps their live particles for a renderer to read.
 * StartCycle resets the cycle clock and emits the opening burst; from then on Update passes game
 * time to Simulate, which moves and expires particles before it emits new ones. Two flags carry
 * the state: emitting_ ends with the cycle, while playing_ lasts until the final particle has
 * died. Play, Stop and Clear reach child systems through ForSystems.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/render/RenderRegistry.h"

namespace engine {

namespace {
constexpr float kGravity = 9.81f;
constexpr float kMinimumDuration = 0.01f;

// The systems on `obj` and below it, depth-first, skipping inactive objects (as
// GetComponentsInChildren finds them, without a list: effects play from animation events).
template <typename Fn>
void VisitSystems(SceneObject& obj, Fn& fn) {
    // Returning here cuts off the whole subtree, so children of an inactive object are not visited
    // either.
    if (!obj.activeInHierarchy()) return;
    for (const auto& c : obj.components())
        if (auto* p = dynamic_cast<ParticleSystem*>(c.get()); p && !c->IsDestroyRequested()) fn(*p);
    for (Transform* child : obj.transform().children()) VisitSystems(child->gameObject(), fn);
}

template <typename Fn>
void ForSystems(ParticleSystem& self, bool withChildren, Fn&& fn) {
    if (!withChildren) {
        fn(self);
        return;
    }
    // For an inactive object this walk returns at once, so the fallback below reaches self exactly
    // once and none of its children.
    VisitSystems(self.gameObject(), fn);
    // An inactive own object still takes Stop and Clear.
    if (!self.gameObject().activeInHierarchy()) fn(self);
}
}  // namespace

Color ParticleSystem::ColorAt(const Particle& p) const {
    // A lifetime of zero or less counts as fully aged, which avoids dividing by zero.
    float t = p.lifetime > 0 ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1.0f;
    return {math::LerpUnclamped(startColor.r, endColor.r, t), math::LerpUnclamped(startColor.g, endColor.g, t),
            math::LerpUnclamped(startColor.b, endColor.b, t), math::LerpUnclamped(startColor.a, endColor.a, t)};
}

void ParticleSystem::Play(bool withChildren) {
    ForSystems(*this, withChildren, [](ParticleSystem& p) {
        // Nothing simulates an inactive effect, so it does not start either.
        if (p.isActiveAndEnabled()) p.StartCycle();
    });
}

// Simulate moves and ages particles whatever these flags say, so those already alive finish their
// lives.
void ParticleSystem::Stop(bool withChildren) {
    ForSystems(*this, withChildren, [](ParticleSystem& p) {
        p.playing_ = false;
        p.emitting_ = false;
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForSystems(*this, withChildren, [](ParticleSystem& p) { p.particles_.clear(); });
}

void ParticleSystem::OnEnable() {
    RenderRegistry::Of(gameObject().scene()).Add(this);
    // Room for a cycle's live particles from the start, so a flame that keeps emitting does not
    // grow its store frame by frame while it plays.
    const float live = static_cast<float>(burstCount) + rateOverTime * std::max(startLifetime, duration) + 1.0f;
    // std::clamp needs an upper bound no lower than its lower one, hence the inner max for a
    // negative maxParticles. The defaults reserve 20 + 0 + 1 = 21 slots.
    particles_.reserve(static_cast<size_t>(std::clamp(live, 0.0f, static_cast<float>(std::max(0, maxParticles)))));
    if (playOnAwake) StartCycle();
}

void ParticleSystem::OnDisable() {
    playing_ = emitting_ = false;
    particles_.clear();
    if (registry_) registry_->Remove(this);
}

ParticleSystem::~ParticleSystem() {
    if (registry_) registry_->Remove(this);
}

bool ParticleSystem::ParticleBounds(Bounds& out) const {
    if (particles_.empty()) return false;
    // Starting from a real particle rather than zero keeps the world origin out of the box.
    Vec3 lo = particles_[0].position, hi = lo;
    float biggest = 0;
    for (const Particle& p : particles_) {
        lo = {std::min(lo.x, p.position.x), std::min(lo.y, p.position.y), std::min(lo.z, p.position.z)};
        hi = {std::max(hi.x, p.position.x), std::max(hi.y, p.position.y), std::max(hi.z, p.position.z)};
        biggest = std::max(biggest, p.size);
    }
    // A cube's corner reaches sqrt(3) / 2 of its size from its centre (a billboard's less).
    const Vec3 pad = Vec3::One() * (biggest * 0.9f);
    out = Bounds::FromMinMax(lo - pad, hi + pad);
    return true;
}

void ParticleSystem::Update() { Simulate(Time::deltaTime()); }

// Particles of an earlier cycle stay alive and count toward maxParticles, so a restart may emit a
// smaller burst.
void ParticleSystem::StartCycle() {
    playing_ = emitting_ = true;
    cycleTime_ = 0.0f;
    rateAccumulator_ = 0.0f;
    Emit(burstCount);
}

void ParticleSystem::Simulate(float dt) {
    // A NaN step would spread into every age and position and stay there.
    if (dt < 0 || std::isnan(dt)) dt = 0;
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity.y -= kGravity * gravityModifier * dt;
        p.position += p.velocity * dt;
    }
    // Expiring before emission frees room under maxParticles in the same step.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

    if (playing_ && emitting_) {
        // With a zero duration the loop below would subtract nothing and never end.
        const float cycle = std::max(duration, kMinimumDuration);
        cycleTime_ += dt;
        if (rateOverTime > 0) {
            // The fraction carries over between steps: at 10 per second and steps of 0.25 s, 2.5
            // emits 2 and keeps 0.5, then 3.0 emits 3.
            rateAccumulator_ += rateOverTime * dt;
            int n = static_cast<int>(rateAccumulator_);
            rateAccumulator_ -= static_cast<float>(n);
            Emit(n);
        }
        // One long step may finish several cycles: with a duration of 1 and 2.5 s on the clock, a
        // looping effect bursts twice and keeps 0.5 s.
        while (cycleTime_ >= cycle && emitting_) {
            if (loop) {
                cycleTime_ -= cycle;
                Emit(burstCount);
            } else {
                cycleTime_ = cycle;
                emitting_ = false;
            }
        }
    }
    if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
}

void ParticleSystem::Emit(int count) {
    // With 495 of 500 alive, a burst of 20 becomes 5; a limit lowered below the live count gives a
    // negative number and emits nothing.
    count = std::min(count, maxParticles - particleCount());
    if (count <= 0) return;
    // Yields a value from 0 up to but not including 1: the 24 bits kept fit a float exactly.
    auto next = [this] {
        // xorshift32: cheap, and private to this effect.
        rng_ ^= rng_ << 13;
        rng_ ^= rng_ >> 17;
        rng_ ^= rng_ << 5;
        return static_cast<float>(rng_ >> 8) / static_cast<float>(1u << 24);
    };
    const Transform& t = transform();
    const Vec3 origin = t.position();
    const Quat rot = t.rotation();
    // An angle of 0 gives cosMax 1, so cz is fixed at 1 and particles go straight along +Z; 180
    // gives -1 and the full sphere.
    const float cosMax = std::cos(std::clamp(coneAngle, 0.0f, 180.0f) * kDeg2Rad);
    for (int i = 0; i < count; ++i) {
        // Uniform over the spherical cap around +Z.
        float cz = 1.0f - next() * (1.0f - cosMax);
        float sz = std::sqrt(std::max(0.0f, 1.0f - cz * cz));
        float phi = next() * 2.0f * kPi;
        Vec3 dir = rot * Vec3{sz * std::cos(phi), sz * std::sin(phi), cz};
        Particle p;
        p.position = origin;
        // The random factors vary speed from 50 to 100%, lifetime from 70 to 100% and size from 75
        // to 125% of the start values.
        p.velocity = dir * (startSpeed * (0.5f + 0.5f * next()));
        p.lifetime = std::max(0.01f, startLifetime * (0.7f + 0.3f * next()));
        p.size = startSize * (0.75f + 0.5f * next());
        particles_.push_back(p);
    }
}

}  // namespace engine
