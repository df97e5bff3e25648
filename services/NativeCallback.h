// The proxy through which the partner's Java side reports the results of one advert request:
// it implements the Java interface "com.orv.Interface.NativeCallback" and forwards each
// onResult to the game's callback. Java calls arriving on another thread are handed to the main
// thread by the engine's proxy base and handled in the next frame.
#pragma once

#include "engine/kits/JavaProxy.h"
#include "services/AdState.h"

namespace game {

class NativeCallback : public engine::JavaProxy {
public:
    static constexpr const char* kInterfaceName = "com.orv.Interface.NativeCallback";

    Orv::AdCallback callbackAction;

    NativeCallback();

    void setListener(Orv::AdCallback callback);
    // Forwards the matching AdState; values outside 0..4 are dropped.
    void onResult(int adState);
};

}  // namespace game
