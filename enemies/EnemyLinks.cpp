/*
 * Holds one shared table of callbacks, filled on first use with lambdas that reach the gameplay
 * singletons. The static callers skip an entry that is empty, so a replaced table need not fill
 * them all. PayKillCoins goes round the table and calls the save code directly.
 */
#include "enemies/EnemyLinks.h"

#include "combat/BulletAttribute.h"
#include "combat/HealthManager.h"
#include "hero/Manager.h"
#include "engine/kits/MinimapItem.h"
#include "game_flow/SaveData.h"
#include "game_flow/StoredSettings.h"
#include "game_flow/Tov_SaveLoad.h"

namespace game {

namespace {
EnemyLinks RealLinks() {
    EnemyLinks links;
    // The count goes up first, so the completion check runs with this kill included.
    links.countKill = [] {
        Manager& m = *Manager::Instance;
        m.KillCount += 1;
        m.LevelCompleteCondition();
    };
    links.hideMinimapItem = [](engine::SceneObject& enemy) {
        if (auto* item = enemy.GetComponentInChildren<engine::MinimapItem>(true)) item->Hide();
    };
    links.hurtHero = [](float amount) { HealthManager::Instance->TakeDamage(amount); };
    // A missing health manager or health bar counts as not alive.
    links.heroAlive = [] {
        HealthManager* h = HealthManager::Instance.Get();
        return h && h->HealthBar && h->HealthBar->fillAmount() > 0.0f;
    };
    links.armEnemyBullet = [](engine::SceneObject& bullet, int enemyLayer, engine::LayerMask mask, float damage,
                              engine::SceneObject* shooter) {
        // A bullet without the attribute component is left as it was spawned.
        auto* b = bullet.GetComponent<BulletAttribute>();
        if (!b) return;
        b->EnemyLayer = enemyLayer;
        b->targetLayerMask = mask;
        b->DamageAmount = damage;
        b->Shooter = shooter;
    };
    return links;
}
}  // namespace

EnemyLinks& EnemyLinks::Get() {
    static EnemyLinks links = RealLinks();
    return links;
}

// Assigns into the same static object, so references obtained from Get() stay valid but see the
// new entries.
void EnemyLinks::Reset() { Get() = RealLinks(); }

void EnemyLinks::PayKillCoins(int coins) {
    // Any mode other than 0 pays nothing, nor does a scene without SaveData.
    if (StoredSettings::GetMode() != 0 || !SaveData::Instance) return;
    Tov_SaveLoad::CreditCoins(coins);
}

void EnemyLinks::CountKill() {
    if (auto& f = Get().countKill) f();
}

void EnemyLinks::HurtHero(float amount) {
    if (auto& f = Get().hurtHero) f(amount);
}

void EnemyLinks::HideMinimapItem(engine::SceneObject& enemy) {
    if (auto& f = Get().hideMinimapItem) f(enemy);
}

void EnemyLinks::ArmEnemyBullet(engine::SceneObject& bullet, int enemyLayer, engine::LayerMask targetMask,
                                float damage, engine::SceneObject* shooter) {
    if (auto& f = Get().armEnemyBullet) f(bullet, enemyLayer, targetMask, damage, shooter);
}

}  // namespace game
