// The game's scenes tell the player on screen when this run does not save: the progress file
// cannot be read, or another copy of the game holds the data folder.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "content/Content.h"
#include "engine/storage/DataFolderLock.h"
#include "engine/storage/Files.h"
#include "engine/ui/Text.h"
#include "game_flow/ProgressNotice.h"
#include "game_flow/Scenes.h"
#include "tests/game_flow/GameFlowFixture.h"
#include "tests/support/LogWatch.h"

using namespace engine;
using namespace game;
using testing_support::GameFlowTest;

namespace {

class ProgressNoticeTest : public GameFlowTest {
protected:
    void SetUp() override {
        content::RegisterScenes();
        ProgressNotice::Install(*engine_);
    }
    void TearDown() override {
        SceneManager::SetBuildList({});
        DataFolderLock::Release();
    }
    // The notice's text in `s` after its first frames, as a new process meets it, or "<none>".
    std::string NoticeIn(Scenes s) {
        NewProcess();
        SceneManager::LoadNow(static_cast<int>(s));
        Frames(2);
        ProgressNotice* n = scene().FindObjectOfType<ProgressNotice>();
        Text* t = n ? n->label.Get() : nullptr;
        return t ? t->text : "<none>";
    }
    static constexpr Scenes kScenes[] = {Scenes::SplashScreen, Scenes::MainMenu, Scenes::PlayerSelection,
                                         Scenes::LevelSelection, Scenes::GamePlay};
};

TEST_F(ProgressNoticeTest, AnUnreadableProgressFileIsNamedOnEveryScene) {
    testing_support::ExpectErrorLinesStartingWith("Could not read the progress file ");
    // Unreadable for any user: a link to itself.
    ASSERT_EQ(::symlink("SavedGame.json", SavePath().c_str()), 0);
    for (Scenes s : kScenes) {
        EXPECT_EQ(NoticeIn(s), "Your progress file cannot be read (Too many levels of symbolic links), so this run "
                               "plays with fresh progress and saves nothing: the file is left as it is. Fix it and "
                               "start the game again.\n" + SavePath())
            << SceneName(s);
        EXPECT_TRUE(std::filesystem::is_symlink(SavePath())) << "nothing replaced it";
    }
}

TEST_F(ProgressNoticeTest, ASecondCopyIsToldOnEveryScene) {
    // The first copy: another open file holding the lock, its process id inside.
    const int first = ::open((dataDir() + "/" + DataFolderLock::kFileName).c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(first, 0);
    ASSERT_EQ(::flock(first, LOCK_EX | LOCK_NB), 0);
    ASSERT_EQ(::write(first, "4242\n", 5), 5);
    for (Scenes s : kScenes)
        EXPECT_EQ(NoticeIn(s), "Another copy of the game (process 4242) is using this progress, so this copy plays "
                               "without saving. Close the other copy and start this one again to keep what you "
                               "earn.\n" + dataDir())
            << SceneName(s);
    EXPECT_FALSE(engine::Files::Exists(SavePath())) << "the second copy wrote no progress";
    ::close(first);
}

TEST_F(ProgressNoticeTest, ARunThatSavesShowsNothingAndTheNoticeTakesNoClicks) {
    for (Scenes s : kScenes) EXPECT_EQ(NoticeIn(s), "<none>") << SceneName(s);
    EXPECT_TRUE(SaveVerifies());

    ProgressNotice* n = ProgressNotice::ShowIn(scene(), "text");
    ASSERT_NE(n, nullptr);
    for (const Graphic* g : n->gameObject().GetComponentsInChildren<Graphic>()) EXPECT_FALSE(g->raycastTarget);
    EXPECT_EQ(ProgressNotice::ShowIn(scene(), "other"), n) << "one strip per scene";
    EXPECT_EQ(ProgressNotice::ShowIn(scene(), ""), nullptr);
}

}  // namespace
