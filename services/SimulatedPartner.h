// Stands in for the partner's Java class on a desktop (the --ads simulate option): a rewarded
// video "plays" for three seconds of real time under a full-screen overlay with a countdown, then
// reports SHOW, CLOSE and SUCC through the request's NativeCallback, the same path the partner's
// reports take. Everything else answers as the game's fallbacks do: no channel (so no banner,
// interstitial video or large image), no interstitial, no e-mail text, the engine's screen size,
// no remote data.
#pragma once

#include <memory>

#include "engine/core/Object.h"
#include "engine/kits/JavaProxy.h"

namespace engine {
class Engine;
class SceneObject;
class Text;
}  // namespace engine

namespace game {

class SimulatedPartner {
public:
    static constexpr float kVideoSeconds = 3.0f;
    static constexpr int kSortingOrder = 1000;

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
    // Once a frame: keeps the overlay up and counting, ends the video when its time is over.
    void Tick();

private:
    void ShowOverlay();
    static void Report(const std::shared_ptr<engine::JavaProxy>& viewer, int adState);

    std::shared_ptr<engine::JavaProxy> viewer_;
    double startedAt_ = 0.0;
    engine::Ref<engine::SceneObject> overlay_;
    engine::Ref<engine::Text> countdown_;
};

}  // namespace game
