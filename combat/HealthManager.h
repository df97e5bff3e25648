// The hero's single health pool: every blow, bullet and kit weapon aimed at the hero ends in
// TakeDamage. The bar's fill amount is both the display and the test of death; an empty bar
// reports the level as lost through GameManager. Also plays the hero's melee attack sound.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/ui/Image.h"

namespace game {

class HealthManager : public engine::Component {
public:
    engine::Ref<engine::Image> HealthBar;  // required: fill 0..1 shows what is left
    float Health = 0.0f;                   // current health; not clamped, may go below 0
    engine::Ref<engine::AudioSource> Source;  // plays Clip
    engine::AudioClipRef Clip;                // the hero's melee attack sound

    // The live pool, set when the component starts.
    static inline engine::Ref<HealthManager> Instance;

    static constexpr float kStoryMaxHealth = 300.0f;
    static constexpr float kFreeRoamMaxHealth = 500.0f;
    // The maximum for the stored "Mode": free roam (0 or nothing stored) or any other value.
    static float MaxHealth();

    void Start() override;
    // Lowers Health, updates the bar, and at an empty bar loses the level (reason 0). Nothing
    // while the level's intro holds the player's control back (PlayControl).
    void TakeDamage(float DamageAmount);
    // Layers the attack clip over whatever Source plays.
    void PlaySound();

    GS_METHODS();
};

}  // namespace game
