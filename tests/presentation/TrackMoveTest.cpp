// The track scroller: texture offset per frame by the movement state of the root's animator.
#include <gtest/gtest.h>

#include "engine/animation/Animator.h"
#include "engine/render/MeshRenderer.h"
#include "presentation/LGT_trackMove.h"
#include "tests/support/EngineFixture.h"

using namespace engine;
using game::LGT_trackMove;
using testing_support::EngineTest;

namespace {

// Checks a component that scrolls a tread texture along y while the animator on the scene's root
// plays a movement state. A six-state controller drives the animator, and two renderers sharing
// one material sit under the root, one of them beside the scroller. Each test plays a state, lets
// frames run, and compares the component's running offset with the one on its renderer's own
// material copy.
std::shared_ptr<const AnimatorController> Moves() {
    auto c = std::make_shared<AnimatorController>("Tracks");
    AnimatorLayer& base = c->AddLayer("Base Layer");
    for (const char* s : {"Idle", "MoveForward", "MoveBack", "MoveLeft", "MoveRight", "Shoot"})
        base.AddState(s, 1.0f, true);
    return c;
}

class TrackMoveTest : public EngineTest {
protected:
    Animator* anim = nullptr;
    MeshRenderer* tread = nullptr;
    MeshRenderer* other = nullptr;
    LGT_trackMove* track = nullptr;
    MaterialRef shared = MakeMaterial("Tread", Color::Black(), TexturePattern::Track);

    void SetUp() override {
        MakeScene([&](Scene& s) {
            SceneObject* root = s.CreateObject("Tank");
            anim = &root->AddComponent<Animator>();
            anim->controller = Moves();
            SceneObject* hull = s.CreateObject("Hull", &root->transform());
            // The hull puts the track two levels below the animator, so a lookup that stopped at
            // the direct parent would miss it.
            SceneObject* left = s.CreateObject("TrackLeft", &hull->transform());
            tread = &left->AddComponent<MeshRenderer>();
            tread->material = shared;
            track = &left->AddComponent<LGT_trackMove>();
            SceneObject* right = s.CreateObject("TrackRight", &hull->transform());
            other = &right->AddComponent<MeshRenderer>();
            other->material = shared;
        });
        Frames(1);
    }
    // Reads the renderer's own material copy, where the scroll lands; the shared material stays at
    // zero.
    float Offset() const { return tread->MaterialInstance().mainTextureOffset.y; }
};

TEST_F(TrackMoveTest, FindsItsRendererAndTheRootAnimator) {
    EXPECT_EQ(track->rend.Get(), tread);
    EXPECT_EQ(track->animator.Get(), anim);
}

TEST_F(TrackMoveTest, EachMovementStateScrollsThreeHundredthsAFrame) {
    struct Case {
        const char* state;
        float perFrame;
    };
    const Case cases[] = {
        {"MoveBack", 0.03f}, {"MoveForward", -0.03f}, {"MoveLeft", -0.03f}, {"MoveRight", -0.03f}};
    for (const Case& c : cases) {
        anim->Play(c.state);
        // This frame lets the new state take hold before the starting offset is read.
        Frames(1);
        const float start = track->offset;
        // Ten steps of 0.03 give 0.3; scaled by the 0.1 second frame time they would give 0.03 and
        // fail.
        Frames(10, 0.1f);  // per frame, whatever the frame time
        EXPECT_NEAR(track->offset - start, 10 * c.perFrame, 1e-4f) << c.state;
        EXPECT_FLOAT_EQ(Offset(), track->offset);
        EXPECT_FLOAT_EQ(tread->MaterialInstance().mainTextureOffset.x, 0.0f);
    }
    EXPECT_EQ(shared->mainTextureOffset, (Vec2{0, 0})) << "the shared material is left alone";
}

TEST_F(TrackMoveTest, OtherStatesLeaveTheTextureAlone) {
    anim->Play("MoveBack");
    // Scrolls to a non-zero offset first, so a reset to zero would also be caught.
    Frames(5);
    for (const char* state : {"Idle", "Shoot"}) {
        anim->Play(state);
        Frames(1);
        const float held = Offset();
        Frames(20);
        EXPECT_FLOAT_EQ(Offset(), held) << state;
    }
}

TEST_F(TrackMoveTest, SpeedScalesTheStepAndTheOffsetGrowsWithoutBound) {
    track->scrollSpeed = 500.0f;
    anim->Play("MoveBack");
    Frames(1);
    const float start = track->offset;
    // Forty frames move 20, so a speed of 500 means 0.5 a frame, with no wrap at 1.
    Frames(40);
    EXPECT_NEAR(track->offset - start, 20.0f, 1e-3f);
}

}  // namespace
