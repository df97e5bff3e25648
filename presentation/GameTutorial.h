// Walks the player through a fixed series of message panels, each dismissed by the player; after
// the last one the level's task is reported complete.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Sequence.h"

namespace game {

class GameTutorial : public engine::Component {
public:
    std::vector<engine::Ref<engine::SceneObject>> Instruction;  // the messages, in the order shown
    engine::Ref<engine::SceneObject> MsgPanel;                  // the panel behind the messages
    bool nextMsg = false;                                       // a message is on screen and may be dismissed
    int32_t x = 0;  // 1-based number of the message expected to be dismissed

    // Game seconds between a dismissal and the next message (or the task's completion).
    static constexpr float kNextMessageDelay = 3.0f;

    void Start() override;
    // Dismisses message `count` (1-based); out-of-order, repeated and early calls are ignored.
    void ShowInstruction(int count);
    // Leaves the walk at once (a Skip button, a retry): the messages go and the task is reported
    // complete, once, as after the last message.
    void Skip();
    // The task has been reported complete.
    bool Done() const { return done_; }

private:
    bool done_ = false;
    void Complete();
    engine::Sequence NextMessage(int count);
    // Shows or hides an object; a missing one is logged and skipped so the walk goes on.
    void Show(const engine::Ref<engine::SceneObject>& obj, bool on, const char* step);
};

}  // namespace game
