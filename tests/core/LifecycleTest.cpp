// Objects, components, references and the order of the frame.
#include <gtest/gtest.h>

#include <functional>

#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/LogWatch.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

// Shared by the recorders of all objects, so it shows the order of hooks across objects as well as
// within one.
std::vector<std::string> g_events;

// Records every hook it gets, tagged with its object's name.
class Recorder : public Component {
public:
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void Delayed() { Note("Delayed"); }
    GS_METHODS();

private:
    void Note(const char* what) { g_events.push_back(name() + "." + what); }
};
// Registers Delayed under its name, which lets a test schedule it with Invoke("Delayed", ...).
GS_DEFINE_METHODS(Recorder, Component, GS_M(Recorder, Delayed))

// Has no per-frame step at all.
class Quiet : public Component {};

class LifecycleTest : public EngineTest {
protected:
    // GoogleTest constructs a new fixture for each test, so no test sees the events of the one
    // before.
    LifecycleTest() { g_events.clear(); }
};

TEST_F(LifecycleTest, FrameRunsItsStepsInOrder) {
    MakeScene([](Scene& s) { s.CreateObject("a")->AddComponent<Recorder>(); });
    // Awake and OnEnable have already run when MakeScene returns. Start waits for the first frame,
    // where it comes ahead of the fixed step.
    EXPECT_EQ(g_events, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    g_events.clear();
    Time::SetTimeScale(1.0f);
    Frames(1, 0.02f);  // exactly one fixed step
    EXPECT_EQ(g_events, (std::vector<std::string>{"a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
}

TEST_F(LifecycleTest, DelayedCallsFireAfterUpdateAndBeforeLateUpdate) {
    Recorder* r = nullptr;
    MakeScene([&](Scene& s) { r = &s.CreateObject("a")->AddComponent<Recorder>(); });
    // Uses up Start and leaves half a fixed step of 0.02 s behind. The second frame of 0.01 s
    // completes it, which is why one FixedUpdate is expected below.
    Frames(1, 0.01f);
    // Even with no delay the call does not run here. It waits for its place in the next frame,
    // between Update and LateUpdate.
    r->Invoke("Delayed", 0.0f);
    g_events.clear();
    Frames(1, 0.01f);
    EXPECT_EQ(g_events, (std::vector<std::string>{"a.FixedUpdate", "a.Update", "a.Delayed", "a.LateUpdate"}));
}

// Sixty frames of 1/60 s make one second. At scale 1 that holds 1 / 0.02 = 50 fixed steps, and at
// 0.1 only 0.1 s of scaled time passes, which holds 5. The time left over from a frame has to
// carry into the next, since one frame at scale 0.1 is far shorter than a step.
TEST_F(LifecycleTest, FixedStepsPerFrameFollowTheTimeScale) {
    MakeScene([](Scene& s) { s.CreateObject("a")->AddComponent<Recorder>(); });
    struct Case {
        float scale;
        int frames;
        int expectedSteps;
    };
    // 60 frames of 1/60 s: 50 steps at scale 1, 5 at 0.1, none at 0.
    for (Case c : {Case{1.0f, 60, 50}, Case{0.1f, 60, 5}, Case{0.0f, 60, 0}}) {
        Time::SetTimeScale(c.scale);
        int steps = 0;
        for (int i = 0; i < c.frames; ++i) {
            engine_->Frame(1.0f / 60.0f);
            steps += engine_->fixedStepsLastFrame();
        }
        EXPECT_EQ(steps, c.expectedSteps) << "time scale " << c.scale;
    }
}

TEST_F(LifecycleTest, DeltaTimeInsideFixedStepIsTheFixedStep) {
    // Keeps the delta time that FixedUpdate last saw. The value -1 would remain if no fixed step
    // ran.
    struct Probe : Component {
        float seen = -1;
        void FixedUpdate() override { seen = Time::deltaTime(); }
    };
    Probe* p = nullptr;
    MakeScene([&](Scene& s) { p = &s.CreateObject("p")->AddComponent<Probe>(); });
    // A frame of 1/30 s is longer than the fixed step, so reading the frame's own delta would give
    // about 0.033 instead of 0.02.
    Frames(3, 1.0f / 30.0f);
    EXPECT_FLOAT_EQ(p->seen, 0.02f);
}

TEST_F(LifecycleTest, ActivationDrivesEnableAndDisableDownTheHierarchy) {
    SceneObject *parent = nullptr, *child = nullptr;
    MakeScene([&](Scene& s) {
        parent = s.CreateObject("p");
        child = s.CreateObject("c", &parent->transform());
        parent->AddComponent<Recorder>();
        child->AddComponent<Recorder>();
    });
    g_events.clear();
    // Only the parent is switched off. The child gets OnDisable after it and stops being active in
    // the hierarchy, but keeps its own activeSelf flag.
    parent->SetActive(false);
    EXPECT_EQ(g_events, (std::vector<std::string>{"p.OnDisable", "c.OnDisable"}));
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());
    g_events.clear();
    // The child is already inactive through its parent, so this sends no hook. It only clears the
    // child's own flag, which then keeps the child off when the parent comes back.
    child->SetActive(false);
    parent->SetActive(true);
    EXPECT_EQ(g_events, (std::vector<std::string>{"p.OnEnable"}));
}

TEST_F(LifecycleTest, ObjectCreatedInactiveAwakesOnFirstActivation) {
    SceneObject* o = nullptr;
    MakeScene([&](Scene& s) {
        o = s.CreateObject("x");
        o->AddComponent<Recorder>();
        // The object is switched off while the scene is still being built. No hook has run by
        // then, so Awake is put off until the first activation.
        o->SetActive(false);
    });
    EXPECT_TRUE(g_events.empty());
    o->SetActive(true);
    EXPECT_EQ(g_events, (std::vector<std::string>{"x.Awake", "x.OnEnable"}));
}

TEST_F(LifecycleTest, DisabledComponentAwakesButDoesNotEnableOrUpdate) {
    // Awake depends on the object being active, not on the component being enabled. OnEnable,
    // Start and the per-frame hooks need both, so three frames add nothing to the list.
    MakeScene([&](Scene& s) { s.CreateObject("d")->AddComponent<Recorder>().SetEnabled(false); });
    Frames(3, 0.02f);
    EXPECT_EQ(g_events, (std::vector<std::string>{"d.Awake"}));
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrame) {
    SceneObject* o = nullptr;
    MakeScene([&](Scene& s) { o = s.CreateObject("gone"); o->AddComponent<Recorder>(); });
    // A Ref notices when its object is destroyed, which the raw pointer cannot. After the
    // destroying frame only the Ref may be used.
    Ref<SceneObject> ref = o;
    Frames(1);
    SceneObject::Destroy(o);
    EXPECT_TRUE(ref);  // still there until the frame ends
    g_events.clear();
    Frames(1, 0.01f);
    EXPECT_FALSE(ref);
    EXPECT_TRUE(ref == nullptr);
    // The last frame may record other hooks first, so only the final event is compared.
    EXPECT_EQ(g_events.back(), "gone.OnDestroy");
}

TEST_F(LifecycleTest, DestroyWithDelayWaitsScaledTime) {
    SceneObject* o = nullptr;
    MakeScene([&](Scene& s) { o = s.CreateObject("later"); });
    Ref<SceneObject> ref = o;
    SceneObject::Destroy(o, 1.0f);
    // 0.9 s is short of the 1 s delay. The next 0.2 s brings the total to 1.1 s and passes it.
    RunFor(0.9f);
    EXPECT_TRUE(ref);
    RunFor(0.2f);
    EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, EmptyRefThrowsAndTheFrameGoesOn) {
    // An error line that a test has not declared makes it fail, so the expected text is declared
    // up front. It names the object, the component type and the hook that threw.
    testing_support::ExpectErrorLine("MissingReference in Broken (UsesMissing.Update): The reference to a engine::SceneObject is missing or its object was destroyed");
    struct UsesMissing : Component {
        Ref<SceneObject> target;
        int updates = 0;
        void Update() override {
            // Counted before the throw, so the total shows that Update is still called in later
            // frames after it has failed.
            ++updates;
            target->SetActive(false);  // throws: never set
        }
    };
    // Sits on another object and shows that an exception in one component does not stop the
    // updates of the rest.
    struct Counter : Component {
        int updates = 0;
        void Update() override { ++updates; }
    };
    UsesMissing* bad = nullptr;
    Counter* good = nullptr;
    MakeScene([&](Scene& s) {
        bad = &s.CreateObject("Broken")->AddComponent<UsesMissing>();
        good = &s.CreateObject("Fine")->AddComponent<Counter>();
    });
    Frames(3);
    EXPECT_EQ(bad->updates, 3);
    EXPECT_EQ(good->updates, 3);
    // The error is logged once for each failing call, so three frames give three lines.
    EXPECT_EQ(log_.CountLevel(LogLevel::Error), 3);
    ASSERT_FALSE(log_.Lines().empty());
    EXPECT_NE(log_.Lines().back().text.find("MissingReference in Broken (UsesMissing.Update)"), std::string::npos);
}

TEST_F(LifecycleTest, RefReadsEmptyAfterDestructionOfComponent) {
    Recorder* r = nullptr;
    MakeScene([&](Scene& s) { r = &s.CreateObject("a")->AddComponent<Recorder>(); });
    Ref<Recorder> ref = r;
    // A Ref to a derived component converts to a Ref to its base, and both read empty once the
    // component is destroyed.
    Ref<Component> base = ref;
    EXPECT_EQ(ref.Get(), r);
    // Destroys the component alone, not the object that carries it.
    SceneObject::Destroy(r);
    Frames(1);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(base);
    // Going through an empty Ref throws before the method is entered, so no dead component is
    // touched.
    EXPECT_THROW(ref->Delayed(), MissingReference);
}

TEST_F(LifecycleTest, InstantiateBuildsThePrefabAndAwakesIt) {
    MakeScene();
    // The builder returns the root of the prefab, and Instantiate returns the copy of that root
    // placed at the given pose.
    auto prefab = MakePrefab("Thing", [](Scene& s) {
        SceneObject* o = s.CreateObject("Thing");
        o->AddComponent<Recorder>();
        s.CreateObject("Child", &o->transform())->AddComponent<Recorder>();
        return o;
    });
    SceneObject* a = scene().Instantiate(prefab, {1, 2, 3}, Quat::Euler(0, 90, 0));
    // The hooks run inside Instantiate, without waiting for a frame. The parent gets both Awake
    // and OnEnable before the child gets either.
    EXPECT_EQ(g_events, (std::vector<std::string>{"Thing.Awake", "Thing.OnEnable", "Child.Awake", "Child.OnEnable"}));
    EXPECT_EQ(a->transform().position(), (Vec3{1, 2, 3}));
    // The child has no rotation of its own, so the root's yaw of 90 degrees turns its forward from
    // +Z to +X.
    EXPECT_NEAR(a->transform().GetChild(0)->forward().x, 1.0f, 1e-5f);
    EXPECT_THROW(scene().Instantiate(PrefabRef{}, {}, {}), MissingReference);
}

TEST_F(LifecycleTest, FindByNameTagAndComponent) {
    MakeScene([](Scene& s) {
        SceneObject* a = s.CreateObject("Hero");
        a->SetTag("Player");
        a->SetLayer(10);
        s.CreateObject("Hidden")->SetActive(false);
        // Quiet is only on the child, so finding it from Hero below proves that the search goes
        // down the hierarchy.
        s.CreateObject("Gun", &a->transform())->AddComponent<Quiet>();
    });
    EXPECT_NE(scene().Find("Hero"), nullptr);
    EXPECT_EQ(scene().Find("Hidden"), nullptr);
    EXPECT_NE(scene().FindIncludingInactive("Hidden"), nullptr);
    EXPECT_EQ(scene().FindWithTag("Player")->name(), "Hero");
    EXPECT_EQ(scene().FindWithTag("Player")->layer(), 10);
    EXPECT_NE(scene().Find("Hero")->GetComponentInChildren<Quiet>(), nullptr);
    EXPECT_EQ(scene().FindObjectOfType<Quiet>()->name(), "Gun");
    EXPECT_EQ(scene().Find("Hero")->transform().Find("Gun")->gameObject().name(), "Gun");
}

TEST_F(LifecycleTest, ComponentsWithoutStepsAreNeverVisitedPerFrame) {
    // The mask keeps only the per-frame bits. Quiet overrides none of these hooks and must have
    // none set, while Recorder overrides all three.
    EXPECT_EQ(ComponentTraits<Quiet>::Hooks() & (kHookUpdate | kHookFixedUpdate | kHookLateUpdate), 0u);
    EXPECT_EQ(ComponentTraits<Recorder>::Hooks() & (kHookUpdate | kHookFixedUpdate | kHookLateUpdate),
              kHookUpdate | kHookFixedUpdate | kHookLateUpdate);
}

TEST_F(LifecycleTest, TransformHierarchyKeepsWorldPose) {
    SceneObject *p = nullptr, *c = nullptr;
    MakeScene([&](Scene& s) {
        p = s.CreateObject("p");
        c = s.CreateObject("c");
    });
    p->transform().SetPosition({10, 0, 0});
    p->transform().SetRotation(Quat::Euler(0, 90, 0));
    c->transform().SetPosition({10, 0, 5});
    // Parenting keeps the world pose and recomputes the local one. The child stays at (10, 0, 5)
    // in the world, 5 units to the side of a parent that faces +X.
    c->transform().SetParent(&p->transform());
    EXPECT_NEAR(c->transform().position().z, 5.0f, 1e-4f);
    EXPECT_NEAR(c->transform().localPosition().x, -5.0f, 1e-4f);  // +Z of the world is -X of the parent
    p->transform().Translate({0, 0, 1});  // along the parent's forward (+X world)
    // The parent moves from x = 10 to x = 11 and carries the child along.
    EXPECT_NEAR(c->transform().position().x, 11.0f, 1e-4f);
    // The child is now at (11, 0, 5), so the target lies straight along +Z.
    c->transform().LookAt({11, 0, 100});
    EXPECT_NEAR(c->transform().forward().z, 1.0f, 1e-4f);
    // Turns about the world's Y axis, taking forward from +Z to +X.
    c->transform().Rotate({0, 90, 0}, Space::World);
    EXPECT_NEAR(c->transform().forward().x, 1.0f, 1e-4f);
}

TEST_F(LifecycleTest, SettingWhatATransformHoldsIsNoMove) {
    // Physics and navigation treat a new world version as a teleport; a script that holds an
    // object still every frame must not look like one, and a real move of any size must.
    SceneObject *p = nullptr, *c = nullptr;
    MakeScene([&](Scene& s) {
        p = s.CreateObject("p");
        c = s.CreateObject("c", &p->transform());
    });
    Transform& t = p->transform();
    t.SetPositionAndRotation({1, 2, 3}, Quat::Euler(0, 30, 0));
    t.SetLocalScale({2, 2, 2});
    // Taken after the pose is set up, so the writes below are compared with a settled state. The
    // child is watched too, because a move of its parent changes its world pose.
    const uint32_t parent = t.worldVersion(), child = c->transform().worldVersion();
    t.SetPosition(t.position());
    t.SetLocalPosition(t.localPosition());
    t.SetLocalRotation(t.localRotation());
    t.SetLocalScale(t.localScale());
    EXPECT_EQ(t.worldVersion(), parent);
    EXPECT_EQ(c->transform().worldVersion(), child);
    // Each entry makes one very small change to the parent, such as 0.0001 units or a scale of
    // 2.001 instead of 2. A tolerance in the setters that swallowed such steps would fail here.
    struct Move {
        const char* what;
        std::function<void()> apply;
    } const moves[] = {
        {"position", [&] { t.SetLocalPosition(t.localPosition() + Vec3{0, 0, 1e-4f}); }},
        {"rotation", [&] { t.SetLocalRotation(t.localRotation() * Quat::Euler(0, 0.01f, 0)); }},
        {"scale", [&] { t.SetLocalScale({2, 2, 2.001f}); }},
    };
    for (const Move& m : moves) {
        // Read on the child although the parent is what moves, so the change must also reach
        // descendants. It is read anew for each move because the moves add up.
        const uint32_t before = c->transform().worldVersion();
        m.apply();
        EXPECT_NE(c->transform().worldVersion(), before) << m.what;
    }
}

}  // namespace
