/*
 * Passes damage messages on unchanged to the hero's health pool.
 */
#include "combat/HeroDamageReceiver.h"

#include "combat/HealthManager.h"
#include "enemies/WeaponKitLink.h"

namespace game {

GS_DEFINE_METHODS(HeroDamageReceiver, Component, GS_MF(HeroDamageReceiver, Damage))

void HeroDamageReceiver::Awake() { WeaponKitLink::Install(); }

// Needs a HealthManager that has already started, since its Start sets Instance.
void HeroDamageReceiver::Damage(float DamageAmount) { HealthManager::Instance->TakeDamage(DamageAmount); }

}  // namespace game
