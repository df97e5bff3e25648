// ParticleSystem: short bursts of small billboards or cubes (muzzle flashes, impacts, blasts,
// flames). The simulation runs in Update on game time, with or without a renderer, so Play,
// Stop and isPlaying behave the same in headless runs.
//
// A cycle lasts `duration` seconds: it emits `burstCount` particles at its start and
// `rateOverTime` per second during it; with `loop` a new cycle follows. isPlaying is true from
// Play until Stop, or, without `loop`, until the cycle is over and its last particle has died.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

class RenderRegistry;

class ParticleSystem : public Component {
public:
    enum class RenderMode { Billboard, Cube };

    float duration = 1.0f;
    bool loop = false;
    // Plays when the object becomes active (pooled effects restart on each spawn).
    bool playOnAwake = true;
    int burstCount = 20;
    float rateOverTime = 0.0f;
    float startLifetime = 0.6f;
    float startSpeed = 4.0f;
    float startSize = 0.2f;
    Color startColor{1.0f, 0.75f, 0.3f, 1.0f};
    // Colour at the end of a particle's life (fades toward it).
    Color endColor{1.0f, 0.3f, 0.1f, 0.0f};
    // Multiples of the world's gravity (9.81 down) pulling the particles.
    float gravityModifier = 0.0f;
    // Half-angle in degrees of the cone of directions around the object's forward (+Z);
    // 180 emits in every direction.
    float coneAngle = 180.0f;
    RenderMode renderMode = RenderMode::Billboard;
    // Upper bound of live particles; emission beyond it is dropped.
    int maxParticles = 500;

    struct Particle {
        Vec3 position;  // world space
        Vec3 velocity;
        float age = 0.0f;
        float lifetime = 1.0f;
        float size = 0.2f;
    };

    // Starts a new cycle (restarts a playing one); with `withChildren` also the particle
    // systems below this object.
    void Play(bool withChildren = true);
    // Stops emitting; live particles fade out. isPlaying reads false at once.
    void Stop(bool withChildren = true);
    // Removes the live particles.
    void Clear(bool withChildren = true);
    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return playing_ && emitting_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }
    // Seconds into the current cycle.
    float time() const { return cycleTime_; }
    // Colour of a particle at its age.
    Color ColorAt(const Particle& p) const;

    // The box around the live particles (each as big as its size); false with none alive.
    bool ParticleBounds(Bounds& out) const;

    // Besides playing on awake, these list the system with the scene's RenderRegistry.
    void OnEnable() override;
    void OnDisable() override;
    ~ParticleSystem() override;
    void Update() override;
    // Advances the simulation by `dt` seconds (Update calls it with the frame's game time).
    void Simulate(float dt);

private:
    void Emit(int count);
    void StartCycle();

    std::vector<Particle> particles_;
    bool playing_ = false;
    bool emitting_ = false;
    float cycleTime_ = 0.0f;
    float rateAccumulator_ = 0.0f;
    uint32_t rng_ = 0x9e3779b9u;  // own generator: effects never disturb the game's random source

    friend class RenderRegistry;
    RenderRegistry* registry_ = nullptr;
    int registrySlot_ = -1;
};

}  // namespace engine
