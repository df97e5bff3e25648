#include "enemies/BossAI.h"

namespace game {

void BossAI::Start() { View = GetComponent<FieldOfView>(); }

}  // namespace game
