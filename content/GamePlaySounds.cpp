/*
 * Hands the soundtrack's clips and volumes to a scene whose objects are already built: music and
 * traffic sources are found by name, the hero's components come through the two structs. Parts
 * that are absent are skipped, while the click and hurt objects are created on every call, so a
 * second call on the same scene would double them.
 */
#include "content/GamePlaySounds.h"

#include "combat/SendDamage.h"
#include "content/CarEngineSound.h"
#include "content/HurtSound.h"
#include "content/Soundtrack.h"
#include "content/UiClickSounds.h"
#include "engine/audio/AudioSource.h"
#include "hero/FootStep.h"

namespace content {

using namespace engine;

namespace {
constexpr float kMusicVolume = 0.45f;
constexpr float kTrafficVolume = 0.15f;

// Null when the name is unknown or its object has no AudioSource; inactive objects are found too.
AudioSource* SourceOn(Scene& scene, const char* name) {
    SceneObject* o = scene.FindIncludingInactive(name);
    return o ? o->GetComponent<AudioSource>() : nullptr;
}
}  // namespace

void AddGamePlaySounds(Scene& scene, const HeroRobot& robot, const HeroForms& forms) {
    if (AudioSource* music = SourceOn(scene, "BGMusic_City")) {
        music->clip = sounds::CityMusic();
        music->volume = kMusicVolume;
    }
    // Only the volume changes; the source keeps its clip.
    if (AudioSource* traffic = SourceOn(scene, "BGMusic_Traffic")) traffic->volume = kTrafficVolume;

    scene.CreateObject("UiClicks")->AddComponent<UiClickSounds>().Clip = sounds::UiClick();

    if (robot.footStep) {
        robot.footStep->LeftFootClip = sounds::StepLeft();
        robot.footStep->RightFootClip = sounds::StepRight();
    }
    if (robot.robot) {
        // A fist needs both the child and its SendDamage; one missing fist does not stop the
        // other.
        for (const char* fist : {"RightFist", "LeftFist"})
            if (Transform* t = robot.robot->transform().Find(fist))
                if (auto* send = t->gameObject().GetComponent<game::SendDamage>()) send->Clip = sounds::Punch();
    }
    {
        // On its own object: the hero is hurt in the car as well.
        HurtSound& hurt = scene.CreateObject("HeroHurtSound")->AddComponent<HurtSound>();
        hurt.Health = robot.health;
        hurt.Clip = sounds::HeroHurt();
    }
    if (forms.car.car) {
        CarEngineSound& car = forms.car.car->AddComponent<CarEngineSound>();
        car.Engine = sounds::CarEngine();
        car.Crash = sounds::CarCrash();
    }
}

}  // namespace content
