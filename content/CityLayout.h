// The city as data: a grid of blocks read from the character map of data/city.json, each block
// expanded deterministically by its kind's entry there into buildings, parks, squares, streets,
// traffic loops and spawn points. The scene builder turns this into colliders and renderers;
// nothing here touches a scene.
#pragma once

#include <string>
#include <vector>

#include "content/DataReader.h"
#include "engine/core/Math.h"

namespace content {

struct CityBuilding {
    engine::Vec3 center;  // centre of the box (y = half the height)
    engine::Vec3 size;
    int layer = 0;        // the contract's default, stick-wall or walkable-wall layer
    engine::Color color;
    bool landmark = false;
    std::string name;
};

// Flat decorations that do not block (grass, plaza paving) and small props that do (trees).
struct CityProp {
    enum class Kind { Grass, Plaza, Tree, Fountain, Lamp };
    Kind kind;
    engine::Vec3 position;
    engine::Vec3 size;
};

struct CityBlock {
    char kind;           // the map character
    int row, col;
    engine::Vec3 center; // ground level
};

class CityLayout {
public:
    static constexpr float kBlockSize = 48.0f;
    static constexpr float kStreetWidth = 16.0f;
    static constexpr float kPitch = kBlockSize + kStreetWidth;

    // The city the game plays now (GameData's).
    static const CityLayout& Get();
    // Reads data/city.json's content; throws a DataError at the first problem.
    static CityLayout FromData(const DataReader& file);
    // An empty city (no blocks), until one is read.
    CityLayout() = default;

    // The map: one character per block, rows from the north.
    const std::vector<std::string>& map() const { return map_; }

    const std::vector<CityBlock>& blocks() const { return blocks_; }
    const std::vector<CityBuilding>& buildings() const { return buildings_; }
    const std::vector<CityProp>& props() const { return props_; }
    int rows() const { return rows_; }
    int cols() const { return cols_; }
    // Half the side of the square the city covers (streets included).
    float halfExtent() const { return halfExtent_; }

    // Centre of the street crossing at grid corner (i, j), 0 <= i <= rows, 0 <= j <= cols.
    engine::Vec3 Intersection(int i, int j) const;
    // A closed loop around block (row, col), in the middle of the surrounding streets' right lane,
    // driven clockwise seen from above.
    std::vector<engine::Vec3> BlockLoop(int row, int col, float laneOffset = 4.0f) const;
    // A street crossing (i, j) used as a spawn point.
    struct Crossing {
        int i, j;
        engine::Vec3 position;
    };
    // Free-roam spawn points: street crossings spread over the city.
    std::vector<Crossing> SpawnPoints() const;
    // A closed patrol route along the streets around the block next to crossing (i, j), starting
    // at the crossing: four waypoints, one per corner.
    std::vector<engine::Vec3> PatrolRoute(int i, int j) const;
    // Where the hero starts (in free roam, and before a level places it).
    engine::Vec3 HeroStart() const { return heroStart_; }
    // The block the hero starts on, when there is one.
    const CityBlock* HeroStartBlock() const;

private:
    std::vector<std::string> map_;
    std::vector<CityBlock> blocks_;
    std::vector<CityBuilding> buildings_;
    std::vector<CityProp> props_;
    int rows_ = 0, cols_ = 0;
    float halfExtent_ = 0;
    engine::Vec3 heroStart_{};
    int heroBlock_ = -1;
};

}  // namespace content
