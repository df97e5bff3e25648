// Any bytes as the progress file: read and verified like the start-up load does, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/Log.h"
#include "game_flow/SaveData.h"
#include "game_flow/Tov_SaveLoad.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (engine::Log::SetPrinting(false), true);
    (void)quiet;
    std::string text(reinterpret_cast<const char*>(data), size);
    game::SaveData record;
    if (record.ReadFrom(text)) {
        // The canonical text of what was read must print and hash.
        game::SaveData bare(record.Level, record.Coins, record.players);
        (void)game::Tov_SaveLoad::HashGenerator(bare.ToText());
        (void)record.ToText();
        // Whatever was stored, what the game uses of it stays in range when coins are paid.
        record.AddCoins(static_cast<int32_t>(size) * 1000);
        if (record.Balance() < 0 || record.UnlockedLevels() < 1) __builtin_trap();
    }
    return 0;
}
