/*
 * Adds the hit pause to the gameplay scene, then builds an overlay of one full-screen flash and
 * four edge bands and hands them to a HeroHitFeedback, which also gets the hero's health, the
 * health bar's trail and a Knockback. The images are only built and wired here. The hero and the
 * HUD must already exist, since both are looked up through the HeroRobot.
 */
#include "content/FightFeedback.h"

#include <algorithm>

#include "combat/HealthManager.h"
#include "combat/HitPause.h"
#include "content/UiKit.h"
#include "engine/ui/Image.h"
#include "engine/ui/UIRect.h"
#include "hero/Knockback.h"
#include "hero/MeleeAim.h"
#include "presentation/HeroHitFeedback.h"

namespace content {

using namespace engine;

namespace {
// Alpha 0: the flash and the bands start invisible and show only once their alpha is raised.
const Color kHurt{1.0f, 0.08f, 0.04f, 0.0f};
constexpr float kEdgeWidth = 70.0f;

// A band along one edge of the screen, from anchor `from` to `to` (the edge's two corners), `width`
// pixels deep, whatever the screen's shape.
Image& Edge(Scene& scene, const char* name, Transform& parent, Vec2 from, Vec2 to, Vec2 inward) {
    SceneObject* o = MakeRect(scene, name, parent, from, inward * (kEdgeWidth * 0.5f), {0, 0});
    UIRect& r = *o->GetComponent<UIRect>();
    r.anchorMin = {std::min(from.x, to.x), std::min(from.y, to.y)};
    r.anchorMax = {std::max(from.x, to.x), std::max(from.y, to.y)};
    // The anchors stretch the band along its edge, so the size there is 0 and only the depth is
    // given. The top band, inward {0, -1}, gets size {0, 70} with its centre 35 below the edge,
    // and so fills the top 70 pixels.
    r.sizeDelta = {inward.x != 0.0f ? kEdgeWidth : 0.0f, inward.y != 0.0f ? kEdgeWidth : 0.0f};
    Image& img = o->AddComponent<Image>();
    img.sprite = MakeSprite(std::string(name) + "Sprite", Sprite::Shape::Rect);
    img.color = kHurt;
    img.raycastTarget = false;
    return img;
}
}  // namespace

void AddFightFeedback(Scene& scene, const HeroRobot& robot) {
    scene.CreateObject("HitPause")->AddComponent<game::HitPause>();
    // The hit pause above does not need a hero; everything below does.
    if (!robot.robot || !robot.health) return;

    SceneObject* canvas = MakeCanvas(scene, kHitCanvasName, kHitCanvasSorting);
    Transform& root = canvas->transform();
    SceneObject* flashObj = MakePanel(scene, "HitFlash", root, kHurt);
    Image& flash = *flashObj->GetComponent<Image>();
    flash.raycastTarget = false;

    game::HeroHitFeedback& fb = canvas->AddComponent<game::HeroHitFeedback>();
    fb.Health = robot.health;
    fb.Flash = &flash;
    fb.EdgeFront = &Edge(scene, "HitFromAhead", root, {0, 1}, {1, 1}, {0, -1});
    fb.EdgeBack = &Edge(scene, "HitFromBehind", root, {0, 0}, {1, 0}, {0, 1});
    fb.EdgeLeft = &Edge(scene, "HitFromLeft", root, {0, 0}, {0, 1}, {1, 0});
    fb.EdgeRight = &Edge(scene, "HitFromRight", root, {1, 0}, {1, 1}, {-1, 0});
    // The trail is optional: without a HUD, a frame or a trail object, fb.Trail is left as it was.
    if (Transform* trail = robot.hud ? robot.hud->transform().Find("HealthBarFrame") : nullptr)
        if (Transform* t = trail->Find(kHealthTrailName)) fb.Trail = t->gameObject().GetComponent<Image>();
    fb.Push = &robot.robot->AddComponent<game::Knockback>();
    robot.robot->AddComponent<game::MeleeAim>();
}

}  // namespace content
