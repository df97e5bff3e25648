// The draw path: the registry of what a scene draws, culling against the view and the shadowed
// square, the plan's batches (one per mesh, shadow ranges, transparent order) and the calls the
// recording device counts.
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/render/DrawPlan.h"
#include "engine/render/Frustum.h"
#include "engine/render/Graphics.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RecordingRenderDevice.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "tests/support/EngineFixture.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

TEST(NormalMatrixOf, IsTheTransposedInverseOfTheUpperThreeByThree) {
    // Normals turn with the inverse transpose; a flattened part (no inverse) keeps identity.
    const Mat4 cases[] = {
        Mat4::TRS({1, 2, 3}, Quat::Euler(10, 20, 30), {1, 1, 1}),
        Mat4::TRS({-4, 0, 9}, Quat::Euler(80, -45, 170), {0.2f, 3, 1.5f}),
        Mat4::TRS({0, 0, 0}, Quat::Euler(0, 90, 0), {-1, 1, 1}),
        Mat4::TRS({5, 5, 5}, Quat::Identity(), {0, 1, 1}),
    };
    for (const Mat4& m : cases) {
        const Mat4 inv = m.InverseAffine();
        const NormalMatrix n = NormalMatrix::Of(m);
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r) EXPECT_EQ(n.m[c * 3 + r], inv.m[r][c]) << c << "," << r;
        // It undoes the model's turn and scale on a direction's transpose: n^T * m = I.
        for (int c = 0; c < 3 && m.m[0][0] != 0.0f; ++c)
            for (int r = 0; r < 3; ++r) {
                float s = 0;
                for (int k = 0; k < 3; ++k) s += n.m[r * 3 + k] * m.m[c][k];
                EXPECT_NEAR(s, r == c ? 1.0f : 0.0f, 1e-4f);
            }
    }
}

// A camera at (0, 1, -10) looking along +Z with a far plane at 100.
class DrawPathTest : public EngineTest {
protected:
    void SetUp() override {
        MakeScene();
        SceneObject* cam = scene().CreateObject("Main Camera");
        cam->SetTag("MainCamera");
        cam->transform().SetPosition({0, 1, -10});
        cam->AddComponent<Camera>().farClipPlane = 100.0f;
    }
    const RenderFrame& Build() {
        Graphics::BuildFrame(scene(), 640, 360, frame_);
        return frame_;
    }
    MeshRenderer& Box(const char* name, Vec3 at, Color color = Color::White(), Transform* parent = nullptr) {
        SceneObject* o = scene().CreateObject(name, parent);
        o->transform().SetPosition(at);
        auto& r = o->AddComponent<MeshRenderer>();
        r.material = MakeMaterial(name, color);
        return r;
    }
    // Draws of the frame made by `r`'s object: its colour tells them apart.
    int DrawsOf(Color c) const {
        int n = 0;
        for (const MeshDraw& d : frame_.meshes) n += d.material.color == c && d.inView ? 1 : 0;
        return n;
    }
    RenderFrame frame_;
};

TEST_F(DrawPathTest, RenderersOutsideTheViewAreLeftOutAndComeBackWhenTheyMoveIn) {
    const Color front{1, 0, 0, 1}, behind{0, 1, 0, 1}, far{0, 0, 1, 1}, wide{1, 1, 0, 1};
    Box("Front", {0, 0, 5}, front);
    MeshRenderer& back = Box("Behind", {0, 0, -20}, behind);
    Box("Far", {0, 0, 150}, far);
    MeshRenderer& big = Box("Wide", {40, 0, 20}, wide);  // its centre is outside, its side inside
    big.size = {60, 1, 1};
    struct Case {
        Color color;
        int draws;
    };
    Build();
    for (Case c : {Case{front, 1}, Case{behind, 0}, Case{far, 0}, Case{wide, 1}}) EXPECT_EQ(DrawsOf(c.color), c.draws);
    EXPECT_EQ(frame_.renderersConsidered, 4);
    EXPECT_EQ(frame_.renderersCulled, 2);
    // Moved into view: its kept bounds follow the transform.
    back.transform().SetPosition({0, 0, 3});
    EXPECT_EQ((Build(), DrawsOf(behind)), 1);
    // Shrunk by its own field alone, without a move: out of view again.
    big.size = {1, 1, 1};
    EXPECT_EQ((Build(), DrawsOf(wide)), 0);
    // A child follows its parent.
    SceneObject* carrier = scene().CreateObject("Carrier");
    carrier->transform().SetPosition({0, 0, -30});
    const Color child{1, 0, 1, 1};
    Box("Child", {0, 0, -30}, child, &carrier->transform());
    EXPECT_EQ((Build(), DrawsOf(child)), 0);
    carrier->transform().SetPosition({0, 0, 10});
    EXPECT_EQ((Build(), DrawsOf(child)), 1);
    // Switched off culling keeps everything.
    Graphics::Options all;
    all.cull = false;
    Graphics::BuildFrame(scene(), 640, 360, frame_, all);
    EXPECT_EQ(frame_.renderersCulled, 0);
    EXPECT_EQ(static_cast<int>(frame_.meshes.size()), frame_.renderersConsidered);
}

TEST_F(DrawPathTest, TheRegistryFollowsEnablingActivationAndDestruction) {
    const Color c{0.2f, 0.4f, 0.6f, 1};
    MeshRenderer& r = Box("Box", {0, 0, 5}, c);
    RenderRegistry& registry = RenderRegistry::Of(scene());
    EXPECT_EQ(registry.renderers().size(), 1u);
    r.SetEnabled(false);
    EXPECT_TRUE(registry.renderers().empty());
    r.SetEnabled(true);
    SceneObject* parent = scene().CreateObject("Parent");
    r.transform().SetParent(&parent->transform());
    parent->SetActive(false);
    EXPECT_EQ((Build(), DrawsOf(c)), 0);
    parent->SetActive(true);
    EXPECT_EQ((Build(), DrawsOf(c)), 1);
    // Asked to go: not drawn in the frame it was asked in, and gone from the list after it.
    SceneObject::Destroy(&r.gameObject());
    EXPECT_EQ((Build(), DrawsOf(c)), 0);
    Frames(1);
    EXPECT_TRUE(registry.renderers().empty());
    // Made inside a build scope: listed when the scope ends.
    {
        Scene::BuildScope scope(scene());
        Box("Late", {0, 0, 5}, c);
        EXPECT_TRUE(registry.renderers().empty());
    }
    EXPECT_EQ((Build(), DrawsOf(c)), 1);
}

TEST_F(DrawPathTest, TheBrightestEnabledLightLightsTheView) {
    auto light = [&](const char* name, float intensity, Color color) -> Light& {
        auto& l = scene().CreateObject(name)->AddComponent<Light>();
        l.intensity = intensity;
        l.color = color;
        return l;
    };
    Light& dim = light("Dim", 0.5f, Color::White());
    Light& bright = light("Bright", 2.0f, Color::Red());
    EXPECT_FLOAT_EQ(Build().lightColor.r, 2.0f);
    EXPECT_FLOAT_EQ(frame_.lightColor.g, 0.0f);
    bright.SetEnabled(false);
    EXPECT_FLOAT_EQ(Build().lightColor.g, 0.5f);
    SceneObject::Destroy(&dim.gameObject());
    EXPECT_EQ(Build().lightColor, Color::Black());
}

TEST_F(DrawPathTest, MeshesOutsideTheViewAreKeptForTheShadowsTheyCastIntoIt) {
    auto& sun = scene().CreateObject("Sun")->AddComponent<Light>();
    sun.transform().SetEulerAngles({50, 30, 0});
    sun.shadows = true;
    // Beside the camera, out of its view but inside the shadowed square ahead of it.
    const Color caster{0.3f, 0.3f, 0.3f, 1}, shy{0.4f, 0.4f, 0.4f, 1}, line{0.5f, 0.5f, 0.5f, 1};
    Box("Caster", {-25, 0, 5}, caster);
    auto& body = scene().CreateObject("Shy")->AddComponent<SkinnedMeshRenderer>();
    body.transform().SetPosition({-25, 0, 8});
    body.SetMaterial(MakeMaterial("Shy", shy));
    body.castShadows = false;
    auto& wire = scene().CreateObject("Wire")->AddComponent<LineRenderer>();
    wire.positions = {{-25, 0, 0}, {-25, 3, 0}};
    wire.color = line;
    Build();
    ASSERT_TRUE(frame_.shadows);
    int kept = 0;
    for (const MeshDraw& d : frame_.meshes) {
        EXPECT_FALSE(d.inView);
        EXPECT_EQ(d.material.color, caster) << "only the caster is kept";
        ++kept;
    }
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(frame_.renderersShadowOnly, 1);
    EXPECT_TRUE(frame_.lines.empty());
    // Without the light's shadows, nothing out of view is kept.
    sun.shadows = false;
    EXPECT_TRUE(Build().meshes.empty());
}

TEST(FrustumTest, BoxesOnEachSideOfEachPlane) {
    const Mat4 viewProj = Mat4::Perspective(60, 16.0f / 9.0f, 0.5f, 50.0f);  // at the origin, along +Z
    const Frustum f = Frustum::FromMatrix(viewProj);
    struct Case {
        Vec3 center;
        float half;
        bool meets;
    };
    for (Case c : {Case{{0, 0, 10}, 0.5f, true}, Case{{0, 0, -2}, 0.5f, false}, Case{{0, 0, 0}, 0.6f, true},
                   Case{{0, 0, 60}, 1.0f, false}, Case{{0, 0, 50.5f}, 1.0f, true}, Case{{40, 0, 10}, 1.0f, false},
                   Case{{-40, 0, 10}, 1.0f, false}, Case{{0, 30, 10}, 1.0f, false}, Case{{0, -30, 10}, 1.0f, false},
                   Case{{20, 0, 10}, 5.0f, true}})
        EXPECT_EQ(f.Intersects({c.center, Vec3::One() * c.half}), c.meets) << c.center << " " << c.half;
    EXPECT_TRUE(Frustum::Everything().Intersects({{1e6f, 0, 0}, {1, 1, 1}}));
}

// Plans of hand-made frames.
class DrawPlanTest : public ::testing::Test {
protected:
    static MeshDraw Draw(PrimitiveType mesh, float z, Color c, bool emissive = false, bool inView = true) {
        MeshDraw d;
        d.mesh = mesh;
        d.model = Mat4::TRS({0, 0, z}, Quat::Identity(), Vec3::One());
        d.normal = NormalMatrix::Of(d.model);
        d.material.color = c;
        d.material.emissive = emissive ? 1 : 0;
        d.inView = inView;
        return d;
    }
    RenderFrame Frame() {
        RenderFrame f;
        f.hasCamera = true;
        f.skybox = true;
        f.cameraPosition = {0, 0, 0};
        return f;
    }
};

TEST_F(DrawPlanTest, OneBatchPerMeshInTheFramesOrderThenTransparentFarToNear) {
    RenderFrame f = Frame();
    const Color a{1, 0, 0, 1}, b{0, 1, 0, 1}, glassNear{0, 0, 1, 0.5f}, glassFar{1, 1, 0, 0.5f};
    f.meshes = {Draw(PrimitiveType::Sphere, 1, a), Draw(PrimitiveType::Box, 2, a), Draw(PrimitiveType::Box, 3, b),
                Draw(PrimitiveType::Box, 4, glassNear), Draw(PrimitiveType::Sphere, 5, b),
                Draw(PrimitiveType::Box, 20, glassFar), Draw(PrimitiveType::Box, 15, glassFar)};
    f.particles = {{{0, 0, 9}, 0.3f, {1, 0.5f, 0, 1}, true}, {{0, 0, 9}, 0.3f, {1, 0.5f, 0, 0.01f}, true},
                   {{0, 0, 9}, 0.3f, Color::White(), false}};
    DrawPlan plan;
    plan.Build(f);
    // Box: two meshes and one cube particle (the faint one is left out); sphere: two.
    ASSERT_EQ(plan.batches.size(), 3u);
    EXPECT_EQ(plan.batches[0].mesh, PrimitiveType::Box);
    EXPECT_EQ(plan.batches[0].count, 3u);
    EXPECT_EQ(plan.batches[1].mesh, PrimitiveType::Sphere);
    EXPECT_EQ(plan.batches[1].count, 2u);
    // Within a batch the frame's order holds, the cube particle (emissive) last.
    auto colorOf = [&](uint32_t i) {
        const float* c = plan.instances[i].color;
        return Color{c[0], c[1], c[2], c[3]};
    };
    EXPECT_EQ(colorOf(plan.batches[0].first), a);
    EXPECT_EQ(colorOf(plan.batches[0].first + 1), b);
    EXPECT_FLOAT_EQ(plan.instances[plan.batches[0].first + 2].flags[1], 1.0f);
    // Transparent boxes far to near, the two far ones in one call.
    const DrawBatch& glass = plan.batches[2];
    EXPECT_TRUE(glass.transparent);
    EXPECT_EQ(glass.count, 3u);
    EXPECT_FLOAT_EQ(plan.instances[glass.first].model[14], 20.0f);
    EXPECT_FLOAT_EQ(plan.instances[glass.first + 1].model[14], 15.0f);
    EXPECT_FLOAT_EQ(plan.instances[glass.first + 2].model[14], 4.0f);
    EXPECT_EQ(plan.unlit.size(), 6u);  // the billboard particle
    EXPECT_EQ(plan.drawCalls(), 1 + 3 + 1);  // sky, batches, unlit (no UI)

    // Unbatched: a call per instance, in the same order.
    plan.batching = false;
    plan.Build(f);
    EXPECT_EQ(plan.batches.size(), 8u);
    for (const DrawBatch& batch : plan.batches) EXPECT_EQ(batch.count, 1u);
}

TEST_F(DrawPlanTest, ShadowRangesHoldTheCastersAndTheViewHoldsWhatIsInIt) {
    RenderFrame f = Frame();
    f.shadows = true;
    f.lightColor = Color::White();
    f.lightDirection = Vec3{0.3f, -1.0f, 0.2f}.Normalized();
    const Color c = Color::White();
    MeshDraw outside = Draw(PrimitiveType::Box, 1, c, false, false);
    MeshDraw shy = Draw(PrimitiveType::Box, 2, c);
    shy.castShadows = false;
    f.meshes = {Draw(PrimitiveType::Box, 3, c), outside, shy, Draw(PrimitiveType::Box, 4, c, true),
                Draw(PrimitiveType::Box, 5, c, true, false)};  // emissive and out of view: left out
    DrawPlan plan;
    plan.Build(f);
    ASSERT_TRUE(plan.shadows);
    ASSERT_EQ(plan.batches.size(), 1u);
    const DrawBatch& b = plan.batches[0];
    EXPECT_EQ(b.shadowCount, 2u);  // the two casters
    EXPECT_EQ(b.count, 3u);        // what is in view
    EXPECT_EQ(b.shadowFirst + 1, b.first) << "the in-view caster is in both ranges";
    EXPECT_FLOAT_EQ(plan.instances[b.shadowFirst].model[14], 1.0f);
    EXPECT_EQ(plan.shadowDrawCalls(), 1);
    EXPECT_EQ(plan.drawCalls(), 1 + 1 + 1);  // shadow map, sky, the batch

    RecordingRenderDevice device;
    device.Draw(f);
    ASSERT_EQ(device.calls().size(), 3u);
    EXPECT_EQ(device.calls()[0].kind, RecordingRenderDevice::Call::Kind::Shadow);
    EXPECT_EQ(device.calls()[1].kind, RecordingRenderDevice::Call::Kind::Sky);
    EXPECT_EQ(device.calls()[2].kind, RecordingRenderDevice::Call::Kind::Mesh);
    EXPECT_EQ(device.calls()[2].instances, 3u);
    EXPECT_EQ(device.totals().drawCalls, plan.drawCalls());
    EXPECT_EQ(device.calls()[2].triangles, 3 * RecordingRenderDevice::TrianglesOf(PrimitiveType::Box));
    EXPECT_EQ(RecordingRenderDevice::TrianglesOf(PrimitiveType::Box), 12u);
}

}  // namespace
