/*
 * The message walk is a small state machine in nextMsg and x: Start shows the first message,
 * ShowInstruction hides the one dismissed, and NextMessage waits, then shows the next or calls
 * Complete. Skip cuts in at any point, and done_ keeps the report to a single one.
 */
#include "presentation/GameTutorial.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Scene.h"
#include "game_flow/GameManager.h"

namespace game {

using namespace engine;

void GameTutorial::Show(const Ref<SceneObject>& obj, bool on, const char* step) {
    Scene::Guard(this, step, [&] { obj->SetActive(on); });
}

void GameTutorial::Start() {
    if (done_) return;  // skipped before it began (a retry)
    if (Instruction.empty()) {
        Log::Error("GameTutorial on " + name() + " has no messages; the tutorial does not start.");
        return;
    }
    Show(MsgPanel, true, "Start");
    Show(Instruction[0], true, "Start");
    nextMsg = true;
    x += 1;
}

void GameTutorial::ShowInstruction(int count) {
    if (!nextMsg || count != x) return;
    if (count < 1 || static_cast<size_t>(count) > Instruction.size()) return;  // x set out of range
    x = count + 1;
    // NextMessage waits in game seconds, so time has to run again before it starts.
    Time::SetTimeScale(1.0f);
    Show(MsgPanel, false, "ShowInstruction");
    // count is 1-based: dismissing message 2 hides index 1, and NextMessage(2) then shows index 2,
    // the third message.
    Show(Instruction[static_cast<size_t>(count - 1)], false, "ShowInstruction");
    nextMsg = false;
    StartSequence(NextMessage(count));
}

void GameTutorial::Complete() {
    if (done_) return;
    done_ = true;
    GameManager::Instance().TaskComplete();
}

void GameTutorial::Skip() {
    if (done_) return;
    // A NextMessage still waiting would otherwise bring the panel back after the skip.
    StopAllSequences();
    nextMsg = false;
    Show(MsgPanel, false, "Skip");
    for (const auto& msg : Instruction)
        if (msg) msg->SetActive(false);
    x = static_cast<int32_t>(Instruction.size()) + 1;
    Complete();
}

Sequence GameTutorial::NextMessage(int count) {
    co_await WaitSeconds(kNextMessageDelay);
    if (static_cast<size_t>(count) == Instruction.size()) {
        Complete();
        co_return;
    }
    Show(MsgPanel, true, "NextMessage");
    Show(Instruction[static_cast<size_t>(count)], true, "NextMessage");
    nextMsg = true;
}

}  // namespace game
