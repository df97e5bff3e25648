/*
 * Keeps a prompt's wording in step with the input device. Enabling the component writes at once;
 * after that Update polls the device and calls Apply only when it differs from the one last shown.
 */
#include "content/DevicePrompt.h"

namespace content {

using namespace engine;

const std::string& PromptText::For(InputDevice device) const {
    switch (device) {
        case InputDevice::Controller: return controller;
        case InputDevice::Touch: return touch;
        case InputDevice::KeyboardMouse: break;
    }
    return keys;
}

void DevicePrompt::OnEnable() { Apply(Input::device()); }

void DevicePrompt::Update() {
    const InputDevice device = Input::device();
    if (!applied_ || device != shown_) Apply(device);
}

// An explicit Target wins over the object's own Text. The text is assigned only when it differs,
// and an empty wording also hides the frame.
void DevicePrompt::Apply(InputDevice device) {
    Text* text = Target.Get();
    if (!text) text = GetComponent<Text>();
    const std::string& wording = Wording.For(device);
    if (text && text->text != wording) text->text = wording;
    if (SceneObject* frame = Frame.Get()) frame->SetActive(!wording.empty());
    shown_ = device;
    applied_ = true;
}

DevicePrompt& AddPrompt(Text& text, PromptText wording) {
    DevicePrompt& p = text.gameObject().AddComponent<DevicePrompt>();
    p.Target = &text;
    p.Wording = std::move(wording);
    text.text = p.Wording.keys;  // what shows before the first update
    return p;
}

}  // namespace content
