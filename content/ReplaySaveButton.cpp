/*
 * Turns a menu button click into a replay save request, then polls the shared save state every
 * frame to choose the button's caption. Two flags, cleared on each enable, decide whether that
 * state is shown at all.
 */
#include "content/ReplaySaveButton.h"

#include "content/UiKit.h"
#include "engine/core/SceneObject.h"
#include "engine/replay/ReplayKeeping.h"

namespace content {

using engine::ReplayKeeping;

void ReplaySaveLabel::Clicked() {
    clicked_ = true;
    refused_ = !ReplayKeeping::Request();
}

// Opening the menu again starts from "Save Replay": the last save is told in the title bar.
void ReplaySaveLabel::OnEnable() { clicked_ = refused_ = false; }

void ReplaySaveLabel::Update() {
    engine::Text* t = Label.Get();
    if (!t) return;
    const char* text = "Save Replay";
    // Without a click since the menu opened, an earlier save's state stays hidden.
    if (clicked_) {
        // A refused request is tested first, since the state would not describe this click.
        if (refused_) {
            text = "Window Only";
        } else {
            switch (ReplayKeeping::state()) {
                case ReplayKeeping::State::Requested: text = "Saving..."; break;
                case ReplayKeeping::State::Saved: text = "Replay Saved"; break;
                case ReplayKeeping::State::Failed: text = "Not Saved"; break;
                default: break;
            }
        }
    }
    if (t->text != text) t->text = text;
}

void BuildReplaySaveButton(engine::Scene& scene, engine::Transform& menu, engine::Vec2 offset, engine::Vec2 size) {
    engine::Button& button =
        MakeButton(scene, kSaveReplayButton, menu, "Save Replay", {0.5f, 0.5f}, offset, nullptr, size);
    engine::SceneObject& o = button.gameObject();
    ReplaySaveLabel& label = o.AddComponent<ReplaySaveLabel>();
    // Looks for "SaveReplayButtonLabel"; if absent, Label stays unset and Update returns early,
    // though clicks still request a save.
    if (engine::Transform* caption = o.transform().Find(std::string(kSaveReplayButton) + "Label"))
        label.Label = caption->gameObject().GetComponent<engine::Text>();
    // The listener is added only now because its target lives on the button's own object.
    engine::Ref<ReplaySaveLabel> ref = &label;
    button.onClick.AddListener([ref] { ref->Clicked(); });
}

}  // namespace content
