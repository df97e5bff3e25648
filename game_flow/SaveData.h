// The progress record: unlocked levels, coins and character locks. One live instance per process
// (SaveData::Instance); Tov_SaveLoad keeps it on disk. Its serialization lives here so the file
// and the digest input come from one printer.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/storage/Json.h"
#include "game_flow/PlayerSaveableAttributes.h"

namespace game {

class SaveData {
public:
    int32_t Level = 1;  // unlocked story levels (also the highest level the player may start)
    int32_t Coins = 0;
    std::optional<std::vector<PlayerSaveableAttributes>> players;  // absent until the roster writes it
    std::optional<std::string> hashOfSaveData;                      // lowercase hex SHA-256, or absent

    // The live record; absent until the first start-up load. Shared so a holder of an old record
    // keeps a valid object across a reset (it must still re-read Instance to see the new one).
    static inline std::shared_ptr<SaveData> Instance;

    static constexpr int32_t kFirstLevel = 1;

    SaveData() = default;
    SaveData(int32_t levels, int32_t coins, std::optional<std::vector<PlayerSaveableAttributes>> playerList);

    // What the game uses of the stored values. The file's own values stay in the record (and in
    // the file) until the player changes them, but a Level below 1 plays as 1 and a negative
    // balance as 0, so the menus never show a value the game cannot use.
    int32_t UnlockedLevels() const { return Level < kFirstLevel ? kFirstLevel : Level; }
    int32_t Balance() const { return Coins < 0 ? 0 : Coins; }
    // Adds `coins` to the usable balance (a spend when negative), saturating at 0 and at the
    // 32-bit limit.
    void AddCoins(int32_t coins);
    // Unlocks the level after `playedLevel` when it was the highest unlocked one; true when it did.
    bool UnlockAfter(int32_t playedLevel);

    // Members in file order: Level, Coins, players (empty array when absent), hashOfSaveData
    // ("" when absent).
    engine::Json ToJson() const;
    // The canonical text: ToJson pretty-printed. The file and the digest input both use it.
    std::string ToText() const;

    // Overwrites the fields present in `text` (others keep their values). A file that is not a
    // JSON object, has a member of the wrong type or a number outside 32 bits, or nests too deep,
    // changes nothing and returns false with the reason in `why`.
    bool ReadFrom(const std::string& text, std::string* why = nullptr);
};

}  // namespace game
