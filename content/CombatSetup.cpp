#include "content/CombatSetup.h"

#include "combat/ShootingEnemyDied.h"
#include "content/CombatCars.h"

namespace content {

using namespace engine;

HeroCombat BuildHeroCombat(Scene& scene, const HeroForms& forms) {
    HeroCombat out;
    SceneObject& robot = *forms.robot;
    // The hero's HUD aim button toggles aiming; the car button hides while aiming, so the hero
    // never drives off with the camera on its shoulder.
    SceneObject* aimButton = scene.FindIncludingInactive("AimButton");
    SceneObject* carButton = nullptr;
    if (Transform* t = forms.thirdPersonCanvas->transform().Find("TransformButton")) carButton = &t->gameObject();
    out.gun = BuildGunRig(scene, robot, *forms.thirdPersonCamera, *forms.thirdPersonCanvas, aimButton, carButton);
    ArmHeroFists(scene, robot);
    if (forms.car.car) forms.car.car->AddComponent<game::ShootingEnemyDied>();
    ArmTrafficForRams(forms.traffic);
    out.enemyCars = BuildEnemyCars(scene, kEnemyCarCount);
    return out;
}

}  // namespace content
