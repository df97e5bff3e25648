// The demo scene: a small lit, fogged yard with boxes, a walking capsule, a particle fountain, a
// HUD line with a coloured tag and a button that plays a sound. It shows the desktop build's
// renderer, UI, input and sound without the game (gearshift --demo).
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Text.h"

namespace content {

inline constexpr const char* kDemoSceneName = "Demo";

// Moves its object around a circle, facing the way it goes.
class DemoWalker : public engine::Component {
public:
    float radius = 4.0f;
    float speed = 1.2f;  // radians per second
    engine::Vec3 centre{0.0f, 1.0f, 2.0f};

    void Update() override;

private:
    float angle_ = 0.0f;
};

// Scrolls its renderer's texture (a conveyor belt), as a track component does.
class DemoScroller : public engine::Component {
public:
    float speed = 0.5f;  // texture repeats per second
    void Update() override;
};

// The HUD's button handler: plays the click sound and counts the clicks on the label.
class DemoClicker : public engine::Component {
public:
    engine::AudioClipRef clickSound;
    engine::Ref<engine::Text> counter;
    int clicks = 0;

    void OnClick();
};

// Builds the demo scene into `scene`.
void BuildDemoScene(engine::Scene& scene);

}  // namespace content
