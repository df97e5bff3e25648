#include "content/GameData.h"

#include <functional>
#include <memory>
#include <string>

#include "content/ContentFiles.h"
#include "engine/core/Log.h"
#include "engine/storage/Files.h"

namespace content {

namespace {

struct Loaded {
    std::string key;  // what the files held when read
    std::unique_ptr<GameData> data;
};
// Every generation read stays alive: scene objects of an earlier build may still point into one.
std::vector<Loaded>& Generations() {
    static std::vector<Loaded> all;
    return all;
}

// The three files as found now, to tell whether anything changed.
std::string Key() {
    std::string key;
    for (const char* name : {GameData::kCityFile, GameData::kLevelsFile, GameData::kFreeRoamFile}) {
        const std::optional<std::string> path = ContentFiles::Find(name);
        key += path ? *path + "\n" + engine::Files::Read(*path, ContentFiles::kMaxBytes).text : std::string("-");
        key += '\0';
    }
    return key;
}

}  // namespace

GameData GameData::Read() {
    GameData d;
    using Source = ContentFiles::Source;
    const std::function<CityLayout(const DataReader&)> readCity = [](const DataReader& f) {
        return CityLayout::FromData(f);
    };
    Source citySource = Source::File, levelsSource = Source::File, freeRoamSource = Source::File;
    d.city = ContentFiles::Load<CityLayout>(kCityFile, readCity, &citySource);
    const CityLayout& city = d.city;
    const std::function<std::vector<LevelPlan>(const DataReader&)> readLevels = [&city](const DataReader& f) {
        return ReadStoryLevels(f, city);
    };
    const std::function<FreeRoamPlan(const DataReader&)> readFreeRoam = [&city](const DataReader& f) {
        return ReadFreeRoam(f, city);
    };
    const bool cityOfFolder = citySource == Source::File;
    d.levels = ContentFiles::Load<std::vector<LevelPlan>>(kLevelsFile, readLevels, &levelsSource, cityOfFolder);
    d.freeRoam = ContentFiles::Load<FreeRoamPlan>(kFreeRoamFile, readFreeRoam, &freeRoamSource, cityOfFolder);
    // The shipped levels or free roam are placed on the shipped city: when they do not fit the
    // edited one, that goes too, and the shipped copies are played together.
    if (cityOfFolder && (levelsSource == Source::Nothing || freeRoamSource == Source::Nothing)) {
        engine::Log::Error(std::string("The shipped ") + (levelsSource == Source::Nothing ? kLevelsFile : kFreeRoamFile) +
                           " does not fit " + ContentFiles::Find(kCityFile).value_or(kCityFile) +
                           " either, so the shipped city.json is played with it.");
        d.city = ContentFiles::LoadShipped<CityLayout>(kCityFile, readCity);
        // Both again on that city (what fitted the edited one may not fit it).
        d.levels = ContentFiles::Load<std::vector<LevelPlan>>(kLevelsFile, readLevels);
        d.freeRoam = ContentFiles::Load<FreeRoamPlan>(kFreeRoamFile, readFreeRoam);
    }
    return d;
}

const GameData& GameData::Current() {
    if (Generations().empty()) return Reload();
    return *Generations().back().data;
}

const GameData& GameData::Reload() {
    std::string key = Key();
    auto& all = Generations();
    if (all.empty() || all.back().key != key) all.push_back({std::move(key), std::make_unique<GameData>(Read())});
    return *all.back().data;
}

}  // namespace content
