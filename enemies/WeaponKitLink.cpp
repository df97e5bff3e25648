/*
 * Points the shared weapon hooks at the hero's health. The callbacks look the HealthManager up
 * when they are called, not at install, so a replaced instance is picked up, and installing again
 * just writes the same values.
 */
#include "enemies/WeaponKitLink.h"

#include "combat/HealthManager.h"
#include "engine/kits/WeaponHooks.h"
#include "engine/scene/Scene.h"
#include "game_flow/SceneContract.h"

namespace game {

void WeaponKitLink::Install() {
    engine::WeaponHooks& hooks = engine::WeaponHooks::Get();
    hooks.protectedLayer = contract::kHeroLayer;
    hooks.protectedTag = contract::kPlayerTag;
    hooks.damageProtected = [](float amount) { HealthManager::Instance->TakeDamage(amount); };
    hooks.damageProtectedBySearch = [](engine::Scene& scene, float amount) {
        if (HealthManager* h = scene.FindObjectOfType<HealthManager>()) h->TakeDamage(amount);
    };
    hooks.protectedAlive = [] {
        HealthManager* h = HealthManager::Instance.Get();
        // A missing manager or health bar counts as not alive.
        return h && h->HealthBar && h->HealthBar->fillAmount() > 0.0f;
    };
}

}  // namespace game
