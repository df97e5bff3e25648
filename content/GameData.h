// GameData: the designer's data files as the game plays them: the city (data/city.json), the
// story levels (data/levels.json) and free roam (data/freeroam.json). Read again at every scene
// build that uses them, so an edited file plays from the next scene on; each file that is
// damaged or inconsistent is logged and played from its shipped copy (ContentFiles).
#pragma once

#include <vector>

#include "content/CityLayout.h"
#include "content/Levels.h"
#include "content/LevelsFreeRoam.h"

namespace content {

struct GameData {
    static constexpr const char* kCityFile = "city.json";
    static constexpr const char* kLevelsFile = "levels.json";
    static constexpr const char* kFreeRoamFile = "freeroam.json";

    CityLayout city;
    std::vector<LevelPlan> levels;
    FreeRoamPlan freeRoam;

    // The data now played; read on first use.
    static const GameData& Current();
    // Reads the files again when any has changed since the last read; the scene builders that
    // use the data call it first.
    static const GameData& Reload();
    // Reads them as a whole: the city first, since the levels and free roam are placed on it.
    static GameData Read();
};

}  // namespace content
