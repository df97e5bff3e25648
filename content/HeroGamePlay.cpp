#include "content/HeroGamePlay.h"

#include <algorithm>
#include <cmath>

#include "content/CityLayout.h"
#include "content/HeroCityBlock.h"
#include "content/HeroRobot.h"

namespace content {

using namespace engine;

namespace {
// Street beyond the city's edge, so nothing walks or drives off the world at the border.
constexpr float kStreetMargin = 40.0f;
}  // namespace

SceneObject* BuildGamePlayHero(Scene& scene) {
    const CityLayout& layout = CityLayout::Get();
    const Vec3 start = layout.HeroStart();
    // The block fills the square the hero starts on; its street is the city's ground (y = 0) and
    // reaches past every edge of the city.
    const CityBlock* square = layout.HeroStartBlock();
    const Vec3 center = square ? square->center : start;
    const Vec3 ground{center.x, 0.0f, center.z};
    const float half = layout.halfExtent() + kStreetMargin + std::max(std::fabs(ground.x), std::fabs(ground.z));
    HeroCityBlock city = BuildHeroCityBlock(scene, ground, half);
    return BuildHeroRobot(scene, start, 0.0f, city.wallOrientation).robot;
}

}  // namespace content
