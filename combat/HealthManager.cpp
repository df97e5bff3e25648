#include "combat/HealthManager.h"

#include "game_flow/GameManager.h"
#include "game_flow/PlayControl.h"
#include "game_flow/StoredSettings.h"

namespace game {

using namespace engine;

// PlaySound is also reachable from animation events.
GS_DEFINE_METHODS(HealthManager, Component, GS_M(HealthManager, PlaySound))

float HealthManager::MaxHealth() {
    // Read each time: the maximum is not stored, it follows the play mode.
    return StoredSettings::GetMode() != 0 ? kStoryMaxHealth : kFreeRoamMaxHealth;
}

void HealthManager::Start() {
    Instance = this;
    Health = MaxHealth();
}

void HealthManager::TakeDamage(float DamageAmount) {
    // Nothing hurts a player who is still reading the briefing or watching the fly-over.
    if (PlayControl::Held(gameObject().scene())) return;
    Health -= DamageAmount;
    Image& bar = *HealthBar;
    bar.SetFillAmount(Health / MaxHealth());
    if (bar.fillAmount() > 0.0f) return;
    // Repeats after the loss are absorbed (and warned about) by GameLoose itself.
    GameManager::Instance().GameLoose(0);
}

void HealthManager::PlaySound() { Source->PlayOneShot(Clip); }

}  // namespace game
