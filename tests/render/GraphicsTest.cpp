// What the render phase collects from a scene: the frame handed to the device.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/PrimitiveMeshes.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "tests/support/EngineFixture.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

// Checks what the render phase gathers from a scene into the frame handed to a device: meshes,
// joints, lines, particles, light, sky and fog. The fixture puts a tagged camera at (0, 1, -10),
// and Build collects the scene into one reused frame that the tests then inspect. Helpers make a
// small skinned model and a body with a constantly turning arm, so a changed joint matrix reveals
// a fresh pose. Scene changes that wait for the end of a frame, such as destruction, need Frames
// before the next Build.
class GraphicsTest : public EngineTest {
protected:
    void SetUp() override {
        MakeScene();
        SceneObject* cam = scene().CreateObject("Main Camera");
        cam->SetTag("MainCamera");
        cam->transform().SetPosition({0, 1, -10});
        cam->AddComponent<Camera>();
    }
    // Refills the same member each time, so a reference kept from an earlier call shows the newer
    // frame. Tests that read frame_ directly must build first.
    const RenderFrame& Build() {
        Graphics::BuildFrame(scene(), 640, 360, frame_);
        return frame_;
    }
    // The material may be null, which tests use when colour does not matter.
    MeshRenderer& Box(const char* name, MaterialRef m) {
        auto& r = scene().CreateObject(name)->AddComponent<MeshRenderer>();
        r.material = std::move(m);
        return r;
    }
    RenderFrame frame_;
};

TEST_F(GraphicsTest, OnlyEnabledRenderersOnActiveObjectsAreDrawn) {
    auto red = MakeMaterial("Red", Color::Red());
    MeshRenderer& a = Box("A", red);
    MeshRenderer& b = Box("B", red);
    // C is off through its object and B through its component, so both ways of switching off are
    // covered and A alone remains.
    Box("C", red).gameObject().SetActive(false);
    b.SetEnabled(false);
    EXPECT_EQ(Build().meshes.size(), 1u);
    EXPECT_EQ(frame_.meshes[0].material.color, Color::Red());
    a.SetEnabled(false);
    EXPECT_TRUE(Build().meshes.empty());
}

TEST_F(GraphicsTest, SwappedMaterialAndScrolledOffsetReachTheFrame) {
    auto shared = MakeMaterial("Track", Color::White(), TexturePattern::Track);
    MeshRenderer& left = Box("Left", shared);
    MeshRenderer& right = Box("Right", shared);
    // A per-renderer copy: scrolling one track leaves the other alone.
    left.MaterialInstance().mainTextureOffset.y += 0.03f;
    // The second step must land on the same copy: 0.03 + 0.03 = 0.06. A fresh copy on each call
    // would lose the first step.
    left.MaterialInstance().mainTextureOffset.y += 0.03f;
    EXPECT_NE(left.material, shared);
    EXPECT_EQ(right.material, shared);
    EXPECT_FLOAT_EQ(shared->mainTextureOffset.y, 0.0f);
    EXPECT_FLOAT_EQ(Build().meshes[0].material.texOffset.y, 0.06f);

    right.SetMaterial(MakeMaterial("Hero 2", Color::Green()));
    EXPECT_EQ(Build().meshes[1].material.color, Color::Green());
    // Assigning a new shared material replaces the own copy.
    left.SetMaterial(shared);
    // Asking for an instance after SetMaterial must copy again; writing to the assigned material
    // itself would turn every user of it black.
    left.MaterialInstance().color = Color::Black();
    EXPECT_EQ(shared->color, Color::White());
}

TEST_F(GraphicsTest, MeshTransformIncludesCentreAndSize) {
    MeshRenderer& r = Box("Box", nullptr);
    r.transform().SetPosition({1, 2, 3});
    r.transform().SetLocalScale({2, 2, 2});
    r.center = {0, 0.5f, 0};
    r.size = {1, 3, 1};
    // This reference points into the reused frame, so it holds until the next Build.
    const Mat4& m = Build().meshes[0].model;
    Vec3 top = m.MultiplyPoint({0, 0.5f, 0});  // the top face of the unit box
    EXPECT_NEAR(top.x, 1, 1e-5);
    // The unit box's top at 0.5 is stretched by size 3 to 1.5, raised by the centre to 2, doubled
    // by the scale to 4, then moved by the position to 6.
    EXPECT_NEAR(top.y, 2 + 2 * (0.5f + 1.5f), 1e-5);
    EXPECT_NEAR(top.z, 3, 1e-5);
}

TEST_F(GraphicsTest, SkinnedBodyDrawsItsPartsOrAStandInCapsule) {
    auto& body = scene().CreateObject("Robot")->AddComponent<SkinnedMeshRenderer>();
    body.SetMaterial(MakeMaterial("Robot 3", Color::Red()));
    // With no parts set, the body still draws one capsule, so it does not vanish.
    ASSERT_EQ(Build().meshes.size(), 1u);
    EXPECT_EQ(frame_.meshes[0].mesh, PrimitiveType::Capsule);
    body.parts = SkinnedMeshRenderer::Humanoid();
    Build();
    EXPECT_EQ(frame_.meshes.size(), body.parts.size());
    for (const MeshDraw& d : frame_.meshes) EXPECT_EQ(d.material.color, Color::Red());
}

// A model of one skin in two meshes (armour and joints, say) and a rigid part: the body's joint
// matrices are made once for the skin, and a renderer naming meshes draws only those.
std::shared_ptr<ModelAsset> TwoMeshesOneSkin() {
    auto m = std::make_shared<ModelAsset>();
    m->skeleton->Add("Root", -1, {});
    m->skeleton->Add("Arm", 0, {0, 1, 0});
    // Comes after both bones are added, because the meshes below copy each bone's inverse bind
    // matrix.
    m->skeleton->ComputeInverseBind();
    m->materials.push_back({"Body", Color::White(), false});
    auto skinned = [&](const char* name) {
        ModelMesh mesh;
        mesh.name = name;
        mesh.id = ModelAsset::NextMeshId();
        mesh.material = 0;
        mesh.positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
        mesh.indices = {0, 1, 2};
        mesh.normals = ComputeNormals(mesh.positions, mesh.indices);
        // Four joint slots per vertex, matched by four weights: the first vertex follows joint 0,
        // the second is split half and half between 0 and 1, and the third follows joint 1.
        mesh.joints = {0, 1, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0};
        mesh.weights = {1, 0, 0, 0, 0.5f, 0.5f, 0, 0, 1, 0, 0, 0};
        mesh.jointBones = {0, 1};
        // Filled in bone order to line up with jointBones {0, 1}; joint i uses entry i of both
        // lists.
        for (const Bone& b : m->skeleton->bones) mesh.inverseBinds.push_back(b.inverseBind);
        return mesh;
    };
    m->meshes.push_back(skinned("Armour"));
    m->meshes.push_back(skinned("Joints"));
    ModelMesh rigid = skinned("Visor");
    rigid.id = ModelAsset::NextMeshId();
    // Emptying all four skin lists makes the mesh rigid, and the bone index set next ties it to
    // the arm instead.
    rigid.joints.clear(), rigid.weights.clear(), rigid.jointBones.clear(), rigid.inverseBinds.clear();
    rigid.bone = 1;
    m->meshes.push_back(rigid);
    return m;
}

TEST_F(GraphicsTest, ABodysMeshesOfOneSkinShareItsJointsAndARendererDrawsTheMeshesItNames) {
    SceneObject* robot = scene().CreateObject("Robot");
    robot->AddComponent<Animator>();
    auto& body = robot->AddComponent<SkinnedMeshRenderer>();
    body.SetModel(TwoMeshesOneSkin());
    ASSERT_EQ(Build().meshes.size(), 3u);
    // Two skinned meshes of two joints each would give four matrices if the skin were not shared.
    EXPECT_EQ(frame_.joints.size(), 2u) << "one skin, two joints, once";
    EXPECT_EQ(frame_.meshes[0].firstJoint, frame_.meshes[1].firstJoint);
    EXPECT_EQ(frame_.meshes[2].firstJoint, -1) << "the rigid part rides its bone";

    body.meshes = {"Joints", "Visor"};
    ASSERT_EQ(Build().meshes.size(), 2u);
    EXPECT_EQ(frame_.meshes[0].custom->name, "Joints");
    EXPECT_EQ(frame_.meshes[1].custom->name, "Visor");
    EXPECT_EQ(frame_.joints.size(), 2u);
    // A name that matches no mesh draws nothing; it does not fall back to the whole model.
    body.meshes = {"Nothing of that name"};
    EXPECT_TRUE(Build().meshes.empty());
}

TEST_F(GraphicsTest, ABodyFollowsTheAnimatorAboveItAsTheHierarchyChanges) {
    // The animator posing a body is the nearest one on it or above it, found again when an
    // animator comes or goes or the body moves to another parent.
    SceneObject* first = scene().CreateObject("First");
    Animator& a = first->AddComponent<Animator>();
    SceneObject* second = scene().CreateObject("Second");
    SceneObject* part = scene().CreateObject("Part", &first->transform());
    auto& body = part->AddComponent<SkinnedMeshRenderer>();
    body.SetModel(TwoMeshesOneSkin());
    EXPECT_EQ(body.PoseSource(), &a);
    Build();
    EXPECT_EQ(body.PoseSource(), &a);
    // No frame runs between the move and the query, so the pose source must be looked up again at
    // once.
    part->transform().SetParent(&second->transform());
    EXPECT_EQ(body.PoseSource(), nullptr) << "no animator above it now";
    Animator& b = second->AddComponent<Animator>();
    EXPECT_EQ(body.PoseSource(), &b);
    Animator& own = part->AddComponent<Animator>();
    EXPECT_EQ(body.PoseSource(), &own) << "its own comes first";
    SceneObject::Destroy(&own);
    // The destroyed animator goes with the frame; after that the search climbs to the parent's
    // animator again.
    Frames(1);
    EXPECT_EQ(body.PoseSource(), &b);
    Build();
    EXPECT_EQ(frame_.joints.size(), 2u);
}

// A body of that model whose arm turns all the time, `distance` metres straight ahead of the
// camera and `side` metres to its right, drawing only its armour.
SkinnedMeshRenderer& Swinger(Scene& scene, float distance, float side = 0.0f) {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = "Swing";
    // Each half second turns 179 degrees, just under half a turn, so a shortest-path blend keeps
    // going the same way. A single span from 0 to 358 would be a 2 degree turn backwards.
    clip->AddRotationKeys("Arm", {0.0f, 0.5f, 1.0f},
                          {Quat::Euler(0, 0, 0), Quat::Euler(0, 0, 179), Quat::Euler(0, 0, 358)});
    auto c = std::make_shared<AnimatorController>("Swinger");
    c->AddLayer("Base Layer").AddState("Swing", 1.0f).SetClip(clip);
    SceneObject* obj = scene.CreateObject("Swinger");
    // The camera stands at z = -10 and height 1, so adding the distance to -10 puts the body
    // straight ahead at that range.
    obj->transform().SetPosition({side, 1, -10 + distance});
    obj->AddComponent<Animator>().controller = c;
    auto& body = obj->AddComponent<SkinnedMeshRenderer>();
    body.SetModel(TwoMeshesOneSkin());
    // Drawing one mesh per body lets the tests count bodies by counting draws.
    body.meshes = {"Armour"};
    return body;
}

// The distance at which the body's reach covers `pixels` of radius on this fixture's screen
// (640 x 360, the camera's 60 degrees).
float DistanceFor(SkinnedMeshRenderer& body, float pixels) {
    Bounds b;
    EXPECT_TRUE(body.WorldBounds(b));
    // Projected radius in pixels is reach x cot(30) x 180 / distance, solved here for the
    // distance. A reach of 1 at 100 pixels gives 1.732 x 180 / 100, about 3.12 metres.
    return b.extents.x * (1.0f / std::tan(30.0f * kDeg2Rad)) * 0.5f * 360.0f / pixels;
}

// The arm's joint matrix as the animator poses it now.
Mat4 ArmJointNow(SkinnedMeshRenderer& body) {
    const ModelMesh& armour = body.model->meshes[0];
    // Index 1 serves both lists because the armour's joint 1 is also bone 1.
    return body.PoseSource()->BoneMatrices()[1].MultiplyAffine(armour.inverseBinds[1]);
}

bool Same(const Mat4& a, const Mat4& b) {
    // The small tolerance keeps rounding from counting as a new pose.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (std::fabs(a.m[c][r] - b.m[c][r]) > 1e-5f) return false;
    return true;
}

TEST_F(GraphicsTest, ABodyIsPosedAtARateByItsSizeOnScreenAndDrawnWhereItIsEveryFrame) {
    // The probe exists to measure the body's reach, which turns pixel sizes into distances; it is
    // destroyed before the cases run.
    SkinnedMeshRenderer& probe = Swinger(scene(), 10.0f);
    const float full = SkinnedMeshRenderer::kFullRatePixels, half = SkinnedMeshRenderer::kHalfRatePixels;
    // Each distance sits well inside its band: 1.5 times the full-rate size, midway between the
    // two limits, and half the half-rate size. The expected gaps between poses are 1, 2 and 4
    // frames.
    const struct {
        const char* name;
        float distance;
        int every;
    } cases[] = {
        {"near", DistanceFor(probe, full * 1.5f), 1},
        {"middle", DistanceFor(probe, (full + half) * 0.5f), 2},
        {"far", DistanceFor(probe, half * 0.5f), 4},
    };
    SceneObject::Destroy(&probe.gameObject());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SkinnedMeshRenderer& body = Swinger(scene(), c.distance);
        Frames(1);
        ASSERT_EQ(Build().meshes.size(), 1u);
        Mat4 last = frame_.joints[1];
        int posed = 0;
        // Twelve divides by 1, 2 and 4, so the expected counts of 12, 6 and 3 hold wherever in its
        // cycle a body starts.
        constexpr int kFrames = 12;
        for (int f = 0; f < kFrames; ++f) {
            // Sideways, a little each frame: the draw follows the object whatever its pose.
            body.transform().SetPosition(body.transform().position() + Vec3{0.01f, 0, 0});
            Frames(1);
            ASSERT_EQ(Build().meshes.size(), 1u);
            const MeshDraw& d = frame_.meshes[0];
            EXPECT_NEAR(d.model.m[3][0], body.transform().position().x, 1e-5f);
            // The arm never rests, so a joint matrix equal to the last one means the pose was
            // held.
            if (!Same(frame_.joints[1], last)) ++posed;
            // At the lower rates the drawn pose may lag the animator, so the exact match is asked
            // of the near body alone.
            if (c.every == 1) {
                EXPECT_TRUE(Same(frame_.joints[1], ArmJointNow(body))) << "frame " << f;
            }
            last = frame_.joints[1];
            // Collected again in the same frame: the same pose.
            Build();
            EXPECT_TRUE(Same(frame_.joints[1], last));
        }
        EXPECT_EQ(posed, kFrames / c.every);
        SceneObject::Destroy(&body.gameObject());
        // Lets the destroyed body leave the scene, since the next case expects a single mesh.
        Frames(1);
    }
}

TEST_F(GraphicsTest, FarBodiesTakeTurnsAndOneComingIntoViewIsPosedAtOnce) {
    SkinnedMeshRenderer& probe = Swinger(scene(), 10.0f);
    const float far = DistanceFor(probe, SkinnedMeshRenderer::kHalfRatePixels * 0.5f);
    SceneObject::Destroy(&probe.gameObject());
    std::vector<SkinnedMeshRenderer*> crowd;
    // The sideways step puts body k at x = k, which the lambda below rounds to find each body's
    // slot whatever the draw order.
    for (int k = 0; k < 4; ++k) crowd.push_back(&Swinger(scene(), far, static_cast<float>(k)));
    auto joints = [&] {
        // Each body's arm joint in this frame, by where it stands.
        std::vector<Mat4> out(crowd.size());
        for (const MeshDraw& d : frame_.meshes)
            out[static_cast<size_t>(std::lround(d.model.m[3][0]))] = frame_.joints[static_cast<size_t>(d.firstJoint) + 1];
        return out;
    };
    Frames(1);
    ASSERT_EQ(Build().meshes.size(), 4u);
    std::vector<Mat4> last = joints();
    // A body's first draws may be posed out of turn, so the baseline is taken again after these
    // frames.
    Frames(4);  // past the first round of turns
    Build();
    last = joints();
    for (int f = 0; f < 8; ++f) {
        Frames(1);
        ASSERT_EQ(Build().meshes.size(), 4u);
        const std::vector<Mat4> now = joints();
        int posed = 0;
        for (size_t k = 0; k < now.size(); ++k) posed += Same(now[k], last[k]) ? 0 : 1;
        // Four bodies, each posed every fourth frame, make one new pose a frame when spread out.
        // If they shared a turn, the counts would run 4, 0, 0, 0.
        EXPECT_EQ(posed, 1) << "frame " << f;
        last = now;
    }

    // Behind the camera for a while, then far ahead again out of its turn (five frames after its
    // last pose): its first draw is its pose now.
    SkinnedMeshRenderer& back = *crowd[0];
    // Runs until body 0 has just been posed, which fixes its place in the cycle; with a turn every
    // four frames, four tries are enough.
    for (int f = 0; f < 4; ++f) {
        Frames(1);
        Build();
        const bool posedNow = !Same(joints()[0], last[0]);
        last = joints();
        if (posedNow) break;
    }
    // The camera is at z = -10 looking along +Z, so z = -30 is behind it. The Build after the wait
    // collects a frame with the body out of view.
    back.transform().SetPosition({0, 1, -30});
    Frames(4);
    Build();
    back.transform().SetPosition({0, 1, -10 + far});
    // This is the fifth frame since the last pose, while regular turns fall on the fourth and
    // eighth. A match with the animator therefore has to come from the return into view.
    Frames(1);
    Build();
    EXPECT_TRUE(Same(joints()[0], ArmJointNow(back)));
}

TEST_F(GraphicsTest, LineRendererAddedAndRemovedAtRunTime) {
    SceneObject* hero = scene().CreateObject("Hero");
    hero->transform().SetPosition({0, 5, 0});
    auto& web = hero->AddComponent<LineRenderer>();
    web.positions = {{0, 0, 0}, {0, 10, 0}};
    web.width = 0.1f;
    ASSERT_EQ(Build().lines.size(), 1u);
    web.useWorldSpace = false;
    // Local points now follow the object: 10 plus the hero's height of 5 gives 15.
    EXPECT_FLOAT_EQ(Build().lines[0].points[1].y, 15.0f);
    web.SetPosition(5, {});  // out of range: one warning, nothing changes
    EXPECT_TRUE(log_.Contains(LogLevel::Warning, "LineRenderer on Hero: position index 5 is outside 0..1"));
    // Destroys the component alone; the hero stays and can still be asked for it below.
    SceneObject::Destroy(&web);
    Frames(1);
    EXPECT_TRUE(Build().lines.empty());
    EXPECT_EQ(hero->GetComponent<LineRenderer>(), nullptr);
}

TEST_F(GraphicsTest, CameraLightSkyAndFogComeFromTheScene) {
    EXPECT_TRUE(Build().hasCamera);
    // Fog mode -1 stands for fog switched off.
    EXPECT_EQ(frame_.fogMode, -1);
    EXPECT_EQ(frame_.lightColor, Color::Black());  // unlit but ambient without a light

    SceneObject* sun = scene().CreateObject("Sun");
    sun->transform().SetEulerAngles({90, 0, 0});  // shining straight down
    auto& light = sun->AddComponent<Light>();
    light.color = {1, 0.5f, 0.25f, 1};
    light.intensity = 2;
    RenderSettings& rs = RenderSettings::Of(scene());
    rs.fog = true;
    rs.fogMode = RenderSettings::FogMode::Exponential;
    rs.fogDensity = 0.05f;
    rs.skyColor = Color::Red();
    Build();
    EXPECT_NEAR(frame_.lightDirection.y, -1.0f, 1e-5);
    // The frame's light colour already includes intensity: green 0.5 x 2 = 1.
    EXPECT_FLOAT_EQ(frame_.lightColor.g, 1.0f);
    EXPECT_EQ(frame_.fogMode, static_cast<int>(RenderSettings::FogMode::Exponential));
    EXPECT_FLOAT_EQ(frame_.fogDensity, 0.05f);
    EXPECT_EQ(frame_.skyColor, Color::Red());

    // Without a camera the frame gathers no meshes at all.
    Camera::main()->gameObject().SetActive(false);
    EXPECT_FALSE(Build().hasCamera);
    EXPECT_TRUE(frame_.meshes.empty());
}

TEST_F(GraphicsTest, ParticlesAreCollectedAsTheyLive) {
    ParticleSystem* made = nullptr;
    {
        // The scope holds back start-up until it ends, so playOnAwake is already false when the
        // system wakes and nothing is emitted early.
        Scene::BuildScope build(scene());
        made = &scene().CreateObject("Flash")->AddComponent<ParticleSystem>();
        made->playOnAwake = false;
        made->burstCount = 7;
        made->renderMode = ParticleSystem::RenderMode::Cube;
    }
    ParticleSystem& p = *made;
    EXPECT_TRUE(Build().particles.empty());
    p.Play();
    // The whole burst is there right after Play, with no frame run in between.
    ASSERT_EQ(Build().particles.size(), 7u);
    EXPECT_TRUE(frame_.particles[0].cube);
}

TEST_F(GraphicsTest, NullDeviceCountsFramesAndCollectsOnlyWhenAsked) {
    auto device = std::make_unique<NullRenderDevice>();
    // Ownership moves to RenderDevice on the next line, so this plain pointer is valid until
    // SetCurrent replaces the device at the end.
    NullRenderDevice* null = device.get();
    RenderDevice::SetCurrent(std::move(device));
    Graphics::Install(*engine_);
    Box("A", nullptr);
    Frames(3);
    EXPECT_EQ(null->framesDrawn(), 3u);
    // With collect off the frames are counted but their contents are not gathered, though the box
    // is in the scene.
    EXPECT_TRUE(null->lastFrame().meshes.empty());
    null->collect = true;
    Frames(1);
    EXPECT_EQ(null->lastFrame().meshes.size(), 1u);
    // The current device is static, so it is cleared to keep it from reaching later tests.
    RenderDevice::SetCurrent(nullptr);
}

TEST_F(GraphicsTest, PrimitiveMeshesHaveTheirConventionalSizes) {
    struct Case {
        PrimitiveType type;
        Vec3 extent;  // half sizes
    };
    for (Case c : {Case{PrimitiveType::Box, {0.5f, 0.5f, 0.5f}}, Case{PrimitiveType::Sphere, {0.5f, 0.5f, 0.5f}},
                   Case{PrimitiveType::Capsule, {0.5f, 1, 0.5f}}, Case{PrimitiveType::Cylinder, {0.5f, 1, 0.5f}},
                   Case{PrimitiveType::Plane, {5, 0, 5}}, Case{PrimitiveType::Cone, {0.5f, 0.5f, 0.5f}}}) {
        MeshData d = BuildPrimitiveMesh(c.type);
        // Starts far below any vertex so the first one replaces it; the largest value on each axis
        // is the half size.
        Vec3 hi{-1e9f, -1e9f, -1e9f};
        for (size_t i = 0; i < d.vertexCount(); ++i)
            for (int k = 0; k < 3; ++k) hi[k] = std::max(hi[k], d.vertices[i * 8 + static_cast<size_t>(k)]);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(hi[k], c.extent[k], 1e-4) << static_cast<int>(c.type) << " axis " << k;
        // Indices must form whole triangles and stay below the vertex count.
        ASSERT_EQ(d.indices.size() % 3, 0u);
        for (uint32_t i : d.indices) ASSERT_LT(i, d.vertexCount());
        for (size_t i = 0; i < d.vertexCount(); ++i) {
            // Each vertex takes eight floats, with the position at 0 to 2 and the normal at 3 to
            // 5.
            Vec3 n{d.vertices[i * 8 + 3], d.vertices[i * 8 + 4], d.vertices[i * 8 + 5]};
            ASSERT_NEAR(n.Magnitude(), 1.0f, 1e-4);
        }
    }
}

}  // namespace
