// The in-game banner of a notification received while the game runs: a strip at the top of the
// screen showing its title and body for a few seconds of real time, over everything else.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {

class Text;

class NotificationBanner : public Component {
public:
    static constexpr float kDefaultSeconds = 4.0f;
    static constexpr int kSortingOrder = 900;

    float seconds = kDefaultSeconds;
    Ref<Text> label;

    // Shows `title` and `body` on the active scene's banner, making one when there is none; a
    // banner already showing takes the new text and starts its time again. Null without a scene.
    static NotificationBanner* Show(const std::string& title, const std::string& body);

    float remaining() const { return remaining_; }
    void Update() override;

private:
    float remaining_ = kDefaultSeconds;
};

}  // namespace engine
