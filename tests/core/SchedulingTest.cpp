// Timed sequences, delayed calls by name and messages by name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/LogWatch.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

// Exercises the engine's scheduling on a single host component: coroutine sequences, delayed and
// repeating calls by method name, and messages by method name. The fixture builds a scene with
// that host before each test; a test then starts some work, advances time with RunFor or Frames,
// and compares what the host recorded in its counters and step list. Strings reach member
// functions through the method table defined after the class. Time scale is global engine state,
// so a test that changes it affects whatever runs until it is set again.
class Host : public Component {
public:
    int pings = 0;
    float lastDamage = 0;
    std::vector<std::string> steps;
    void Ping() { ++pings; }
    // Adds up instead of storing, so a message delivered twice would show as 60, not 30. The
    // spelling has to match the string passed to SendMessage.
    void RecieveDamage(float amount) { lastDamage += amount; }
    GS_METHODS();
};
// Only methods listed here can be found by name. GS_M lists one without an argument, GS_MF one
// that takes a float.
GS_DEFINE_METHODS(Host, Component, GS_M(Host, Ping), GS_MF(Host, RecieveDamage))

class SchedulingTest : public EngineTest {
protected:
    // Plain pointers to things the scene owns. The tests that destroy obj read neither pointer
    // afterwards.
    Host* host = nullptr;
    SceneObject* obj = nullptr;
    void SetUp() override {
        MakeScene([&](Scene& s) {
            obj = s.CreateObject("host");
            host = &obj->AddComponent<Host>();
        });
        Frames(1);
    }
};

// The coroutine keeps h as a reference, so the host must outlive the wait, while the other two
// parameters are copied. One recorded step means it is still waiting, two mean it has finished.
Sequence WaitThenNote(Host& h, float seconds, bool real) {
    h.steps.push_back("begin");
    if (real)
        co_await WaitRealSeconds(seconds);
    else
        co_await WaitSeconds(seconds);
    h.steps.push_back("end");
}

TEST_F(SchedulingTest, SequenceRunsToItsFirstWaitAtOnce) {
    host->StartSequence(WaitThenNote(*host, 1.0f, false));
    EXPECT_EQ(host->steps, (std::vector<std::string>{"begin"}));
    // The wait is 1.0 s. After 0.95 s it must still hold, and after 1.05 s it must be over, so
    // frame rounding does not decide the result.
    RunFor(0.95f);
    EXPECT_EQ(host->steps.size(), 1u);
    RunFor(0.1f);
    EXPECT_EQ(host->steps, (std::vector<std::string>{"begin", "end"}));
}

TEST_F(SchedulingTest, ScaledWaitsStandStillAtTimeScaleZeroButRealWaitsGoOn) {
    host->StartSequence(WaitThenNote(*host, 0.5f, false));
    // The first sequence is already inside its scaled wait when time stops, so this tests a wait
    // frozen midway, not one started at zero.
    Time::SetTimeScale(0.0f);
    SceneObject* second = scene().CreateObject("second");
    Host& realHost = second->AddComponent<Host>();
    realHost.StartSequence(WaitThenNote(realHost, 0.5f, true));
    RunFor(2.0f);
    EXPECT_EQ(host->steps.size(), 1u);
    EXPECT_EQ(realHost.steps, (std::vector<std::string>{"begin", "end"}));
    Time::SetTimeScale(1.0f);
    // None of the 0.5 s passed while the scale was zero, so the wait still needs all of it; 0.6 s
    // covers that.
    RunFor(0.6f);
    EXPECT_EQ(host->steps.size(), 2u);
}

TEST_F(SchedulingTest, SequenceStopsWithItsObjectButNotWithItsComponent) {
    host->StartSequence(WaitThenNote(*host, 0.5f, false));
    host->SetEnabled(false);
    RunFor(0.6f);
    EXPECT_EQ(host->steps.size(), 2u) << "disabling the component alone keeps it running";

    host->steps.clear();
    host->SetEnabled(true);
    host->StartSequence(WaitThenNote(*host, 0.5f, false));
    // There is no frame between the two calls, so the sequence has to stop inside SetActive(false)
    // itself, and activating the object again must not resume it.
    obj->SetActive(false);
    obj->SetActive(true);
    RunFor(0.6f);
    EXPECT_EQ(host->steps, (std::vector<std::string>{"begin"})) << "deactivation stops it";
    EXPECT_EQ(scene().RunningSequenceCount(), 0u);
}

TEST_F(SchedulingTest, SequenceStopsWhenItsObjectIsDestroyed) {
    int ended = 0;
    // The counter comes in as a parameter because a coroutine keeps its parameters, while a
    // lambda's captures live in the lambda object and go with it.
    auto seq = [](int& e) -> Sequence {
        co_await WaitSeconds(0.2f);
        ++e;
    };
    host->StartSequence(seq(ended));
    SceneObject::Destroy(obj);
    RunFor(0.5f);
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(scene().RunningSequenceCount(), 0u);
}

TEST_F(SchedulingTest, NestedSequencesAndConditions) {
    bool go = false;
    std::vector<int> order;
    auto inner = [](std::vector<int>& o) -> Sequence {
        o.push_back(2);
        co_await NextFrame();
        o.push_back(3);
    };
    auto outer = [&](std::vector<int>& o) -> Sequence {
        o.push_back(1);
        Sequence nested = inner(o);
        co_await nested;
        o.push_back(4);
        Until ready([&] { return go; });
        co_await ready;
        o.push_back(5);
    };
    host->StartSequence(outer(order));
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    Frames(1);
    // The frame that ends the inner sequence also resumes the outer one, so 3 and 4 arrive
    // together.
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
    Frames(3);
    EXPECT_EQ(order.size(), 4u);
    go = true;
    Frames(1);
    EXPECT_EQ(order.back(), 5);
}

TEST_F(SchedulingTest, ReusableWaitWaitsAfreshEachTime) {
    int ticks = 0;
    auto loop = [](int& t) -> Sequence {
        // One wait object serves the whole loop. If it stayed finished after its first use, the
        // loop would no longer pause.
        WaitSeconds wait(0.25f);
        for (;;) {
            ++t;
            co_await wait;
        }
    };
    host->StartSequence(loop(ticks));
    RunFor(1.0f);
    EXPECT_EQ(ticks, 5);  // at 0, 0.25, 0.5, 0.75, 1.0
}

TEST_F(SchedulingTest, ZeroWaitTicksOncePerFrame) {
    int ticks = 0;
    auto loop = [](int& t) -> Sequence {
        for (;;) {
            ++t;
            // Even a wait of zero has to give the frame back, or this endless loop would not
            // return.
            co_await WaitSeconds(0.0f);
        }
    };
    host->StartSequence(loop(ticks));
    Frames(10);
    // One tick on starting plus one for each of the 10 frames.
    EXPECT_EQ(ticks, 11);
}

TEST_F(SchedulingTest, MissingReferenceInsideASequenceIsLoggedAndEndsIt) {
    testing_support::ExpectErrorLine("MissingReference in host (Host.sequence): The reference to a engine::SceneObject is missing or its object was destroyed");
    auto broken = [](Ref<SceneObject> none) -> Sequence {
        // Waiting first moves the failure out of StartSequence and into a later frame.
        co_await NextFrame();
        none->SetActive(false);
    };
    host->StartSequence(broken(Ref<SceneObject>{}));
    Frames(2);
    EXPECT_EQ(log_.CountLevel(LogLevel::Error), 1);
    EXPECT_EQ(scene().RunningSequenceCount(), 0u);
}

TEST_F(SchedulingTest, DelayedCallsCancelByNameAndReportPending) {
    host->Invoke("Ping", 0.5f);
    host->Invoke("Ping", 0.7f);
    EXPECT_TRUE(host->IsInvoking("Ping"));
    // At 0.55 s the first call is due and the one at 0.7 s is not, so one ping is counted and the
    // name is still pending.
    RunFor(0.55f);
    EXPECT_EQ(host->pings, 1);
    EXPECT_TRUE(host->IsInvoking("Ping"));
    host->CancelInvoke("Ping");
    EXPECT_FALSE(host->IsInvoking("Ping"));
    RunFor(1.0f);
    EXPECT_EQ(host->pings, 1);
}

TEST_F(SchedulingTest, RepeatingCallRunsAtItsIntervalUntilCancelled) {
    host->InvokeRepeating("Ping", 0.0f, 1.0f);
    Frames(1);
    EXPECT_EQ(host->pings, 1);
    RunFor(3.0f);
    // Three more calls, about one second apart, follow the first: 1 + 3 = 4.
    EXPECT_EQ(host->pings, 4);
    host->CancelInvoke();
    RunFor(3.0f);
    EXPECT_EQ(host->pings, 4);
}

TEST_F(SchedulingTest, RepeatingCallStopsAtTimeScaleZero) {
    host->InvokeRepeating("Ping", 0.0f, 1.0f);
    Frames(1);
    Time::SetTimeScale(0.0f);
    RunFor(5.0f);
    EXPECT_EQ(host->pings, 1);
}

TEST_F(SchedulingTest, DelayedCallDiesWithItsComponent) {
    host->Invoke("Ping", 0.1f);
    SceneObject::Destroy(obj);
    RunFor(0.5f);
    // The host is gone, so its ping count cannot be read; the check is that no error came from the
    // dropped call.
    EXPECT_EQ(log_.CountLevel(LogLevel::Error), 0);
}

TEST_F(SchedulingTest, UnknownNameIsAnError) {
    testing_support::ExpectErrorLine("Trying to Invoke method: Host.Pong couldn't be called.");
    host->Invoke("Pong", 0.1f);
    // No frame has run yet, so the error must come from Invoke itself and not when the delay ends.
    EXPECT_EQ(log_.CountLevel(LogLevel::Error), 1);
    EXPECT_FALSE(host->IsInvoking("Pong"));
}

TEST_F(SchedulingTest, MessagesReachEveryPublisherAndNeedNoReceiver) {
    Host& second = obj->AddComponent<Host>();
    Component::SendMessage(*obj, "RecieveDamage", 30.0f);
    EXPECT_FLOAT_EQ(host->lastDamage, 30.0f);
    EXPECT_FLOAT_EQ(second.lastDamage, 30.0f);
    SceneObject* bare = scene().CreateObject("bare");
    Component::SendMessage(*bare, "RecieveDamage", 30.0f);  // nobody listens: fine
    Component::SendMessage(*obj, "Ping", 1.0f);             // a no-argument operation ignores the value
    EXPECT_EQ(host->pings, 1);
    EXPECT_EQ(log_.CountLevel(LogLevel::Error), 0);
}

TEST_F(SchedulingTest, DerivedTableKeepsTheBaseOperations) {
    struct Derived : Host {
        int pongs = 0;
        void Pong() { ++pongs; }
    };
    // Defined inline: a local class cannot use the out-of-line macro.
    static const MethodTable table(&Host::StaticMethods(), {GS_M(Derived, Pong)});
    // Ping is listed only in the base table and Pong only in the derived one, so finding both
    // shows that the lookup goes on into the base.
    EXPECT_NE(table.Find("Ping"), nullptr);
    EXPECT_NE(table.Find("Pong"), nullptr);
    EXPECT_EQ(table.Find("Nope"), nullptr);
}

}  // namespace
