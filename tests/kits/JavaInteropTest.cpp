// The java interop without a JVM: the desktop stand-in, scripted classes, proxies by method name,
// and the main thread's queue for calls that arrive on other threads.
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/kits/DesktopJavaBridge.h"
#include "engine/kits/JavaClass.h"
#include "engine/kits/MainThread.h"
#include "engine/kits/ScriptedJavaBridge.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/LogWatch.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

// Records its calls and the thread they ran on.
class Listener : public JavaProxy {
public:
    Listener() : JavaProxy("com.example.Listener") {
        Handle("onEvent", [this](const JavaArgs& args) {
            // A call without arguments, or whose first argument is not an int, is recorded as -1,
            // so seen still grows with each call and stays in step with threads.
            seen.push_back(args.empty() || !AsInt(args[0]) ? -1 : *AsInt(args[0]));
            threads.push_back(std::this_thread::get_id());
        });
        Handle("fail", [](const JavaArgs&) { throw std::runtime_error("broken handler"); });
    }
    std::vector<int> seen;
    std::vector<std::thread::id> threads;
};

// Ties the main thread's queue to the fixture's engine, so work posted from other threads runs
// when a test calls Frames. The bridge is global state, so it is cleared after each test.
class JavaInteropTest : public EngineTest {
protected:
    JavaInteropTest() { MainThread::Install(*engine_); }
    // A scripted bridge left in place would carry its classes into the next test, and
    // TheDesktopStandInReachesNoJava counts on finding the desktop bridge without setting one.
    ~JavaInteropTest() override { JavaBridge::SetCurrent(nullptr); }
};

TEST_F(JavaInteropTest, TheDesktopStandInReachesNoJava) {
    testing_support::ExpectErrorLine("Java call com.example.Api.answer(1, \"two\"): int failed: no Java on this platform");
    EXPECT_FALSE(JavaBridge::Current().available());
    EXPECT_NE(dynamic_cast<DesktopJavaBridge*>(&JavaBridge::Current()), nullptr);
    // One int and one string argument, because the logged line shows them differently: the int
    // bare, the string in quotes, followed by the result type asked for.
    JavaResult r = JavaClass("com.example.Api").CallStaticInt("answer", {1, std::string("two")});
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.integer());
    EXPECT_TRUE(log_.Contains(LogLevel::Error, "Java call com.example.Api.answer(1, \"two\"): int failed: no Java on "
                                               "this platform"));
}

TEST_F(JavaInteropTest, ScriptedClassesAnswerByNameAndCheckTheResultType) {
    testing_support::ExpectErrorLinesStartingWith("Java call com.example.");
    auto bridge = std::make_unique<ScriptedJavaBridge>();
    // Taken before the move: SetCurrent receives the ownership, and this reference stays usable
    // while the bridge is installed.
    ScriptedJavaBridge& b = *bridge;
    JavaBridge::SetCurrent(std::move(bridge));
    // Both arguments are dereferenced unchecked, so a caller must pass two ints; {2, 3} gives 5.
    b.Define("com.example.Api", "sum", [](const JavaArgs& a) -> JavaValue { return *AsInt(a[0]) + *AsInt(a[1]); });
    b.Define("com.example.Api", "name", [](const JavaArgs&) -> JavaValue { return std::string("robot"); });
    b.Define("com.example.Api", "nothing", [](const JavaArgs&) -> JavaValue { return {}; });
    b.Define("com.example.Api", "boom", [](const JavaArgs&) -> JavaValue { throw JavaException("java.io.IOException"); });
    JavaClass api("com.example.Api");

    EXPECT_EQ(api.CallStaticInt("sum", {2, 3}).integer(), 5);
    EXPECT_EQ(api.CallStaticString("name").text(), "robot");
    JavaResult null = api.CallStaticString("nothing");
    EXPECT_TRUE(null.ok);
    EXPECT_FALSE(null.text());  // Java null: answered, but no text
    EXPECT_TRUE(api.CallStatic("name").ok);  // a void call drops what was computed
    // The four calls so far, the null string among them, count as successes and must log nothing.
    EXPECT_EQ(log_.CountLevel(LogLevel::Error), 0);

    // Each failure is logged once and reported as not ok.
    EXPECT_FALSE(api.CallStaticInt("name").ok);        // wrong result type
    EXPECT_FALSE(api.CallStaticInt("nothing").ok);     // null where an int is due
    EXPECT_FALSE(api.CallStatic("missing").ok);        // no such method
    EXPECT_FALSE(JavaClass("com.example.Other").CallStatic("sum").ok);
    EXPECT_FALSE(api.CallStatic("boom").ok);
    EXPECT_EQ(log_.CountLevel(LogLevel::Error), 5);
    EXPECT_TRUE(log_.Contains(LogLevel::Error,
                              "Java call com.example.Api.boom(): void failed: threw java.io.IOException"));
    // Four successful calls and five failed ones: the bridge records a call even when the method
    // or the class is unknown.
    EXPECT_EQ(b.calls().size(), 9u);
}

TEST_F(JavaInteropTest, AProxyHandlesCallsByMethodNameOnTheMainThreadAtOnce) {
    testing_support::ExpectErrorLine("Handler of com.example.Listener.fail failed: broken handler");
    auto l = std::make_shared<Listener>();
    // Receive runs the handler before it returns when called on the main thread, so the results
    // can be checked without running a frame.
    l->Receive("onEvent", {4});
    EXPECT_EQ(l->seen, std::vector<int>{4});
    EXPECT_EQ(l->threads, std::vector<std::thread::id>{std::this_thread::get_id()});

    // Unknown methods and failing handlers are logged; nothing is thrown back at the caller.
    l->Receive("onOther", {});
    l->Receive("fail", {});
    EXPECT_TRUE(log_.Contains(LogLevel::Warning,
                              "Java called com.example.Listener.onOther, which the proxy does not handle"));
    EXPECT_TRUE(log_.Contains(LogLevel::Error, "Handler of com.example.Listener.fail failed: broken handler"));
}

TEST_F(JavaInteropTest, CallsFromAnotherThreadRunOnTheMainThreadInTheNextFrameInOrder) {
    testing_support::ExpectErrorLine("Handler of com.example.Listener.fail failed: broken handler");
    auto l = std::make_shared<Listener>();
    std::weak_ptr<Listener> watch = l;
    // The thread owns its own reference through the capture and drops it when it ends. After the
    // join and l.reset(), the queued calls are the only owners left.
    std::thread other([p = std::shared_ptr<JavaProxy>(l)] {
        for (int i = 1; i <= 3; ++i) p->Receive("onEvent", {i});
        p->Receive("fail", {});
    });
    other.join();
    l.reset();  // the queued calls keep the proxy alive
    ASSERT_FALSE(watch.expired());
    // lock() makes an owner that lasts just for this expression, so it does not keep the listener
    // alive for the expiry check below.
    EXPECT_TRUE(watch.lock()->seen.empty());
    // Three onEvent calls and one fail; none has run yet, as no frame has passed.
    EXPECT_EQ(MainThread::PendingCount(), 4u);

    Frames(1);
    EXPECT_TRUE(watch.expired());  // let go once its calls have run
    EXPECT_EQ(MainThread::PendingCount(), 0u);
    // The exception from the queued fail call is caught and logged during the frame, so it neither
    // escapes Frames nor keeps the proxy from being released.
    EXPECT_EQ(log_.CountLevel(LogLevel::Error), 1);
}

TEST_F(JavaInteropTest, QueuedCallsRunBeforeUpdateAndTheRestRunWhenOneThrows) {
    testing_support::ExpectErrorLine("A task handed to the main thread failed: bad task");
    // Leaves a mark in the shared list each frame, which shows where the queued tasks ran relative
    // to Update. The list is a local of the test, so it has to outlive the frames that update the
    // probe.
    struct Probe : Component {
        std::vector<std::string>* events = nullptr;
        void Update() override { events->push_back("Update"); }
    };
    std::vector<std::string> events;
    MakeScene([&](Scene& s) { s.CreateObject("p")->AddComponent<Probe>().events = &events; });
    Frames(1);
    // Discards the Update of the frame just run, so the indices checked later count from the first
    // queued task.
    events.clear();
    std::thread other([&] {
        MainThread::Post([&] { events.push_back("first"); });
        MainThread::Post([] { throw std::runtime_error("bad task"); });
        MainThread::Post([&] {
            events.push_back("third");
            // Posted while the queue is being emptied, so it waits for the next frame; running it
            // in the same pass would let a task that reposts itself hold up the frame for good.
            MainThread::Post([&] { events.push_back("posted while draining"); });
        });
        // Off the main thread this queues like Post, and so keeps its place behind the three
        // earlier tasks.
        MainThread::RunOrPost([&] { events.push_back("run or post"); });
    });
    other.join();
    // Reading the list here is free of races: the thread has been joined, and it only queued the
    // tasks that write to it.
    EXPECT_TRUE(events.empty());
    Frames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"first", "third", "run or post", "Update"}));
    EXPECT_TRUE(log_.Contains(LogLevel::Error, "A task handed to the main thread failed: bad task"));
    Frames(1);
    EXPECT_EQ(events.back(), "Update");
    // The first frame filled indices 0 to 3, ending with Update. The second adds this task at 4
    // and its own Update at 5, so a task posted during a drain also runs ahead of the next Update.
    EXPECT_EQ(events[4], "posted while draining");

    events.clear();
    MainThread::RunOrPost([&] { events.push_back("now"); });  // already on the main thread
    EXPECT_EQ(events, std::vector<std::string>{"now"});
}

TEST_F(JavaInteropTest, ALogLineFromAnotherThreadIsWrittenOnTheMainThread) {
    std::thread other([] { MainThread::PostLog(LogLevel::Warning, "from elsewhere"); });
    other.join();
    // Until a frame runs, the line exists only in the queue and the log is untouched by the other
    // thread.
    EXPECT_FALSE(log_.Contains(LogLevel::Warning, "from elsewhere"));
    Frames(1);
    EXPECT_TRUE(log_.Contains(LogLevel::Warning, "from elsewhere"));
}

}  // namespace
