// The java interop over a real JVM (GS_JNI builds): the partner facade against the Java test
// double of "com.orv.mini_game.JSBridge", compiled with the build from java/testdouble/.
#ifdef GS_JNI

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "engine/kits/JavaClass.h"
#include "engine/kits/JniJavaBridge.h"
#include "engine/kits/MainThread.h"
#include "services/Sdk.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/LogWatch.h"

using namespace engine;
using Orv::AdState;
using Orv::Sdk;
using testing_support::EngineTest;

// The VM lives as long as the process and never frees what it allocated for itself.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions() { return "leak:libjvm.so\nleak:libjava.so\n"; }
#endif

namespace {

// One VM per process, started by the first test that needs it; -Xcheck:jni reports misuse of JNI.
JavaVM* TestVm(std::string* error) {
    // Both statics are set up once, in this order, so the text exists before StartVm is given its
    // address. It outlives the first call, so when the start fails each later test reports the
    // same reason without trying again.
    static std::string why;
    static JavaVM* vm = JniJavaBridge::StartVm({GS_JAVA_CLASS_PATH}, {"-Xcheck:jni", "-Xrs"}, &why);
    *error = why;
    return vm;
}

class JniBridgeTest : public EngineTest {
protected:
    // The VM and the double's static Java state outlive a single test, so each test installs its
    // own bridge and then has the double forget what the previous test set. The bridge must be
    // current before Double() is used, because JavaClass calls go through it.
    void SetUp() override {
        std::string error;
        JavaVM* vm = TestVm(&error);
        ASSERT_NE(vm, nullptr) << error;
        MainThread::Install(*engine_);
        JavaBridge::SetCurrent(std::make_unique<JniJavaBridge>(vm));
        // The last log line is added to the failure message, as the bridge itself only answers
        // whether it is available.
        ASSERT_TRUE(JavaBridge::Current().available()) << (log_.Lines().empty() ? "" : log_.Lines().back().text);
        ASSERT_TRUE(Double().CallStatic("testReset").ok);
    }
    // The order matters: the reporting thread is joined first so it can queue nothing more, then a
    // frame runs what is queued while the recorder's vectors still exist, and only then is the
    // bridge removed, since the join itself needs it.
    void TearDown() override {
        Double().CallStatic("testReset");  // joins the double's reporting thread
        Frames(1);                         // runs what it reported meanwhile
        JavaBridge::SetCurrent(nullptr);
    }

    static JavaClass Double() { return JavaClass(Sdk::CLASS_NAME); }
    // Stores the thread next to each state, so a test can check where a report was handled as well
    // as what it said. The callback holds a pointer to the fixture and must not run after the
    // fixture has ended.
    Orv::AdCallback Recorder() {
        return [this](AdState s) {
            results.push_back(s);
            threads.push_back(std::this_thread::get_id());
        };
    }
    int Errors() const { return log_.CountLevel(LogLevel::Error); }

    std::vector<AdState> results;
    std::vector<std::thread::id> threads;
};

TEST_F(JniBridgeTest, TheTestDoubleAnswersThroughTheJvm) {
    struct Case {
        int answer;
        Orv::Channel channel;
    };
    // Accepted and refused answers alternate, so a channel kept from an earlier call would show
    // up: after 2 reads as OPPO, 4 has to read as NO, and after -1 the answer 3 has to read as
    // VIVO.
    for (Case c : {Case{2, Orv::Channel::OPPO}, Case{4, Orv::Channel::NO}, Case{-1, Orv::Channel::NO},
                   Case{3, Orv::Channel::VIVO}}) {
        ASSERT_TRUE(Double().CallStatic("testSetChannel", {c.answer}).ok);
        EXPECT_EQ(Sdk::getChannel(), c.channel) << c.answer;
    }
    EXPECT_EQ(Sdk::getServiceEmail(), "");  // Java null
    Double().CallStatic("testSetServiceEmail", {std::string("客服 kefu@example.com")});
    EXPECT_EQ(Sdk::getServiceEmail(), "客服 kefu@example.com");

    Double().CallStatic("testSetScreenSize", {std::string("1080x2340")});
    EXPECT_EQ(Sdk::getScreenSize(), Orv::Size(1080, 2340));

    // The default passed is true, yet false comes back: a null answer reads as false and does not
    // select the default.
    EXPECT_FALSE(Sdk::getRemoteData(Orv::RemoteDataKey::is_shen_he, true));  // missing answer
    // The default passed is the opposite of the expected value, so a case passes only if the
    // answer itself was converted. For "0" the default is true and the result must be false.
    for (auto [answer, expected] : {std::pair{"1", true}, std::pair{"0", false}, std::pair{"TRUE", true}}) {
        Double().CallStatic("testSetRemoteData", {std::string("is_shen_he"), std::string(answer)});
        EXPECT_EQ(Sdk::getRemoteData(Orv::RemoteDataKey::is_shen_he, !expected), expected) << answer;
    }
    EXPECT_TRUE(log_.Contains(LogLevel::Info, "ORV_GAME getRemoteData key: is_shen_he, data: TRUE"));
    EXPECT_EQ(Errors(), 0);
}

TEST_F(JniBridgeTest, AdvertRequestsPassIntsAndTheProxyAndResultsComeBackThroughOnResult) {
    Sdk::showVideo(Recorder());  // the double reports at once, on this thread
    EXPECT_EQ(results, (std::vector<AdState>{AdState::SHOW, AdState::CLOSE, AdState::SUCC}));
    EXPECT_EQ(Double().CallStaticString("testLastCall").text(), "showVideo");

    results.clear();
    // showInner goes to Java only when the channel is a known one, so 2 is set first; with NO it
    // would take the fallback and answer ERROR.
    Double().CallStatic("testSetChannel", {2});
    Sdk::showInner(10, 20, 300, 400, Recorder());  // reports 7 (dropped), then CLICK
    EXPECT_EQ(Double().CallStaticString("testLastCall").text(), "showTempInner 10,20,300,400");
    EXPECT_EQ(results, std::vector<AdState>{AdState::CLICK});

    Sdk::hideBanner();
    EXPECT_EQ(Double().CallStaticString("testLastCall").text(), "hideBanner");
    // This line is written by the fallback of hideBanner, so its absence shows that the Java call
    // was taken as successful.
    EXPECT_FALSE(log_.Contains(LogLevel::Info, "ORV_GAME 隐藏Banner"));
    EXPECT_EQ(Errors(), 0);
}

TEST_F(JniBridgeTest, ACallbackFromAJavaThreadArrivesOnTheMainThreadInTheNextFrame) {
    Sdk::showInter(Recorder());
    // Without the join the two checks below would race with the Java thread. After it both reports
    // are queued, and no frame has run yet to deliver them.
    ASSERT_TRUE(Double().CallStatic("testJoin").ok);  // the double's thread has reported and ended
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(MainThread::PendingCount(), 2u);
    Frames(1);
    EXPECT_EQ(results, (std::vector<AdState>{AdState::SHOW, AdState::CLOSE}));
    // One entry per report: both SHOW and CLOSE ran on the thread that drives the frames, not on
    // the Java thread that sent them.
    EXPECT_EQ(threads, (std::vector<std::thread::id>{std::this_thread::get_id(), std::this_thread::get_id()}));
    EXPECT_EQ(Errors(), 0);
}

TEST_F(JniBridgeTest, JavaExceptionsAndMissingClassesOrMethodsAreLoggedAndTakeTheFallback) {
    // The prefix stops at the package because the failures below name two classes, the double's
    // and com.orv.NoSuchClass.
    testing_support::ExpectErrorLinesStartingWith("Java call com.orv.");
    // showInterVideo asks for the channel first. Without a known one it would answer ERROR from
    // the fallback and the throwing Java method would not be reached.
    Double().CallStatic("testSetChannel", {2});
    Sdk::showInterVideo(Recorder());  // the double throws
    EXPECT_EQ(results, std::vector<AdState>{AdState::ERROR});
    ASSERT_EQ(Errors(), 1);
    EXPECT_NE(log_.Lines().back().text.find("java.lang.IllegalStateException: no interstitial video loaded"),
              std::string::npos)
        << log_.Lines().back().text;

    EXPECT_FALSE(JavaClass("com.orv.NoSuchClass").CallStatic("anything").ok);
    EXPECT_NE(log_.Lines().back().text.find("class not found"), std::string::npos) << log_.Lines().back().text;
    // JNI finds a static method by name and signature together. Asking for an int looks up ()I,
    // which does not match a method returning a String, so the lookup fails before anything is
    // called.
    EXPECT_FALSE(Double().CallStaticInt("getServiceEmail").ok);  // exists, but answers a String
    EXPECT_NE(log_.Lines().back().text.find("no static method getServiceEmail()I"), std::string::npos);
    // The same rule applies to arguments: a string gives another signature than the int that
    // testSetChannel takes.
    EXPECT_FALSE(Double().CallStatic("testSetChannel", {std::string("2")}).ok);
    // One error from the exception and one from each of the three failed calls since.
    EXPECT_EQ(Errors(), 4);

    // Nothing is left pending in the VM: the next calls work.
    Double().CallStatic("testSetChannel", {1});
    // JNI forbids most calls while an exception is pending, so a right answer here shows that the
    // earlier failures were cleared.
    EXPECT_EQ(Sdk::getChannel(), Orv::Channel::MI);
    EXPECT_EQ(Errors(), 4);
}

TEST_F(JniBridgeTest, StringsCrossIntactAndBadUtf8BecomesAReplacementCharacter) {
    struct Case {
        std::string sent;
        std::string back;
    };
    // The length 10 keeps the zero byte and the six letters after it, which a plain literal would
    // lose. Bad bytes are not replaced one for one in every case: the two bytes of a cut-off
    // character give two replacement characters, while the three bytes of an encoded surrogate
    // give one.
    for (const Case& c : {Case{"", ""}, Case{"plain", "plain"}, Case{"展示插屏", "展示插屏"},
                          Case{"emoji \xF0\x9F\x9A\x97 car", "emoji \xF0\x9F\x9A\x97 car"},
                          Case{std::string("nul\0inside", 10), std::string("nul\0inside", 10)},
                          Case{"bad \xFF byte", "bad \xEF\xBF\xBD byte"},
                          Case{"cut \xE5\xB1", "cut \xEF\xBF\xBD\xEF\xBF\xBD"},
                          Case{"surrogate \xED\xA0\x80", "surrogate \xEF\xBF\xBD"}}) {
        JavaResult r = Double().CallStaticString("testEcho", {c.sent});
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.text(), c.back);
    }
}

TEST_F(JniBridgeTest, ANativeThreadIsAttachedToCallJava) {
    std::optional<std::string> answer;
    // The answer is written on the other thread and read only after join, so it needs no lock.
    // Being optional, it also fails the comparison if the thread stored nothing.
    std::thread other([&] { answer = Double().CallStaticString("testEcho", {std::string("from a native thread")}).text(); });
    other.join();
    EXPECT_EQ(answer, "from a native thread");
    Frames(1);
    EXPECT_EQ(Errors(), 0);
}

TEST_F(JniBridgeTest, ProxiesAreLetGoWhenJavaCollectsThem) {
    for (int i = 0; i < 20; ++i) Sdk::showVideo(nullptr);
    // At least one and not 20, because the collector may already have taken some proxies during
    // the loop.
    EXPECT_GE(JniJavaBridge::HeldProxyCount(), 1u);
    // Collection runs on the VM's own threads; the game's objects end on the main thread.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Two counts have to reach zero: the proxies held for Java and the live native objects. The
    // deadline makes a leak end in the failed checks below, not in an endless loop.
    while ((JniJavaBridge::HeldProxyCount() > 0 || JavaProxy::LiveCount() > 0) &&
           std::chrono::steady_clock::now() < deadline) {
        // A collection request need not free everything at once, so it is repeated with a short
        // pause, and each frame lets the main thread finish what was released.
        Double().CallStatic("testGc");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        Frames(1);
    }
    EXPECT_EQ(JniJavaBridge::HeldProxyCount(), 0u);
    EXPECT_EQ(JavaProxy::LiveCount(), 0);  // nothing else holds one
}

}  // namespace

#endif  // GS_JNI
