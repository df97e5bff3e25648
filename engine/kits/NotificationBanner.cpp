/*
 * Shows a notification on the active scene's banner, first building a canvas with a panel and a
 * text when the scene has none. Show fills the label and restarts the countdown; Update runs it
 * down and destroys the root object, which carries both the canvas and this component, so a later
 * Show builds anew.
 */
#include "engine/kits/NotificationBanner.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRect.h"

namespace engine {

namespace {
NotificationBanner* Build(Scene& scene) {
    SceneObject* root = scene.CreateObject("NotificationBanner");
    root->AddComponent<Canvas>().sortingOrder = NotificationBanner::kSortingOrder;

    SceneObject* panel = scene.CreateObject("Panel", &root->transform());
    auto& rect = panel->AddComponent<UIRect>();
    rect.anchorMin = {0.2f, 1.0f};
    rect.anchorMax = {0.8f, 1.0f};
    rect.pivot = {0.5f, 1.0f};
    rect.anchoredPosition = {0.0f, -16.0f};
    rect.sizeDelta = {0.0f, 110.0f};
    auto& back = panel->AddComponent<Image>();
    back.color = Color{0.08f, 0.09f, 0.12f, 0.92f};
    back.raycastTarget = false;  // a banner never takes the player's clicks

    SceneObject* textObject = scene.CreateObject("Text", &panel->transform());
    auto& textRect = textObject->AddComponent<UIRect>();
    textRect.Fill();
    // On top of the fill, this takes 32 off the width and 16 off the height as a margin for the
    // text.
    textRect.sizeDelta = {-32.0f, -16.0f};
    auto& text = textObject->AddComponent<Text>();
    text.fontSize = 24;
    text.alignment = TextAnchor::MiddleLeft;
    text.color = Color::White();

    auto& banner = root->AddComponent<NotificationBanner>();
    banner.label = &text;
    return &banner;
}
}  // namespace

NotificationBanner* NotificationBanner::Show(const std::string& title, const std::string& body) {
    Scene* scene = SceneManager::GetActiveScene();
    if (!scene) return nullptr;
    NotificationBanner* banner = scene->FindObjectOfType<NotificationBanner>();
    if (!banner) banner = Build(*scene);
    if (Text* t = banner->label.Get()) {
        // The texts are the notification's own: shown plain, never read as colour tags.
        t->richText = false;
        // An empty body leaves out the line break too, so the title stands alone.
        t->text = body.empty() ? title : title + "\n" + body;
    }
    // Set on every call, so a reused banner starts its time over, and a changed `seconds` counts
    // from the next Show.
    banner->remaining_ = banner->seconds;
    return banner;
}

void NotificationBanner::Update() {
    // Real time: the banner goes away on schedule while the game is paused or slowed.
    remaining_ -= Time::unscaledDeltaTime();
    if (remaining_ <= 0.0f) SceneObject::Destroy(&gameObject());
}

}  // namespace engine
