// The menu scenes as content: walked headless from the splash screen into play by clicking the
// buttons at their screen positions, as a person (or the autoplay bot) does.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <optional>
#include <set>
#include <string>

#include "engine/animation/Animator.h"
#include "engine/render/SkinnedMeshRenderer.h"

#include "content/Content.h"
#include "content/GamePlayScene.h"
#include "content/Levels.h"
#include "content/MenuScenes.h"
#include "engine/core/Time.h"
#include "engine/kits/DesktopNotifications.h"
#include "engine/kits/JavaBridge.h"
#include "engine/kits/NotificationService.h"
#include "engine/render/Screen.h"
#include "engine/animation/Animator.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIEventSystem.h"
#include "engine/ui/UIRect.h"
#include "game_flow/Tov_GameController.h"
#include "game_flow/Tov_LevelSelection.h"
#include "game_flow/Tov_PlayerSelection.h"
#include "services/MobileNotificationManager.h"
#include "services/SimulatedPartner.h"
#include "tests/game_flow/GameFlowFixture.h"

using namespace engine;
using namespace game;
using testing_support::GameFlowTest;
namespace buttons = content::buttons;

namespace {

// Walks the menus headless from the splash screen into a level, clicking buttons at the point
// where they are drawn. A test that needs earlier progress writes a save first, then loads a scene
// with Open and moves on with Click and WaitForScene. What it checks is the text on show, the
// button that a point on screen would reach, and the stored save and settings. Saves, settings and
// installed services outlast a scene, so they have to be in place before the scene that reads them
// opens.
class MenuScenesTest : public GameFlowTest {
protected:
    // Open loads scenes by their index, so they must be registered before the first load.
    void SetUp() override { content::RegisterScenes(); }
    // The scene list, the window size and the current Java bridge are global, so they are cleared
    // here and do not reach the next test.
    void TearDown() override {
        SceneManager::SetBuildList({});
        Screen::Reset();
        JavaBridge::SetCurrent(nullptr);
    }

    // Progress as an earlier run left it.
    void Progress(int level, int coins) {
        // The hash is taken over the text as it stands before the hash is stored, and ToText then
        // runs again so that the written text carries it. Swapping the two steps would write a
        // save without its hash.
        SaveData saved(level, coins, std::nullopt);
        saved.hashOfSaveData = Tov_SaveLoad::HashGenerator(saved.ToText());
        WriteSave(saved.ToText());
    }
    // The frame after the load gives the new scene's objects a first update before a test looks at
    // them.
    void Open(Scenes s) {
        SceneManager::LoadNow(static_cast<int>(s));
        Frames(1);
    }

    // The active, shown button of that object name in the active scene, or null.
    Button* Find(const std::string& name) {
        SceneObject* o = scene().Find(name);
        return o ? o->GetComponent<Button>() : nullptr;
    }
    // Clicks the button where it is drawn; fails when it is missing, hidden, covered or closed.
    void Click(const std::string& name) {
        SCOPED_TRACE("click " + name + " in " + scene().name());
        Button* b = Find(name);
        // A failed ASSERT leaves only this helper, not the test that called it, so the steps after
        // a failed click still run.
        ASSERT_NE(b, nullptr) << name << " is not shown";
        std::optional<Vec2> at = UIEventSystem::ScreenCenter(*b);
        ASSERT_TRUE(at) << name << " has no area on screen";
        // Compares the button itself, so another button lying on top fails here instead of quietly
        // taking the click.
        ASSERT_EQ(UIEventSystem::ButtonAt(scene(), *at), b) << name << " is covered or not interactable";
        input().Click(*at);
        Frames(2);  // the click, then a scene change it asked for
    }
    // Runs frames until the active scene is `name` (at most `seconds` of game time).
    bool WaitForScene(const std::string& name, float seconds = 5.0f) {
        // Each frame adds a sixtieth of a second, so the default 5 seconds allow about 300 frames.
        // The comparison after the loop decides the result, so a change on the very last frame
        // still counts.
        for (float t = 0; t < seconds && scene().name() != name; t += 1.0f / 60.0f) Frames(1);
        return scene().name() == name;
    }
    Tov_GameController& Controller() {
        // The holder is checked first, so a missing controller reaches Ref as null and is not
        // dereferenced here.
        SceneObject* holder = scene().FindWithTag("GameController");
        return *Ref<Tov_GameController>(holder ? holder->GetComponent<Tov_GameController>() : nullptr);
    }
    // Errors and warnings are added together, so a test that expects 0 fails on a single warning
    // too.
    int Problems() const { return log_.CountLevel(LogLevel::Error) + log_.CountLevel(LogLevel::Warning); }
};

TEST_F(MenuScenesTest, StoryModeFromTheSplashScreenToTheFirstLevel) {
    Open(Scenes::SplashScreen);
    // No click is made here: the splash screen has to move on by itself, with half a second to
    // spare.
    ASSERT_TRUE(WaitForScene("MainMenu", content::kSplashSeconds + 0.5f));
    Click(buttons::kPlay);
    ASSERT_EQ(scene().name(), "PlayerSelection");
    Click(buttons::kSelect);
    EXPECT_NE(scene().Find("ModePanel"), nullptr);
    EXPECT_EQ(scene().Find("CharacterPanel"), nullptr);
    Click(buttons::kStoryMode);
    ASSERT_TRUE(WaitForScene("LevelSelection"));
    // The mode is stored as a number: 1 after story mode, 0 after free roam.
    EXPECT_EQ(StoredSettings::GetMode(), 1);
    // The closed button is still drawn and has a centre, but a click there would reach no button.
    EXPECT_EQ(UIEventSystem::ButtonAt(scene(), *UIEventSystem::ScreenCenter(*Find("2"))), nullptr)
        << "level 2 is still closed";
    Click("1");
    EXPECT_NE(scene().Find("LoadingScreen"), nullptr);
    // The click only brings up the loading screen; the scene changes some time later, so it has to
    // be waited for.
    ASSERT_TRUE(WaitForScene("GamePlay"));
    EXPECT_EQ(Controller().currentLevel, 1);
    EXPECT_EQ(GameManager::Instance().CurrentPlayer, 0);
    EXPECT_EQ(Problems(), 0);
}

// The partner's pages from the main menu, as a player reaches them with the stand-in partner: an
// interstitial as the menu opens, the privacy and more-games pages behind their buttons, the
// customer-service text on show.
TEST_F(MenuScenesTest, TheMainMenuOpensThePartnersPagesAndShowsItsCustomerService) {
    // The partner has to be installed before the scene opens, because the menu asks for its
    // interstitial while opening.
    SimulatedPartner::Install(*engine_);
    Open(Scenes::MainMenu);
    Frames(1);
    ASSERT_NE(scene().Find(SimulatedPartner::kPageName), nullptr) << "no interstitial as the menu opened";
    EXPECT_EQ(UIEventSystem::ButtonAt(scene(), *UIEventSystem::ScreenCenter(*Find(buttons::kPlay))), nullptr)
        << "the advert covers the menu";
    Click(SimulatedPartner::kCloseButton);
    EXPECT_EQ(scene().Find(SimulatedPartner::kPageName), nullptr);

    ASSERT_NE(scene().Find("CustomerServiceText"), nullptr);
    EXPECT_EQ(scene().Find("CustomerServiceText")->GetComponent<Text>()->text, SimulatedPartner::kServiceText);
    // Both pages use the same object name and close button, so only the title tells them apart.
    // Each page is closed before the next round, or it would cover the next button.
    for (auto [button, title] : {std::pair{buttons::kPrivacy, "Privacy policy"}, {buttons::kMoreGames, "More games"}}) {
        SCOPED_TRACE(button);
        Click(button);
        SceneObject* page = scene().Find(SimulatedPartner::kPageName);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->transform().Find("Backdrop/Title")->gameObject().GetComponent<Text>()->text, title);
        Click(SimulatedPartner::kCloseButton);
        EXPECT_EQ(scene().Find(SimulatedPartner::kPageName), nullptr);
    }
    Click(buttons::kPlay);
    EXPECT_EQ(scene().name(), "PlayerSelection");
    EXPECT_EQ(Problems(), 0);
}

// Off Android with no partner: the privacy button stays, the channel's extras are hidden, the
// interstitial is only logged.
TEST_F(MenuScenesTest, WithoutAPartnerTheMenuKeepsOnlyThePrivacyButton) {
    Open(Scenes::MainMenu);
    EXPECT_NE(Find(buttons::kPrivacy), nullptr);
    EXPECT_EQ(Find(buttons::kMoreGames), nullptr);
    EXPECT_EQ(scene().Find("CustomerServiceText"), nullptr);
    // Exactly one line is expected: opening the menu asks for the interstitial a single time.
    EXPECT_EQ(log_.Count(LogLevel::Info, "展示插屏"), 1);
    // The button still takes the click, but without a partner the player stays in the menu and can
    // go on to play.
    Click(buttons::kPrivacy);
    EXPECT_EQ(scene().name(), "MainMenu");
    Click(buttons::kPlay);
    EXPECT_EQ(scene().name(), "PlayerSelection");
}

// The splash screen, once a launch, schedules the reminder a day ahead with the game's own texts.
TEST_F(MenuScenesTest, TheSplashScreenSchedulesTheReminderADayAhead) {
    // A clock that stands still makes the fire time exact, so it can be compared with now plus 24
    // hours without any tolerance.
    const auto now = WallClock::time_point(std::chrono::seconds(1'700'000'000));
    auto owned = std::make_unique<DesktopNotifications>([now] { return now; });
    // Ownership moves to NotificationService on the next line, so this pointer is kept for the
    // checks. It must not be used after SetCurrent(nullptr) at the end.
    DesktopNotifications* service = owned.get();
    NotificationService::SetCurrent(std::move(owned));
    Open(Scenes::SplashScreen);
    auto* reminder = scene().FindObjectOfType<MobileNotificationManager>();
    ASSERT_NE(reminder, nullptr);
    auto n = service->Find(reminder->identifier);
    ASSERT_TRUE(n);
    EXPECT_EQ(service->Status(reminder->identifier), NotificationStatus::Scheduled);
    EXPECT_EQ(n->channelId, "default_channel");
    EXPECT_EQ(n->content.title, content::kReminderTitle);
    EXPECT_EQ(n->content.text, content::kReminderText);
    EXPECT_EQ(n->content.fireTime, now + std::chrono::hours(24));
    // Put away while the splash shows: the reminder shows at once with the paused text.
    engine_->SetApplicationPaused(true);
    Frames(1);
    EXPECT_EQ(service->Status(reminder->identifier), NotificationStatus::Delivered);
    // The paused text is found under the same identifier as the scheduled reminder, so it has
    // taken that reminder's place.
    EXPECT_EQ(service->Find(reminder->identifier)->content.text, content::kPausedReminderText);
    engine_->SetApplicationPaused(false);
    ASSERT_TRUE(WaitForScene("MainMenu", content::kSplashSeconds + 0.5f));
    // This fixture's TearDown does not remove the service, so the test does it itself, after its
    // last check through the pointer.
    NotificationService::SetCurrent(nullptr);
}

TEST_F(MenuScenesTest, FreeRoamWithABoughtCharacterGoesStraightToGamePlay) {
    // Level 10 is enough for free roam, and 600 coins pay the price of 500 and leave the 100
    // checked below.
    Progress(10, 600);
    Open(Scenes::MainMenu);
    Click(buttons::kPlay);
    Click(buttons::kNextCharacter);
    // The price stands in the buy button's own label together with its colour markup, so the
    // comparison covers both.
    Text& price = *scene().Find(buttons::kBuy)->GetComponentInChildren<Text>();
    EXPECT_EQ(price.text, "买  <color=white>500</color>");
    EXPECT_EQ(scene().Find(buttons::kSelect), nullptr) << "locked: no select button";
    Click(buttons::kBuy);
    EXPECT_EQ(SaveData::Instance->Coins, 100);
    EXPECT_EQ(scene().Find("CoinsText")->GetComponent<Text>()->text, "100");
    Click(buttons::kSelect);
    EXPECT_EQ(scene().Find("FreeRoamLock"), nullptr) << "free roam is open from level 10";
    Click(buttons::kFreeRoam);
    ASSERT_TRUE(WaitForScene("GamePlay"));
    EXPECT_EQ(StoredSettings::GetMode(), 0);
    EXPECT_EQ(GameManager::Instance().CurrentPlayer, 1);
    EXPECT_EQ(Problems(), 0);
}

TEST_F(MenuScenesTest, TheRosterHasAnOpenTwoBoughtAndALevelGatedCharacter) {
    Open(Scenes::PlayerSelection);
    Tov_PlayerSelection& sel = *scene().FindObjectOfType<Tov_PlayerSelection>();
    ASSERT_EQ(sel.Players.size(), static_cast<size_t>(content::kRosterSize));
    EXPECT_FALSE(sel.Players[0].Locked);
    EXPECT_TRUE(sel.Players[1].Locked && sel.Players[1].BoughtWithCoins());
    EXPECT_TRUE(sel.Players[2].Locked && sel.Players[2].BoughtWithCoins());
    EXPECT_NE(sel.Players[1].cashPrice, sel.Players[2].cashPrice);
    EXPECT_EQ(sel.Players[3].LevelRequired, 5);
    // Holds model addresses: two characters sharing one model would make a single entry and leave
    // the set smaller than the roster.
    std::set<const engine::ModelAsset*> looks;
    for (const PlayerAttributes& p : sel.Players) {
        ASSERT_TRUE(p.PlayerObject) << p.Name;
        // The search includes inactive objects, since a character that is not on show may be
        // switched off.
        auto* body = p.PlayerObject->GetComponentInChildren<engine::SkinnedMeshRenderer>(true);
        ASSERT_TRUE(body && body->model) << p.Name;
        EXPECT_FALSE(body->model->standIn) << p.Name;
        EXPECT_GE(body->model->skeleton->boneCount(), 15) << "a jointed robot";
        looks.insert(body->model.get());
    }
    EXPECT_EQ(looks.size(), sel.Players.size()) << "each robot its own model";
    // The one on show stands idling on the turntable, not caught in a jump.
    Frames(30);
    const auto* shown = sel.Players[0].PlayerObject->GetComponent<engine::Animator>();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->GetCurrentAnimatorStateInfo(0).IsName("Grounded"));
    // The state name alone would not rule out walking, so the forward speed must be 0 as well.
    EXPECT_FLOAT_EQ(shown->GetFloat("Forward"), 0.0f);
    // The arrows disappear at the two ends of the roster instead of leading round to the other
    // end.
    EXPECT_EQ(scene().Find(buttons::kPreviousCharacter), nullptr);
    // Begins at 1 because reaching the last character takes one click fewer than there are
    // characters: four of them need three clicks and end at index 3.
    for (int i = 1; i < content::kRosterSize; ++i) Click(buttons::kNextCharacter);
    EXPECT_EQ(sel.current, 3);
    EXPECT_EQ(scene().Find(buttons::kNextCharacter), nullptr);
    EXPECT_NE(scene().Find("LockedIndicator"), nullptr);
    EXPECT_EQ(scene().Find(buttons::kBuy), nullptr) << "opened by level, not bought";
    EXPECT_EQ(scene().Find("InfoText")->GetComponent<Text>()->text, sel.Players[3].Info);
    EXPECT_EQ(scene().Find("CharacterName")->GetComponent<Text>()->text, "Titan");
}

TEST_F(MenuScenesTest, ClosedFreeRoamSwallowsTheClickAndModeBackReturns) {
    Open(Scenes::PlayerSelection);
    Click(buttons::kSelect);
    Button* freeRoam = Find(buttons::kFreeRoam);
    ASSERT_NE(freeRoam, nullptr);
    EXPECT_FALSE(freeRoam->interactable);
    EXPECT_NE(scene().Find("FreeRoamLock"), nullptr);
    // Six story levels: the lock names the last of them, not a tenth level the game lacks.
    ASSERT_NE(scene().Find("FreeRoamLockLabel"), nullptr);
    EXPECT_EQ(scene().Find("FreeRoamLockLabel")->GetComponent<Text>()->text, "Win story level 6 to open");
    // Clicks by position and not through Click, which would fail because a closed button is not
    // the one found at that point.
    input().Click(*UIEventSystem::ScreenCenter(*freeRoam));
    Frames(3);
    EXPECT_EQ(scene().name(), "PlayerSelection");
    Click(buttons::kModeBack);
    EXPECT_NE(scene().Find("CharacterPanel"), nullptr);
    EXPECT_EQ(scene().Find("ModePanel"), nullptr);
}

TEST_F(MenuScenesTest, FreeRoamOpensOnceEveryStoryLevelIsWon) {
    // Six levels: winning the sixth unlocks "level 7", which opens free roam in this game.
    for (int level : {content::StoryLevelCount(), content::StoryLevelCount() + 1}) {
        // Each round starts as a new process, so the progress loaded in the round before cannot
        // hide the new save.
        NewProcess();
        Progress(level, 0);
        Open(Scenes::PlayerSelection);
        Click(buttons::kSelect);
        Button* freeRoam = Find(buttons::kFreeRoam);
        ASSERT_NE(freeRoam, nullptr);
        // With six levels the loop tries 6 and 7: 6 > 6 is false, so free roam stays closed, and 7
        // > 6 is true, so it opens.
        EXPECT_EQ(freeRoam->interactable, level > content::StoryLevelCount()) << "level " << level;
    }
}

TEST_F(MenuScenesTest, TheCoinStorePaysAfterASimulatedVideo) {
    SimulatedPartner::Install(*engine_);
    Open(Scenes::PlayerSelection);
    Click(buttons::kStore);
    EXPECT_EQ(scene().Find("StoreCoinsText")->GetComponent<Text>()->text, "0");
    Click(buttons::kSmallOffer);
    // The two waits lie on either side of the video's end. Half a second before it nothing is
    // paid; 0.8 seconds later, about 0.3 past the end, the coins must be there.
    RunFor(SimulatedPartner::kVideoSeconds - 0.5f);
    EXPECT_EQ(SaveData::Instance->Coins, 0);
    RunFor(0.8f);
    EXPECT_EQ(SaveData::Instance->Coins, content::kSmallCoinOffer);
    EXPECT_EQ(scene().Find("StoreCoinsText")->GetComponent<Text>()->text, std::to_string(content::kSmallCoinOffer));
    EXPECT_NE(scene().Find("StoreTipText"), nullptr);
    // The tip must be seen shortly after the payment and be gone about 1.5 seconds after the
    // video's end.
    RunFor(1.2f);
    EXPECT_EQ(scene().Find("StoreTipText"), nullptr);
    Click(buttons::kStoreClose);
    EXPECT_EQ(scene().Find("StorePanel"), nullptr);
    // The selection behind the store has its own coin label, which must show the new sum as well.
    EXPECT_EQ(scene().Find("CoinsText")->GetComponent<Text>()->text, std::to_string(content::kSmallCoinOffer));
}

TEST_F(MenuScenesTest, TheBackActionsWalkTheChainInReverse) {
    Open(Scenes::LevelSelection);
    Click(buttons::kBack);
    ASSERT_TRUE(WaitForScene("PlayerSelection"));
    EXPECT_EQ(Settings::GetInt(StoredSettings::SHOW_GARAGE), 1);
    Click(buttons::kBack);
    EXPECT_EQ(scene().name(), "MainMenu");

    // Removes the key that the first walk set, so that the HasKey check further down speaks for
    // the second walk alone.
    Settings::DeleteKey(StoredSettings::SHOW_GARAGE);
    Open(Scenes::LevelSelection);
    // The key is held and not tapped, so it is still down when the next scene opens and must not
    // count there as a second press.
    input().HoldKey(KeyCode::Escape);
    Frames(2);
    EXPECT_EQ(scene().name(), "PlayerSelection");
    Frames(5);
    EXPECT_EQ(scene().name(), "PlayerSelection") << "one press steps back once";
    // The release needs a frame of its own, so that the next press is seen as a new one.
    input().HoldKey(KeyCode::Escape, false);
    Frames(1);
    input().PressKey(KeyCode::Escape);
    Frames(2);
    EXPECT_EQ(scene().name(), "MainMenu");
    EXPECT_FALSE(Settings::HasKey(StoredSettings::SHOW_GARAGE));
    input().PressKey(KeyCode::Escape);
    Frames(3);
    EXPECT_EQ(scene().name(), "MainMenu") << "the main menu ignores the back key";
}

// One stray click loses nothing: the reset asks first, and says when it has happened.
TEST_F(MenuScenesTest, ResetProgressAsksFirstAndSaysItHappened) {
    Progress(5, 800);
    Open(Scenes::MainMenu);
    ASSERT_EQ(SaveData::Instance->Level, 5);
    // Keeps the whole text of the save, so that a change to any value in it is noticed, not only
    // one to the level.
    const std::string before = ReadSave();
    Click(buttons::kResetProgress);
    EXPECT_EQ(SaveData::Instance->Level, 5);
    EXPECT_EQ(ReadSave(), before) << "one click changes nothing";
    ASSERT_NE(scene().Find("ResetConfirm"), nullptr) << "it asks";
    EXPECT_EQ(UIEventSystem::ButtonAt(scene(), *UIEventSystem::ScreenCenter(*Find(buttons::kPlay))), nullptr)
        << "the question covers the menu";
    Click(buttons::kCancelReset);
    EXPECT_EQ(scene().Find("ResetConfirm"), nullptr);
    EXPECT_EQ(ReadSave(), before);
    Click(buttons::kResetProgress);
    input().PressKey(KeyCode::Escape);  // the back key answers no, too
    Frames(2);
    EXPECT_EQ(scene().Find("ResetConfirm"), nullptr);
    EXPECT_EQ(SaveData::Instance->Level, 5);

    // This time the question is answered with yes; the two refusals before it must have left
    // nothing that gets in the way.
    Click(buttons::kResetProgress);
    Click(buttons::kConfirmReset);
    EXPECT_EQ(SaveData::Instance->Level, 1);
    EXPECT_EQ(SaveData::Instance->Coins, 0);
    // The reset writes a save of its own, and that save must carry a matching hash just like one
    // from play.
    EXPECT_TRUE(SaveVerifies());
    SceneObject* notice = scene().Find("ResetNotice");
    ASSERT_NE(notice, nullptr) << "the reset is shown";
    EXPECT_NE(notice->GetComponentInChildren<Text>()->text.find("reset"), std::string::npos);
    RunFor(4.0f);
    EXPECT_EQ(scene().Find("ResetNotice"), nullptr) << "and goes after a moment";
}

TEST_F(MenuScenesTest, QuitAsksTheProgramToEnd) {
    Open(Scenes::MainMenu);
    EXPECT_FALSE(engine_->quitRequested());
    Click(buttons::kQuit);
    // Quitting is a request that the engine remembers, so the test goes on running and can read
    // it.
    EXPECT_TRUE(engine_->quitRequested());
}

// The back key closes what is open over the selection before it leaves the scene.
TEST_F(MenuScenesTest, TheBackKeyClosesTheStoreAndTheModePanelFirst) {
    Open(Scenes::PlayerSelection);
    Click(buttons::kStore);
    ASSERT_NE(scene().Find("StorePanel"), nullptr);
    input().HoldKey(KeyCode::Escape);
    Frames(5);  // held for a while: still one step back
    input().HoldKey(KeyCode::Escape, false);
    Frames(1);
    EXPECT_EQ(scene().name(), "PlayerSelection");
    EXPECT_EQ(scene().Find("StorePanel"), nullptr);
    Click(buttons::kSelect);
    ASSERT_NE(scene().Find("ModePanel"), nullptr);
    // Each press takes away one layer: the first closed the store, this one closes the mode panel,
    // and the last, with nothing left open, leaves for the main menu.
    input().PressKey(KeyCode::Escape);
    Frames(2);
    EXPECT_EQ(scene().name(), "PlayerSelection");
    EXPECT_EQ(scene().Find("ModePanel"), nullptr);
    EXPECT_NE(scene().Find("CharacterPanel"), nullptr);
    input().PressKey(KeyCode::Escape);
    Frames(2);
    EXPECT_EQ(scene().name(), "MainMenu");
}

// Without adverts (every desktop run without the simulated partner) an offer says so.
TEST_F(MenuScenesTest, CoinOffersSayWhenNoVideoIsAvailable) {
    Open(Scenes::PlayerSelection);
    Click(buttons::kStore);
    // Checked before the offer is clicked, so the note found afterwards must come from that click.
    EXPECT_EQ(scene().Find("VideoUnavailableText"), nullptr);
    Click(buttons::kLargeOffer);
    SceneObject* note = scene().Find("VideoUnavailableText");
    ASSERT_NE(note, nullptr);
    EXPECT_NE(note->GetComponent<Text>()->text.find("No video"), std::string::npos);
    // The wait gives a late reward time to arrive, and the coins must still be 0 after it.
    RunFor(1.0f);
    EXPECT_EQ(SaveData::Instance->Coins, 0);
    Click(buttons::kStoreClose);
    Click(buttons::kStore);
    EXPECT_EQ(scene().Find("VideoUnavailableText"), nullptr) << "a fresh look at the store";
}

TEST_F(MenuScenesTest, LevelButtonsShowTheirTitleAndALockWhileClosed) {
    Progress(3, 0);
    Open(Scenes::LevelSelection);
    Frames(1);
    const auto& levels = content::StoryLevels();
    for (int level = 1; level <= content::StoryLevelCount(); ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        Button* b = Find(std::to_string(level));
        ASSERT_NE(b, nullptr);
        // The saved level is the highest one open, so a save at level 3 opens levels 1 to 3 and
        // locks the rest.
        const bool open = level <= 3;
        EXPECT_EQ(b->interactable, open);
        // A closed level shows its lock in place of the number, so the label is empty, while the
        // title below stays readable either way.
        EXPECT_EQ(b->GetComponentInChildren<Text>()->text, open ? std::to_string(level) : "");
        Transform* title = b->transform().Find("LevelTitle");
        ASSERT_NE(title, nullptr);
        EXPECT_TRUE(title->gameObject().activeInHierarchy());
        // Levels count from 1 and the table from 0, so button 3 takes its title from entry 2.
        EXPECT_EQ(title->gameObject().GetComponent<Text>()->text, levels[static_cast<size_t>(level - 1)].title);
        Transform* lock = b->transform().Find("Lock");
        ASSERT_NE(lock, nullptr);
        EXPECT_EQ(lock->gameObject().activeInHierarchy(), !open);
    }
}

TEST_F(MenuScenesTest, TheLoadingBarMovesWhileALevelLoads) {
    Open(Scenes::LevelSelection);
    Click("1");
    Image* bar = scene().Find("LoadingBar")->GetComponent<Image>();
    float last = bar->fillAmount();
    int rises = 0;
    // The limit of 200 frames keeps a load that never ends from hanging the test.
    for (int i = 0; i < 200 && scene().name() == "LevelSelection"; ++i) {
        Frames(1);
        // The bar belongs to the old scene, so once the scene has changed the pointer must not be
        // read again.
        if (scene().name() != "LevelSelection") break;
        EXPECT_GE(bar->fillAmount(), last) << "the bar never goes back";
        // Frames in which the bar stands still are allowed but not counted. A bar that jumps from
        // empty to full in one frame has a single rise and fails the check for more than 30.
        if (bar->fillAmount() > last) ++rises;
        last = bar->fillAmount();
    }
    EXPECT_GT(rises, 30) << "it moves through the wait, not in one jump at the end";
    EXPECT_TRUE(WaitForScene("GamePlay"));
}

TEST_F(MenuScenesTest, EveryMenuButtonStaysOnScreenAndClickableAfterAResize) {
    const Scenes menus[] = {Scenes::MainMenu, Scenes::PlayerSelection, Scenes::LevelSelection};
    const std::pair<int, int> sizes[] = {{1280, 720}, {1920, 1080}, {1024, 768}, {2400, 1080}};
    for (auto [w, h] : sizes) {
        // The size is set before the scenes open, so all three menus are built at each of the four
        // sizes, twelve cases in all.
        Screen::SetSize(w, h);
        for (Scenes s : menus) {
            SCOPED_TRACE(SceneName(s) + " at " + std::to_string(w) + "x" + std::to_string(h));
            Open(s);
            int shown = 0;
            for (Button* b : scene().FindObjectsOfType<Button>()) {
                std::optional<Rect> r = UIEventSystem::ScreenRect(*b->GetComponent<UIRect>());
                ASSERT_TRUE(r) << b->name();
                EXPECT_GE(r->x, -0.5f) << b->name();
                EXPECT_GE(r->y, -0.5f) << b->name();
                EXPECT_LE(r->x + r->width, static_cast<float>(w) + 0.5f) << b->name();
                EXPECT_LE(r->y + r->height, static_cast<float>(h) + 0.5f) << b->name();
                // A closed button, such as a locked level, must lie on screen too but is not
                // expected to take a click.
                if (b->interactable) {
                    EXPECT_EQ(UIEventSystem::ButtonAt(scene(), *UIEventSystem::ScreenCenter(*b)), b) << b->name();
                }
                ++shown;
            }
            // A scene without buttons would pass the loop without one check, so at least one must
            // be shown.
            EXPECT_GT(shown, 0);
        }
    }
}

TEST_F(MenuScenesTest, MenusBuildWithoutProblemsAndLevelButtonsAreNamedByNumber) {
    for (Scenes s : {Scenes::SplashScreen, Scenes::MainMenu, Scenes::PlayerSelection, Scenes::LevelSelection}) {
        Open(s);
        Frames(2);
    }
    Tov_LevelSelection& c = *scene().FindObjectOfType<Tov_LevelSelection>();
    ASSERT_EQ(c.LevelButtons.size(), static_cast<size_t>(content::StoryLevelCount()));
    // The names count from 1 and the list from 0. The other tests find a level's button by this
    // name, so a different naming would break them as well.
    for (size_t i = 0; i < c.LevelButtons.size(); ++i) EXPECT_EQ(c.LevelButtons[i]->name(), std::to_string(i + 1));
    EXPECT_EQ(Problems(), 0);
}

}  // namespace

namespace {

// Looks at unusable values from both sides: the menus must act as if the save held level 1 and no
// coins, while the file keeps the odd values as they were.
TEST_F(MenuScenesTest, StoredValuesTheGameCannotUseNeverReachTheMenus) {
    struct Case {
        int level, coins;
    };
    // The cases cover a level of zero, negative levels and coins, and INT_MIN, which has no
    // positive counterpart in an int.
    for (const Case& c : {Case{0, -7}, Case{-3, INT_MIN}, Case{INT_MIN, -1}}) {
        SCOPED_TRACE("Level " + std::to_string(c.level) + ", Coins " + std::to_string(c.coins));
        NewProcess();
        Progress(c.level, c.coins);
        Open(Scenes::PlayerSelection);
        EXPECT_EQ(scene().Find("CoinsText")->GetComponent<Text>()->text, "0");
        Click(buttons::kStore);
        EXPECT_EQ(scene().Find("StoreCoinsText")->GetComponent<Text>()->text, "0");
        Click(buttons::kStoreClose);
        Click(buttons::kSelect);
        EXPECT_FALSE(Find(buttons::kFreeRoam)->interactable);
        Click(buttons::kStoryMode);
        ASSERT_TRUE(WaitForScene("LevelSelection"));
        EXPECT_NE(UIEventSystem::ButtonAt(scene(), *UIEventSystem::ScreenCenter(*Find("1"))), nullptr)
            << "level 1 is always open";
        EXPECT_EQ(UIEventSystem::ButtonAt(scene(), *UIEventSystem::ScreenCenter(*Find("2"))), nullptr);
        // The player changed nothing: the file keeps its own values (the roster's save included).
        SaveData read;
        // Reads the file into a separate object, because SaveData::Instance could hold the values
        // the menus use and not the stored ones. For the first case the file must still say 0 and
        // -7.
        ASSERT_TRUE(read.ReadFrom(ReadSave()));
        EXPECT_EQ(read.Level, c.level);
        EXPECT_EQ(read.Coins, c.coins);
        EXPECT_TRUE(SaveVerifies());
    }
}

}  // namespace
