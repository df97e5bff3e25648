#include "game_flow/Store.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "game_flow/SaveData.h"
#include "game_flow/Tov_SaveLoad.h"
#include "services/Sdk.h"

namespace game {

using namespace engine;

GS_DEFINE_METHODS(Store, Component, GS_M(Store, TipsText1))

void Store::GiveCoins_PurchaseCompleteCallback(int32_t coins) {
    Ref<Store> self = this;
    if (SceneObject* note = UnavailableText.Get()) note->SetActive(false);
    // One watched video pays once, however often the partner repeats its success report.
    auto paid = std::make_shared<bool>(false);
    Orv::Sdk::showVideo([self, coins, paid](Orv::AdState state) {
        if (state == Orv::AdState::ERROR) {
            // Still no coins; but the player learns why nothing happened.
            if (Store* store = self.Get())
                if (SceneObject* note = store->UnavailableText.Get()) note->SetActive(true);
            return;
        }
        if (state != Orv::AdState::SUCC || *paid) return;
        *paid = true;
        Store* store = self.Get();
        if (!store || !store->gameObject().activeInHierarchy()) {
            // The shop went away while the video played: the coins were still earned.
            CreditCoins(coins);
            return;
        }
        store->StartSequence(store->ShowVideoCbk([self, coins] {
            if (Store* s = self.Get()) s->GrantCoins(coins);
        }));
    });
}

Sequence Store::ShowVideoCbk(std::function<void()> action) {
    co_await WaitSeconds(kRewardDelay);
    if (action) action();
}

void Store::CreditCoins(int32_t coins) { Tov_SaveLoad::CreditCoins(coins); }

void Store::GrantCoins(int32_t coins) {
    CreditCoins(coins);
    if (Text* t = availableCoinsText.Get()) t->text = std::to_string(SaveData::Instance ? SaveData::Instance->Balance() : 0);
    if (Text* tip = TipsText.Get()) tip->gameObject().SetActive(true);
    CancelInvoke("TipsText1");  // a second grant keeps the tip up for its full second
    Invoke("TipsText1", kTipSeconds);
}

void Store::TipsText1() {
    if (Text* tip = TipsText.Get()) tip->gameObject().SetActive(false);
}

}  // namespace game
