#include "content/CityLayout.h"
#include "game_flow/SceneContract.h"

#include <algorithm>
#include <cstdint>

namespace content {

using engine::Color;
using engine::Vec3;
namespace contract = game::contract;

namespace {

// Stable per-block pseudo-random numbers, independent of the game's random source.
uint32_t Hash(int a, int b, int c) {
    uint32_t h = 2166136261u;
    for (int v : {a, b, c}) {
        h ^= static_cast<uint32_t>(v) + 0x9e3779b9u;
        h *= 16777619u;
        h ^= h >> 13;
    }
    return h;
}
float Unit(int a, int b, int c) { return static_cast<float>(Hash(a, b, c) % 10000u) / 9999.0f; }

Color Facade(int r, int c, int k) {
    static const Color palette[] = {
        {0.55f, 0.58f, 0.63f, 1}, {0.62f, 0.55f, 0.48f, 1}, {0.45f, 0.50f, 0.58f, 1}, {0.70f, 0.68f, 0.62f, 1},
        {0.40f, 0.44f, 0.47f, 1}, {0.58f, 0.47f, 0.42f, 1}, {0.50f, 0.56f, 0.52f, 1},
    };
    return palette[Hash(r, c, k) % (sizeof palette / sizeof palette[0])];
}

}  // namespace

const std::vector<std::string>& CityLayout::Map() {
    static const std::vector<std::string> map = {
        "HMLPLMH",
        "MWHMKLM",
        "LMPSMHL",
        "PHSTSMP",
        "LMKSPWL",
        "MHLMHML",
        "HLMGLMH",
    };
    return map;
}

const CityLayout& CityLayout::Get() {
    static const CityLayout layout;
    return layout;
}

CityLayout::CityLayout() {
    const auto& map = Map();
    rows_ = static_cast<int>(map.size());
    cols_ = static_cast<int>(map.front().size());
    halfExtent_ = (cols_ * kBlockSize + (cols_ + 1) * kStreetWidth) * 0.5f;
    for (int r = 0; r < rows_; ++r) {
        for (int c = 0; c < cols_; ++c) {
            char kind = map[static_cast<size_t>(r)][static_cast<size_t>(c)];
            Vec3 center{-halfExtent_ + kStreetWidth + kBlockSize * 0.5f + c * kPitch, 0.0f,
                        halfExtent_ - kStreetWidth - kBlockSize * 0.5f - r * kPitch};
            blocks_.push_back({kind, r, c, center});
            std::string base = std::string("Block_") + std::to_string(r) + "_" + std::to_string(c);
            auto add = [&](Vec3 offset, Vec3 size, int layer, Color color, bool landmark, const std::string& n) {
                buildings_.push_back({center + offset + Vec3{0, size.y * 0.5f, 0}, size, layer, color, landmark, n});
            };
            switch (kind) {
                case 'H':
                case 'M':
                case 'L': {
                    // Four lots per block; heights by kind.
                    float lo = kind == 'H' ? 30.0f : (kind == 'M' ? 12.0f : 5.0f);
                    float hi = kind == 'H' ? 70.0f : (kind == 'M' ? 26.0f : 10.0f);
                    for (int k = 0; k < 4; ++k) {
                        float sx = 14.0f + 6.0f * Unit(r, c, k * 3 + 1);
                        float sz = 14.0f + 6.0f * Unit(r, c, k * 3 + 2);
                        float h = lo + (hi - lo) * Unit(r, c, k * 3 + 3);
                        Vec3 off{(k % 2 == 0 ? -1.0f : 1.0f) * 11.0f, 0, (k < 2 ? -1.0f : 1.0f) * 11.0f};
                        add(off, {sx, h, sz}, contract::kDefaultLayer, Facade(r, c, k), false, base + "_" + std::to_string(k));
                    }
                    break;
                }
                case 'W':
                    // Long, tall slabs along the streets: walls to cling to and run along.
                    add({0, 0, -18}, {44, 24, 8}, contract::kStickWallLayer, {0.35f, 0.45f, 0.65f, 1}, false, base + "_ClingNorth");
                    add({0, 0, 18}, {44, 24, 8}, contract::kStickWallLayer, {0.35f, 0.45f, 0.65f, 1}, false, base + "_ClingSouth");
                    add({-14, 0, 0}, {10, 14, 20}, contract::kDefaultLayer, Facade(r, c, 9), false, base + "_Core");
                    break;
                case 'K':
                    // Walls the hero walks up, with a low block between them.
                    add({-18, 0, 0}, {6, 30, 40}, contract::kWalkableWallLayer, {0.65f, 0.45f, 0.30f, 1}, false, base + "_WalkWest");
                    add({18, 0, 0}, {6, 30, 40}, contract::kWalkableWallLayer, {0.65f, 0.45f, 0.30f, 1}, false, base + "_WalkEast");
                    add({0, 0, 0}, {14, 8, 14}, contract::kDefaultLayer, Facade(r, c, 7), false, base + "_Mid");
                    break;
                case 'T':
                    add({0, 0, 0}, {16, 110, 16}, contract::kStickWallLayer, {0.85f, 0.75f, 0.30f, 1}, true, "Landmark_Tower");
                    props_.push_back({CityProp::Kind::Plaza, center, {kBlockSize, 0.05f, kBlockSize}});
                    break;
                case 'G':
                    // A low oval-ish stadium from four stands around an open pitch.
                    add({0, 0, -19}, {40, 9, 6}, contract::kDefaultLayer, {0.75f, 0.2f, 0.2f, 1}, true, "Landmark_StadiumN");
                    add({0, 0, 19}, {40, 9, 6}, contract::kDefaultLayer, {0.75f, 0.2f, 0.2f, 1}, true, "Landmark_StadiumS");
                    add({-19, 0, 0}, {6, 9, 28}, contract::kDefaultLayer, {0.75f, 0.2f, 0.2f, 1}, true, "Landmark_StadiumW");
                    add({19, 0, 0}, {6, 9, 28}, contract::kDefaultLayer, {0.75f, 0.2f, 0.2f, 1}, true, "Landmark_StadiumE");
                    props_.push_back({CityProp::Kind::Grass, center, {32, 0.05f, 32}});
                    break;
                case 'P':
                    props_.push_back({CityProp::Kind::Grass, center, {kBlockSize, 0.05f, kBlockSize}});
                    for (int k = 0; k < 6; ++k) {
                        Vec3 p{(Unit(r, c, 20 + k) - 0.5f) * 36.0f, 0, (Unit(r, c, 40 + k) - 0.5f) * 36.0f};
                        props_.push_back({CityProp::Kind::Tree, center + p, {1.2f, 6.0f + 3.0f * Unit(r, c, 60 + k), 1.2f}});
                    }
                    break;
                case 'S':
                    props_.push_back({CityProp::Kind::Plaza, center, {kBlockSize, 0.05f, kBlockSize}});
                    props_.push_back({CityProp::Kind::Fountain, center, {6, 1.2f, 6}});
                    for (int k = 0; k < 4; ++k) {
                        Vec3 p{(k % 2 == 0 ? -1.0f : 1.0f) * 20.0f, 0, (k < 2 ? -1.0f : 1.0f) * 20.0f};
                        props_.push_back({CityProp::Kind::Lamp, center + p, {0.3f, 5.0f, 0.3f}});
                    }
                    break;
                default:
                    break;
            }
        }
    }
}

Vec3 CityLayout::Intersection(int i, int j) const {
    return {-halfExtent_ + kStreetWidth * 0.5f + j * kPitch, 0.0f, halfExtent_ - kStreetWidth * 0.5f - i * kPitch};
}

std::vector<Vec3> CityLayout::BlockLoop(int row, int col, float laneOffset) const {
    // Corners of the street ring around the block, pulled toward the block by the lane offset.
    Vec3 nw = Intersection(row, col), ne = Intersection(row, col + 1);
    Vec3 se = Intersection(row + 1, col + 1), sw = Intersection(row + 1, col);
    float o = laneOffset;
    return {nw + Vec3{o, 0, -o}, ne + Vec3{-o, 0, -o}, se + Vec3{-o, 0, o}, sw + Vec3{o, 0, o}};
}

std::vector<CityLayout::Crossing> CityLayout::SpawnPoints() const {
    std::vector<Crossing> out;
    // Every other crossing, skipping the outer ring: spread out and inside the city.
    for (int i = 1; i < rows_; ++i)
        for (int j = 1; j < cols_; ++j)
            if ((i + j) % 2 == 0) out.push_back({i, j, Intersection(i, j)});
    return out;
}

std::vector<Vec3> CityLayout::PatrolRoute(int i, int j) const {
    // The block south-east of the crossing, or the one before it at the city's edge.
    int r = std::min(i, rows_ - 1), c = std::min(j, cols_ - 1);
    Vec3 a = Intersection(r, c), b = Intersection(r, c + 1), d = Intersection(r + 1, c + 1), e = Intersection(r + 1, c);
    std::vector<Vec3> loop{a, b, d, e};
    // Start at the spawn crossing.
    Vec3 start = Intersection(i, j);
    auto it = std::min_element(loop.begin(), loop.end(), [&](const Vec3& x, const Vec3& y) {
        return (x - start).SqrMagnitude() < (y - start).SqrMagnitude();
    });
    std::rotate(loop.begin(), it, loop.end());
    return loop;
}

Vec3 CityLayout::HeroStart() const {
    const CityBlock* square = BlockOfKind('S');
    return square ? square->center + Vec3{0, 0.1f, -12.0f} : Vec3{0, 0.1f, 0};
}

const CityBlock* CityLayout::BlockOfKind(char kind, int nth) const {
    for (const CityBlock& b : blocks_)
        if (b.kind == kind && nth-- == 0) return &b;
    return nullptr;
}

}  // namespace content
