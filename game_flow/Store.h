// The coin shop: each offer button asks the partner SDK for a rewarded video and grants its coins
// once the video has been watched (the SUCC report), 0.1 s later on the frame loop.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Sequence.h"
#include "engine/ui/Text.h"

namespace game {

class Store : public engine::Component {
public:
    engine::Ref<engine::Text> availableCoinsText;  // coin balance
    engine::Ref<engine::Text> TipsText;            // flashed after coins were granted
    // Shown while no video could be had (the partner answered with an error), until the next
    // offer is tried; none leaves the failure silent.
    engine::Ref<engine::SceneObject> UnavailableText;

    static constexpr float kRewardDelay = 0.1f;  // seconds of game time from SUCC to the grant
    static constexpr float kTipSeconds = 1.0f;

    // An offer button: shows a rewarded video and grants `coins` when it was watched. Other
    // results (error, shown, closed, clicked) grant nothing; so does a video that never reports.
    void GiveCoins_PurchaseCompleteCallback(int32_t coins);
    // Waits kRewardDelay, then runs `action`.
    engine::Sequence ShowVideoCbk(std::function<void()> action);
    // Hides TipsText (a delayed call).
    void TipsText1();

    // Adds `coins` to the balance and saves the progress file (Tov_SaveLoad::CreditCoins).
    static void CreditCoins(int32_t coins);

    GS_METHODS();

private:
    // Credits the coins, shows the balance and flashes the tip.
    void GrantCoins(int32_t coins);
};

}  // namespace game
