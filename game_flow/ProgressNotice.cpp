#include "game_flow/ProgressNotice.h"

#include <cstdint>
#include <limits>
#include <memory>

#include "engine/core/SceneObject.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRect.h"
#include "game_flow/Tov_SaveLoad.h"

namespace game {

using namespace engine;

namespace {
constexpr float kBottomGap = 8.0f;
constexpr float kHeight = 100.0f;
constexpr int kFontSize = 18;

ProgressNotice& Build(Scene& scene) {
    SceneObject* root = scene.CreateObject(ProgressNotice::kObjectName);
    root->AddComponent<Canvas>().sortingOrder = ProgressNotice::kSortingOrder;

    SceneObject* panel = scene.CreateObject("Panel", &root->transform());
    auto& rect = panel->AddComponent<UIRect>();
    // Bottom centre, between the menus' Back and Select buttons and clear of the HUD's controls.
    rect.anchorMin = {0.2f, 0.0f};
    rect.anchorMax = {0.69f, 0.0f};
    rect.pivot = {0.5f, 0.0f};
    rect.anchoredPosition = {0.0f, kBottomGap};
    rect.sizeDelta = {0.0f, kHeight};
    auto& back = panel->AddComponent<Image>();
    back.color = Color{0.42f, 0.07f, 0.07f, 0.9f};
    back.raycastTarget = false;  // the buttons under it keep working

    SceneObject* textObject = scene.CreateObject("Text", &panel->transform());
    auto& textRect = textObject->AddComponent<UIRect>();
    textRect.Fill();
    textRect.sizeDelta = {-24.0f, -10.0f};
    auto& text = textObject->AddComponent<Text>();
    text.fontSize = kFontSize;
    text.alignment = TextAnchor::MiddleCenter;
    text.color = Color::White();
    text.richText = false;  // a path may hold anything

    auto& notice = root->AddComponent<ProgressNotice>();
    notice.label = &text;
    return notice;
}
}  // namespace

ProgressNotice* ProgressNotice::ShowIn(Scene& scene, const std::string& text) {
    if (text.empty()) return nullptr;
    ProgressNotice* notice = scene.FindObjectOfType<ProgressNotice>();
    if (!notice) notice = &Build(scene);
    if (Text* t = notice->label.Get()) t->text = text;
    return notice;
}

void ProgressNotice::Install(Engine& engine) {
    // Checked once per scene, at the end of its first frame: why saving is off is settled by the
    // start-up load in the first scene's Start, and does not change within a run.
    auto shownFor = std::make_shared<uint64_t>(std::numeric_limits<uint64_t>::max());
    engine.AddHook(Engine::HookPoint::FrameEnd, [shownFor] {
        Scene* scene = SceneManager::GetActiveScene();
        if (!scene || SceneManager::LoadCount() == *shownFor) return;
        *shownFor = SceneManager::LoadCount();
        ShowIn(*scene, Tov_SaveLoad::SavingDisabledReason());
    });
}

}  // namespace game
