// The scene contract is the one home of layers, tags, pools and named inputs: the desktop control
// table binds exactly its inputs, and the game's code spells none of them out itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>

#include "engine/input/ControlMap.h"
#include "game_flow/SceneContract.h"

namespace {

namespace contract = game::contract;

// Both sides are compared as whole sets, so a name bound but not in the contract fails, and so
// does a contract name nothing binds. Several bindings for one name count once.
TEST(SceneContract, TheControlTableBindsExactlyTheNamedInputs) {
    const engine::ControlMap& map = engine::ControlMap::Default();
    std::set<std::string> axes, buttons;
    for (const engine::AxisBinding& a : map.axes) axes.insert(a.name);
    for (const engine::ButtonBinding& b : map.buttons) buttons.insert(b.name);
    EXPECT_EQ(axes, std::set<std::string>(std::begin(contract::kAxes), std::end(contract::kAxes)));
    EXPECT_EQ(buttons, std::set<std::string>(std::begin(contract::kButtons), std::end(contract::kButtons)));
    // The second requirement is on buttons alone: each needs a pad button or a trigger, and either
    // one is enough. Axes are not asked for a controller binding.
    for (const engine::ButtonBinding& b : map.buttons) {
        const bool onController = !b.padButtons.empty() || b.trigger != engine::PadAxis::None;
        EXPECT_TRUE(onController) << b.name << " has no controller binding";
    }
}

TEST(SceneContract, LayersAreDistinctAndMasksAreMadeOfThem) {
    // The list is written by hand, so a layer added to the contract is tested here only once it is
    // added to this array too.
    const int layers[] = {contract::kDefaultLayer, contract::kBulletLayer,        contract::kUILayer,
                          contract::kEnemyLayer,   contract::kHeroLayer,          contract::kWalkableWallLayer,
                          contract::kStickWallLayer};
    // A set drops repeats: if two of the seven layers shared a number it would hold six, and the
    // sizes would differ.
    EXPECT_EQ(std::set<int>(std::begin(layers), std::end(layers)).size(), std::size(layers));
    // A layer is one bit of a 32-bit mask, so 0 to 31 are the numbers that fit.
    for (int l : layers) EXPECT_TRUE(l >= 0 && l < 32) << l;
    EXPECT_FALSE(engine::MaskHasLayer(contract::kSolidMask, contract::kHeroLayer));
    EXPECT_TRUE(engine::MaskHasLayer(contract::kEnemyShotMask, contract::kHeroLayer));
    EXPECT_TRUE(engine::MaskHasLayer(contract::kEnemyShotMask, contract::kStickWallLayer));
    EXPECT_FALSE(engine::MaskHasLayer(engine::Physics::kDefaultRaycastLayers, contract::kBulletLayer))
        << "default casts must pass through bullets";
}

// Outside the contract, code names a layer, tag, pool or input only through it.
TEST(SceneContract, NoCodeSpellsOutALayerNumberTagPoolOrInputName) {
    namespace fs = std::filesystem;
    // Matches a digit where a constant belongs, as in SetLayer(8), LayerBit( 3 ) or layer() != 8.
    // A named constant starts with no digit and passes.
    const std::regex bareLayer(R"((SetLayer|LayerBit)\(\s*[0-9]+\s*\)|layer(\(\))?\s*[!=]=\s*[0-9]+)");
    const std::regex bareTag(R"((SetTag|CompareTag|FindWithTag|FindObjectsWithTag)\(\s*")");
    const std::regex barePool(R"(PoolManager::Get\(\s*")");
    const std::regex bareInput(R"(Input::(GetAxis|GetButton|GetButtonDown|GetButtonUp)\(\s*")");
    int scanned = 0;
    // Only these folders are scanned, so a new source folder has to be added here to come under
    // the rule.
    for (const char* dir : {"game_flow", "hero", "enemies", "combat", "services", "presentation", "content", "app"}) {
        for (const auto& entry : fs::recursive_directory_iterator(fs::path(GS_SOURCE_DIR) / dir)) {
            const auto ext = entry.path().extension();
            if ((ext != ".cpp" && ext != ".h") || entry.path().filename() == "SceneContract.h") continue;
            std::ifstream in(entry.path());
            std::string line;
            int number = 0;
            while (std::getline(in, line)) {
                ++number;
                // Drops a trailing comment, so prose may mention a number or tag. Without "//",
                // find returns npos and substr keeps the whole line.
                const std::string code = line.substr(0, line.find("//"));
                for (const std::regex* r : {&bareLayer, &bareTag, &barePool, &bareInput})
                    EXPECT_FALSE(std::regex_search(code, *r)) << entry.path().string() << ":" << number << ": " << line;
            }
            ++scanned;
        }
    }
    // A scan that met no source files would raise no failure above, so the count proves that the
    // rule was really applied.
    EXPECT_GT(scanned, 100) << "the source tree was not found at " << GS_SOURCE_DIR;
}

}  // namespace
