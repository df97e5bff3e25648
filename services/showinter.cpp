/*
 * Requests one interstitial on Start and passes no callback, so its outcome goes unheard.
 */
#include "services/showinter.h"

#include "services/Sdk.h"

namespace game {

void showinter::Start() { Orv::Sdk::showInter(nullptr); }

}  // namespace game
