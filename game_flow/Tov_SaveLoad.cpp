#include "game_flow/Tov_SaveLoad.h"

#include <filesystem>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/storage/Files.h"
#include "engine/storage/Paths.h"
#include "engine/storage/Sha256.h"
#include "game_flow/GameManager.h"

namespace game {

using namespace engine;

std::string Tov_SaveLoad::GetSavePath() { return Paths::Join(Paths::PersistentDataFolder(), kFileName); }

SaveData Tov_SaveLoad::SaveObjectCreator() {
    if (!SaveData::Instance) return SaveData();
    const SaveData& live = *SaveData::Instance;
    return SaveData(live.Level, live.Coins, live.players);
}

std::string Tov_SaveLoad::SaveObjectJSON() { return SaveObjectCreator().ToText(); }

std::string Tov_SaveLoad::HashGenerator(const std::string& saveContent) { return Sha256Hex(saveContent); }

void Tov_SaveLoad::SaveProgress() {
    if (!SaveData::Instance) {
        Log::Error("There is no progress to save yet.");
        return;
    }
    SaveData::Instance->hashOfSaveData = HashGenerator(SaveObjectJSON());
    const std::string path = GetSavePath();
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
    if (!Files::Exists(path)) {
        Log::Info("New Game Creation Successful --> " + path);
        SaveProgress();
        return;
    }

    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    std::optional<std::string> text;
    if (!ec && size <= kMaxFileBytes) {
        text = Files::ReadAll(path, kMaxFileBytes);
        if (!text) {
            // Present but unreadable (permissions, I/O): nothing says it was edited, so leave it be.
            Log::Error("Could not read the progress file " + path + "; playing with fresh progress.");
            return;
        }
    }

    // Too large, not JSON, or members of the wrong kind: treated like an edited file.
    bool verified = text && SaveData::Instance->ReadFrom(*text);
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
    if (Files::Exists(path) && !Files::Remove(path)) Log::Error("Could not delete the progress file " + path + ".");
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

}  // namespace game
