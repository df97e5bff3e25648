// The models in assets/models are the asset generator's output: a body changed in
// tools/assetgen without running it (or a file edited by hand) fails here.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <filesystem>

#include "tools/assetgen/Bodies.h"

namespace {

TEST(ShippedModelsTest, EveryFileIsWhatTheGeneratorWritesAndNoneIsLeftOver) {
    const std::filesystem::path root = std::filesystem::path(GS_SOURCE_DIR) / "assets" / "models";
    std::set<std::string> written;
    for (const assetgen::Body& body : assetgen::AllBodies()) {
        const std::string file = body.name + ".gltf";
        written.insert(file);
        std::ifstream in(root / file, std::ios::binary);
        ASSERT_TRUE(in) << file << " is missing: run gearshift_assetgen assets/models";
        std::stringstream shipped;
        shipped << in.rdbuf();
        EXPECT_TRUE(shipped.str() == assetgen::WriteGltf(body)) << file << " differs from the generator's output";
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        const std::string file = std::filesystem::relative(entry.path(), root).generic_string();
        EXPECT_TRUE(written.count(file)) << file << " is not made by the generator";
    }
}

}  // namespace
