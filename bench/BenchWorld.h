// Worlds the benchmarks share: private data and config folders, null audio and renderer, a
// scripted input, and free roam's gameplay scene filled with waves of enemies.
#pragma once

#include <memory>
#include <string>

#include "engine/input/ScriptedInput.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"

namespace bench {

// A temporary folder removed with the object.
class TempDir {
public:
    // In `base`, or the system's temporary folder when empty.
    explicit TempDir(const char* prefix = "gearshift-bench", const std::string& base = "");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// What a headless run has: the engine, input, the null devices and the render phase, with the
// data and config folders in temporary folders and a fixed seed. Quiet log.
class HeadlessGame {
public:
    // The data folder goes in `dataBase` (the system's temporary folder when empty).
    explicit HeadlessGame(const std::string& dataBase = "");
    ~HeadlessGame();
    HeadlessGame(const HeadlessGame&) = delete;
    HeadlessGame& operator=(const HeadlessGame&) = delete;

    engine::Engine& engine() { return *engine_; }
    engine::ScriptedInput& input() { return input_; }
    const std::string& dataDir() const { return data_.path(); }
    // The cache folder (baked navigation meshes): empty at first, private to the benchmark.
    const std::string& cacheDir() const { return cache_.path(); }

private:
    TempDir data_;
    TempDir config_{"gearshift-bench-config"};
    TempDir cache_{"gearshift-bench-cache"};
    engine::ScriptedInput input_;
    std::unique_ptr<engine::Engine> engine_;
};

// Loads the gameplay scene in free roam, its navigation mesh built as on first use.
engine::Scene& LoadFreeRoamGamePlay();

// Free roam with `waves` waves alive: the hero sprints round in a circle on the square where it
// starts, and the frames run until the nearest enemies have found it and fight.
class FreeRoamWorld : public HeadlessGame {
public:
    static constexpr float kFrame = 1.0f / 60.0f;
    static constexpr int kSettleFrames = 180;

    explicit FreeRoamWorld(int waves);
    engine::Scene& scene() { return *scene_; }
    int enemiesPlaced() const { return placed_; }
    // Enemies whose view cone holds the hero right now.
    int EnemiesEngaged() const;

private:
    engine::Scene* scene_ = nullptr;
    int placed_ = 0;
};

}  // namespace bench
