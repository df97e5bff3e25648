// The scene components on the partner facade: the menu's customer-service text and buttons, and
// the interstitial shown when a scene opens.
#include <gtest/gtest.h>

#include <optional>

#include "engine/kits/JavaBridge.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "services/SdkUIManager.h"
#include "services/showinter.h"
#include "tests/services/PartnerDouble.h"
#include "tests/support/EngineFixture.h"

using namespace engine;
using testing_support::EngineTest;
using testing_support::PartnerDouble;

namespace {

class SdkUIManagerTest : public EngineTest {
protected:
    // Runs before the base destructor, so the bridge is cleared while the engine still stands.
    ~SdkUIManagerTest() override { JavaBridge::SetCurrent(nullptr); }

    // A menu with the three optional parts; the more-games button brings its own Button.
    void BuildMenu(bool privacyShown = true) {
        MakeScene([&](Scene& s) {
            SceneObject* canvas = s.CreateObject("Canvas");
            text = &s.CreateObject("Kefu", &canvas->transform())->AddComponent<Text>();
            // A value the component must overwrite, so that even the empty text expected off
            // Android proves a write.
            text->text = "placeholder";
            moreGame = s.CreateObject("MoreGame", &canvas->transform());
            moreGameButton = &moreGame->AddComponent<Button>();
            privacy = s.CreateObject("Privacy", &canvas->transform());
            privacy->SetActive(privacyShown);
            // The fields are filled after AddComponent. That is early enough because Start reads
            // them in the first frame, run below once the scene is built.
            auto& ui = s.CreateObject("SdkUI")->AddComponent<game::SdkUIManager>();
            ui.kefuTxt = text;
            ui.moreGame = moreGame;
            ui.privacyBtn = privacy;
        });
        Frames(1);  // Start
    }

    // Null until BuildMenu runs. Each call points them at the objects of the newest scene, so a
    // pointer copied before a second call must not be used after it.
    Text* text = nullptr;
    SceneObject* moreGame = nullptr;
    Button* moreGameButton = nullptr;
    SceneObject* privacy = nullptr;
};

TEST_F(SdkUIManagerTest, TextAndMoreGamesShowOnlyOnOppoAndPrivacyStaysAsTheSceneHasIt) {
    struct Case {
        std::optional<int> channel;  // none: off Android
        bool shown;
    };
    // Channel 2 is the one value that shows the parts; 0, 1 and 3 surround it, so a test for "any
    // channel" or "2 and above" would fail here.
    for (Case c : {Case{std::nullopt, false}, Case{0, false}, Case{1, false}, Case{2, true}, Case{3, false}}) {
        // Lives for one turn of the loop: the first case runs with no partner at all, and each
        // later one gets a fresh double.
        std::optional<PartnerDouble> partner;
        if (c.channel) {
            partner.emplace();
            partner->channel = *c.channel;
            partner->serviceEmail = "kefu@example.com";
        }
        for (bool privacyShown : {true, false}) {
            BuildMenu(privacyShown);
            const std::string label = c.channel ? "channel " + std::to_string(*c.channel) : "off Android";
            EXPECT_EQ(text->gameObject().activeSelf(), c.shown) << label;
            // The text is written even where its object is hidden: channel 0 gives an inactive
            // object that still holds the address.
            EXPECT_EQ(text->text, c.channel ? "kefu@example.com" : "") << label;
            EXPECT_EQ(moreGame->activeSelf(), c.shown) << label;
            EXPECT_EQ(privacy->activeSelf(), privacyShown) << label;
        }
    }
}

TEST_F(SdkUIManagerTest, ButtonsOpenTheMoreGamesAndPrivacyPages) {
    PartnerDouble partner;
    partner.channel = 2;
    BuildMenu();
    // The scene's own button is used; a button is added where there was none.
    EXPECT_EQ(moreGame->GetComponents<Button>().size(), 1u);
    // An assertion, not an expectation, because the click below dereferences this button.
    ASSERT_EQ(privacy->GetComponents<Button>().size(), 1u);
    // Drops the calls recorded while the menu started, leaving the two clicks as the whole list.
    partner.bridge().ClearCalls();
    EXPECT_TRUE(moreGameButton->Click());
    EXPECT_TRUE(privacy->GetComponent<Button>()->Click());
    EXPECT_EQ(partner.Methods(), (std::vector<std::string>{"jumpLeisureSubject", "showPrivacy"}));

    // By name too, for buttons bound in the scene.
    auto* ui = scene().FindObjectOfType<game::SdkUIManager>();
    partner.bridge().ClearCalls();
    // Called in the opposite order to the clicks, so the expected list is reversed too.
    EXPECT_TRUE(ui->CallByName("showPrivacy"));
    EXPECT_TRUE(ui->CallByName("showMoreGame"));
    EXPECT_EQ(partner.Methods(), (std::vector<std::string>{"showPrivacy", "jumpLeisureSubject"}));
}

TEST_F(SdkUIManagerTest, OffAndroidTheButtonsDoNothing) {
    BuildMenu();
    EXPECT_TRUE(privacy->GetComponent<Button>()->Click());
    EXPECT_TRUE(log_.Lines().empty());
}

TEST_F(SdkUIManagerTest, UnsetPartsAreSkipped) {
    MakeScene([](Scene& s) { s.CreateObject("SdkUI")->AddComponent<game::SdkUIManager>(); });
    Frames(1);
    EXPECT_EQ(log_.CountLevel(LogLevel::Error), 0);
}

TEST_F(SdkUIManagerTest, ShowinterShowsAnInterstitialWhenItsSceneOpens) {
    MakeScene([](Scene& s) { s.CreateObject("Ads")->AddComponent<game::showinter>(); });
    Frames(1);
    // Opening the scene logs the line even without a partner. The log is kept across scenes, which
    // is why the same count is 2 further down.
    EXPECT_EQ(log_.Count(LogLevel::Info, "展示插屏"), 1);

    // Created only now, so that the first scene opened without it.
    PartnerDouble partner;
    MakeScene([](Scene& s) { s.CreateObject("Ads")->AddComponent<game::showinter>(); });
    Frames(1);
    EXPECT_EQ(partner.Methods(), std::vector<std::string>{"showInter"});
    EXPECT_EQ(log_.Count(LogLevel::Info, "展示插屏"), 2);
    // No callback was given: a report on the request goes nowhere.
    partner.proxies.at(0)->Receive("onResult", {1});
    EXPECT_EQ(log_.CountLevel(LogLevel::Error), 0);
}

}  // namespace
