// A clickable UI element. Clicks reach it through the UI's hit test (mouse, touch, scripted
// clicks) or through Click(); a non-interactable or inactive button ignores them.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/ui/Graphic.h"

namespace engine {

class UIEventSystem;

class Button : public Component {
public:
    static constexpr uint32_t kFamily = kFamilyButton;
    bool interactable = true;
    Color normalColor = Color::White();
    Color highlightedColor{0.9f, 0.9f, 0.9f, 1.0f};
    Color disabledColor{0.6f, 0.6f, 0.6f, 0.5f};
    Event onClick;
    // The graphic tinted by the colours above; the Graphic on the button's own object when unset.
    Ref<Graphic> targetGraphic;

    // Invokes onClick when interactable and active; true when it did.
    bool Click();
    bool highlighted() const { return highlighted_; }
    void SetHighlighted(bool h) { highlighted_ = h; }
    // The tint for the button's state: disabled, highlighted (hovered) or normal.
    Color CurrentTint() const;
    // targetGraphic, or the Graphic on the own object.
    Graphic* TargetGraphic() const;

    // Enabled buttons are listed with the scene's UIEventSystem (the UI pass tints from it).
    void OnEnable() override;
    void OnDisable() override;
    ~Button() override;

private:
    friend class UIEventSystem;
    bool highlighted_ = false;
    UIEventSystem* listedIn_ = nullptr;
    int listSlot_ = -1;
};

}  // namespace engine
