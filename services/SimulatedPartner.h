// Stands in for the partner's Java class on a desktop (the --ads simulate option): a rewarded
// video "plays" for three seconds of real time under a full-screen overlay with a countdown, then
// reports SHOW, CLOSE and SUCC through the request's NativeCallback, the same path the partner's
// reports take. It answers as the OPPO channel, so the menus show what they show there: the
// customer-service text it gives and the more-games button. The privacy and more-games pages and
// an interstitial open as full-screen pages with a Close button (an interstitial also closes by
// itself, reporting SHOW then CLOSE). Everything else answers as the game's fallbacks do: no
// banner, interstitial video or large image, the engine's screen size, no remote data.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Object.h"
#include "engine/kits/JavaProxy.h"

namespace engine {
class Engine;
class SceneObject;
class Text;
}  // namespace engine

namespace game {

class SimulatedPartner : public std::enable_shared_from_this<SimulatedPartner> {
public:
    static constexpr float kVideoSeconds = 3.0f;
    static constexpr int kSortingOrder = 1000;
    // Real seconds an interstitial stays up unless closed sooner.
    static constexpr float kInterstitialSeconds = 5.0f;
    // The channel it answers as (OPPO) and the customer-service text it gives.
    static constexpr int kChannel = 2;
    static constexpr const char* kServiceText = "Customer service: service@gearshift.example";
    // Object names of a page and its button.
    static constexpr const char* kPageName = "SimulatedPartnerPage";
    static constexpr const char* kCloseButton = "PartnerPageCloseButton";

    // Makes the current java bridge a scripted one whose partner class is this stand-in, and
    // drives the video from the frame loop of `engine`.
    static std::shared_ptr<SimulatedPartner> Install(engine::Engine& engine);

    bool playing() const { return static_cast<bool>(viewer_); }
    // Seconds of the playing video still to run.
    float remaining() const;
    // The overlay of the playing video, if one is up.
    engine::SceneObject* overlay() const;

    // A request for a rewarded video; one plays at a time, a second request gets ERROR.
    void ShowVideo(std::shared_ptr<engine::JavaProxy> viewer);
    // Opens a partner page; an interstitial's `viewer` hears SHOW now and CLOSE when it closes.
    void ShowPage(const std::string& title, const std::string& body, std::shared_ptr<engine::JavaProxy> viewer = nullptr,
                  float autoCloseSeconds = 0.0f);
    void ClosePage();
    // The open page, if any.
    engine::SceneObject* page() const;
    // Once a frame: keeps the overlay up and counting, ends the video when its time is over.
    void Tick();

private:
    void ShowOverlay();
    static void Report(const std::shared_ptr<engine::JavaProxy>& viewer, int adState);

    std::shared_ptr<engine::JavaProxy> viewer_;
    double startedAt_ = 0.0;
    engine::Ref<engine::SceneObject> page_;
    std::shared_ptr<engine::JavaProxy> pageViewer_;
    double pageClosesAt_ = 0.0;  // real time; 0: only its button closes it
    engine::Ref<engine::SceneObject> overlay_;
    engine::Ref<engine::Text> countdown_;
};

}  // namespace game
