// EnemyLinks: every call the enemies make out of their own subsystem, in one table: the kill
// count of the gameplay Manager, the hero's health, the minimap and the gunner's bullet set-up.
// Each entry defaults to the game's real receiver; tests swap in doubles.
#pragma once

#include <functional>

#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsTypes.h"

namespace game {

struct EnemyLinks {
    // Manager.Instance.KillCount += 1, then Manager.Instance.LevelCompleteCondition().
    std::function<void()> countKill;
    // HealthManager.Instance.TakeDamage(amount).
    std::function<void(float amount)> hurtHero;
    // The fill of HealthManager.Instance.HealthBar is above 0.
    std::function<bool()> heroAlive;
    // Hides the enemy's minimap item.
    std::function<void(engine::SceneObject& enemy)> hideMinimapItem;
    // Configures a gunner's bullet (its BulletAttribute): layer, target mask, damage and the
    // gunner that fired it.
    std::function<void(engine::SceneObject& bullet, int enemyLayer, engine::LayerMask targetMask, float damage,
                       engine::SceneObject* shooter)>
        armEnemyBullet;

    static EnemyLinks& Get();
    // Back to the game's real receivers.
    static void Reset();
    // Adds coins in free roam and saves the progress file; nothing in story mode.
    static void PayKillCoins(int coins);

    // Null-safe callers.
    static void CountKill();
    static void HurtHero(float amount);
    static void HideMinimapItem(engine::SceneObject& enemy);
    static void ArmEnemyBullet(engine::SceneObject& bullet, int enemyLayer, engine::LayerMask targetMask,
                               float damage, engine::SceneObject* shooter = nullptr);
};

}  // namespace game
