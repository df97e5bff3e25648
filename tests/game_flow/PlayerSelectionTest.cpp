// The character selection: the roster's locks in the progress file, the showcase, buying,
// level-gated characters, the mode panel and its loads, and the coin store's rewarded videos.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game_flow/ModeSelection.h"
#include "game_flow/Store.h"
#include "game_flow/Tov_PlayerSelection.h"
#include "tests/game_flow/GameFlowFixture.h"
#include "tests/services/PartnerDouble.h"
#include "tests/support/LogWatch.h"

using namespace engine;
using namespace game;
using testing_support::GameFlowTest;
using testing_support::PartnerDouble;

namespace {

// One roster entry of the test scene.
struct CharacterRow {
    std::string name;
    bool locked = false;
    int price = 0;
    // With -1 no level opens the character, so a locked one is bought for its price. With 5, as
    // for Titan, it opens by level and is not sold, whatever its price.
    int levelRequired = -1;
    int speed = 180, handling = 50, acceleration = 75;
};

// The selection scene's pieces.
struct SelectionStage {
    // All of these are borrowed from the loaded scene. Once another scene has loaded they must not
    // be read, so the tests that leave the selection check the scene name, the progress or the
    // file instead.
    Tov_PlayerSelection* c = nullptr;
    ModeSelection* modes = nullptr;
    Store* store = nullptr;
    Transform* spot = nullptr;
    // Kept in roster order, so an index here is also the character's index in Players and in the
    // saved list.
    std::vector<SceneObject*> models;
    Image *lockIcon = nullptr, *speed = nullptr, *handling = nullptr, *acceleration = nullptr;
    Text *cash = nullptr, *info = nullptr, *tip = nullptr, *buyLabel = nullptr;
    Text *storeCoins = nullptr, *storeTip = nullptr;
    Button *play = nullptr, *next = nullptr, *prev = nullptr, *buy = nullptr, *freeMode = nullptr;
    SceneObject *loading = nullptr, *modePanel = nullptr, *characterPanel = nullptr, *freeLock = nullptr;
    Slider* fill = nullptr;
};

// One free character and two sold for coins. Tests rely on this order: one Next() reaches the
// 500-coin Bulldozer at index 1, a second the 1500-coin Phantom at index 2.
const std::vector<CharacterRow> kThree = {
    {"Striker", false},
    {"Bulldozer", true, 500},
    {"Phantom", true, 1500},
};

class PlayerSelectionTest : public GameFlowTest {
protected:
    SelectionStage st;
    // This and the two settings below are read while Open() builds the scene, so a test has to
    // change them before that call.
    std::vector<CharacterRow> roster = kThree;
    bool loadingSequence = false;
    Scenes nextScene = Scenes::LevelSelection;

    void SetUp() override {
        SceneNames();
    }
    // The build list is held statically by SceneManager and would otherwise carry over into the
    // next test.
    void TearDown() override { SceneManager::SetBuildList({}); }

    // Progress as a previous run left it.
    void Progress(int level, int coins, std::optional<std::vector<PlayerSaveableAttributes>> players = std::nullopt) {
        // Loading first makes sure SaveData::Instance exists before its fields are set. Leaving
        // players at nullopt stores no roster list, so the scene writes its own locks when it
        // opens.
        Tov_SaveLoad::InitializeGame();
        SaveData::Instance->Level = level;
        SaveData::Instance->Coins = coins;
        SaveData::Instance->players = std::move(players);
        Tov_SaveLoad::SaveProgress();
        NewProcess();  // the scene's start-up load reads it back
    }

    template <typename T>
    static T* Add(Scene& s, const char* name, Transform* parent) {
        return &s.CreateObject(name, parent)->AddComponent<T>();
    }

    void Open() {
        // Some tests call Open() more than once. Starting from an empty stage drops pointers into
        // the previous scene and keeps models from growing to six entries for a roster of three.
        st = SelectionStage{};
        MakeScene([&](Scene& s) {
            // The roster error quotes this object's name, so renaming it breaks the expected text
            // in the empty-roster test.
            SceneObject* holder = s.CreateObject("PlayerSelection");
            st.c = &holder->AddComponent<Tov_PlayerSelection>();
            st.modes = &holder->AddComponent<ModeSelection>();
            Tov_PlayerSelection& c = *st.c;
            c.PreviousScene = Scenes::MainMenu;
            c.NextScene = nextScene;
            c.LoadingSequence = loadingSequence;
            st.spot = &s.CreateObject("DisplaySpot")->transform();
            // Away from the origin, so the position check on the first model proves that the
            // showcase moved it here.
            st.spot->SetPosition({2, 0, 5});
            c.vehicleDropPosition = st.spot;
            for (const CharacterRow& k : roster) {
                SceneObject* model = s.CreateObject(k.name + "Model");
                st.models.push_back(model);
                PlayerAttributes p;
                p.Name = k.name;
                // Each row gets this text, even one without a level gate. It matters for Titan,
                // whose info line must show it while locked and be empty once open.
                p.Info = "Unlock level " + std::to_string(k.levelRequired) + " to drive " + k.name;
                p.PlayerObject = model;
                p.Speed = k.speed;
                p.Handling = k.handling;
                p.Acceleration = k.acceleration;
                p.Locked = k.locked;
                p.cashPrice = k.price;
                p.LevelRequired = k.levelRequired;
                // The controller gets its own copies. Buying or opening a character changes
                // st.c->Players, while the rows in roster keep their starting values.
                c.Players.push_back(p);
            }

            st.characterPanel = s.CreateObject("CharacterPanel");
            Transform* cp = &st.characterPanel->transform();
            Selection_Elements& ui = c.Selection_UI;
            ui.lockedIndicator = st.lockIcon = Add<Image>(s, "Lock", cp);
            ui.availableCashText = st.cash = Add<Text>(s, "Cash", cp);
            ui.Speed_Bar = st.speed = Add<Image>(s, "Speed", cp);
            ui.Handling_Bar = st.handling = Add<Image>(s, "Handling", cp);
            ui.Acceleration_Bar = st.acceleration = Add<Image>(s, "Acceleration", cp);
            ui.InfoText = st.info = Add<Text>(s, "Info", cp);
            ui.PlayLevelsBtn = st.play = Add<Button>(s, "Select", cp);
            ui.NextBtn = st.next = Add<Button>(s, "Next", cp);
            ui.PrevBtn = st.prev = Add<Button>(s, "Prev", cp);
            ui.buyBtn = st.buy = Add<Button>(s, "Buy", cp);
            // This label is not assigned to any field of the controller. It hangs under the buy
            // button, and the tests expect the price to appear on it, so the parent matters.
            st.buyLabel = Add<Text>(s, "BuyLabel", &st.buy->transform());
            c.TipsText = st.tip = Add<Text>(s, "Tip", cp);
            // Hidden from the start, so that finding it active later means a refused purchase
            // showed it.
            st.tip->gameObject().SetActive(false);
            st.loading = s.CreateObject("LoadingScreen");
            ui.LoadingScreen = st.loading;
            ui.FillBar = st.fill = Add<Slider>(s, "FillBar", &st.loading->transform());
            // A value other than zero, so the first-launch test can tell that start-up really
            // empties the bar.
            st.fill->SetValue(0.5f);

            st.modePanel = s.CreateObject("ModePanel");
            st.modePanel->SetActive(false);
            st.modes->ModeSelectionPanel = st.modePanel;
            st.modes->CharaterSelectionPanel = st.characterPanel;
            st.modes->FreeMode = st.freeMode = Add<Button>(s, "FreeRoam", &st.modePanel->transform());
            st.freeLock = s.CreateObject("FreeRoamLock", &st.freeMode->transform());
            st.modes->Lock = st.freeLock;

            // The store shares the scene with the selection, which lets a test check that one
            // credit reaches both balance texts.
            st.store = Add<Store>(s, "Store", nullptr);
            st.store->availableCoinsText = st.storeCoins = Add<Text>(s, "StoreCoins", &st.store->transform());
            st.store->TipsText = st.storeTip = Add<Text>(s, "StoreTip", &st.store->transform());
            st.storeTip->gameObject().SetActive(false);
        });
        // One frame runs the scene's start-up, so on return the progress is loaded, the roster's
        // locks are settled and the first character is on show.
        Frames(1);
    }

    SaveData OnDisk() const {
        // Parses the file afresh and does not look at SaveData::Instance, so a change made only in
        // memory shows up as a difference. If parsing fails, the test is marked failed and the
        // partly filled record is still returned.
        SaveData d;
        EXPECT_TRUE(d.ReadFrom(ReadSave()));
        return d;
    }
    static std::vector<bool> Locks(const SaveData& d) {
        std::vector<bool> out;
        // A file without a list gives an empty result instead of a failed access. The vector
        // returned by value_or lives until the loop ends.
        for (const PlayerSaveableAttributes& p : d.players.value_or(std::vector<PlayerSaveableAttributes>{}))
            out.push_back(p.Locked);
        return out;
    }
    static bool Shown(const Component* c) { return c->gameObject().activeSelf(); }
    int ActiveModel() const {
        // Returns -1 when no model is active. A second active model fails the test, and the later
        // index is returned.
        int found = -1;
        for (size_t i = 0; i < st.models.size(); ++i)
            if (st.models[i]->activeSelf()) {
                EXPECT_EQ(found, -1) << "only one model shows";
                found = static_cast<int>(i);
            }
        return found;
    }
};

// --- The roster in the progress file ---

TEST_F(PlayerSelectionTest, FirstLaunchWritesTheRosterLocksAndShowsTheFirstCharacter) {
    Open();
    SaveData d = OnDisk();
    // These two must be ASSERT checks, because the lines below dereference the list and index into
    // it.
    ASSERT_TRUE(d.players);
    ASSERT_EQ(d.players->size(), 3u);
    EXPECT_EQ((*d.players)[1].Name, "Bulldozer");
    EXPECT_EQ(Locks(d), (std::vector<bool>{false, true, true}));
    EXPECT_TRUE(SaveVerifies());

    EXPECT_FALSE(st.loading->activeSelf());
    EXPECT_FLOAT_EQ(st.fill->value(), 0.0f);
    EXPECT_EQ(st.c->current, 0);
    EXPECT_TRUE(Shown(st.play));
    EXPECT_FALSE(Shown(st.lockIcon));
    EXPECT_FALSE(Shown(st.buy));
    EXPECT_FALSE(Shown(st.prev));
    EXPECT_TRUE(Shown(st.next));
    EXPECT_EQ(ActiveModel(), 0);
    EXPECT_EQ(st.models[0]->transform().position(), st.spot->position());

    st.c->Next();
    EXPECT_FALSE(Shown(st.play));
    EXPECT_TRUE(Shown(st.lockIcon));
    EXPECT_TRUE(Shown(st.buy));
    // The whole label is compared, rich text tags included. Only the number comes from the
    // character's price.
    EXPECT_EQ(st.buyLabel->text, "买  <color=white>500</color>");
    EXPECT_TRUE(Shown(st.prev));
    EXPECT_TRUE(Shown(st.next));
    EXPECT_EQ(ActiveModel(), 1);
    st.c->Next();
    EXPECT_EQ(st.buyLabel->text, "买  <color=white>1500</color>");
    EXPECT_FALSE(Shown(st.next)) << "last character";
    // The index goes 0, 1, 2 and then stays at 2, although the hidden button is bypassed by
    // calling the method directly.
    st.c->Next();
    EXPECT_EQ(st.c->current, 2) << "browsing stays inside the roster";
}

TEST_F(PlayerSelectionTest, SavedLocksAreCopiedOntoTheRosterByPosition) {
    // Four saved entries meet a roster of three. The first three locks are applied by index, and
    // the fourth has no character, yet it must still be in the file afterwards.
    Progress(1, 0, std::vector<PlayerSaveableAttributes>{{"Old name", false}, {"B", false}, {"C", true}, {"D", false}});
    Open();
    EXPECT_FALSE(st.c->Players[1].Locked) << "bought in an earlier run";
    EXPECT_TRUE(st.c->Players[2].Locked);
    EXPECT_EQ(st.c->Players[0].Name, "Striker") << "names are not compared";
    EXPECT_EQ(Locks(OnDisk()).size(), 4u) << "loading does not rewrite the file";
}

TEST_F(PlayerSelectionTest, ASavedListShorterThanTheRosterIsReplacedByTheRoster) {
    // Two entries for three characters make the whole list unusable. Bulldozer's saved unlock is
    // dropped with it, so index 1 is locked again both in memory and in the file.
    Progress(1, 0, std::vector<PlayerSaveableAttributes>{{"Striker", false}, {"Bulldozer", false}});
    Open();
    EXPECT_TRUE(st.c->Players[1].Locked);
    EXPECT_EQ(Locks(OnDisk()), (std::vector<bool>{false, true, true}));
}

TEST_F(PlayerSelectionTest, StatBarsAreFilledFromTheShownCharacter) {
    // The numbers give each bar its own fill: speed 270 shows as 0.75, which puts a full bar at
    // 360, and handling 25 shows as 0.25, which puts it at 100. Acceleration 150 fills its bar.
    roster = {{"Only", false, 0, -1, 270, 25, 150}};
    Open();
    EXPECT_FLOAT_EQ(st.speed->fillAmount(), 0.75f);
    EXPECT_FLOAT_EQ(st.handling->fillAmount(), 0.25f);
    EXPECT_FLOAT_EQ(st.acceleration->fillAmount(), 1.0f);
    EXPECT_FALSE(Shown(st.prev));
    EXPECT_FALSE(Shown(st.next)) << "one character: no browse buttons";
}

// --- Buying ---

TEST_F(PlayerSelectionTest, BuyingWithExactlyThePriceUnlocksAndSaves) {
    // The balance equals Bulldozer's price, so the price check has to include equality: 500 - 500
    // leaves 0.
    Progress(1, 500);
    Open();
    st.c->Next();
    st.c->BuyCurrentPlayerWithCashPrice();
    EXPECT_EQ(SaveData::Instance->Coins, 0);
    EXPECT_FALSE(st.c->Players[1].Locked);
    // No frame runs between the purchase and these checks, so buying itself must refresh the
    // buttons, the lock icon and the balance text.
    EXPECT_TRUE(Shown(st.play));
    EXPECT_FALSE(Shown(st.buy));
    EXPECT_FALSE(Shown(st.lockIcon));
    EXPECT_EQ(st.cash->text, "0");
    EXPECT_EQ(log_.Count(LogLevel::Info, "Current player index: 1"), 1);
    SaveData d = OnDisk();
    EXPECT_EQ(d.Coins, 0);
    EXPECT_EQ(Locks(d), (std::vector<bool>{false, false, true}));
    EXPECT_TRUE(SaveVerifies());
    EXPECT_FALSE(st.tip->gameObject().activeSelf());
}

TEST_F(PlayerSelectionTest, BuyingWithOneCoinLessFlashesTheTipAndChangesNothing) {
    Progress(1, 499);
    Open();
    st.c->Next();
    // The raw text is compared later, so any difference counts, not just a changed coin total or
    // lock.
    const std::string before = ReadSave();
    st.c->BuyCurrentPlayerWithCashPrice();
    EXPECT_TRUE(st.tip->gameObject().activeSelf());
    EXPECT_EQ(SaveData::Instance->Coins, 499);
    EXPECT_TRUE(st.c->Players[1].Locked);
    EXPECT_TRUE(Shown(st.buy));
    EXPECT_EQ(ReadSave(), before);
    // The tip is still up after 0.9 seconds and gone after 1.1 in total, which places its display
    // time at about one second without depending on the exact frame.
    RunFor(0.9f);
    EXPECT_TRUE(st.tip->gameObject().activeSelf());
    RunFor(0.2f);
    EXPECT_FALSE(st.tip->gameObject().activeSelf());
    EXPECT_FALSE(log_.Contains(LogLevel::Info, "Current player index: 1"));
}

TEST_F(PlayerSelectionTest, OnlyALockedCoinBoughtCharacterCanBeBought) {
    // 1000 coins cover both prices of 100, so a refusal cannot come from the balance. Striker is
    // refused because he is unlocked, Titan because he has a required level.
    roster = {{"Striker", false, 100}, {"Titan", true, 100, 5}};
    Progress(1, 1000);
    Open();
    st.c->BuyCurrentPlayerWithCashPrice();  // already owned
    st.c->Next();
    st.c->BuyCurrentPlayerWithCashPrice();  // opens by level, not for sale
    EXPECT_EQ(SaveData::Instance->Coins, 1000);
    EXPECT_TRUE(st.c->Players[1].Locked);
}

// --- Level-gated characters ---

TEST_F(PlayerSelectionTest, ALevelGatedCharacterOpensByItselfAtItsLevel) {
    roster = {{"Striker", false}, {"Titan", true, 0, 5}};
    struct Case {
        int level;
        bool locked;
    };
    // Level 4 is just short of the required 5, level 5 opens the character exactly at the limit,
    // and 9 shows that higher levels count too. Each round writes new progress and reopens the
    // scene, so no unlock carries over.
    for (Case k : {Case{4, true}, Case{5, false}, Case{9, false}}) {
        SCOPED_TRACE("level " + std::to_string(k.level));
        Progress(k.level, 10000);
        Open();
        // Titan has to be brought on show before his lock is checked, since the browsing step
        // refreshes everything compared below.
        st.c->Next();
        EXPECT_EQ(st.c->Players[1].Locked, k.locked);
        EXPECT_EQ(Shown(st.lockIcon), k.locked);
        EXPECT_EQ(Shown(st.play), !k.locked);
        EXPECT_FALSE(Shown(st.buy)) << "never for sale";
        EXPECT_EQ(st.info->text, k.locked ? "Unlock level 5 to drive Titan" : "");
        EXPECT_EQ(SaveData::Instance->Coins, 10000);
    }
}

TEST_F(PlayerSelectionTest, ALevelGatedOpeningReachesTheFileWithTheNextRosterSave) {
    roster = {{"Striker", false, 0}, {"Titan", true, 0, 5}, {"Bulldozer", true, 300}};
    Progress(5, 300, std::vector<PlayerSaveableAttributes>{{"Striker", false}, {"Titan", true}, {"Bulldozer", true}});
    Open();
    st.c->Next();
    EXPECT_FALSE(st.c->Players[1].Locked);
    EXPECT_EQ(Locks(OnDisk()), (std::vector<bool>{false, true, true})) << "not saved by the showcase";
    // Moving on to Bulldozer and spending exactly 300 coins triggers a save of the whole roster.
    // Titan's unlock, until now only in memory, goes to the file along with the purchase.
    st.c->Next();
    st.c->BuyCurrentPlayerWithCashPrice();
    EXPECT_EQ(Locks(OnDisk()), (std::vector<bool>{false, false, false}));
}

// --- Mode panel and loading ---

TEST_F(PlayerSelectionTest, FreeRoamOpensFromLevelTen) {
    // The two levels on either side of the limit: 9 keeps the button disabled with its lock
    // showing, 10 enables it and hides the lock.
    for (int level : {9, 10}) {
        SCOPED_TRACE("level " + std::to_string(level));
        Progress(level, 0);
        Open();
        // Connects the Select button to the mode panel, which Open() leaves undone. The pointer is
        // captured by value because st is refilled in the next round.
        st.play->onClick.AddListener([m = st.modes] { m->OnNext(); });
        ASSERT_TRUE(st.play->Click());
        EXPECT_TRUE(st.modePanel->activeSelf());
        EXPECT_FALSE(st.characterPanel->activeSelf());
        EXPECT_EQ(st.freeMode->interactable, level >= 10);
        EXPECT_EQ(st.freeLock->activeSelf(), level < 10);
        EXPECT_TRUE(log_.Contains(LogLevel::Info, std::to_string(level)));
        st.modes->OnBack();
        EXPECT_FALSE(st.modePanel->activeSelf());
        EXPECT_TRUE(st.characterPanel->activeSelf());
    }
}

TEST_F(PlayerSelectionTest, TheModeDecidesTheSceneWhateverNextSceneSays) {
    struct Case {
        GameModes mode;
        const char* scene;
    };
    nextScene = Scenes::MainMenu;  // story loads it; free roam ignores it
    for (Case k : {Case{GameModes::FreeRoam, "GamePlay"}, Case{GameModes::Story, "MainMenu"}}) {
        SCOPED_TRACE(k.scene);
        // The second character is saved as unlocked, since a locked one would be refused. Choosing
        // index 1 rather than 0 also proves that the selection is handed to GameManager.
        Progress(10, 0, std::vector<PlayerSaveableAttributes>{{"A", false}, {"B", false}, {"C", true}});
        // The mode is kept in the settings, apart from the progress file. Without this delete, a
        // value stored earlier could satisfy the check below.
        Settings::DeleteKey(StoredSettings::Mode);
        Open();
        st.c->Next();
        st.modes->OnNext();
        if (k.mode == GameModes::FreeRoam)
            st.modes->OnFreeRoam();
        else
            st.modes->OnStoryMode();
        EXPECT_EQ(StoredSettings::GetMode(), static_cast<int>(k.mode));
        EXPECT_EQ(GameManager::Instance().CurrentPlayer, 1);
        EXPECT_FALSE(st.modePanel->activeSelf());
        EXPECT_TRUE(st.loading->activeSelf());
        ASSERT_NE(st.c->async, nullptr);
        // The frames are counted: after one the bar has moved, after two it is full while the
        // selection is still loaded, and after three the new scene is in place. From then on the
        // pointers in st are stale.
        Frames(1);
        EXPECT_GT(st.fill->value(), 0.0f);
        Frames(1);
        EXPECT_FLOAT_EQ(st.fill->value(), 1.0f) << "full from 0.9 on";
        Frames(1);
        EXPECT_EQ(scene().name(), k.scene);
    }
}

TEST_F(PlayerSelectionTest, TheLoadingPauseWaitsThreeSecondsBehindTheLoadingScreen) {
    loadingSequence = true;
    Open();
    st.modes->OnNext();
    st.modes->OnStoryMode();
    const float picked = Time::time();
    EXPECT_TRUE(st.loading->activeSelf());
    // At 2.9 seconds the load must not have begun, although the loading screen has been up since
    // the choice.
    RunFor(2.9f);
    EXPECT_EQ(st.c->async, nullptr);
    // Steps frame by frame to catch the moment the load starts. The limit of 30 turns a load that
    // never comes into a failure instead of an endless loop.
    for (int i = 0; i < 30 && !st.c->async; ++i) Frames(1);
    ASSERT_NE(st.c->async, nullptr);
    // The pause can only end on a frame boundary, so the measured time is allowed to be off by
    // 0.02 seconds.
    EXPECT_NEAR(Time::time() - picked, Tov_PlayerSelection::kLoadingPause, 0.02f);
    Frames(SceneManager::kAsyncLoadFrames + 1);
    EXPECT_EQ(scene().name(), "LevelSelection");
}

TEST_F(PlayerSelectionTest, ALockedCharacterIsNotPlayed) {
    Open();
    st.c->Next();
    // Called directly, without the hidden Select button, so the method has to check the lock
    // itself. It must not start a load or show the loading screen.
    st.c->PlayLevels();
    EXPECT_EQ(st.c->async, nullptr);
    EXPECT_FALSE(st.loading->activeSelf());
    EXPECT_EQ(log_.Count(LogLevel::Warning, "Character 'Bulldozer' is still locked; it cannot be played."), 1);
}

TEST_F(PlayerSelectionTest, BackKeyAndBackButtonLoadTheMainMenuAtOnce) {
    Open();
    input().HoldKey(KeyCode::Escape);
    Frames(2);
    EXPECT_EQ(scene().name(), "MainMenu");
    // The key is released before the scene is opened again. Otherwise the held key could leave the
    // selection and the BackBtn() check would prove nothing.
    input().HoldKey(KeyCode::Escape, false);
    Open();
    st.c->BackBtn();
    Frames(1);
    EXPECT_EQ(scene().name(), "MainMenu");
}

TEST_F(PlayerSelectionTest, TheBalanceFollowsTheCoinsEveryFrame) {
    Open();
    EXPECT_EQ(st.cash->text, "0");
    // Written straight into the progress, with no call to the selection. The text can only change
    // because the scene reads the balance again in its own frame.
    SaveData::Instance->Coins = 250;
    Frames(1);
    EXPECT_EQ(st.cash->text, "250");
}

TEST_F(PlayerSelectionTest, AnEmptyRosterIsLoggedAndNothingBreaks) {
    // Has to come before Open(), because the line is logged during the scene's start-up.
    testing_support::ExpectErrorLine("The character roster of 'PlayerSelection' is empty; there is nothing to choose.");
    roster = {};
    Open();
    EXPECT_EQ(log_.Count(LogLevel::Error, "The character roster of 'PlayerSelection' is empty; there is nothing to choose."),
              1);
    // current has no valid entry to point at here, so each of these calls must return before
    // indexing Players. The final count shows that none of them logs a second error.
    st.c->Next();
    st.c->Previous();
    st.c->BuyCurrentPlayerWithCashPrice();
    Frames(1);
    EXPECT_EQ(log_.CountLevel(LogLevel::Error), 1);
}

// --- Coin store ---

class StoreTest : public PlayerSelectionTest {};

TEST_F(StoreTest, AWatchedVideoGrantsTheCoinsATenthOfASecondLater) {
    // Must exist before the video is requested, since it stands in for the ad partner that
    // receives showVideo and answers with the listed codes.
    PartnerDouble partner;
    partner.videoReports = {2, 4, 1, 3};  // shown, clicked, watched, closed
    Progress(1, 40);
    Open();
    st.store->GiveCoins_PurchaseCompleteCallback(100);
    EXPECT_EQ(partner.CountOf("showVideo"), 1);
    EXPECT_EQ(SaveData::Instance->Coins, 40);
    // The checks at 0.05 and 0.15 seconds lie on either side of the 0.1 second delay, so the
    // balance goes from 40 to 140 between them.
    RunFor(0.05f);
    EXPECT_EQ(SaveData::Instance->Coins, 40);
    RunFor(0.1f);
    EXPECT_EQ(SaveData::Instance->Coins, 140);
    EXPECT_EQ(OnDisk().Coins, 140);
    EXPECT_TRUE(SaveVerifies());
    EXPECT_EQ(st.storeCoins->text, "140");
    EXPECT_EQ(st.cash->text, "140") << "the selection's balance follows too";
    EXPECT_TRUE(st.storeTip->gameObject().activeSelf());
    // The tip appears with the coins at about 0.1 seconds. It is still up at 1.05 seconds and
    // hidden by 1.25, so it too lasts about one second.
    RunFor(0.9f);
    EXPECT_TRUE(st.storeTip->gameObject().activeSelf());
    RunFor(0.2f);
    EXPECT_FALSE(st.storeTip->gameObject().activeSelf());
}

TEST_F(StoreTest, AVideoThatIsNotWatchedGrantsNothing) {
    // None of these sequences contains code 1, the only one that pays. They include a video closed
    // early, one clicked and then closed, and one with no report at all.
    const std::vector<std::vector<int>> cases = {{0}, {2, 3}, {2, 4, 3}, {}};
    for (const auto& reports : cases) {
        SCOPED_TRACE(testing::PrintToString(reports));
        PartnerDouble partner;
        partner.videoReports = reports;
        Progress(1, 40);
        Open();
        const std::string before = ReadSave();
        st.store->GiveCoins_PurchaseCompleteCallback(100);
        // Ten times the payout delay, so a late credit would be noticed.
        RunFor(1.0f);
        EXPECT_EQ(SaveData::Instance->Coins, 40);
        EXPECT_EQ(ReadSave(), before);
        EXPECT_FALSE(st.storeTip->gameObject().activeSelf());
    }
}

TEST_F(StoreTest, OffAndroidTheVideoFailsAndNothingIsGranted) {
    // No PartnerDouble is created in this test, so the request meets the platform's own answer,
    // which off Android is a failure.
    Open();
    st.store->GiveCoins_PurchaseCompleteCallback(100);
    RunFor(0.5f);
    EXPECT_EQ(SaveData::Instance->Coins, 0);
    EXPECT_FALSE(st.storeTip->gameObject().activeSelf());
}

TEST_F(StoreTest, ARepeatedSuccessReportPaysOnce) {
    PartnerDouble partner;
    partner.videoReports = {1, 1};
    Open();
    st.store->GiveCoins_PurchaseCompleteCallback(100);
    // Together with the two listed reports this makes three successes for one video, and 100 coins
    // must be paid once. Using at(0) throws if no proxy was registered, where an index would read
    // past the end.
    partner.proxies.at(0)->Receive("onResult", {1});
    RunFor(0.5f);
    EXPECT_EQ(SaveData::Instance->Coins, 100);
}

TEST_F(StoreTest, AReportAfterTheShopClosedStillCreditsTheCoins) {
    PartnerDouble partner;  // reports later, by hand
    Open();
    st.store->GiveCoins_PurchaseCompleteCallback(300);
    ASSERT_EQ(partner.proxies.size(), 1u);
    st.c->BackBtn();
    Frames(1);
    ASSERT_EQ(scene().name(), "MainMenu");
    // The store went away with its scene. No frame runs before the checks, so the credit has to
    // reach the progress and the file directly, without the delay of an open store.
    partner.proxies[0]->Receive("onResult", {1});
    EXPECT_EQ(SaveData::Instance->Coins, 300);
    EXPECT_EQ(OnDisk().Coins, 300);
}

TEST_F(StoreTest, TheBalanceSaturatesInsteadOfOverflowing) {
    PartnerDouble partner;
    partner.videoReports = {1};
    // Only 47 coins fit below the 32-bit limit, so adding 100 would overflow. The balance must
    // stop at 2147483647.
    Progress(1, 2147483600);
    Open();
    st.store->GiveCoins_PurchaseCompleteCallback(100);
    RunFor(0.2f);
    EXPECT_EQ(SaveData::Instance->Coins, 2147483647);
    EXPECT_TRUE(SaveVerifies());
}

}  // namespace
