/*
 * Turns the city's data file into lists of blocks, buildings and props in world coordinates, and
 * answers questions about the streets between them. FromData first reads each kind of block into a
 * KindPlan, then checks the map against those kinds, and last expands the plan of each map
 * character round that block's centre. Sizes, heights, some colours and tree positions vary by a
 * hash of row, column and a seed, so the same file gives the same city each time. Intersection
 * defines the street grid, and BlockLoop, SpawnPoints and PatrolRoute are all built on it.
 */
#include "content/CityLayout.h"

#include <algorithm>
#include <cstdint>
#include <map>

#include "content/GameData.h"
#include "game_flow/SceneContract.h"

namespace content {

using engine::Color;
using engine::Vec3;
namespace contract = game::contract;

namespace {

// Stable per-block pseudo-random numbers, independent of the game's random source.
uint32_t Hash(int a, int b, int c) {
    // Unsigned arithmetic wraps by definition, so a triple gives the same number on every
    // platform. Changing a constant or the order of mixing reshuffles every generated lot, tree
    // and facade.
    uint32_t h = 2166136261u;
    for (int v : {a, b, c}) {
        h ^= static_cast<uint32_t>(v) + 0x9e3779b9u;
        h *= 16777619u;
        h ^= h >> 13;
    }
    return h;
}
// Both ends are reachable: the remainder runs from 0 to 9999, so the result runs from 0 to exactly
// 1 and a size can meet its maximum.
float Unit(int a, int b, int c) { return static_cast<float>(Hash(a, b, c) % 10000u) / 9999.0f; }

// The same block and k give the same colour each time. The four lots use k from 0 to 3, so a
// building with facade number 2 matches lot 2 of its block.
Color Facade(int r, int c, int k) {
    static const Color palette[] = {
        {0.55f, 0.58f, 0.63f, 1}, {0.62f, 0.55f, 0.48f, 1}, {0.45f, 0.50f, 0.58f, 1}, {0.70f, 0.68f, 0.62f, 1},
        {0.40f, 0.44f, 0.47f, 1}, {0.58f, 0.47f, 0.42f, 1}, {0.50f, 0.56f, 0.52f, 1},
    };
    return palette[Hash(r, c, k) % (sizeof palette / sizeof palette[0])];
}

}  // namespace

namespace {

// Building and prop sizes are metres, offsets within a block; both stay well inside any city.
constexpr float kMaxSize = 500.0f;
constexpr float kMaxOffset = CityLayout::kBlockSize;
// The largest map the scene builder is asked to build, blocks a side.
constexpr size_t kMaxBlocks = 64;

// The word's place in the list picks the layer, so both lists must keep the same order: "cling" is
// entry 1, the stick wall.
int SurfaceLayer(const DataReader& v) {
    static constexpr int kLayers[] = {contract::kDefaultLayer, contract::kStickWallLayer, contract::kWalkableWallLayer};
    return kLayers[v.Choice({"plain", "cling", "walk"})];
}

// Paired by position as in SurfaceLayer: "tree" is entry 2 in both lists.
CityProp::Kind PropKind(const DataReader& v) {
    static constexpr CityProp::Kind kKinds[] = {CityProp::Kind::Grass, CityProp::Kind::Plaza, CityProp::Kind::Tree,
                                                CityProp::Kind::Fountain, CityProp::Kind::Lamp};
    return kKinds[v.Choice({"grass", "plaza", "tree", "fountain", "lamp"})];
}

// One kind of block as the file describes it, checked once and expanded for every block of it.
struct KindPlan {
    struct Building {
        std::string name;
        bool landmark = false;
        Vec3 offset, size;
        int layer = contract::kDefaultLayer;
        bool facade = false;  // a facade colour of the block's own, varied by facadeSeed
        int facadeSeed = 0;
        Color color;
    };
    struct Prop {
        CityProp::Kind kind;
        Vec3 offset, size;
    };
    // The two lot heights below count only when this is set.
    bool lots = false;
    float lotLow = 0, lotHigh = 0;
    std::vector<Building> buildings;
    std::vector<Prop> props;
    int trees = 0;
    // The spread is the full width of the square the trees are scattered over, centred on the
    // block, and trunk is used for both the x and z size.
    float treeSpread = 0, trunk = 0, treeLow = 0, treeHigh = 0;
};

// Each section is optional and one left out keeps the plan's defaults, so a kind with no members
// gives a block with nothing on it.
KindPlan ReadKind(const DataReader& k) {
    k.OnlyMembers({"lots", "buildings", "props", "trees"});
    KindPlan plan;
    if (k.Has("lots")) {
        const DataReader lots = k["lots"];
        lots.OnlyMembers({"minHeight", "maxHeight"});
        plan.lots = true;
        plan.lotLow = lots["minHeight"].Float(1, kMaxSize);
        // The minimum just read is the lower bound here, so a minHeight of 20 rules out a
        // maxHeight of 10 and the heights interpolated later cannot run backwards. The lot sides
        // and tree heights are read the same way.
        plan.lotHigh = lots["maxHeight"].Float(plan.lotLow, kMaxSize);
    }
    if (k.Has("buildings")) {
        for (const DataReader& b : k["buildings"].Array()) {
            b.OnlyMembers({"name", "landmark", "offset", "size", "surface", "color", "facade"});
            KindPlan::Building out;
            out.name = b["name"].String();
            out.landmark = b.Has("landmark") && b["landmark"].Bool();
            out.offset = b.Has("offset") ? b["offset"].Vec3(kMaxOffset) : Vec3{0, 0, 0};
            out.size = b["size"].Vec3(kMaxSize);
            if (out.size.x <= 0 || out.size.y <= 0 || out.size.z <= 0) b["size"].Fail("has a side that is not above 0");
            if (b.Has("surface")) out.layer = SurfaceLayer(b["surface"]);
            // Equal answers cover both bad cases at once: both members present, or neither.
            if (b.Has("color") == b.Has("facade")) b.Fail("needs a colour or a facade number, and not both");
            if (b.Has("color")) out.color = b["color"].Color();
            else out.facadeSeed = b["facade"].Int(0, 1000), out.facade = true;
            plan.buildings.push_back(std::move(out));
        }
    }
    if (k.Has("props")) {
        for (const DataReader& p : k["props"].Array()) {
            p.OnlyMembers({"kind", "offset", "size"});
            plan.props.push_back({PropKind(p["kind"]), p.Has("offset") ? p["offset"].Vec3(kMaxOffset) : Vec3{0, 0, 0},
                                  p["size"].Vec3(kMaxSize)});
        }
    }
    if (k.Has("trees")) {
        const DataReader t = k["trees"];
        t.OnlyMembers({"count", "spread", "trunk", "minHeight", "maxHeight"});
        plan.trees = t["count"].Int(0, 100);
        plan.treeSpread = t["spread"].Float(0, CityLayout::kBlockSize);
        plan.trunk = t["trunk"].Float(0.1f, 10);
        plan.treeLow = t["minHeight"].Float(0.5f, kMaxSize);
        plan.treeHigh = t["maxHeight"].Float(plan.treeLow, kMaxSize);
    }
    return plan;
}

}  // namespace

// Nothing is built here; callers get a reference into the current game data and depend on its
// lifetime.
const CityLayout& CityLayout::Get() { return GameData::Current().city; }

// The order of steps matters: the kinds are read before the map so that its characters can be
// checked against them, and the hero's start comes last because it searches the finished blocks.
CityLayout CityLayout::FromData(const DataReader& file) {
    file.OnlyMembers({"map", "heroStart", "lots", "kinds"});
    CityLayout city;
    const DataReader lotsIn = file["lots"];
    lotsIn.OnlyMembers({"offset", "minSide", "maxSide"});
    const float lotOffset = lotsIn["offset"].Float(0, kBlockSize * 0.5f);
    const float lotMin = lotsIn["minSide"].Float(1, kBlockSize);
    const float lotMax = lotsIn["maxSide"].Float(lotMin, kBlockSize);

    std::map<char, KindPlan> kinds;
    for (const auto& [name, k] : file["kinds"].Members()) {
        // The map spells each block as one character, so only a name of one character can serve as
        // a key.
        if (name.size() != 1) k.Fail("is not named by one character of the map");
        kinds[name[0]] = ReadKind(k.Entry("kind \"" + name + "\""));
    }

    const DataReader mapIn = file["map"];
    for (const DataReader& row : mapIn.Array(1)) {
        city.map_.push_back(row.String());
        // The first row is compared with itself and sets the width that the others must match.
        if (city.map_.back().size() != city.map_.front().size())
            row.Fail("has " + std::to_string(city.map_.back().size()) + " blocks, the first row " +
                     std::to_string(city.map_.front().size()));
        // Checking each character here is what lets the expansion below look its kind up without a
        // test.
        for (char c : city.map_.back())
            if (!kinds.count(c)) row.Fail("has the block '" + std::string(1, c) + "', which \"kinds\" does not describe");
    }
    if (city.map_.size() > kMaxBlocks || city.map_.front().size() > kMaxBlocks)
        mapIn.Fail("is larger than the " + std::to_string(kMaxBlocks) + " × " + std::to_string(kMaxBlocks) +
                   " blocks the game builds");
    city.rows_ = static_cast<int>(city.map_.size());
    city.cols_ = static_cast<int>(city.map_.front().size());
    // There is one more street than blocks, as streets also run along both outer sides: 3 columns
    // make 3 blocks and 4 streets, and half that width is the extent.
    city.halfExtent_ = (city.cols_ * kBlockSize + (city.cols_ + 1) * kStreetWidth) * 0.5f;

    for (int r = 0; r < city.rows_; ++r) {
        for (int c = 0; c < city.cols_; ++c) {
            const char kind = city.map_[static_cast<size_t>(r)][static_cast<size_t>(c)];
            const KindPlan& plan = kinds.at(kind);
            // Row 0 is the northernmost: z falls as r rises, while x grows with c.
            Vec3 center{-city.halfExtent_ + kStreetWidth + kBlockSize * 0.5f + c * kPitch, 0.0f,
                        city.halfExtent_ - kStreetWidth - kBlockSize * 0.5f - r * kPitch};
            city.blocks_.push_back({kind, r, c, center});
            std::string base = std::string("Block_") + std::to_string(r) + "_" + std::to_string(c);
            auto add = [&](Vec3 offset, Vec3 size, int layer, Color color, bool landmark, const std::string& n) {
                // Offsets are given for the building's base, but the stored position is its
                // centre: a 30 m building with no vertical offset is centred at 15 m and stands on
                // the street.
                city.buildings_.push_back({center + offset + Vec3{0, size.y * 0.5f, 0}, size, layer, color, landmark, n});
            };
            if (plan.lots) {
                // Four lots per block, one in each quarter; sizes and heights vary by block.
                for (int k = 0; k < 4; ++k) {
                    // Each lot takes three seeds of its own for width, depth and height: lot 0
                    // uses 1 to 3 and lot 3 uses 10 to 12, all below the 20 where the tree seeds
                    // begin.
                    float sx = lotMin + (lotMax - lotMin) * Unit(r, c, k * 3 + 1);
                    float sz = lotMin + (lotMax - lotMin) * Unit(r, c, k * 3 + 2);
                    // With heights from 10 to 30 and a Unit of 0.25 this gives 10 + 20 * 0.25 = 15
                    // m.
                    float h = plan.lotLow + (plan.lotHigh - plan.lotLow) * Unit(r, c, k * 3 + 3);
                    // Lots 0 to 3 fall in the south-west, south-east, north-west and north-east
                    // quarters.
                    Vec3 off{(k % 2 == 0 ? -1.0f : 1.0f) * lotOffset, 0, (k < 2 ? -1.0f : 1.0f) * lotOffset};
                    add(off, {sx, h, sz}, contract::kDefaultLayer, Facade(r, c, k), false, base + "_" + std::to_string(k));
                }
            }
            // A landmark keeps its bare name so that it can be found by it; others get the block's
            // prefix, which tells apart copies of one kind on several blocks.
            for (const KindPlan::Building& b : plan.buildings)
                add(b.offset, b.size, b.layer, b.facade ? Facade(r, c, b.facadeSeed) : b.color, b.landmark,
                    b.landmark ? b.name : base + "_" + b.name);
            for (const KindPlan::Prop& p : plan.props) city.props_.push_back({p.kind, center + p.offset, p.size});
            for (int k = 0; k < plan.trees; ++k) {
                // Taking 0.5 off centres the range: a spread of 30 puts a tree up to 15 m either
                // side of the block's centre.
                Vec3 p{(Unit(r, c, 20 + k) - 0.5f) * plan.treeSpread, 0, (Unit(r, c, 40 + k) - 0.5f) * plan.treeSpread};
                city.props_.push_back({CityProp::Kind::Tree, center + p,
                                       {plan.trunk, plan.treeLow + (plan.treeHigh - plan.treeLow) * Unit(r, c, 60 + k), plan.trunk}});
            }
        }
    }

    const DataReader start = file["heroStart"];
    start.OnlyMembers({"block", "offset"});
    const std::string block = start["block"].String();
    const Vec3 offset = start["offset"].Vec3(kMaxOffset);
    // Blocks are stored row by row, so if several share the character the northernmost row wins,
    // and within it the westernmost. A name that is not one character matches nothing and is
    // reported below.
    for (size_t i = 0; i < city.blocks_.size() && city.heroBlock_ < 0; ++i)
        if (block.size() == 1 && city.blocks_[i].kind == block[0]) city.heroBlock_ = static_cast<int>(i);
    if (city.heroBlock_ < 0) start["block"].Fail("is \"" + block + "\", a block the map does not hold");
    city.heroStart_ = city.blocks_[static_cast<size_t>(city.heroBlock_)].center + offset;
    return city;
}

// Crossing (i, j) is the north-west corner of block (i, j). As the streets outnumber the blocks by
// one, i runs from 0 to rows_ and j from 0 to cols_, both inclusive.
Vec3 CityLayout::Intersection(int i, int j) const {
    return {-halfExtent_ + kStreetWidth * 0.5f + j * kPitch, 0.0f, halfExtent_ - kStreetWidth * 0.5f - i * kPitch};
}

// The corners run north-west, north-east, south-east, south-west, which is clockwise from above,
// so the block stays on the driver's right. An offset of 4 moves the first corner 4 m east and 4 m
// south.
std::vector<Vec3> CityLayout::BlockLoop(int row, int col, float laneOffset) const {
    // Corners of the street ring around the block, pulled toward the block by the lane offset.
    Vec3 nw = Intersection(row, col), ne = Intersection(row, col + 1);
    Vec3 se = Intersection(row + 1, col + 1), sw = Intersection(row + 1, col);
    float o = laneOffset;
    return {nw + Vec3{o, 0, -o}, ne + Vec3{-o, 0, -o}, se + Vec3{-o, 0, o}, sw + Vec3{o, 0, o}};
}

// A 4 by 4 city gives five points: (1,1), (1,3), (2,2), (3,1) and (3,3). A city with a single row
// or column has no inner crossing and gives an empty list.
std::vector<CityLayout::Crossing> CityLayout::SpawnPoints() const {
    std::vector<Crossing> out;
    // Every other crossing, skipping the outer ring: spread out and inside the city.
    for (int i = 1; i < rows_; ++i)
        for (int j = 1; j < cols_; ++j)
            if ((i + j) % 2 == 0) out.push_back({i, j, Intersection(i, j)});
    return out;
}

// The clamp keeps the block inside the map: in a 4 by 4 city, crossing (4, 4) uses block (3, 3),
// whose south-east corner is that same crossing.
std::vector<Vec3> CityLayout::PatrolRoute(int i, int j) const {
    // The block south-east of the crossing, or the one before it at the city's edge.
    int r = std::min(i, rows_ - 1), c = std::min(j, cols_ - 1);
    Vec3 a = Intersection(r, c), b = Intersection(r, c + 1), d = Intersection(r + 1, c + 1), e = Intersection(r + 1, c);
    std::vector<Vec3> loop{a, b, d, e};
    // Start at the spawn crossing.
    Vec3 start = Intersection(i, j);
    // For a crossing of the grid one of the corners is the crossing itself, so the smallest
    // distance is zero; squared lengths are enough to compare.
    auto it = std::min_element(loop.begin(), loop.end(), [&](const Vec3& x, const Vec3& y) {
        return (x - start).SqrMagnitude() < (y - start).SqrMagnitude();
    });
    // Rotating changes only where the loop begins, not its clockwise order: starting from the
    // third corner, a, b, d, e becomes d, e, a, b.
    std::rotate(loop.begin(), it, loop.end());
    return loop;
}

// The pointer leads into the layout's own list of blocks, so it must not outlive the layout; it is
// null while no start block is set.
const CityBlock* CityLayout::HeroStartBlock() const {
    return heroBlock_ >= 0 ? &blocks_[static_cast<size_t>(heroBlock_)] : nullptr;
}

}  // namespace content
