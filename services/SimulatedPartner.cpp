#include "services/SimulatedPartner.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/kits/ScriptedJavaBridge.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRect.h"
#include "services/AdState.h"
#include "services/Sdk.h"

namespace game {

namespace {
std::shared_ptr<engine::JavaProxy> ProxyArg(const engine::JavaArgs& args) {
    if (args.empty()) return nullptr;
    auto* p = std::get_if<std::shared_ptr<engine::JavaProxy>>(&args.back());
    return p ? *p : nullptr;
}
}  // namespace

std::shared_ptr<SimulatedPartner> SimulatedPartner::Install(engine::Engine& engine) {
    auto partner = std::make_shared<SimulatedPartner>();
    auto bridge = std::make_unique<engine::ScriptedJavaBridge>(/*recordCalls=*/false);
    const std::string cls = Orv::Sdk::CLASS_NAME;
    auto reportError = [](const engine::JavaArgs& args) -> engine::JavaValue {
        Report(ProxyArg(args), static_cast<int>(Orv::AdState::ERROR));
        return {};
    };
    auto note = [](const char* method) {
        return [method](const engine::JavaArgs&) -> engine::JavaValue {
            engine::Log::Info(std::string("Simulated partner: ") + method);
            return {};
        };
    };
    bridge->Define(cls, "showVideo", [partner](const engine::JavaArgs& args) -> engine::JavaValue {
        partner->ShowVideo(ProxyArg(args));
        return {};
    });
    for (const char* m : {"showBanner", "showInter", "showInterVideo", "showTempInner"}) bridge->Define(cls, m, reportError);
    for (const char* m : {"hideBanner", "hideInter", "hideTempInner", "showPrivacy", "jumpLeisureSubject"})
        bridge->Define(cls, m, note(m));
    bridge->Define(cls, "getChannel", [](const engine::JavaArgs&) -> engine::JavaValue { return 0; });
    bridge->Define(cls, "getServiceEmail", [](const engine::JavaArgs&) -> engine::JavaValue { return std::string(); });
    bridge->Define(cls, "getScreenSize", [](const engine::JavaArgs&) -> engine::JavaValue { return std::string(); });
    bridge->Define(cls, "getRemoteData", [](const engine::JavaArgs&) -> engine::JavaValue { return std::string(); });
    engine::JavaBridge::SetCurrent(std::move(bridge));
    engine.AddHook(engine::Engine::HookPoint::SampleInput, [partner] { partner->Tick(); });
    return partner;
}

engine::SceneObject* SimulatedPartner::overlay() const { return overlay_.Get(); }

float SimulatedPartner::remaining() const {
    if (!playing()) return 0.0f;
    double left = kVideoSeconds - (engine::Time::realtimeAsDouble() - startedAt_);
    return left > 0.0 ? static_cast<float>(left) : 0.0f;
}

void SimulatedPartner::Report(const std::shared_ptr<engine::JavaProxy>& viewer, int adState) {
    if (viewer) viewer->Receive("onResult", {adState});
}

void SimulatedPartner::ShowVideo(std::shared_ptr<engine::JavaProxy> viewer) {
    if (playing()) {
        Report(viewer, static_cast<int>(Orv::AdState::ERROR));
        return;
    }
    viewer_ = std::move(viewer);
    startedAt_ = engine::Time::realtimeAsDouble();
    engine::Log::Info("Simulated partner: a rewarded video plays");
    ShowOverlay();
    Report(viewer_, static_cast<int>(Orv::AdState::SHOW));
}

void SimulatedPartner::Tick() {
    if (!playing()) return;
    if (remaining() > 0.0f) {
        ShowOverlay();
        return;
    }
    if (engine::SceneObject* o = overlay_.Get()) engine::SceneObject::Destroy(o);
    overlay_.Reset();
    countdown_.Reset();
    std::shared_ptr<engine::JavaProxy> viewer = std::move(viewer_);
    viewer_.reset();
    Report(viewer, static_cast<int>(Orv::AdState::CLOSE));
    Report(viewer, static_cast<int>(Orv::AdState::SUCC));
}

void SimulatedPartner::ShowOverlay() {
    // A scene change takes the overlay with it; the video goes on, so it is put up again.
    if (!overlay_) {
        engine::Scene* scene = engine::SceneManager::GetActiveScene();
        if (!scene) return;
        engine::SceneObject* root = scene->CreateObject("SimulatedAdvert");
        root->AddComponent<engine::Canvas>().sortingOrder = kSortingOrder;

        engine::SceneObject* backdrop = scene->CreateObject("Backdrop", &root->transform());
        backdrop->AddComponent<engine::UIRect>().Fill();
        auto& image = backdrop->AddComponent<engine::Image>();
        image.color = engine::Color{0.02f, 0.02f, 0.03f, 0.95f};
        image.raycastTarget = true;  // the game underneath takes no clicks while the video plays

        engine::SceneObject* title = scene->CreateObject("Title", &backdrop->transform());
        auto& titleRect = title->AddComponent<engine::UIRect>();
        titleRect.anchorMin = titleRect.anchorMax = {0.5f, 0.6f};
        titleRect.sizeDelta = {900.0f, 80.0f};
        auto& titleText = title->AddComponent<engine::Text>();
        titleText.text = "Rewarded video (simulated)";
        titleText.fontSize = 40;

        engine::SceneObject* count = scene->CreateObject("Countdown", &backdrop->transform());
        auto& countRect = count->AddComponent<engine::UIRect>();
        countRect.anchorMin = countRect.anchorMax = {0.5f, 0.42f};
        countRect.sizeDelta = {300.0f, 140.0f};
        auto& countText = count->AddComponent<engine::Text>();
        countText.fontSize = 96;
        countText.bold = true;

        overlay_ = root;
        countdown_ = &countText;
    }
    if (engine::Text* t = countdown_.Get()) t->text = std::to_string(static_cast<int>(std::ceil(remaining())));
}

}  // namespace game
