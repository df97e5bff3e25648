// Types the level's instruction into its panel letter by letter and shows the OK button after
// 5 seconds. Both run on real time, so they go on while the game is paused.
#pragma once

#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Sequence.h"
#include "engine/ui/Text.h"

namespace game {

class AutoType : public engine::Component {
public:
    float letterPause = 1.0f;                   // real seconds after each typed character
    engine::AudioClipRef letterSound;           // declared for a typing sound; not played
    engine::Ref<engine::AudioSource> sound;     // declared with letterSound; not used
    std::vector<std::string> Instruction;       // entry i belongs to story level i + 1
    std::string message;                        // the text being typed
    engine::Ref<engine::Text> insTructionText;  // where the text is shown
    engine::Ref<engine::SceneObject> okBtn;     // shown after kOkDelay real seconds
    engine::Ref<engine::SceneObject> InstructionPanel;

    static constexpr const char* kFreeRoamMessage =
        "Kill Enemies Waves As Many As You Can And Enjoy The Game";
    static constexpr float kOkDelay = 5.0f;

    void Start() override;
    // Hides InstructionPanel; bound to the OK button.
    void OnOKButton();
    // Types the rest of the message at once and shows OK (a key or tap while it types).
    void Finish();
    // The message is still being typed.
    bool Typing() const { return typing_.Valid() && !done_; }

    GS_METHODS();

private:
    engine::SequenceHandle typing_;
    bool done_ = false;
    engine::Sequence TypeText();
    engine::Sequence ShowOkLater();
};

}  // namespace game
