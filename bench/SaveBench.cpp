// Cost of saving the progress file with a full character roster: the save itself (digest, text,
// temporary file and rename) with its flushes to disk left out, and the whole save with them.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchWorld.h"
#include "content/GamePlayScene.h"
#include "content/MenuScenes.h"
#include "engine/storage/Files.h"
#include "game_flow/SaveData.h"
#include "game_flow/Tov_SaveLoad.h"

using namespace engine;

namespace {

// A memory file system, where a save touches no disk at all.
constexpr const char* kMemoryFolder = "/dev/shm";

// The record as the game holds it late in play: every level open, coins, every character.
void FullRoster() {
    std::vector<game::PlayerSaveableAttributes> players;
    for (int i = 0; i < content::kRosterSize; ++i)
        players.push_back({"Character " + std::to_string(i + 1), i % 2 == 1});
    game::SaveData::Instance = std::make_shared<game::SaveData>(content::StoryLevelCount(), 123456, std::move(players));
}

// Args: the data folder on the disk (1) or in memory (0); with the flushes to disk (1) or not.
// On the disk, ext4 starts writing the new file back when the rename replaces the old one, so
// even a save without flushes waits on the disk there.
void BM_SaveProgress(benchmark::State& state) {
    const bool disk = state.range(0) != 0;
    const bool flush = state.range(1) != 0;
    if (!disk && !std::filesystem::is_directory(kMemoryFolder)) {
        state.SkipWithError("no memory file system at /dev/shm");
        return;
    }
    bench::HeadlessGame game(disk ? "" : kMemoryFolder);
    FullRoster();
    Files::SetFlushToDisk(flush);
    for (auto _ : state) game::Tov_SaveLoad::SaveProgress();
    Files::SetFlushToDisk(true);
    state.counters["bytes"] = static_cast<double>(game::SaveData::Instance->ToText().size());
    game::SaveData::Instance.reset();
}
BENCHMARK(BM_SaveProgress)
    ->ArgNames({"disk", "flush"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 1})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
