// The partner SDK facade: fallbacks off Android, the Java calls on it, results through the proxy,
// the channel, screen size and remote data conversions, and the helpers.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/kits/JavaBridge.h"
#include "engine/kits/MainThread.h"
#include "engine/render/Screen.h"
#include "services/NativeCallback.h"
#include "services/Sdk.h"
#include "services/Utils.h"
#include "tests/services/PartnerDouble.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/LogWatch.h"

using namespace engine;
using Orv::AdState;
using Orv::Channel;
using Orv::RemoteDataKey;
using Orv::Sdk;
using testing_support::EngineTest;
using testing_support::PartnerDouble;

namespace {

// Off Android is the starting state of each test here: no java bridge is installed. A test that
// wants the Android side creates a PartnerDouble, which installs a scripted bridge and takes it
// away again when it goes out of scope.
class SdkTest : public EngineTest {
protected:
    SdkTest() {
        JavaBridge::SetCurrent(nullptr);
        MainThread::Install(*engine_);
        // A known size makes the screen size fallback checkable: a refused or absent answer has to
        // read as 800 by 600.
        Screen::SetSize(800, 600);
    }
    ~SdkTest() override {
        JavaBridge::SetCurrent(nullptr);
        Screen::Reset();
    }

    // A callback that records what it gets, and how many log lines were written before.
    Orv::AdCallback Recorder() {
        // The log size at the moment of the call shows the order of the two effects. If a fallback
        // logs one line and then answers, the recorded value is 1; answering first would record 0.
        return [this](AdState s) {
            results.push_back(s);
            logsAtCallback.push_back(log_.Lines().size());
        };
    }
    std::vector<std::string> Logs() const {
        std::vector<std::string> out;
        for (const auto& l : log_.Lines()) out.push_back(l.text);
        return out;
    }

    std::vector<AdState> results;
    std::vector<size_t> logsAtCallback;
};

// One row per facade operation with what its fallback does, so the same table serves the tests
// with and without a callback.
struct Operation {
    const char* name;
    std::function<void(Orv::AdCallback)> run;
    std::vector<std::string> logs;  // written before the callback
    // False for operations that take no callback; their row ignores the one it is given.
    bool answersError;
};

// The log texts are part of the expected behaviour and are compared exactly. An empty list means
// that the fallback writes nothing, as for showVideo, which still answers ERROR.
std::vector<Operation> AllOperations() {
    return {
        {"showVideo", [](Orv::AdCallback cb) { Sdk::showVideo(cb); }, {}, true},
        {"showBanner", [](Orv::AdCallback cb) { Sdk::showBanner(cb); }, {"ORV_GAME 展示Banner"}, true},
        {"hideBanner", [](Orv::AdCallback) { Sdk::hideBanner(); }, {"ORV_GAME 隐藏Banner"}, false},
        {"showInter", [](Orv::AdCallback cb) { Sdk::showInter(cb); }, {"展示插屏"}, true},
        {"hideInter", [](Orv::AdCallback) { Sdk::hideInter(); }, {"ORV_GAME 隐藏插屏"}, false},
        {"showInterVideo", [](Orv::AdCallback cb) { Sdk::showInterVideo(cb); }, {}, true},
        {"showInner", [](Orv::AdCallback cb) { Sdk::showInner(1, 2, 3, 4, cb); }, {"ORV_GAME 展示大图"}, true},
        {"hideInner", [](Orv::AdCallback) { Sdk::hideInner(); }, {"ORV_GAME 隐藏大图"}, false},
        {"showPrivacy", [](Orv::AdCallback) { Sdk::showPrivacy(); }, {}, false},
        {"showMoreGame", [](Orv::AdCallback) { Sdk::showMoreGame(); }, {}, false},
    };
}

TEST_F(SdkTest, OffAndroidEveryOperationTakesItsFallbackAtOnce) {
    for (const Operation& op : AllOperations()) {
        // Cleared for each row, as the log and the recorder belong to the whole test and the rows
        // are compared as complete lists.
        log_.Clear();
        results.clear();
        logsAtCallback.clear();
        op.run(Recorder());
        // Answered before the request returned, after the fallback's log line.
        EXPECT_EQ(Logs(), op.logs) << op.name;
        if (op.answersError) {
            EXPECT_EQ(results, std::vector<AdState>{AdState::ERROR}) << op.name;
            // The callback must have seen all of the fallback's lines, so an operation with one
            // line records 1 and one without records 0.
            EXPECT_EQ(logsAtCallback, std::vector<size_t>{op.logs.size()}) << op.name;
        } else {
            EXPECT_TRUE(results.empty()) << op.name;
        }
    }
}

TEST_F(SdkTest, OffAndroidWithAnEmptyCallbackNothingIsInvoked) {
    for (const Operation& op : AllOperations()) {
        log_.Clear();
        // The fallback still writes its log lines; only the answer is left out.
        op.run(nullptr);
        EXPECT_EQ(Logs(), op.logs) << op.name;
    }
}

TEST_F(SdkTest, OffAndroidQueriesAnswerTheirFallbacks) {
    EXPECT_EQ(Sdk::getChannel(), Channel::NO);
    EXPECT_EQ(Sdk::getServiceEmail(), "");
    EXPECT_EQ(Sdk::getScreenSize(), Orv::Size(800, 600));
    EXPECT_TRUE(Sdk::getRemoteData(RemoteDataKey::is_shen_he, true));
    EXPECT_FALSE(Sdk::getRemoteData(RemoteDataKey::is_shen_he, false));
    // The type is named because these two fallbacks are not meant to be deduced from the default:
    // a plain "d", for example, would be deduced as a character pointer.
    EXPECT_EQ(Sdk::getRemoteData<int32_t>(RemoteDataKey::is_shield_area, 42), 42);
    EXPECT_EQ(Sdk::getRemoteData<std::string>(RemoteDataKey::is_shield_area, "d"), "d");
    // No Java was touched (the stand-in logs an error for any call) and nothing else was logged.
    EXPECT_TRUE(log_.Lines().empty());
}

TEST_F(SdkTest, ChannelAnswersOutsideOneToThreeReadAsNo) {
    PartnerDouble partner;
    struct Case {
        int answer;
        Channel expected;
    };
    // Only 1, 2 and 3 name a channel. The values next to that range, 0 and 4, and the lowest int
    // all read as NO, so an unexpected answer can never become an invalid enum value.
    for (Case c : {Case{0, Channel::NO}, Case{1, Channel::MI}, Case{2, Channel::OPPO}, Case{3, Channel::VIVO},
                   Case{4, Channel::NO}, Case{-1, Channel::NO}, Case{INT_MIN, Channel::NO}}) {
        partner.channel = c.answer;
        EXPECT_EQ(Sdk::getChannel(), c.expected) << "answer " << c.answer;
    }
    // Asked again on every call, never cached.
    EXPECT_EQ(partner.CountOf("getChannel"), 7);
}

TEST_F(SdkTest, ChannelGatedRequestsAskTheChannelOnceAndCallJavaOnAChannel) {
    PartnerDouble partner;
    // Any known channel would do; 2 reads as OPPO and opens the way to the Java request.
    partner.channel = 2;
    Sdk::showBanner(Recorder());
    Sdk::showInterVideo(Recorder());
    Sdk::showInner(10, 20, 300, 400, Recorder());
    // Each request asks for the channel immediately before its own Java call, and showInner goes
    // out under the Java name showTempInner.
    EXPECT_EQ(partner.Methods(), (std::vector<std::string>{"getChannel", "showBanner", "getChannel", "showInterVideo",
                                                           "getChannel", "showTempInner"}));
    // The four ints in order, then a proxy of the partner's callback interface.
    const auto& inner = partner.bridge().calls().back().args;
    // Four ints and the proxy. The order matters because the Java method takes them by position,
    // and distinct values reveal two that were swapped.
    ASSERT_EQ(inner.size(), 5u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(*AsInt(inner[i]), (std::vector<int>{10, 20, 300, 400}[i]));
    auto* proxy = std::get_if<std::shared_ptr<JavaProxy>>(&inner[4]);
    ASSERT_TRUE(proxy && *proxy);
    // The Java side recognises the callback by this interface name, so it has to match exactly.
    EXPECT_EQ((*proxy)->interfaceName(), "com.orv.Interface.NativeCallback");
    // A new proxy for every request; nothing answered yet, no fallback taken.
    EXPECT_EQ(partner.proxies.size(), 3u);
    // Sharing one proxy would send the results of one advert to the callback of another.
    EXPECT_NE(partner.proxies[0], partner.proxies[1]);
    EXPECT_TRUE(results.empty());
    EXPECT_TRUE(log_.Lines().empty());

    partner.channel = 0;  // Android, but no channel: the fallbacks, without the Java request
    // Starts the list afresh so that only the requests below are compared. The reference inner
    // points into that list and must not be used from here on.
    partner.bridge().ClearCalls();
    Sdk::showBanner(Recorder());
    Sdk::showInner(0, 0, 1, 1, Recorder());
    EXPECT_EQ(partner.Methods(), (std::vector<std::string>{"getChannel", "getChannel"}));
    EXPECT_EQ(Logs(), (std::vector<std::string>{"ORV_GAME 展示Banner", "ORV_GAME 展示大图"}));
    // With a java bridge but no channel the answer is the same as off Android: the log line, then
    // ERROR, before the request returns.
    EXPECT_EQ(results, (std::vector<AdState>{AdState::ERROR, AdState::ERROR}));
}

TEST_F(SdkTest, OnAndroidEachOperationCallsItsJavaMethod) {
    // The double's channel stays at 0, yet all these calls reach Java: unlike the banner,
    // interstitial video and inner adverts, they do not ask for a channel first, and no getChannel
    // appears in the list.
    PartnerDouble partner;
    Sdk::showVideo(nullptr);
    Sdk::hideBanner();
    Sdk::showInter(nullptr);
    Sdk::hideInter();
    Sdk::hideInner();
    Sdk::showPrivacy();
    Sdk::showMoreGame();
    // Two Java names differ from the facade's: hideInner calls hideTempInner and showMoreGame
    // calls jumpLeisureSubject.
    EXPECT_EQ(partner.Methods(), (std::vector<std::string>{"showVideo", "hideBanner", "showInter", "hideInter",
                                                           "hideTempInner", "showPrivacy", "jumpLeisureSubject"}));
    // Only the interstitial's own log; the hide operations log only in their fallbacks.
    EXPECT_EQ(Logs(), std::vector<std::string>{"展示插屏"});
}

TEST_F(SdkTest, ResultsOfOneRequestReachTheCallbackInOrder) {
    PartnerDouble partner;
    Sdk::showVideo(Recorder());
    // Checked with ASSERT because the lines below index into the list.
    ASSERT_EQ(partner.proxies.size(), 1u);
    EXPECT_TRUE(results.empty());  // results come later, from the Java side
    // One proxy can report several times. The values are out of numeric order, so the result shows
    // that they are passed on as they arrive: 2, 4, 3, 1 become SHOW, CLICK, CLOSE, SUCC.
    for (int r : {2, 4, 3, 1}) partner.proxies[0]->Receive("onResult", {r});
    EXPECT_EQ(results, (std::vector<AdState>{AdState::SHOW, AdState::CLICK, AdState::CLOSE, AdState::SUCC}));
}

TEST_F(SdkTest, OnResultForwardsTheMatchingStateAndDropsOthers) {
    struct Case {
        int value;
        std::vector<AdState> forwarded;
    };
    // The values 0 to 4 each have a state. 5 is the first one past them, and together with 7 and
    // -1 it must give no call at all, not ERROR.
    for (const Case& c : {Case{0, {AdState::ERROR}}, Case{1, {AdState::SUCC}}, Case{2, {AdState::SHOW}},
                          Case{3, {AdState::CLOSE}}, Case{4, {AdState::CLICK}}, Case{7, {}}, Case{-1, {}},
                          Case{5, {}}}) {
        results.clear();
        game::NativeCallback cb;
        cb.setListener(Recorder());
        cb.onResult(c.value);
        EXPECT_EQ(results, c.forwarded) << "onResult(" << c.value << ")";
        // Reports may come for a request made without a callback, so each value is also tried with
        // no listener set.
        game::NativeCallback empty;  // no listener: nothing happens
        empty.onResult(c.value);
    }
    // A call with the wrong arguments is logged and dropped, never forwarded.
    auto cb = std::make_shared<game::NativeCallback>();
    cb->setListener(Recorder());
    results.clear();
    // The text "3" is not converted to the int 3, which would have been CLOSE. Together with the
    // unknown method name on the next line this gives the two warnings counted below.
    cb->Receive("onResult", {std::string("3")});
    cb->Receive("onClose", {});
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(log_.CountLevel(LogLevel::Warning), 2);
}

TEST_F(SdkTest, AFailedJavaCallIsLoggedAndTakesTheFallback) {
    testing_support::ExpectErrorLinesStartingWith("Java call com.orv.mini_game.JSBridge.");
    PartnerDouble partner;
    // Defining a method again replaces the double's own handler, so the call now fails inside Java
    // while the bridge itself stays available.
    partner.bridge().Define(Sdk::CLASS_NAME, "showVideo",
                            [](const JavaArgs&) -> JavaValue { throw JavaException("java.lang.IllegalStateException"); });
    partner.bridge().Define(Sdk::CLASS_NAME, "hideBanner",
                            [](const JavaArgs&) -> JavaValue { throw JavaException("java.lang.NullPointerException"); });
    // The text "2" would be OPPO if it were converted. An answer of the wrong type counts as a
    // failed call instead, and the channel reads as NO.
    partner.bridge().Define(Sdk::CLASS_NAME, "getChannel", [](const JavaArgs&) -> JavaValue { return std::string("2"); });
    Sdk::showVideo(Recorder());
    Sdk::hideBanner();
    EXPECT_EQ(Sdk::getChannel(), Channel::NO);  // answered a string where an int was due
    // Just one ERROR: showVideo answers it from its fallback, and hideBanner has no callback to
    // tell.
    EXPECT_EQ(results, std::vector<AdState>{AdState::ERROR});
    EXPECT_TRUE(log_.Contains(LogLevel::Info, "ORV_GAME 隐藏Banner"));
    // One error line for each of the three failed calls.
    EXPECT_EQ(log_.CountLevel(LogLevel::Error), 3);
}

TEST_F(SdkTest, ServiceEmailIsTheAnswerOrEmpty) {
    PartnerDouble partner;
    partner.serviceEmail = "kefu@example.com";
    EXPECT_EQ(Sdk::getServiceEmail(), "kefu@example.com");
    // A Java null and an empty text give the same result, so a caller cannot tell them apart.
    partner.serviceEmail.reset();
    EXPECT_EQ(Sdk::getServiceEmail(), "");
    partner.serviceEmail = "";
    EXPECT_EQ(Sdk::getServiceEmail(), "");
}

// The answer is used only if both parts are positive ints around a single lower-case x. No answer
// or an empty one falls back quietly; a text that cannot be used falls back with a warning.
TEST_F(SdkTest, ScreenSizeIsTwoNumbersJoinedByXElseTheEngineSize) {
    PartnerDouble partner;
    struct Case {
        std::optional<std::string> answer;
        Orv::Size expected;
        bool warns;
    };
    const Orv::Size engineSize(800, 600);
    // Spaces around the numbers are accepted. "0x2340" is not read as hexadecimal but as a width
    // of 0, which is refused, and 99999999999 is refused because it does not fit an int. A refused
    // part discards the whole answer, so width and height never come from different sources.
    for (const Case& c : {Case{"1080x2340", {1080, 2340}, false}, Case{" 720 x 1280 ", {720, 1280}, false},
                          Case{"", engineSize, false}, Case{std::nullopt, engineSize, false},
                          Case{"1080", engineSize, true}, Case{"1080x", engineSize, true},
                          Case{"x2340", engineSize, true}, Case{"1080X2340", engineSize, true},
                          Case{"1080x2340x3", engineSize, true}, Case{"widexhigh", engineSize, true},
                          Case{"-1080x2340", engineSize, true}, Case{"0x2340", engineSize, true},
                          Case{"99999999999x2340", engineSize, true}, Case{"1080.5x2340", engineSize, true}}) {
        // Each case counts its own warnings, so those of the case before must go.
        log_.Clear();
        partner.screenSize = c.answer;
        EXPECT_EQ(Sdk::getScreenSize(), c.expected) << c.answer.value_or("(null)");
        EXPECT_EQ(log_.CountLevel(LogLevel::Warning), c.warns ? 1 : 0) << c.answer.value_or("(null)");
    }
}

// Each answer is asked for with both defaults. Equal expectations mean that the answer decided;
// different ones, as for "yes", mean that the default came back.
TEST_F(SdkTest, RemoteBoolReadsNumbersAndTrueFalseElseTheDefault) {
    PartnerDouble partner;
    struct Case {
        std::optional<std::string> answer;
        bool withDefaultFalse;
        bool withDefaultTrue;
    };
    // Any non-zero integer is true, "2" and " -1 " included. "1.0" is not an integer and so gives
    // the default. Null stands apart from the empty text: it is false even when the default is
    // true.
    for (const Case& c : {Case{"1", true, true}, Case{"0", false, false}, Case{"2", true, true},
                          Case{" -1 ", true, true}, Case{"TRUE", true, true}, Case{"false", false, false},
                          Case{"  True ", true, true}, Case{"yes", false, true}, Case{"", false, true},
                          Case{"1.0", false, true}, Case{std::nullopt, false, false}}) {
        // Storing an empty optional makes the double answer Java null, just as it does for a key
        // that is absent.
        partner.remoteData["is_shen_he"] = c.answer;
        const char* shown = c.answer ? c.answer->c_str() : "(null)";
        EXPECT_EQ(Sdk::getRemoteData(RemoteDataKey::is_shen_he, false), c.withDefaultFalse) << shown;
        EXPECT_EQ(Sdk::getRemoteData(RemoteDataKey::is_shen_he, true), c.withDefaultTrue) << shown;
    }
}

TEST_F(SdkTest, RemoteDataIsLoggedAndConvertedToTheAskedType) {
    PartnerDouble partner;
    partner.remoteData["is_shield_area"] = "42";
    EXPECT_EQ(Sdk::getRemoteData<int32_t>(RemoteDataKey::is_shield_area, 7), 42);
    // Only the key goes to Java. The default stays on this side and is applied after the answer
    // has come back.
    EXPECT_EQ(partner.bridge().calls().back().args.size(), 1u);
    EXPECT_EQ(*AsString(partner.bridge().calls().back().args[0]), "is_shield_area");
    EXPECT_EQ(Logs(), std::vector<std::string>{"ORV_GAME getRemoteData key: is_shield_area, data: 42"});
    EXPECT_EQ(Sdk::getRemoteData<std::string>(RemoteDataKey::is_shield_area, "d"), "42");
    // The type follows from the default here: 0.5 is a double, so the text "42" is read as 42.0.
    EXPECT_DOUBLE_EQ(Sdk::getRemoteData(RemoteDataKey::is_shield_area, 0.5), 42.0);

    struct Case {
        std::optional<std::string> answer;
        int32_t asInt;
        std::string asText;
        double asDouble;
    };
    // The same answer can suit one type and not another. 2147483648 is one more than an int32_t
    // holds, so the int is the default 7 while the double takes the value. Text is returned
    // untouched, spaces included, and even an empty answer is kept; only null gives "d".
    for (const Case& c : {Case{" -7 ", -7, " -7 ", -7.0}, Case{"2147483648", 7, "2147483648", 2147483648.0},
                          Case{"4.5", 7, "4.5", 4.5}, Case{"", 7, "", 0.5}, Case{"abc", 7, "abc", 0.5},
                          Case{std::nullopt, 7, "d", 0.5}}) {
        partner.remoteData["is_shen_he"] = c.answer;
        const char* shown = c.answer ? c.answer->c_str() : "(null)";
        EXPECT_EQ(Sdk::getRemoteData<int32_t>(RemoteDataKey::is_shen_he, 7), c.asInt) << shown;
        EXPECT_EQ(Sdk::getRemoteData<std::string>(RemoteDataKey::is_shen_he, "d"), c.asText) << shown;
        EXPECT_DOUBLE_EQ(Sdk::getRemoteData(RemoteDataKey::is_shen_he, 0.5), c.asDouble) << shown;
    }
    log_.Clear();
    // Removing the key makes the answer null again, and the log line is still written, with
    // nothing after "data: ".
    partner.remoteData.erase("is_shen_he");
    Sdk::getRemoteData(RemoteDataKey::is_shen_he, true);
    EXPECT_EQ(Logs(), std::vector<std::string>{"ORV_GAME getRemoteData key: is_shen_he, data: "});
}

TEST_F(SdkTest, RemoteDataOfAFailedCallIsTheDefault) {
    // The expected line carries the arguments and the return type as well. Both calls below ask
    // for the same key and read a String, whatever type the caller wants, so they log the same
    // text.
    testing_support::ExpectErrorLine("Java call com.orv.mini_game.JSBridge.getRemoteData(\"is_shen_he\"): String failed: threw java.lang.RuntimeException");
    PartnerDouble partner;
    partner.bridge().Define(Sdk::CLASS_NAME, "getRemoteData",
                            [](const JavaArgs&) -> JavaValue { throw JavaException("java.lang.RuntimeException"); });
    // A failed call gives the default, true, whereas a successful call that answers null would
    // give false.
    EXPECT_TRUE(Sdk::getRemoteData(RemoteDataKey::is_shen_he, true));
    EXPECT_EQ(Sdk::getRemoteData<int32_t>(RemoteDataKey::is_shen_he, 9), 9);
    EXPECT_EQ(log_.CountLevel(LogLevel::Error), 2);
    // The line with the key and the data belongs to a call that succeeded, so a failed one must
    // not write it.
    EXPECT_EQ(log_.CountLevel(LogLevel::Info), 0);
}

// Needs no engine or bridge, since isNumber works on its argument alone, so this is a plain test
// without the fixture.
TEST(SdkIsNumber, ThirtyTwoBitIntegersWithSpacesAndSign) {
    struct Case {
        std::optional<std::string> text;
        bool number;
    };
    // Space, tab and line breaks may surround the number but not split it, as "4 2" and "- 1"
    // show. The limits are those of 32 bits: 2147483647 passes and 2147483648 does not. A zero
    // byte after the digit is part of the text and spoils it. Null counts as a number although the
    // empty text does not, so a caller must treat null separately.
    for (const Case& c : {Case{"0", true}, Case{"42", true}, Case{"-42", true}, Case{"+42", true},
                          Case{" 42", true}, Case{"42 ", true}, Case{"\t\n42\r\n", true}, Case{"007", true},
                          Case{"2147483647", true}, Case{"-2147483648", true}, Case{"2147483648", false},
                          Case{"-2147483649", false}, Case{"99999999999999999999", false}, Case{"", false},
                          Case{"   ", false}, Case{"-", false}, Case{"+", false}, Case{"+-1", false},
                          Case{"- 1", false}, Case{"4 2", false}, Case{"4.0", false}, Case{"0x10", false},
                          Case{"1e3", false}, Case{"abc", false}, Case{std::string("1\0", 2), false},
                          Case{std::nullopt, true}}) {
        EXPECT_EQ(Sdk::isNumber(c.text), c.number) << (c.text ? "'" + *c.text + "'" : std::string("(null)"));
    }
}

TEST_F(SdkTest, FindChildWalksASlashSeparatedPath) {
    Transform *root = nullptr, *a = nullptr, *b = nullptr;
    // The tree is Root with the children A and C, and B below A. C is inactive, to show that the
    // search does not depend on the active state.
    MakeScene([&](Scene& s) {
        root = &s.CreateObject("Root")->transform();
        a = &s.CreateObject("A", root)->transform();
        b = &s.CreateObject("B", a)->transform();
        s.CreateObject("C", root)->SetActive(false);  // inactive children are found too
    });
    struct Case {
        std::string path;
        Transform* expected;
    };
    Transform* c = Orv::Utils::findChild(root, "C");
    ASSERT_NE(c, nullptr);
    // Each part of the path names a direct child of the object reached so far. "A/C" fails because
    // C hangs from Root, and plain "B" because deeper levels are not searched. An empty part, from
    // a double, leading or trailing slash, matches no child, while a wholly empty path means the
    // root itself.
    for (const Case& k : {Case{"A/B", b}, Case{"A", a}, Case{"A/C", nullptr}, Case{"B", nullptr},
                          Case{"A//B", nullptr}, Case{"A/B/", nullptr}, Case{"/A", nullptr}, Case{"", root}}) {
        log_.Clear();
        EXPECT_EQ(Orv::Utils::findChild(root, k.path), k.expected) << "'" << k.path << "'";
        // The marker line follows a walked path only.
        bool walked = k.expected && !k.path.empty();
        EXPECT_EQ(Logs(), walked ? std::vector<std::string>{">>>>>>>>>>>>>>>>>3"} : std::vector<std::string>{})
            << "'" << k.path << "'";
    }
    EXPECT_EQ(Orv::Utils::findChild(nullptr, "A"), nullptr);
    // The empty path returns the root it was given, so with no root the result is null here too.
    EXPECT_EQ(Orv::Utils::findChild(nullptr, ""), nullptr);
}

// A report from a thread of the partner's own reaches the callback on the main thread, in the next
// frame, where the game can start timed work.
TEST_F(SdkTest, AReportFromAnotherThreadIsHandledOnTheMainThreadNextFrame) {
    // Stands for game code that pays a reward some time after the advert. It needs a running
    // scene, as its sequence is advanced by the frames.
    struct Store : Component {
        int coins = 0;
        std::thread::id ranOn;
        Sequence Grant() {
            co_await WaitSeconds(0.1f);
            coins += 100;
        }
    };
    Store* store = nullptr;
    MakeScene([&](Scene& s) { store = &s.CreateObject("Store")->AddComponent<Store>(); });
    PartnerDouble partner;
    // The callback holds a bare pointer to the component, which is valid here because the scene
    // outlives the reports.
    Sdk::showVideo([store](AdState s) {
        store->ranOn = std::this_thread::get_id();
        if (s == AdState::SUCC) store->StartSequence(store->Grant());
    });
    ASSERT_EQ(partner.proxies.size(), 1u);
    // The thread gets its own shared pointer to the proxy, so the object stays alive while it
    // reports.
    std::thread reporter([p = partner.proxies[0]] {
        // The first report is SHOW and only records the thread; the second is SUCC and starts the
        // grant.
        p->Receive("onResult", {2});
        p->Receive("onResult", {1});
    });
    // Joining before the checks makes them certain: both reports are queued by then, and no frame
    // has run since.
    reporter.join();
    EXPECT_EQ(MainThread::PendingCount(), 2u);
    // A default thread id stands for no thread, so the callback has not run anywhere yet.
    EXPECT_EQ(store->ranOn, std::thread::id());  // nothing ran on the reporting thread
    Frames(1);
    EXPECT_EQ(store->ranOn, std::this_thread::get_id());
    EXPECT_EQ(MainThread::PendingCount(), 0u);
    // The frame started the sequence, but its wait of 0.1 seconds is not over, so nothing has been
    // paid.
    EXPECT_EQ(store->coins, 0);
    // 0.2 seconds is twice the wait, which leaves room for the length of a frame. Exactly 100 then
    // also shows that the grant ran once.
    RunFor(0.2f);
    EXPECT_EQ(store->coins, 100);
}

}  // namespace
