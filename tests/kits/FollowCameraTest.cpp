// The third-person follow camera: follows behind its target, can be focused elsewhere, lets go
// of its camera while disabled, and keeps in front of walls.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/kits/FollowCamera.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "tests/support/EngineFixture.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

class FollowCameraTest : public EngineTest {
protected:
    FollowCamera* rig = nullptr;
    SceneObject* hero = nullptr;
    SceneObject* cam = nullptr;

    void SetUp() override {
        MakeScene([&](Scene& s) {
            hero = s.CreateObject("Hero");
            cam = s.CreateObject("Camera");
            SceneObject* holder = s.CreateObject("CameraRig");
            rig = &holder->AddComponent<FollowCamera>();
            rig->cameraTransform = &cam->transform();
        });
        rig->SetTarget(hero->transform());
    }
    Vec3 FollowSpot() const {
        const Transform& t = hero->transform();
        return t.position() - t.forward() * rig->distance + Vec3::Up() * rig->height;
    }
};

TEST_F(FollowCameraTest, EasesBehindTheTargetAndLooksAtIt) {
    hero->transform().SetPositionAndRotation({5, 0, 5}, Quat::Euler(0, 90, 0));
    Frames(1);
    const float firstGap = Distance(cam->transform().position(), FollowSpot());
    EXPECT_GT(firstGap, 1.0f) << "it eases, it does not jump";
    RunFor(2.0f);
    EXPECT_LT(Distance(cam->transform().position(), FollowSpot()), 0.01f);
    const Vec3 focus = hero->transform().position() + Vec3::Up() * rig->lookHeight;
    EXPECT_LT(Angle(cam->transform().forward(), focus - cam->transform().position()), 0.5f);
    EXPECT_EQ(&rig->CameraTransform(), &cam->transform());
}

TEST_F(FollowCameraTest, FocusMovesTheCurrentCameraToANewTarget) {
    SceneObject* other = scene().CreateObject("Mount");
    other->transform().SetPosition({-20, 0, 0});
    EXPECT_EQ(FollowCamera::Current(), rig);
    EXPECT_TRUE(FollowCamera::Focus(other->transform()));
    EXPECT_EQ(rig->target.Get(), &other->transform());
    rig->Snap();
    EXPECT_LT(Distance(cam->transform().position(), Vec3{-20, rig->height, -rig->distance}), 1e-4f);

    // Switched off (a cinematic, aiming) it still takes the focus, ready for when it is back.
    rig->gameObject().SetActive(false);
    EXPECT_EQ(FollowCamera::Current(), rig);
    EXPECT_TRUE(FollowCamera::Focus(hero->transform()));
    EXPECT_EQ(rig->target.Get(), &hero->transform());

    // A newer camera takes over; when it is gone the older one is current again.
    SceneObject* second = scene().CreateObject("SecondRig");
    FollowCamera& newer = second->AddComponent<FollowCamera>();
    EXPECT_EQ(FollowCamera::Current(), &newer);
    SceneObject::Destroy(second);
    Frames(1);
    EXPECT_EQ(FollowCamera::Current(), rig);
    SceneObject::Destroy(&rig->gameObject());
    Frames(1);
    EXPECT_EQ(FollowCamera::Current(), nullptr);
    EXPECT_FALSE(FollowCamera::Focus(hero->transform()));
}

TEST_F(FollowCameraTest, DisabledItLeavesItsCameraToWhoeverParentsIt) {
    SceneObject* mount = scene().CreateObject("AimMount", &hero->transform());
    mount->transform().SetLocalPosition({0.3f, 1.6f, 0.2f});
    rig->Snap();
    rig->SetEnabled(false);
    cam->transform().SetParent(&mount->transform());
    cam->transform().SetLocalPosition(Vec3::Zero());
    cam->transform().SetLocalRotation(Quat::Identity());
    hero->transform().SetPosition({0, 0, 10});
    RunFor(1.0f);
    EXPECT_EQ(cam->transform().localPosition(), Vec3::Zero());
    EXPECT_EQ(cam->transform().localRotation(), Quat::Identity());

    // Back from aiming: un-parented and enabled, it takes over from where the camera is.
    cam->transform().SetParent(nullptr);
    const Vec3 from = cam->transform().position();
    rig->SetEnabled(true);
    Frames(1);
    EXPECT_LT(Distance(cam->transform().position(), from), Distance(from, FollowSpot()));
    RunFor(2.0f);
    EXPECT_LT(Distance(cam->transform().position(), FollowSpot()), 0.01f);
}

TEST_F(FollowCameraTest, AWallBehindTheTargetPullsTheCameraIn) {
    SceneObject* wall = scene().CreateObject("Wall");
    wall->SetLayer(15);
    wall->transform().SetPosition({0, 1, -2.5f});
    wall->AddComponent<BoxCollider>().size = {10, 6, 0.5f};
    rig->obstacleMask = LayerBit(15);
    Frames(1);  // the wall joins the world
    rig->Snap();
    const float z = cam->transform().position().z;
    EXPECT_GT(z, -2.25f) << "in front of the wall's face";
    EXPECT_LT(z, -1.5f);
    rig->obstacleMask = 0;
    rig->Snap();
    EXPECT_NEAR(cam->transform().position().z, -rig->distance, 1e-4f);
}

// A target standing on a wall (its up along the face's normal) has the wall behind its back:
// the camera goes out from the face and back along the way the target faces, and sees it, on
// every face, facing up the wall, along it or down it.
TEST_F(FollowCameraTest, BehindATargetOnAWallIsAwayFromTheWall) {
    rig->obstacleMask = LayerBit(15);
    for (const Vec3 normal : {Vec3::Forward(), Vec3::Back(), Vec3::Right(), Vec3::Left()})
        for (const Vec3 facing : {Vec3::Up(), Cross(normal, Vec3::Up()), Vec3::Down()}) {
            SCOPED_TRACE(testing::Message() << "face " << normal.x << "," << normal.z << ", facing " << facing.x
                                            << "," << facing.y << "," << facing.z);
            MakeScene([&](Scene& s) {
                SceneObject* wall = s.CreateObject("Wall");
                wall->SetLayer(15);
                wall->transform().SetPosition(Vec3{0, 10, 0} - normal * 2.0f);  // its face through the origin
                wall->AddComponent<BoxCollider>().size = std::fabs(normal.x) > 0.5f ? Vec3{4, 20, 20} : Vec3{20, 20, 4};
                hero = s.CreateObject("Hero");
                hero->transform().SetPositionAndRotation({0, 5, 0}, Quat::LookRotation(facing, normal));
                cam = s.CreateObject("Camera");
                rig = &s.CreateObject("CameraRig")->AddComponent<FollowCamera>();
                rig->cameraTransform = &cam->transform();
                rig->obstacleMask = LayerBit(15);
                rig->SetTarget(hero->transform());
            });
            Frames(1);  // the wall joins the world
            rig->Snap();
            const Vec3 offset = cam->transform().position() - hero->transform().position();
            EXPECT_GT(Dot(offset, normal), rig->distance * 0.6f) << "out from the face";
            EXPECT_LT(Dot(offset, facing), 0.0f) << "behind the way it faces";
            RaycastHit hit;
            const Vec3 body = hero->transform().position() + normal * 0.5f;
            const Vec3 to = body - cam->transform().position();
            EXPECT_FALSE(Physics::Raycast(cam->transform().position(), to, hit, to.Magnitude(), LayerBit(15)))
                << "nothing in between";
            EXPECT_LT(Angle(cam->transform().forward(), to), 30.0f) << "looking at it";
        }
}

}  // namespace
