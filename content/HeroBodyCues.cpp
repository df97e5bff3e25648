/*
 * Compares the hero's health with the value kept from the previous update and turns a drop, say
 * 100 to 75, into a flinch or, with the bar empty, a fall.
 */
#include "content/HeroBodyCues.h"

#include "combat/HealthManager.h"
#include "engine/core/SceneObject.h"

namespace content {

using namespace engine;

void HeroBodyCues::Awake() {
    Anim = GetComponent<Animator>();
    Wall = GetComponent<game::WalkOnWall>();
}

// Makes the next comparison wait until Update has stored a fresh value.
void HeroBodyCues::OnEnable() { known_ = false; }

void HeroBodyCues::Update() {
    Animator* anim = Anim.Get();
    if (!anim) return;
    if (const game::WalkOnWall* wall = Wall.Get()) anim->SetBool("WallWalk", wall->CanWalkOnWall);
    const game::HealthManager* health = game::HealthManager::Instance.Get();
    if (!health) return;
    if (known_ && health->Health < health_) {
        // The bar is the test of death, as for the health itself.
        const Image* bar = health->HealthBar.Get();
        if (bar && bar->fillAmount() <= 0.0f)
            anim->SetBool("Dead", true);
        else
            anim->SetTrigger("Hit");
    }
    // Stored after healing too, so the next loss is measured from the new value.
    health_ = health->Health;
    known_ = true;
}

}  // namespace content
