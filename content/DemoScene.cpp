/*
 * Builds a small showcase scene entirely in code and gives three components their behaviour.
 * BuildDemoScene works from fog, camera and light through the props and moving objects to the HUD,
 * filling in component fields as it creates each object. Prop and Element take over the repeated
 * steps for primitives and for UI nodes. Once the scene runs, the walker and the scroller advance
 * in their own Update, while the clicker acts only when the button's listener calls it. Components
 * find their partners on the same object, so what is added together must stay together.
 */
#include "content/DemoScene.h"

#include <cmath>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/UIRect.h"
#include "game_flow/SceneContract.h"

namespace content {

using namespace engine;
namespace contract = game::contract;

// The angle grows with frame time, so the pace does not depend on the frame rate. The facing is
// the derivative of the (sin, cos) position, hence already of unit length, and it points along the
// path while speed is positive. With the default fields, angle 0 gives position (0, 1, 6) and
// facing (1, 0, 0).
void DemoWalker::Update() {
    angle_ += speed * Time::deltaTime();
    Vec3 p = centre + Vec3{std::sin(angle_), 0.0f, std::cos(angle_)} * radius;
    Vec3 ahead{std::cos(angle_), 0.0f, -std::sin(angle_)};
    transform().SetPositionAndRotation(p, Quat::LookRotation(ahead));
}

// Scaling by frame time keeps the belt's pace steady: at the default 0.5, two seconds move the
// texture by one whole repeat. An object without a renderer is left alone.
void DemoScroller::Update() {
    if (auto* r = GetComponent<Renderer>()) r->MaterialInstance().mainTextureOffset.y += speed * Time::deltaTime();
}

// The count goes up first, so the label shows the click being handled. Sound and label are each
// optional: a missing audio source or an unset counter skips that part, and the click still
// counts.
void DemoClicker::OnClick() {
    ++clicks;
    if (auto* src = GetComponent<AudioSource>()) src->PlayOneShot(clickSound);
    if (Text* t = counter.Get()) t->text = "Clicks: <color=#ffd23f>" + std::to_string(clicks) + "</color>";
}

namespace {

// The material handle is taken by value, so moving it into the renderer leaves the caller's own
// handle usable; both crates are made from one. The object is returned so that a caller can add to
// it, as the ground and the belt do.
SceneObject& Prop(Scene& s, const char* name, PrimitiveType mesh, Vec3 pos, Vec3 scale, MaterialRef mat,
                  Vec3 euler = {}) {
    SceneObject* o = s.CreateObject(name);
    o->transform().SetPosition(pos);
    o->transform().SetLocalScale(scale);
    o->transform().SetEulerAngles(euler);
    auto& r = o->AddComponent<MeshRenderer>();
    r.mesh = mesh;
    r.material = std::move(mat);
    return *o;
}

// Only creates the node under its parent; the caller must still set the anchors, pivot, position
// and size, or call Fill.
UIRect& Element(Scene& s, const char* name, Transform* parent) {
    SceneObject* o = s.CreateObject(name, parent);
    return o->AddComponent<UIRect>();
}

}  // namespace

void BuildDemoScene(Scene& s) {
    RenderSettings& rs = RenderSettings::Of(s);
    rs.fog = true;
    rs.fogMode = RenderSettings::FogMode::Linear;
    // Linear fog grows evenly between the two distances: at 60 units it is half strength, (60 -
    // 25) / 70. The brick wall's centre, about 22.6 units from the camera, is still in front of
    // the fog.
    rs.fogStartDistance = 25.0f;
    rs.fogEndDistance = 95.0f;

    SceneObject* cam = s.CreateObject("Main Camera");
    cam->SetTag(contract::kMainCameraTag);
    cam->transform().SetPosition({0.0f, 6.5f, -13.0f});
    // The camera must be in position before this call, because the direction is worked out from
    // where it stands.
    cam->transform().LookAt(Vec3{0.0f, 1.0f, 3.0f});
    cam->AddComponent<Camera>().fieldOfView = 55.0f;

    SceneObject* sun = s.CreateObject("Sun");
    sun->transform().SetEulerAngles({50.0f, -30.0f, 0.0f});
    sun->AddComponent<Light>().intensity = 1.0f;

    auto ground = MakeMaterial("Ground", {0.42f, 0.55f, 0.36f, 1}, TexturePattern::Checker, {0.36f, 0.48f, 0.31f, 1},
                               {30, 30});
    Prop(s, "Ground", PrimitiveType::Plane, {0, 0, 0}, {20, 1, 20}, ground).SetStatic(true);

    auto crate = MakeMaterial("Crate", {0.78f, 0.55f, 0.30f, 1}, TexturePattern::Grid, {0.45f, 0.30f, 0.15f, 1});
    auto brick = MakeMaterial("Brick", {0.70f, 0.30f, 0.25f, 1}, TexturePattern::Bricks, {0.85f, 0.82f, 0.76f, 1});
    auto steel = MakeMaterial("Steel", {0.55f, 0.60f, 0.68f, 1}, TexturePattern::Noise, {0.45f, 0.50f, 0.58f, 1});
    // Positions are centres, so a box stands on the ground when its y is half its height: 0.75 for
    // this 1.5 crate. Crate B is 1 high and centred at 2.0, which puts its underside at 1.5,
    // exactly on top of this one. Resizing one crate means moving the other.
    Prop(s, "Crate A", PrimitiveType::Box, {-5, 0.75f, 4}, {1.5f, 1.5f, 1.5f}, crate, {0, 20, 0});
    Prop(s, "Crate B", PrimitiveType::Box, {-4.2f, 2.0f, 4.3f}, {1, 1, 1}, crate, {0, -10, 0});
    Prop(s, "Wall", PrimitiveType::Box, {2, 1.5f, 9}, {10, 3, 1}, brick);
    Prop(s, "Tank", PrimitiveType::Cylinder, {6, 1.5f, 3}, {1.6f, 1.5f, 1.6f}, steel);
    Prop(s, "Ball", PrimitiveType::Sphere, {-2, 0.6f, -1}, {1.2f, 1.2f, 1.2f},
         MakeMaterial("Ball", {0.25f, 0.45f, 0.85f, 1}, TexturePattern::Stripes, {0.95f, 0.95f, 0.95f, 1}, {1, 6}));
    Prop(s, "Marker", PrimitiveType::Cone, {3.5f, 0.5f, -2}, {0.8f, 1, 0.8f},
         MakeMaterial("Marker", {1.0f, 0.55f, 0.1f, 1}));
    SceneObject& belt = Prop(s, "Belt", PrimitiveType::Box, {-6, 0.15f, -1}, {1.2f, 0.3f, 6},
                             MakeMaterial("Belt", {0.2f, 0.2f, 0.22f, 1}, TexturePattern::Track, {0.5f, 0.5f, 0.5f, 1},
                                          {1, 6}));
    // Works because Prop has already put a MeshRenderer on the belt, and the scroller looks for a
    // renderer on its own object.
    belt.AddComponent<DemoScroller>();

    // No position is set here, since DemoWalker writes both position and rotation at every Update.
    SceneObject* walker = s.CreateObject("Walker");
    auto& body = walker->AddComponent<MeshRenderer>();
    body.mesh = PrimitiveType::Capsule;
    body.material = MakeMaterial("Walker", {0.9f, 0.85f, 0.2f, 1});
    walker->AddComponent<DemoWalker>();

    SceneObject* robot = s.CreateObject("Robot");
    robot->transform().SetPosition({1.5f, 0, 4.5f});
    robot->transform().SetEulerAngles({0, 200, 0});
    auto& skin = robot->AddComponent<SkinnedMeshRenderer>();
    skin.parts = SkinnedMeshRenderer::Humanoid();
    skin.material = MakeMaterial("Robot", {0.75f, 0.15f, 0.15f, 1});

    SceneObject* fountain = s.CreateObject("Fountain");
    fountain->transform().SetPosition({4, 0.2f, -4});
    fountain->transform().SetEulerAngles({-90, 0, 0});
    auto& ps = fountain->AddComponent<ParticleSystem>();
    ps.loop = true;
    ps.duration = 0.5f;
    ps.burstCount = 12;
    // At 40 a second and a lifetime of 1.2 seconds, the steady rate alone keeps about 48 particles
    // alive. The end colour has zero alpha, so they fade out instead of vanishing abruptly.
    ps.rateOverTime = 40;
    ps.coneAngle = 18;
    ps.startSpeed = 6;
    ps.gravityModifier = 1;
    ps.startLifetime = 1.2f;
    ps.startColor = {0.6f, 0.85f, 1.0f, 1.0f};
    ps.endColor = {0.9f, 0.95f, 1.0f, 0.0f};

    SceneObject* rope = s.CreateObject("Rope");
    auto& line = rope->AddComponent<LineRenderer>();
    // The last point touches the top front edge of the wall, which is 3 high and has its near face
    // at z = 9 - 0.5 = 8.5. Move the wall and this point must follow.
    line.positions = {{-5, 2.6f, 4.3f}, {-1, 4.5f, 6}, {2, 3.0f, 8.5f}};
    line.width = 0.06f;
    line.color = {0.95f, 0.95f, 0.95f, 1};

    // HUD.
    SceneObject* hud = s.CreateObject("HUD");
    hud->AddComponent<Canvas>();
    UIRect& title = Element(s, "Title", &hud->transform());
    // Equal anchors pin the element to one point, here the parent's top left corner, so sizeDelta
    // is its real size. With the pivot in the same corner, the offset (24, -20) leaves a margin of
    // 24 from the left and 20 from the top.
    title.anchorMin = title.anchorMax = {0, 1};
    title.pivot = {0, 1};
    title.anchoredPosition = {24, -20};
    title.sizeDelta = {760, 48};
    auto& titleText = title.gameObject().AddComponent<Text>();
    titleText.text = "Gearshift <color=#ffd23f>demo</color>: <color=white>click the button</color>";
    titleText.fontSize = 30;
    titleText.alignment = TextAnchor::MiddleLeft;
    titleText.color = {0.75f, 0.9f, 1.0f, 1.0f};

    UIRect& bar = Element(s, "Health", &hud->transform());
    bar.anchorMin = bar.anchorMax = {0, 1};
    bar.pivot = {0, 1};
    // The title ends at 20 + 48 = 68 below the top edge, so starting at 76 leaves a gap of 8.
    bar.anchoredPosition = {24, -76};
    bar.sizeDelta = {300, 18};
    auto& barBack = bar.gameObject().AddComponent<Image>();
    barBack.color = {0, 0, 0, 0.5f};
    UIRect& fill = Element(s, "Fill", &bar.transform());
    fill.Fill();
    auto& fillImg = fill.gameObject().AddComponent<Image>();
    fillImg.color = {0.25f, 0.85f, 0.35f, 1};
    fillImg.type = Image::Type::Filled;
    // A fixed sample value: none of the scene's own components changes this or the timer's fill.
    fillImg.SetFillAmount(0.7f);

    UIRect& timer = Element(s, "Timer", &hud->transform());
    timer.anchorMin = timer.anchorMax = {1, 1};
    timer.pivot = {1, 1};
    timer.anchoredPosition = {-24, -20};
    timer.sizeDelta = {72, 72};
    auto& timerImg = timer.gameObject().AddComponent<Image>();
    timerImg.sprite = MakeSprite("Clock", Sprite::Shape::Circle);
    timerImg.color = {1, 1, 1, 0.85f};
    timerImg.type = Image::Type::Filled;
    timerImg.fillMethod = Image::FillMethod::Radial360;
    timerImg.SetFillAmount(0.65f);

    UIRect& btn = Element(s, "Buy Button", &hud->transform());
    btn.anchorMin = btn.anchorMax = {0.5f, 0};
    btn.pivot = {0.5f, 0};
    btn.anchoredPosition = {0, 40};
    btn.sizeDelta = {260, 70};
    auto& btnImg = btn.gameObject().AddComponent<Image>();
    btnImg.sprite = MakeSprite("Button", Sprite::Shape::RoundedRect);
    btnImg.color = {0.85f, 0.25f, 0.2f, 1};
    auto& button = btn.gameObject().AddComponent<Button>();
    UIRect& label = Element(s, "Label", &btn.transform());
    label.Fill();
    auto& labelText = label.gameObject().AddComponent<Text>();
    labelText.text = "买  <color=white>100</color>";
    labelText.fontSize = 34;
    labelText.color = {1.0f, 0.85f, 0.3f, 1};

    UIRect& count = Element(s, "Counter", &hud->transform());
    count.anchorMin = count.anchorMax = {0.5f, 0};
    count.pivot = {0.5f, 0};
    // The button reaches from 40 to 110 above the bottom edge, so the counter starts 8 above it.
    count.anchoredPosition = {0, 118};
    count.sizeDelta = {400, 36};
    auto& countText = count.gameObject().AddComponent<Text>();
    // Same wording and markup as DemoClicker writes, so the first click changes only the number.
    countText.text = "Clicks: <color=#ffd23f>0</color>";
    countText.fontSize = 24;

    auto& src = btn.gameObject().AddComponent<AudioSource>();
    // Keeps the source silent until DemoClicker plays its one-shot.
    src.playOnAwake = false;
    auto& clicker = btn.gameObject().AddComponent<DemoClicker>();
    clicker.clickSound = clips::Sweep("Click", 880.0f, 440.0f, 0.12f, 0.5f);
    clicker.counter = &countText;
    // The listener holds its own Ref because the locals here are gone by the time a click arrives.
    button.onClick.AddListener([c = Ref<DemoClicker>(&clicker)] { c->OnClick(); });
}

}  // namespace content
