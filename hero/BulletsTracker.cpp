/*
 * Polls the static count every frame, so BulletAmount must be assigned.
 */
#include "hero/BulletsTracker.h"

#include <string>

#include "hero/aimNshoot.h"

namespace game {

void BulletsTracker::Update() { BulletAmount->text = std::to_string(aimNshoot::CurrentBullets()); }

}  // namespace game
