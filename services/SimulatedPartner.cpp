/*
 * Answers the SDK facade's Java calls by scripting the partner class and drawing adverts and pages
 * as scene objects. Install defines the handlers and hooks Tick into the frame loop, which then
 * drives everything timed. A video and a page are tracked apart: viewer_ marks a playing video,
 * page_ an open page, and both are measured in real time. ShowVideo and ShowPage report the start,
 * Tick and ClosePage the end. When a scene change takes their objects away, Tick puts the video
 * overlay up again but closes the page.
 */
#include "services/SimulatedPartner.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/kits/ScriptedJavaBridge.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRect.h"
#include "game_flow/SceneContract.h"
#include "services/AdState.h"
#include "services/Sdk.h"

namespace game {

namespace {
// Takes the viewer from the last argument, whatever comes before it. An empty list, or a last
// argument of another type, gives null, which Report accepts.
std::shared_ptr<engine::JavaProxy> ProxyArg(const engine::JavaArgs& args) {
    if (args.empty()) return nullptr;
    auto* p = std::get_if<std::shared_ptr<engine::JavaProxy>>(&args.back());
    return p ? *p : nullptr;
}

const char* kPrivacyText =
    "This is the partner's privacy page, as the desktop stands in for it.\n"
    "The game keeps its progress, settings and reminders on this computer only,\n"
    "in the data and config folders, and sends nothing anywhere.";
const char* kMoreGamesText =
    "This is the partner's more-games page, as the desktop stands in for it.\n"
    "On a phone it lists the partner's other games.";
const char* kInterstitialText = "An interstitial advert would show here.";

// Both anchors sit on one point, a fraction of the parent's size, so sizeDelta is the whole size
// of the rectangle: the Close button's {240, 72} stays 240 by 72 however large the backdrop is.
engine::SceneObject* Rect(engine::Scene& scene, const char* name, engine::Transform& parent, engine::Vec2 anchor,
                          engine::Vec2 size) {
    engine::SceneObject* o = scene.CreateObject(name, &parent);
    o->SetLayer(contract::kUILayer);
    auto& r = o->AddComponent<engine::UIRect>();
    r.anchorMin = r.anchorMax = anchor;
    r.sizeDelta = size;
    return o;
}
}  // namespace

std::shared_ptr<SimulatedPartner> SimulatedPartner::Install(engine::Engine& engine) {
    auto partner = std::make_shared<SimulatedPartner>();
    auto bridge = std::make_unique<engine::ScriptedJavaBridge>(/*recordCalls=*/false);
    const std::string cls = Orv::Sdk::CLASS_NAME;
    // Requests that have nothing to show here are still answered, with ERROR, so the viewer learns
    // that no advert is coming.
    auto reportError = [](const engine::JavaArgs& args) -> engine::JavaValue {
        Report(ProxyArg(args), static_cast<int>(Orv::AdState::ERROR));
        return {};
    };
    // The inner lambda keeps the bare pointer, not a copy of the text. That holds because the
    // names passed in are string literals, which live as long as the program.
    auto note = [](const char* method) {
        return [method](const engine::JavaArgs&) -> engine::JavaValue {
            engine::Log::Info(std::string("Simulated partner: ") + method);
            return {};
        };
    };
    // The handlers that need the partner hold it by shared pointer, as the frame hook below does,
    // so it stays alive while the bridge or the hook does, even if the caller drops the pointer
    // returned.
    bridge->Define(cls, "showVideo", [partner](const engine::JavaArgs& args) -> engine::JavaValue {
        partner->ShowVideo(ProxyArg(args));
        return {};
    });
    for (const char* m : {"showBanner", "showInterVideo", "showTempInner"}) bridge->Define(cls, m, reportError);
    for (const char* m : {"hideBanner", "hideTempInner"}) bridge->Define(cls, m, note(m));
    bridge->Define(cls, "showInter", [partner](const engine::JavaArgs& args) -> engine::JavaValue {
        partner->ShowPage("Advert (simulated)", kInterstitialText, ProxyArg(args), kInterstitialSeconds);
        return {};
    });
    bridge->Define(cls, "hideInter", [partner](const engine::JavaArgs&) -> engine::JavaValue {
        partner->ClosePage();
        return {};
    });
    bridge->Define(cls, "showPrivacy", [partner](const engine::JavaArgs&) -> engine::JavaValue {
        partner->ShowPage("Privacy policy", kPrivacyText);
        return {};
    });
    bridge->Define(cls, "jumpLeisureSubject", [partner](const engine::JavaArgs&) -> engine::JavaValue {
        partner->ShowPage("More games", kMoreGamesText);
        return {};
    });
    bridge->Define(cls, "getChannel", [](const engine::JavaArgs&) -> engine::JavaValue { return kChannel; });
    bridge->Define(cls, "getServiceEmail",
                   [](const engine::JavaArgs&) -> engine::JavaValue { return std::string(kServiceText); });
    bridge->Define(cls, "getScreenSize", [](const engine::JavaArgs&) -> engine::JavaValue { return std::string(); });
    bridge->Define(cls, "getRemoteData", [](const engine::JavaArgs&) -> engine::JavaValue { return std::string(); });
    // Ownership leaves this function here and `bridge` is null afterwards, so all the Define calls
    // have to come before this line.
    engine::JavaBridge::SetCurrent(std::move(bridge));
    engine.AddHook(engine::Engine::HookPoint::SampleInput, [partner] { partner->Tick(); });
    return partner;
}

engine::SceneObject* SimulatedPartner::overlay() const { return overlay_.Get(); }

// A video started at 10.0 and asked about at 11.2 has 1.8 seconds left. The result is 0 both when
// no video plays and when one has run out but Tick has not ended it yet; playing() tells the two
// apart.
float SimulatedPartner::remaining() const {
    if (!playing()) return 0.0f;
    double left = kVideoSeconds - (engine::Time::realtimeAsDouble() - startedAt_);
    return left > 0.0 ? static_cast<float>(left) : 0.0f;
}

// Pages opened without a viewer, such as the privacy page, pass through the same reports; the null
// test makes those do nothing.
void SimulatedPartner::Report(const std::shared_ptr<engine::JavaProxy>& viewer, int adState) {
    if (viewer) viewer->Receive("onResult", {adState});
}

// A second request is refused before any state changes, so the running video keeps its viewer and
// start time. For an accepted one, viewer_ and startedAt_ are set before ShowOverlay, because the
// first countdown number comes from remaining(), which reads both.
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
    if (page_ && pageClosesAt_ > 0.0 && engine::Time::realtimeAsDouble() >= pageClosesAt_) ClosePage();
    // page_ reads as null once its object is destroyed, while pageViewer_ stays set. Closing here
    // still gives that viewer its CLOSE.
    if (!page_ && pageViewer_) ClosePage();  // its scene went, page and all
    if (!playing()) return;
    if (remaining() > 0.0f) {
        ShowOverlay();
        return;
    }
    if (engine::SceneObject* o = overlay_.Get()) engine::SceneObject::Destroy(o);
    overlay_.Reset();
    countdown_.Reset();
    // The viewer is moved out and the video's state cleared before anything is reported. A
    // callback that asks for another video at once then finds playing() false; reporting first
    // would answer it with ERROR.
    std::shared_ptr<engine::JavaProxy> viewer = std::move(viewer_);
    viewer_.reset();
    Report(viewer, static_cast<int>(Orv::AdState::CLOSE));
    Report(viewer, static_cast<int>(Orv::AdState::SUCC));
}

engine::SceneObject* SimulatedPartner::page() const { return page_.Get(); }

// Closing the earlier page first means its viewer hears CLOSE before the new one hears SHOW.
// Without an active scene the new request ends with ERROR and leaves no page state behind.
void SimulatedPartner::ShowPage(const std::string& title, const std::string& body,
                                std::shared_ptr<engine::JavaProxy> viewer, float autoCloseSeconds) {
    ClosePage();  // one page at a time
    engine::Scene* scene = engine::SceneManager::GetActiveScene();
    if (!scene) {
        Report(viewer, static_cast<int>(Orv::AdState::ERROR));
        return;
    }
    engine::Log::Info("Simulated partner: " + title);
    engine::SceneObject* root = scene->CreateObject(kPageName);
    root->SetLayer(contract::kUILayer);
    root->AddComponent<engine::Canvas>().sortingOrder = kSortingOrder;
    root->AddComponent<engine::UIRect>().Fill();
    engine::SceneObject* backdrop = scene->CreateObject("Backdrop", &root->transform());
    backdrop->SetLayer(contract::kUILayer);
    backdrop->AddComponent<engine::UIRect>().Fill();
    auto& image = backdrop->AddComponent<engine::Image>();
    image.color = engine::Color{0.05f, 0.06f, 0.1f, 0.97f};
    image.raycastTarget = true;  // what is underneath takes no clicks while the page is up

    auto& titleText = Rect(*scene, "Title", backdrop->transform(), {0.5f, 0.75f}, {1000, 80})->AddComponent<engine::Text>();
    titleText.text = title;
    titleText.fontSize = 48;
    titleText.bold = true;
    auto& bodyText = Rect(*scene, "Body", backdrop->transform(), {0.5f, 0.52f}, {1100, 220})->AddComponent<engine::Text>();
    bodyText.text = body;
    bodyText.fontSize = 26;

    engine::SceneObject* close = Rect(*scene, kCloseButton, backdrop->transform(), {0.5f, 0.25f}, {240, 72});
    auto& face = close->AddComponent<engine::Image>();
    face.color = {0.30f, 0.34f, 0.45f, 1.0f};
    // The page may outlive the stand-in (a bridge put back while it is up).
    std::weak_ptr<SimulatedPartner> self = weak_from_this();
    // The listener belongs to the scene's button, so it holds the partner weakly; once the partner
    // is gone, a click does nothing.
    close->AddComponent<engine::Button>().onClick.AddListener([self] {
        if (auto partner = self.lock()) partner->ClosePage();
    });
    engine::SceneObject* caption = scene->CreateObject("Caption", &close->transform());
    caption->SetLayer(contract::kUILayer);
    caption->AddComponent<engine::UIRect>().Fill();
    auto& captionText = caption->AddComponent<engine::Text>();
    captionText.text = "Close";
    captionText.fontSize = 30;
    captionText.bold = true;

    // The page's state is complete before SHOW is reported, so a callback that closes the page
    // right away finds it in place.
    page_ = root;
    pageViewer_ = std::move(viewer);
    // An interstitial opened at 20.0 with 5 seconds gets 25.0; a page opened with the default of 0
    // gets no closing time.
    pageClosesAt_ = autoCloseSeconds > 0.0f ? engine::Time::realtimeAsDouble() + autoCloseSeconds : 0.0;
    Report(pageViewer_, static_cast<int>(Orv::AdState::SHOW));
}

// Closes whichever page is open; with none open, nothing is destroyed and no one is told. The
// state is cleared and the viewer moved to a local before the report, so a callback may open a new
// page without having it wiped, and a nested ClosePage cannot report CLOSE twice.
void SimulatedPartner::ClosePage() {
    if (engine::SceneObject* o = page_.Get()) engine::SceneObject::Destroy(o);
    page_.Reset();
    pageClosesAt_ = 0.0;
    std::shared_ptr<engine::JavaProxy> viewer = std::move(pageViewer_);
    pageViewer_.reset();
    Report(viewer, static_cast<int>(Orv::AdState::CLOSE));
}

// Runs when a video starts and again on each Tick while it plays: it builds the overlay only if
// there is none, then refreshes the count. Without an active scene it returns, and the next Tick
// tries again.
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
    // Rounding up shows 3 at the start and 1 through the last second (0.2 left gives 1), so 0 does
    // not appear while time remains.
    if (engine::Text* t = countdown_.Get()) t->text = std::to_string(static_cast<int>(std::ceil(remaining())));
}

}  // namespace game
