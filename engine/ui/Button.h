// A clickable UI element. Clicks reach it through the UI's hit test (mouse, touch, scripted
// clicks) or through Click(); a non-interactable or inactive button ignores them.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"

namespace engine {

class Button : public Component {
public:
    bool interactable = true;
    Color normalColor = Color::White();
    Color highlightedColor{0.9f, 0.9f, 0.9f, 1.0f};
    Color disabledColor{0.6f, 0.6f, 0.6f, 0.5f};
    Event onClick;

    // Invokes onClick when interactable and active; true when it did.
    bool Click();
    bool highlighted() const { return highlighted_; }
    void SetHighlighted(bool h) { highlighted_ = h; }

private:
    bool highlighted_ = false;
};

}  // namespace engine
