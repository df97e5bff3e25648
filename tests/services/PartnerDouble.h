// An in-process double of the partner's Java class on the scripted java bridge: it answers what
// the test sets and keeps the proxies of advert requests so the test can report on them.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/kits/JavaBridge.h"
#include "engine/kits/ScriptedJavaBridge.h"
#include "services/AdState.h"
#include "services/Sdk.h"

namespace testing_support {

class PartnerDouble {
public:
    int channel = 0;
    std::optional<std::string> serviceEmail;
    std::optional<std::string> screenSize;
    std::map<std::string, std::optional<std::string>> remoteData;  // absent key: Java null
    // The proxy of each advert request, in order.
    std::vector<std::shared_ptr<engine::JavaProxy>> proxies;
    // What showVideo reports at once on its proxy.
    std::vector<int> videoReports;

    // Installs the double as the current bridge; the bridge stays owned by JavaBridge.
    PartnerDouble() {
        auto bridge = std::make_unique<engine::ScriptedJavaBridge>();
        bridge_ = bridge.get();
        const std::string cls = Orv::Sdk::CLASS_NAME;
        for (const char* m : {"showVideo", "showBanner", "showInter", "showInterVideo", "showTempInner"}) {
            bridge->Define(cls, m, [this, m](const engine::JavaArgs& args) -> engine::JavaValue {
                auto* p = std::get_if<std::shared_ptr<engine::JavaProxy>>(&args.back());
                proxies.push_back(*p);
                if (std::string(m) == "showVideo")
                    for (int r : videoReports) (*p)->Receive("onResult", {r});
                return {};
            });
        }
        for (const char* m : {"hideBanner", "hideInter", "hideTempInner", "showPrivacy", "jumpLeisureSubject"})
            bridge->Define(cls, m, [](const engine::JavaArgs&) -> engine::JavaValue { return {}; });
        bridge->Define(cls, "getChannel", [this](const engine::JavaArgs&) -> engine::JavaValue { return channel; });
        auto text = [](const std::optional<std::string>& s) -> engine::JavaValue {
            if (s) return *s;
            return {};
        };
        bridge->Define(cls, "getServiceEmail", [this, text](const engine::JavaArgs&) { return text(serviceEmail); });
        bridge->Define(cls, "getScreenSize", [this, text](const engine::JavaArgs&) { return text(screenSize); });
        bridge->Define(cls, "getRemoteData", [this, text](const engine::JavaArgs& args) -> engine::JavaValue {
            auto it = remoteData.find(*engine::AsString(args.at(0)));
            return it == remoteData.end() ? engine::JavaValue{} : text(it->second);
        });
        engine::JavaBridge::SetCurrent(std::move(bridge));
    }
    ~PartnerDouble() { engine::JavaBridge::SetCurrent(nullptr); }
    PartnerDouble(const PartnerDouble&) = delete;
    PartnerDouble& operator=(const PartnerDouble&) = delete;

    engine::ScriptedJavaBridge& bridge() { return *bridge_; }
    // Names of the Java methods called so far, in order.
    std::vector<std::string> Methods() const {
        std::vector<std::string> out;
        for (const auto& c : bridge_->calls()) out.push_back(c.method);
        return out;
    }
    int CountOf(const std::string& method) const {
        int n = 0;
        for (const auto& c : bridge_->calls()) n += c.method == method;
        return n;
    }

private:
    engine::ScriptedJavaBridge* bridge_;
};

}  // namespace testing_support
