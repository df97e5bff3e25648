// The city as data: a grid of blocks read from a small character map, expanded deterministically
// into buildings, parks, squares, streets, traffic loops and spawn points. The scene builder turns
// this into colliders and renderers; nothing here touches a scene.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace content {

struct CityBuilding {
    engine::Vec3 center;  // centre of the box (y = half the height)
    engine::Vec3 size;
    int layer = 0;        // 0 plain, 15 walls to cling to, 11 walls to walk up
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

    // The map: one character per block. H high-rise, M mid-rise, L low-rise, P park, S square,
    // T tower landmark, W cling walls (layer 15), K walk-up walls (layer 11), G stadium landmark.
    static const std::vector<std::string>& Map();
    static const CityLayout& Get();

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
    // Where the hero starts: the central square.
    engine::Vec3 HeroStart() const;
    const CityBlock* BlockOfKind(char kind, int nth = 0) const;

private:
    CityLayout();
    std::vector<CityBlock> blocks_;
    std::vector<CityBuilding> buildings_;
    std::vector<CityProp> props_;
    int rows_ = 0, cols_ = 0;
    float halfExtent_ = 0;
};

}  // namespace content
