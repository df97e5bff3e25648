#include "combat/DestroyCars.h"

#include "enemies/AIBehaviour.h"
#include "engine/core/SceneObject.h"
#include "engine/kits/AIDriver.h"
#include "engine/kits/MinimapItem.h"
#include "engine/kits/Vehicle.h"
#include "engine/physics/Collision.h"
#include "game_flow/SaveData.h"
#include "game_flow/Tov_SaveLoad.h"
#include "hero/Manager.h"

namespace game {

using namespace engine;

namespace {
void Spawn(Scene& scene, const PrefabRef& prefab, const Transform& at) {
    if (prefab) scene.Instantiate(prefab, at.position(), at.rotation());
}
}  // namespace

void DestroyCars::OnCollisionEnter(const Collision& collision) {
    SceneObject* other = collision.gameObject;
    if (wrecked_ || !other || !other->CompareTag("Player")) return;
    Vehicle* car = other->GetComponent<Vehicle>();
    if (!car) return;
    CurrentSpeed = car->speedKmh();
    if (!(CurrentSpeed > kRamSpeed)) return;

    Scene& scene = gameObject().scene();
    if (GetComponent<AIDriver>()) {
        wrecked_ = true;
        Spawn(scene, ExpolisionPareticles, transform());
        Spawn(scene, DestroyedObj, transform());
        if (MinimapItem* item = GetComponentInChildren<MinimapItem>(true)) item->Hide();
        Manager* m = Manager::Instance.Get();
        if (m) m->KillCount += 1;
        // The record exists once the scene's controller has loaded it; load it first if not, so
        // the reward is never lost.
        if (!SaveData::Instance) Tov_SaveLoad::InitializeGame();
        SaveData::Instance->Coins += kWreckCoins;
        Tov_SaveLoad::SaveProgress();
        if (m) m->LevelCompleteCondition();
        SceneObject::Destroy(&gameObject());
        return;
    }
    if (AIBehaviour* ai = GetComponent<AIBehaviour>()) {
        ai->Damage(kAIBehaviourDamage);
        return;
    }
    wrecked_ = true;
    Spawn(scene, DestroyedObj, transform());
    Spawn(scene, ExpolisionPareticles, transform());
    gameObject().SetActive(false);
}

}  // namespace game
