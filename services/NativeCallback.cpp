/*
 * The constructor registers a handler for "onResult" that checks the Java arguments and passes the
 * number to onResult, which calls the stored listener with the matching AdState.
 */
#include "services/NativeCallback.h"

#include "engine/core/Log.h"

namespace game {

NativeCallback::NativeCallback() : engine::JavaProxy(kInterfaceName) {
    Handle("onResult", [this](const engine::JavaArgs& args) {
        // Stays null for a wrong argument count or when AsInt finds no int; both end in the
        // warning.
        const int32_t* state = args.size() == 1 ? engine::AsInt(args[0]) : nullptr;
        if (!state) {
            engine::Log::Warning("NativeCallback.onResult needs one int argument");
            return;
        }
        onResult(*state);
    });
}

void NativeCallback::setListener(Orv::AdCallback callback) { callbackAction = std::move(callback); }

void NativeCallback::onResult(int adState) {
    if (!callbackAction) return;
    // Comparing with the known values keeps an unknown number from being cast to an AdState.
    for (Orv::AdState s : {Orv::AdState::ERROR, Orv::AdState::SUCC, Orv::AdState::SHOW, Orv::AdState::CLOSE,
                           Orv::AdState::CLICK}) {
        if (adState == static_cast<int>(s)) {
            Orv::AdCallback callback = callbackAction;  // the callback may set a new listener
            callback(s);
            return;
        }
    }
}

}  // namespace game
