// Any text as the partner's answer: number checks, remote-data conversions and the screen size
// never crash and always give a value.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/Log.h"
#include "engine/kits/JavaBridge.h"
#include "engine/kits/ScriptedJavaBridge.h"
#include "services/Sdk.h"

namespace {
// The one answer that all three scripted methods give. Their lambdas read it when they are called,
// so a new input only has to overwrite it.
std::string g_answer;

// Defines the methods under the class name that Sdk itself declares, and then gives the bridge
// away. Every Define has to come before that move.
void Install() {
    auto bridge = std::make_unique<engine::ScriptedJavaBridge>(/*recordCalls=*/false);
    const std::string cls = Orv::Sdk::CLASS_NAME;
    bridge->Define(cls, "getRemoteData", [](const engine::JavaArgs&) -> engine::JavaValue { return g_answer; });
    bridge->Define(cls, "getScreenSize", [](const engine::JavaArgs&) -> engine::JavaValue { return g_answer; });
    bridge->Define(cls, "getServiceEmail", [](const engine::JavaArgs&) -> engine::JavaValue { return g_answer; });
    engine::JavaBridge::SetCurrent(std::move(bridge));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The comma expression turns printing off, then installs the bridge, once per process; later
    // inputs reuse both.
    static bool ready = (engine::Log::SetPrinting(false), Install(), true);
    (void)ready;
    // Has to come before the calls below, since a scripted method returns whatever the global
    // holds at that moment, which would otherwise be the previous input's text.
    g_answer.assign(reinterpret_cast<const char*>(data), size);
    (void)Orv::Sdk::isNumber(g_answer);
    (void)Orv::Sdk::getRemoteData<bool>(Orv::RemoteDataKey::is_shen_he, false);
    (void)Orv::Sdk::getRemoteData<int32_t>(Orv::RemoteDataKey::is_shield_area, 7);
    (void)Orv::Sdk::getRemoteData<float>(Orv::RemoteDataKey::is_shen_he, 0.5f);
    (void)Orv::Sdk::getRemoteData<std::string>(Orv::RemoteDataKey::is_shen_he, std::string("x"));
    (void)Orv::Sdk::getScreenSize();
    (void)Orv::Sdk::getServiceEmail();
    return 0;
}
