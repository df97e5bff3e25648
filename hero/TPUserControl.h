// Reads the touch controls for the hero on foot and drives the motor once per physics step. The
// jump and melee presses are latched per frame so a press between two physics steps is not lost.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/physics/Collider.h"
#include "hero/TPCharacter.h"

namespace game {

class TPUserControl : public engine::Component {
public:
    engine::Ref<TPCharacter> m_Character;  // the motor on the same object
    engine::Vec3 m_Move{};                 // world-space move request of this step
    bool m_Jump = false;                   // jump latch, cleared after each physics step
    bool SelectionSecen = false;           // ignore input (the hero stands still)
    float h = 0.0f;                        // "Joystick Move X" of this step
    float v = 0.0f;                        // "Joystick Move Y" of this step
    std::vector<engine::Ref<engine::Collider>> Col;  // melee hit colliders, armed by AnimationBahaviour

    // Sprint doubles the request (clamped to 1 by the motor); walking halves it.
    static constexpr float kSprintScale = 2.0f;
    static constexpr float kWalkScale = 0.5f;

    // Where the aiming flag is read; tests may point it elsewhere.
    static inline bool (*AimingQuery)() = nullptr;
    static bool Aiming();

    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    // Leaves no strike armed across a deactivation (the animator may be rebound meanwhile).
    void OnDisable() override;

private:
    friend class AnimationBahaviour;
    // Melee states playing now: chained strikes overlap during their cross-fade, and the
    // colliders stay armed until the last of them ends.
    int armedMeleeStates_ = 0;
    // Physics steps until the fists come back after a chained strike took them out (0: none due).
    int rearmSteps_ = 0;
    // "Fire2" seen in a frame since the last physics step: at 60 frames over 50 steps a second,
    // one frame in six has no step, and a press sampled before it would otherwise be missed.
    bool melee_ = false;
};

}  // namespace game
