// A prompt that names the controls of the device the player is using (keyboard and mouse, game
// controller, touch) and changes as soon as the player switches to another one.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/ui/Text.h"

namespace content {

// One prompt in the three wordings.
struct PromptText {
    std::string keys;        // keyboard and mouse
    std::string controller;  // game controller
    std::string touch;       // touch screen
    const std::string& For(engine::InputDevice device) const;
};

class DevicePrompt : public engine::Component {
public:
    engine::Ref<engine::Text> Target;       // the text it writes; the Text on its own object when unset
    // Shown only while the wording is not empty (the text's backdrop); it must not hold this
    // component, which would stop with it.
    engine::Ref<engine::SceneObject> Frame;
    PromptText Wording;

    void OnEnable() override;
    void Update() override;

private:
    void Apply(engine::InputDevice device);
    engine::InputDevice shown_ = engine::InputDevice::KeyboardMouse;
    bool applied_ = false;
};

// Adds a prompt to the text's object, writing that text.
DevicePrompt& AddPrompt(engine::Text& text, PromptText wording);

}  // namespace content
