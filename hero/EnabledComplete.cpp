/*
 * Deactivates both hero objects on each enable; nothing here reactivates them.
 */
#include "hero/EnabledComplete.h"

namespace game {

void EnabledComplete::OnEnable() {
    PlayerCar->SetActive(false);
    PlayerRobot->SetActive(false);
}

}  // namespace game
