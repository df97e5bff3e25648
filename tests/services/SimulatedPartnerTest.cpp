// The desktop stand-in for the partner (--ads simulate): a rewarded video under a countdown
// overlay, reported through the request's proxy; the OPPO channel with its pages and
// customer-service text; everything else answers as the fallbacks do.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "app/CommandLine.h"
#include "engine/core/Time.h"
#include "engine/kits/JavaBridge.h"
#include "engine/kits/NotificationService.h"
#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "services/PlatformServices.h"
#include "services/Sdk.h"
#include "services/SimulatedPartner.h"
#include "tests/support/EngineFixture.h"

using namespace engine;
using Orv::AdState;
using Orv::Sdk;
using testing_support::EngineTest;

namespace {

class SimulatedPartnerTest : public EngineTest {
protected:
    // The order matters: installing the platform services puts the fallbacks in place, so doing it
    // second would displace the simulated partner. WithoutTheOptionTheFallbacksHold relies on
    // exactly that.
    SimulatedPartnerTest() {
        game::PlatformServices::Install(*engine_, false);
        partner = game::SimulatedPartner::Install(*engine_);
        MakeScene();
    }
    ~SimulatedPartnerTest() override { game::PlatformServices::Shutdown(); }

    // Every callback made here appends to the same list, so a test that must tell two requests
    // apart gives one of them its own list.
    Orv::AdCallback Recorder() {
        return [this](AdState s) { results.push_back(s); };
    }
    // Returns a marker instead of dereferencing null when there is no overlay or countdown, so a
    // failed comparison prints something readable.
    std::string Countdown() const {
        SceneObject* o = partner->overlay();
        Transform* t = o ? o->transform().Find("Backdrop/Countdown") : nullptr;
        return t ? t->gameObject().GetComponent<Text>()->text : "(no overlay)";
    }

    std::shared_ptr<game::SimulatedPartner> partner;
    std::vector<AdState> results;
};

TEST_F(SimulatedPartnerTest, ARewardedVideoPlaysThreeSecondsThenReportsCloseAndSuccess) {
    Sdk::showVideo(Recorder());
    // No frame has run yet: SHOW is reported from within the request itself.
    EXPECT_EQ(results, std::vector<AdState>{AdState::SHOW});
    ASSERT_NE(partner->overlay(), nullptr);
    EXPECT_GE(partner->overlay()->GetComponent<Canvas>()->sortingOrder, game::SimulatedPartner::kSortingOrder);
    EXPECT_TRUE(partner->overlay()->transform().Find("Backdrop")->gameObject().GetComponent<Image>()->raycastTarget);
    EXPECT_EQ(Countdown(), "3");

    // With game time stopped, a countdown fed by scaled time would stay at 3.
    Time::SetTimeScale(0.0f);  // the video plays in real time, whatever the game does
    RunFor(1.0f, 0.05f);
    EXPECT_EQ(Countdown(), "2");
    // 2.9 seconds have now passed. The 0.1 left still reads as 1, so the display rounds up and the
    // reports must not have come yet.
    RunFor(1.9f, 0.05f);
    EXPECT_EQ(Countdown(), "1");
    EXPECT_EQ(results, std::vector<AdState>{AdState::SHOW});
    // Brings the total to 3.1 seconds, just past the end.
    RunFor(0.2f, 0.05f);
    EXPECT_EQ(results, (std::vector<AdState>{AdState::SHOW, AdState::CLOSE, AdState::SUCC}));
    EXPECT_FALSE(partner->playing());
    // The reports and playing() are settled at once, but the overlay is looked for in the scene
    // only after one more frame.
    Frames(1);
    EXPECT_EQ(scene().Find("SimulatedAdvert"), nullptr);
}

TEST_F(SimulatedPartnerTest, OneVideoAtATimeAndTheVideoOutlivesASceneChange) {
    Sdk::showVideo(Recorder());
    // Kept apart from the first request's results, to show that the refusal reaches only the
    // second caller and leaves the running video alone.
    std::vector<AdState> second;
    Sdk::showVideo([&](AdState s) { second.push_back(s); });
    EXPECT_EQ(second, std::vector<AdState>{AdState::ERROR});

    RunFor(1.0f);
    MakeScene(nullptr, "Other");
    Frames(1);
    EXPECT_NE(partner->overlay(), nullptr);  // put up again over the new scene
    // Compares addresses: the overlay must belong to the scene now active, not to the one it was
    // first put up in.
    EXPECT_EQ(&partner->overlay()->scene(), &scene());
    // With the second before the change this makes about 3.1 seconds. Had the countdown restarted
    // with the new scene, 2.1 seconds would not be enough and the reports would be missing.
    RunFor(2.1f);
    EXPECT_EQ(results, (std::vector<AdState>{AdState::SHOW, AdState::CLOSE, AdState::SUCC}));
    EXPECT_EQ(second, std::vector<AdState>{AdState::ERROR});

    Sdk::showVideo(Recorder());  // the next one plays again
    EXPECT_TRUE(partner->playing());
}

TEST_F(SimulatedPartnerTest, ItIsTheOppoChannelAndEverythingElseAnswersAsTheFallbacksDo) {
    // Gives getScreenSize a known answer. The fixture does not set the screen itself, hence the
    // Reset at the end.
    Screen::SetSize(640, 480);
    EXPECT_EQ(Sdk::getChannel(), Orv::Channel::OPPO);
    EXPECT_EQ(Sdk::getServiceEmail(), game::SimulatedPartner::kServiceText);
    EXPECT_EQ(Sdk::getScreenSize(), Orv::Size(640, 480));
    // Remote data hands back the default passed in, here true and then 3.
    EXPECT_TRUE(Sdk::getRemoteData(Orv::RemoteDataKey::is_shen_he, true));
    EXPECT_EQ(Sdk::getRemoteData<int32_t>(Orv::RemoteDataKey::is_shen_he, 3), 3);
    Sdk::showBanner(Recorder());
    Sdk::showInterVideo(Recorder());
    Sdk::showInner(0, 0, 10, 10, Recorder());
    // One ERROR for each of the three requests, all delivered before any frame runs.
    EXPECT_EQ(results, (std::vector<AdState>{AdState::ERROR, AdState::ERROR, AdState::ERROR}));
    Sdk::hideBanner();
    Sdk::hideInner();
    EXPECT_EQ(partner->page(), nullptr);
    EXPECT_EQ(log_.CountLevel(LogLevel::Error), 0);
    Screen::Reset();
}

// The partner's pages as a player meets them: full-screen, over everything, closed by their button;
// an interstitial also closes by itself and reports what it did.
TEST_F(SimulatedPartnerTest, PagesOpenOverEverythingAndCloseByTheirButton) {
    struct Case {
        const char* title;
        std::function<void()> open;
    };
    // The interstitial must stay last: results is cleared on each turn, and the check after the
    // loop reads what the last turn left.
    for (const Case& c : {Case{"Privacy policy", [] { Sdk::showPrivacy(); }},
                          Case{"More games", [] { Sdk::showMoreGame(); }},
                          Case{"Advert (simulated)", [this] { Sdk::showInter(Recorder()); }}}) {
        SCOPED_TRACE(c.title);
        results.clear();
        c.open();
        SceneObject* page = partner->page();
        ASSERT_NE(page, nullptr);
        EXPECT_GE(page->GetComponent<Canvas>()->sortingOrder, game::SimulatedPartner::kSortingOrder);
        EXPECT_EQ(page->transform().Find("Backdrop/Title")->gameObject().GetComponent<Text>()->text, c.title);
        Transform* close = page->transform().Find(std::string("Backdrop/") + game::SimulatedPartner::kCloseButton);
        ASSERT_NE(close, nullptr);
        Frames(1);
        ASSERT_TRUE(close->gameObject().GetComponent<Button>()->Click());
        // Lets the closed page leave the scene before it is searched for by name.
        Frames(1);
        EXPECT_EQ(scene().Find(game::SimulatedPartner::kPageName), nullptr);
    }
    EXPECT_EQ(results, (std::vector<AdState>{AdState::SHOW, AdState::CLOSE})) << "the interstitial's reports";

    results.clear();
    Sdk::showInter(Recorder());
    // Half a second before the limit the page must still be up; the next run ends half a second
    // after it.
    RunFor(game::SimulatedPartner::kInterstitialSeconds - 0.5f);
    EXPECT_NE(partner->page(), nullptr);
    RunFor(1.0f);
    EXPECT_EQ(partner->page(), nullptr) << "an interstitial closes by itself";
    // The same two reports as when the button closes it, with CLOSE given once.
    EXPECT_EQ(results, (std::vector<AdState>{AdState::SHOW, AdState::CLOSE}));
}

TEST_F(SimulatedPartnerTest, WithoutTheOptionTheFallbacksHold) {
    // Replaces what the fixture installed. The test still holds the partner object, but requests
    // no longer reach it.
    game::PlatformServices::Install(*engine_, false);
    EXPECT_FALSE(JavaBridge::Current().available());
    Sdk::showVideo(Recorder());
    EXPECT_EQ(results, std::vector<AdState>{AdState::ERROR});
    // Longer than the three-second video, so a late report from a simulated one would show up
    // here.
    RunFor(3.5f);
    EXPECT_EQ(results, std::vector<AdState>{AdState::ERROR});
    EXPECT_EQ(scene().Find("SimulatedAdvert"), nullptr);
}

TEST(AdsOption, SimulateOrNone) {
    struct Case {
        std::vector<std::string> args;
        bool simulate;
        bool error;
    };
    // A rejected or missing value gives an error and leaves simulation off.
    for (const Case& c : {Case{{}, false, false}, Case{{"--ads", "simulate"}, true, false},
                          Case{{"--ads", "none"}, false, false}, Case{{"--ads", "real"}, false, true},
                          Case{{"--ads"}, false, true}}) {
        app::ParseResult r = app::ParseCommandLine(c.args);
        EXPECT_EQ(r.options.simulateAds, c.simulate) << testing::PrintToString(c.args);
        EXPECT_EQ(!r.error.empty(), c.error) << testing::PrintToString(c.args);
    }
    EXPECT_NE(app::Usage().find("--ads MODE"), std::string::npos);
}

}  // namespace
