// The designer's data files (data/levels.json, data/freeroam.json, data/city.json): the shipped
// ones read whole and are what the program carries; a damaged or inconsistent file is named in one
// error line with its entry and field, and the game plays the shipped copy; a seventh level is one
// more entry, and the menus and the gameplay scene make room for it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "content/ContentFiles.h"
#include "content/GameData.h"
#include "content/MenuScenes.h"
#include "engine/render/Screen.h"
#include "engine/storage/Json.h"
#include "engine/ui/Font.h"
#include "game_flow/ModeSelection.h"
#include "game_flow/Tov_GameController.h"
#include "game_flow/Tov_LevelSelection.h"
#include "presentation/AutoType.h"
#include "tests/content/GamePlayFixture.h"
#include "tests/content/ScreenLayoutCheck.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/LogWatch.h"

using namespace engine;
using namespace game;
using content::ContentFiles;
using content::GameData;

namespace {

// The two loops over the data files use this list, so a further file needs an entry here to be
// compared with its source and copied into DataFolderTest's folder.
const char* const kFiles[] = {GameData::kCityFile, GameData::kLevelsFile, GameData::kFreeRoamFile};

// Reads straight from the source tree, not through ContentFiles, so the comparison has an
// independent side. A file that cannot be opened gives an empty string and fails that comparison.
std::string SourceFile(const std::string& name) {
    std::ifstream in(std::filesystem::path(GS_SOURCE_DIR) / "data" / name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Parses anew on each call and returns the tree by value, so a case can edit its copy freely and
// the next one starts from the shipped text again. The text has to be valid JSON for the result to
// hold a value.
Json Shipped(const std::string& name) { return *JsonText::Parse(std::string(ContentFiles::Shipped(name))); }

TEST(ShippedData, EachFileReadsWholeAndTheProgramCarriesItAsItIs) {
    testing_support::TempDir none;
    ContentFiles::SetFolder(none.path());  // nothing there: the built-in copies alone
    LogCapture log;
    const GameData d = GameData::Read();
    // The folder is set back before the first assertion, since a failing ASSERT returns from the
    // test at once and would leave later tests looking in this temporary folder.
    ContentFiles::SetFolder("");
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 0);
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 3) << "each missing file is said once";
    for (const char* name : kFiles) {
        SCOPED_TRACE(name);
        EXPECT_EQ(std::string(ContentFiles::Shipped(name)), SourceFile(name)) << "the build carries data/ as it is";
    }
    // These figures pin the shipped data, so a new level or row of blocks in data/ has to be
    // entered here and in the fallback checks further down.
    EXPECT_EQ(d.city.rows(), 7);
    EXPECT_EQ(d.city.cols(), 7);
    ASSERT_EQ(d.levels.size(), 6u);
    EXPECT_EQ(d.levels[0].title, "First Patrol");
    EXPECT_EQ(d.levels[4].killTarget, 3) << "level 5's target is its rams";
    EXPECT_TRUE(d.levels[2].needsCar);
    EXPECT_EQ(d.freeRoam.mix.size(), 7u);
}

TEST(ShippedData, TheFolderBesideTheProgramAndTheOverrideAreLookedInFirst) {
    ContentFiles::SetFolder("");
    setenv(ContentFiles::kFolderVariable, "/nowhere/edited", 1);
    const std::vector<std::string> folders = ContentFiles::Folders();
    // Taken away before the assertions: the list is already held by value, and a failed ASSERT
    // would otherwise leave the variable set for the tests after it.
    unsetenv(ContentFiles::kFolderVariable);
    ASSERT_EQ(folders.size(), 3u);
    EXPECT_EQ(folders[0], "/nowhere/edited");
    EXPECT_EQ(std::filesystem::path(folders[1]),
              std::filesystem::read_symlink("/proc/self/exe").parent_path() / "data");
    EXPECT_EQ(std::filesystem::path(folders[2]), std::filesystem::path(GS_SOURCE_DIR) / "data");
}

// A folder of data files: the shipped ones, each of which a case may change.
class DataFolderTest : public testing_support::EngineTest {
protected:
    testing_support::TempDir folder;
    // GoogleTest builds a new fixture object for each test, so each starts from a full set of
    // shipped files, written before ContentFiles is pointed at the folder.
    DataFolderTest() {
        for (const char* name : kFiles) Write(name, std::string(ContentFiles::Shipped(name)));
        ContentFiles::SetFolder(folder.path());
    }
    // Runs before the folder member is destroyed, so ContentFiles is turned away from the
    // directory while its TempDir still lives.
    ~DataFolderTest() override { ContentFiles::SetFolder(""); }
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(std::filesystem::path(folder.path()) / name) << text;
    }
    // Starts from the shipped text, not from what the folder holds, so a second Change to the same
    // file drops the first.
    void Change(const std::string& name, const std::function<void(Json&)>& change) {
        Json j = Shipped(name);
        change(j);
        Write(name, j.dump(2));
    }
    std::string Path(const std::string& name) const { return (std::filesystem::path(folder.path()) / name).string(); }
};

struct BrokenCase {
    const char* file;
    std::function<void(Json&)> change;
    const char* line;  // after "<folder>/<file>: "
};

class BrokenFile : public DataFolderTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenFile, IsNamedInOneLineAndTheShippedCopyIsPlayed) {
    const BrokenCase& c = GetParam();
    Change(c.file, c.change);
    const std::string line =
        Path(c.file) + ": " + c.line + ". The copy shipped with the game is played instead.";
    testing_support::ExpectErrorLine(line);
    const GameData d = GameData::Read();
    EXPECT_EQ(log_.Count(LogLevel::Error, line), 1);
    EXPECT_EQ(log_.CountLevel(LogLevel::Error), 1) << "one line for one file";
    ASSERT_EQ(d.levels.size(), 6u);
    EXPECT_EQ(d.levels[2].title, "Cross Town");
    EXPECT_EQ(d.city.rows(), 7);
    EXPECT_EQ(d.freeRoam.mix.size(), 7u);
    GameData::Read();
    EXPECT_EQ(log_.Count(LogLevel::Error, line), 1) << "a file that stays the same is named once";
}

// Entries in the expected lines count from 0 as in the JSON, while level numbers count from 1: a
// change to ["levels"][2]["objectives"][1] is reported as level 3, objectives[1]. The lines are
// matched whole, lists of allowed names included, so a new enemy kind or level field has to be
// added here too. Some cases break one value, others a rule between fields: level 1 without its
// kills objective still has enemies that make 3 kills.
INSTANTIATE_TEST_SUITE_P(
    Table, BrokenFile,
    ::testing::Values(
        BrokenCase{"levels.json", [](Json& j) { j["levels"][2]["objectives"][1]["kind"] = "walk"; },
                   "level 3 \"Cross Town\", objectives[1].kind: is \"walk\", not one of \"kills\", \"reach\""},
        BrokenCase{"levels.json", [](Json& j) { j["levels"][1]["enemyGroups"][0]["enemies"][1]["kind"] = "Dragon"; },
                   "level 2 \"Against The Clock\", enemyGroups[0].enemies[1].kind: is \"Dragon\", not one of "
                   "\"Brawler\", \"Boss\", \"Gunner\", \"LaserTurret\", \"RouteWalker\", \"LaserDrone\", "
                   "\"KamikazeDrone\""},
        BrokenCase{"levels.json", [](Json& j) { j["levels"][0]["enemyGroups"][0]["enemies"][2]["sight"] = 0; },
                   "level 1 \"First Patrol\", enemyGroups[0].enemies[2].sight: is 0, not from 1 to 500"},
        BrokenCase{"levels.json", [](Json& j) { j["levels"][0]["start"]["crossing"][0] = 9; },
                   "level 1 \"First Patrol\", start.crossing[0]: is 9, not from 0 to 7"},
        BrokenCase{"levels.json", [](Json& j) { j["levels"][3].erase("briefing"); },
                   "level 4 \"The Boss\", briefing: is missing"},
        BrokenCase{"levels.json", [](Json& j) { j["levels"][1]["countdown"]["seconds"] = 75; },
                   "level 2 \"Against The Clock\", countdown.seconds: is 75, not from 0 to 59"},
        BrokenCase{"levels.json", [](Json& j) { j["levels"][5]["countdwon"] = j["levels"][5]["countdown"]; },
                   "level 6 \"Showdown\", countdwon: is not a field here (the fields are \"name\", \"briefing\", "
                   "\"start\", \"items\", \"objectives\", \"countdown\", \"carsToRam\", \"needsCar\", \"enemyGroups\", "
                   "\"rewardTiers\")"},
        BrokenCase{"levels.json",
                   [](Json& j) { std::swap(j["levels"][0]["objectives"][0], j["levels"][0]["objectives"][1]); },
                   "level 1 \"First Patrol\", objectives[1].kind: is \"kills\" after another objective; a kill "
                   "objective comes first"},
        BrokenCase{"levels.json", [](Json& j) { j["levels"][0]["objectives"].erase(0); },
                   "level 1 \"First Patrol\", objectives: has no \"kills\" objective for the 3 kills the level's "
                   "enemies and cars to ram make"},
        BrokenCase{"levels.json", [](Json& j) { j["levels"][3]["rewardTiers"][0]["minTime"] = "all"; },
                   "level 4 \"The Boss\", rewardTiers[0].minTime: is the text \"all\", not a whole number"},
        BrokenCase{"levels.json", [](Json& j) { j["levels"] = Json::array(); },
                   "the file, levels: has 0 entries, fewer than 1"},
        BrokenCase{"freeroam.json", [](Json& j) { std::swap(j["mix"][0], j["mix"][4]); },
                   "the file, mix[0]: is \"RouteWalker\", which follows a route, but the spawner gives routes to "
                   "entries 5 to 7 only"},
        BrokenCase{"freeroam.json", [](Json& j) { j["arena"]["lastCrossing"] = 2; },
                   "the file, arena: holds 1 spawn points, fewer than a wave's 10"},
        BrokenCase{"city.json", [](Json& j) { j["map"][2] = "LMPSMH"; },
                   "the file, map[2]: has 6 blocks, the first row 7"},
        BrokenCase{"city.json", [](Json& j) { j["map"][0] = "HMLXLMH"; },
                   "the file, map[0]: has the block 'X', which \"kinds\" does not describe"},
        BrokenCase{"city.json", [](Json& j) { j["kinds"]["W"]["buildings"][0]["surface"] = "glass"; },
                   "kind \"W\", buildings[0].surface: is \"glass\", not one of \"plain\", \"cling\", \"walk\""},
        BrokenCase{"city.json", [](Json& j) { j["kinds"]["K"]["buildings"][2]["color"] = {1, 1, 1}; },
                   "kind \"K\", buildings[2]: needs a colour or a facade number, and not both"},
        BrokenCase{"city.json",
                   [](Json& j) {
                       // 60 more rows on the shipped 7 make 67, past the limit of 64, while copies
                       // of the first row keep the width at 7, so the size rule is broken and not
                       // the rule of equal rows.
                       for (int r = 0; r < 60; ++r) j["map"].push_back(j["map"][0]);
                   },
                   "the file, map: is larger than the 64 × 64 blocks the game builds"},
        BrokenCase{"city.json", [](Json& j) { j["heroStart"]["block"] = "Q"; },
                   "the file, heroStart.block: is \"Q\", a block the map does not hold"}));

TEST_F(DataFolderTest, AFileThatIsNotJsonIsNamedAndTheShippedCopyIsPlayed) {
    Write("levels.json", "{\"levels\": [ {\"name\": ");
    // Only the start of the line is matched; what follows the bracket is left open, so the test
    // does not depend on how the parser words its complaint.
    testing_support::ExpectErrorLinesStartingWith(Path("levels.json") + ": the file: is not JSON (");
    const GameData d = GameData::Read();
    EXPECT_EQ(log_.CountLevel(LogLevel::Error), 1);
    EXPECT_EQ(d.levels.size(), 6u);
}

TEST_F(DataFolderTest, LevelsThatDoNotFitAnEditedCityArePlayedOnTheShippedCity) {
    // A smaller city: its map loses the last two rows and columns, so level 3's far corner (7, 0)
    // and the shipped levels' crossings beyond row 5 are off it.
    Change("city.json", [](Json& j) {
        Json map = Json::array();
        // Five rows cut to five letters leave 5 × 5 blocks. Crossings lie at the blocks' edges,
        // one more than there are blocks, so the allowed range shrinks from 0 to 7 down to 0 to 5.
        for (size_t r = 0; r < 5; ++r) map.push_back(j["map"][r].get<std::string>().substr(0, 5));
        j["map"] = map;
    });
    const std::string levelsLine = Path("levels.json") +
                                   ": level 3 \"Cross Town\", objectives[1].crossing[0]: is 7, not from 0 to 5. The "
                                   "copy shipped with the game is played instead.";
    // The built-in levels.json has the same content as the copy in the folder, so falling back to
    // it meets the same crossing 7; that is why the city is given up next.
    const std::string cityLine = "The shipped levels.json does not fit " + Path("city.json") +
                                 " either, so the shipped city.json is played with it.";
    testing_support::ExpectErrorLine(levelsLine);
    testing_support::ExpectErrorLine(cityLine);
    const GameData d = GameData::Read();
    EXPECT_EQ(log_.Count(LogLevel::Error, levelsLine), 1);
    EXPECT_EQ(log_.Count(LogLevel::Error, cityLine), 1);
    // Two lines in all: the cut city has passed its own checks and is set aside only for the
    // levels' sake.
    EXPECT_EQ(log_.CountLevel(LogLevel::Error), 2);
    EXPECT_EQ(d.city.rows(), 7) << "the shipped city, which the shipped levels fit";
    EXPECT_EQ(d.levels.size(), 6u);
}

TEST_F(DataFolderTest, AnEditedFilePlaysFromTheNextSceneBuildOn) {
    const GameData& before = GameData::Reload();
    EXPECT_EQ(&GameData::Reload(), &before) << "unchanged files are not read again";
    Change("levels.json", [](Json& j) { j["levels"][0]["name"] = "Night Patrol"; });
    EXPECT_EQ(GameData::Reload().levels[0].title, "Night Patrol");
    // This name is a reference, so the check holds only if the reload made a new object and left
    // the old one alive and untouched.
    EXPECT_EQ(before.levels[0].title, "First Patrol") << "what an earlier build read stays readable";
}

// A seventh level: one more entry (with its briefing) in levels.json.
class SeventhLevelTest : public content_test::GamePlayTest {
protected:
    testing_support::TempDir folder;
    // The base registers the scenes, and the folder is switched before a test loads one, so the
    // scenes are built from seven levels.
    void SetUp() override {
        GamePlayTest::SetUp();
        for (const char* name : {GameData::kCityFile, GameData::kFreeRoamFile})
            std::ofstream(std::filesystem::path(folder.path()) / name) << ContentFiles::Shipped(name);
        Json levels = Shipped(GameData::kLevelsFile);
        // A copy of level 1 already fits the city and keeps its kills objective in step with its
        // enemies, so the name and briefing are the only fields to change.
        Json seventh = levels["levels"][0];
        seventh["name"] = "Harbour Run";
        seventh["briefing"] = "Clear The Waterfront, Then Run To The Last Crossing";
        levels["levels"].push_back(seventh);
        std::ofstream(std::filesystem::path(folder.path()) / GameData::kLevelsFile) << levels.dump(2);
        ContentFiles::SetFolder(folder.path());
    }
    // The data folder and the screen size are shared by the whole test program, so both are put
    // back after each test.
    void TearDown() override {
        GamePlayTest::TearDown();
        ContentFiles::SetFolder("");
        Screen::Reset();
    }
    // The hash is worked out from the text as it is before hashOfSaveData is filled; the text is
    // then made a second time, with the hash set, and that is what is written.
    void Progress(int level) {
        SaveData saved(level, 0, std::nullopt);
        saved.hashOfSaveData = Tov_SaveLoad::HashGenerator(saved.ToText());
        WriteSave(saved.ToText());
    }
};

TEST_F(SeventhLevelTest, TheLevelSelectionLaysOutSevenButtonsThatFit) {
    Progress(7);
    SceneManager::LoadNow(static_cast<int>(Scenes::LevelSelection));
    Frames(1);
    Tov_LevelSelection& c = *scene().FindObjectOfType<Tov_LevelSelection>();
    EXPECT_EQ(c.PlayableLevels, 7);
    ASSERT_EQ(c.LevelButtons.size(), 7u);
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(c.LevelButtons[i]->name(), std::to_string(i + 1));
        EXPECT_TRUE(c.LevelButtons[i]->interactable) << "level " << i + 1;
    }
    EXPECT_EQ(scene().Find("7")->transform().Find("LevelTitle")->gameObject().GetComponent<Text>()->text,
              "Harbour Run");
    // Only the layout check needs a font. The expectations above have already run, and a failure
    // among them still counts.
    if (!FontLibrary::Get().available()) GTEST_SKIP() << "no font to lay text out with";
    // Three sizes of the same 16:9 shape. Each problem is added as a failure without leaving the
    // loop, so one run lists them for all three.
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{1920, 1080}, std::pair{960, 540}}) {
        Screen::SetSize(w, h);
        for (const std::string& p : content_test::ScreenLayoutCheck::Problems(scene(), w, h))
            ADD_FAILURE() << w << "x" << h << ": " << p;
    }
}

TEST_F(SeventhLevelTest, FreeRoamOpensAfterItAndTheGameplaySceneEndsTheStoryThere) {
    SceneManager::LoadNow(static_cast<int>(Scenes::PlayerSelection));
    Frames(1);
    EXPECT_EQ(scene().FindObjectOfType<ModeSelection>()->FreeRoamLevel, 8);
    EXPECT_EQ(content::StoryLevelCount(), 7);

    Start(7);
    Tov_GameController& c = Controller();
    EXPECT_EQ(c.PlayableLevels, 7);
    EXPECT_EQ(c.currentLevel, 7);
    ASSERT_EQ(c.Levels.size(), 7u);
    EXPECT_TRUE(c.Levels[6].LevelObject->activeSelf());
    AutoType* typer = scene().FindObjectOfType<AutoType>(true);
    ASSERT_NE(typer, nullptr);
    EXPECT_EQ(typer->message, "Clear The Waterfront, Then Run To The Last Crossing");
}

TEST(LevelGrid, SixLevelsKeepTwoRowsOfThreeAndMoreLevelsShrinkToFit) {
    const content::LevelGrid six = content::LevelGridFor(6);
    EXPECT_EQ(six.columns, 3);
    EXPECT_EQ(six.rows, 2);
    EXPECT_FLOAT_EQ(six.button.x, 240);
    EXPECT_FLOAT_EQ(six.scale, 1);
    // For six levels, 2 rows of 3 hold 6, which is enough, and the rows before the last hold 3,
    // fewer than 6, so the last row is in use. The same must hold for each count up to 24.
    for (int n = 1; n <= 24; ++n) {
        const content::LevelGrid g = content::LevelGridFor(n);
        EXPECT_GE(g.columns * g.rows, n) << n;
        EXPECT_LT((g.rows - 1) * g.columns, n) << n << " levels leave no empty row";
        EXPECT_LE(g.button.x * g.columns, content::kLevelsPanelSize.x) << n;
        EXPECT_LE(g.button.y * g.rows, content::kLevelsPanelSize.y) << n;
        // Without this a height of zero or less would pass the limit above.
        EXPECT_GT(g.button.y, 0) << n;
    }
}

}  // namespace
