// Keeps the progress record in "SavedGame.json" in the persistent data folder, guarded by a
// SHA-256 digest of its canonical text. The digest is unkeyed: it catches hand edits, nothing more.
//
// Progress is never written over blindly: a file that exists but cannot be read is left alone for
// the whole run, and a copy of the game that finds the data folder held by another copy saves
// nothing (engine::DataFolderLock). Both runs play on with the record in memory and say why on
// screen (ProgressNotice).
#pragma once

#include <cstddef>
#include <string>

#include "game_flow/SaveData.h"

namespace game {

class Tov_SaveLoad {
public:
    static constexpr const char* kFileName = "SavedGame.json";
    // A progress file larger than this is not ours.
    static constexpr size_t kMaxFileBytes = 1u << 20;

    static std::string GetSavePath();
    // A copy of SaveData::Instance without its digest (the digest input).
    static SaveData SaveObjectCreator();
    // The canonical text of SaveObjectCreator().
    static std::string SaveObjectJSON();
    // 64 lowercase hexadecimal digits of SHA-256 over the UTF-8 bytes of `saveContent`.
    static std::string HashGenerator(const std::string& saveContent);
    // Stamps the digest into SaveData::Instance and writes the file whole (temporary file, flush,
    // rename). A failed write is logged; the record stays in memory and the old file stays whole.
    // A run that may not write (see SavingDisabledReason) keeps the record in memory only.
    static void SaveProgress();
    // Loads and verifies the file into SaveData::Instance, or creates it. A modified or unusable
    // file resets the progress; a file that cannot be read is left alone and this run plays with
    // fresh progress that it does not save.
    static void LoadProgress();
    static void DeleteProgress();

    // The start-up load: a fresh record, LoadProgress, then GameManager.Initialized. Scene
    // controllers run it when they start and Initialized is still false.
    static void InitializeGame();
    // The main menu's reset: forget the record, delete the file, load afresh (which rewrites it).
    static void ResetProgress();

    // The one credit path of every payer (kills, objectives, wrecks, the store): loads the record
    // first if no scene has yet, adds `coins` to the usable balance saturating at the 32-bit
    // limit, and saves.
    static void CreditCoins(int32_t coins);

    // Whether this run may write the progress file of the current data folder.
    static bool CanWrite();
    // What the player is told when this run does not save (the progress file could not be read,
    // or another copy of the game holds the data folder); empty while saves work.
    static std::string SavingDisabledReason();

private:
    static void ResetToDefaults();
};

}  // namespace game
