#include "game_flow/Tov_SaveLoad.h"

#include "engine/core/Log.h"
#include "engine/storage/DataFolderLock.h"
#include "engine/storage/Files.h"
#include "engine/storage/Paths.h"
#include "engine/storage/Sha256.h"
#include "game_flow/GameManager.h"

namespace game {

using namespace engine;

namespace {
// The run's state about the file it must not write over; tied to the path, so a change of data
// folder (tests, --data-dir) starts clean.
struct RunState {
    std::string unreadablePath;  // a progress file that exists but could not be read
    std::string unreadableWhy;
    std::string skippedFor;      // the folder whose skipped saves were logged
};
RunState& R() {
    static RunState r;
    return r;
}
}  // namespace

std::string Tov_SaveLoad::GetSavePath() { return Paths::Join(Paths::PersistentDataFolder(), kFileName); }

SaveData Tov_SaveLoad::SaveObjectCreator() {
    if (!SaveData::Instance) return SaveData();
    const SaveData& live = *SaveData::Instance;
    return SaveData(live.Level, live.Coins, live.players);
}

std::string Tov_SaveLoad::SaveObjectJSON() { return SaveObjectCreator().ToText(); }

std::string Tov_SaveLoad::HashGenerator(const std::string& saveContent) { return Sha256Hex(saveContent); }

bool Tov_SaveLoad::CanWrite() {
    if (!R().unreadablePath.empty() && R().unreadablePath == GetSavePath()) return false;
    return DataFolderLock::MayWrite();
}

std::string Tov_SaveLoad::SavingDisabledReason() {
    const std::string path = GetSavePath();
    if (!R().unreadablePath.empty() && R().unreadablePath == path)
        return "Your progress file cannot be read (" + R().unreadableWhy +
               "), so this run plays with fresh progress and saves nothing: the file is left as it is. "
               "Fix it and start the game again.\n" + path;
    if (DataFolderLock::Acquire() == DataFolderLock::State::HeldElsewhere) {
        const long pid = DataFolderLock::HolderPid();
        return "Another copy of the game" + (pid > 0 ? " (process " + std::to_string(pid) + ")" : std::string()) +
               " is using this progress, so this copy plays without saving. Close the other copy and start "
               "this one again to keep what you earn.\n" + DataFolderLock::Folder();
    }
    return "";
}

void Tov_SaveLoad::SaveProgress() {
    if (!SaveData::Instance) {
        Log::Error("There is no progress to save yet.");
        return;
    }
    SaveData::Instance->hashOfSaveData = HashGenerator(SaveObjectJSON());
    const std::string path = GetSavePath();
    if (!CanWrite()) {
        // Said once per folder: this happens at every coin in such a run.
        if (R().skippedFor != path) {
            R().skippedFor = path;
            Log::Warning("The progress is not saved to " + path + " in this run; it is kept in memory only.");
        }
        return;
    }
    std::string error;
    if (!Files::WriteAtomic(path, SaveData::Instance->ToText(), &error))
        Log::Error("Could not save the progress to " + path + " (" + error + "); it is kept for this session.");
}

void Tov_SaveLoad::ResetToDefaults() {
    SaveData::Instance = std::make_shared<SaveData>();
    DeleteProgress();
    SaveProgress();
    Log::Warning("Save file modification detected, Resetting your progress !");
}

void Tov_SaveLoad::LoadProgress() {
    if (!SaveData::Instance) SaveData::Instance = std::make_shared<SaveData>();
    const std::string path = GetSavePath();
    // Whoever loads first takes the data folder for the run (or learns that another copy has it).
    DataFolderLock::Acquire();
    Files::ReadResult read = Files::Read(path, kMaxFileBytes);
    if (read.status == Files::ReadStatus::Unreadable) {
        // Present but unreadable (permissions, I/O): nothing says it was edited, and it may hold
        // everything the player earned, so nothing in this run writes over it.
        R().unreadablePath = path;
        R().unreadableWhy = read.error;
        Log::Error("Could not read the progress file " + path + " (" + read.error +
                   "); playing with fresh progress. The file is left as it is: this run saves nothing.");
        return;
    }
    if (R().unreadablePath == path) R().unreadablePath.clear();
    if (CanWrite()) Files::RemoveStaleTemporaries(path);
    if (read.status == Files::ReadStatus::Missing) {
        Log::Info("New Game Creation Successful --> " + path);
        SaveProgress();
        return;
    }

    // Too large, not JSON, or members of the wrong kind: treated like an edited file.
    bool verified = read.status == Files::ReadStatus::Ok && SaveData::Instance->ReadFrom(read.text);
    if (verified) {
        // The digest is recomputed from the values read, not from the raw text, so spacing and
        // members of other names do not matter.
        const std::string expected = HashGenerator(SaveObjectJSON());
        verified = SaveData::Instance->hashOfSaveData && *SaveData::Instance->hashOfSaveData == expected;
    }
    if (!verified) ResetToDefaults();
    Log::Info("Game Load Successful --> " + path);
}

void Tov_SaveLoad::DeleteProgress() {
    const std::string path = GetSavePath();
    if (!Files::Exists(path)) return;
    if (!CanWrite()) {
        Log::Warning("The progress file " + path + " is not deleted: this run does not write it.");
        return;
    }
    if (!Files::Remove(path)) Log::Error("Could not delete the progress file " + path + ".");
}

void Tov_SaveLoad::InitializeGame() {
    SaveData::Instance = std::make_shared<SaveData>();
    LoadProgress();
    GameManager::Instance().Initialized = true;
}

void Tov_SaveLoad::ResetProgress() {
    SaveData::Instance.reset();
    DeleteProgress();
    SaveData::Instance = std::make_shared<SaveData>();
    LoadProgress();
}

void Tov_SaveLoad::CreditCoins(int32_t coins) {
    // The record exists once a scene's controller has loaded it; load it first if not, so a
    // reward is never lost.
    if (!SaveData::Instance) InitializeGame();
    SaveData::Instance->AddCoins(coins);
    SaveProgress();
}

}  // namespace game
