#include "presentation/AutoType.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "game_flow/GameManager.h"
#include "game_flow/StoredSettings.h"

namespace game {

using namespace engine;

GS_DEFINE_METHODS(AutoType, Component, GS_M(AutoType, OnOKButton))

namespace {
// Bytes of the UTF-8 character starting with `lead`, so a letter is never cut in half.
size_t CharLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;  // a stray continuation byte: pass it on alone
}
}  // namespace

void AutoType::Start() {
    if (StoredSettings::IsStory()) {
        const int32_t level = GameManager::Instance().CurrentLevel;
        if (level >= 1 && static_cast<size_t>(level) <= Instruction.size()) {
            message = Instruction[static_cast<size_t>(level - 1)];
        } else {
            // Type nothing, but still offer OK so the panel can be closed.
            Log::Error("AutoType: no instruction for story level " + std::to_string(level) + ".");
            message.clear();
        }
    } else {
        message = kFreeRoamMessage;
    }
    insTructionText->text.clear();
    typing_ = StartSequence(TypeText());
    StartSequence(ShowOkLater());
}

void AutoType::Finish() {
    if (done_) return;
    StopAllSequences();
    done_ = true;
    Scene::Guard(this, "Finish", [this] {
        insTructionText->text = message;
        okBtn->SetActive(true);
    });
}

Sequence AutoType::TypeText() {
    const std::string text = message;  // typing keeps to the message it started with
    for (size_t i = 0; i < text.size();) {
        const size_t n = std::min(CharLength(static_cast<unsigned char>(text[i])), text.size() - i);
        insTructionText->text.append(text, i, n);
        i += n;
        co_await WaitRealSeconds(letterPause);
    }
    done_ = true;
}

Sequence AutoType::ShowOkLater() {
    co_await WaitRealSeconds(kOkDelay);
    okBtn->SetActive(true);
}

void AutoType::OnOKButton() {
    InstructionPanel->SetActive(false);
}

}  // namespace game
