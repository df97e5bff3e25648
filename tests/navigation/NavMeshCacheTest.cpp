// The navigation mesh baked to the cache folder: a scene built again from the same boxes and
// settings reads its mesh back, any change of either builds it anew, and a damaged file is never
// used: it is reported, the mesh is built and the file written again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshCache.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/storage/Paths.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/LogWatch.h"

using namespace engine;
using testing_support::EngineTest;

namespace fs = std::filesystem;

namespace {

// A floor with two walls and a raised deck: paths must go round and up.
void Layout(Scene& s, float wallX) {
    auto box = [&](const char* name, Vec3 at, Vec3 size) {
        SceneObject* o = s.CreateObject(name);
        o->SetStatic(true);
        o->transform().SetPosition(at);
        o->AddComponent<BoxCollider>().size = size;
    };
    box("Floor", {0, -0.5f, 0}, {40, 1, 40});
    box("WallA", {wallX, 1, -4}, {1, 2, 24});
    box("WallB", {-wallX, 1, 4}, {1, 2, 24});
    box("Deck", {12, 0.2f, 12}, {6, 0.4f, 6});
}

// `bytes` with the byte at `at` xor-ed with `bits`.
std::string Flip(std::string bytes, size_t at, char bits) {
    if (at < bytes.size()) bytes[at] = static_cast<char>(bytes[at] ^ bits);
    return bytes;
}

class NavMeshCacheTest : public EngineTest {
protected:
    // Loads a scene of the layout and builds (or reads) its mesh.
    NavigationSystem& Load(float wallX = 4, const std::function<void(NavigationSystem&)>& tune = nullptr) {
        MakeScene([wallX](Scene& s) { Layout(s, wallX); }, "Cached" + std::to_string(loads_++));
        NavigationSystem& nav = scene().GetSystem<NavigationSystem>();
        if (tune) tune(nav);
        nav.Build();
        return nav;
    }
    std::vector<fs::path> Files() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(cacheDir())) out.push_back(e.path());
        return out;
    }
    static std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    static void Write(const fs::path& p, const std::string& bytes) {
        std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
    }
    // Corners of a few paths across the layout, for comparing two meshes.
    static std::vector<Vec3> Paths(NavigationSystem& nav) {
        std::vector<Vec3> all;
        const Vec3 ends[][2] = {{{-15, 0, -15}, {15, 0, 15}}, {{-10, 0, 10}, {10, 0, -10}}, {{0, 0, -18}, {12, 0.4f, 12}}};
        for (const auto& e : ends) {
            NavMeshPath path;
            EXPECT_TRUE(nav.CalculatePath(e[0], e[1], NavMesh::kAllAreas, path));
            all.insert(all.end(), path.corners.begin(), path.corners.end());
        }
        return all;
    }
    int loads_ = 0;
};

TEST_F(NavMeshCacheTest, TheSameSceneReadsItsMeshBackAndItAnswersAsTheBuiltOne) {
    NavigationSystem& first = Load();
    EXPECT_FALSE(first.lastBuildFromCache());
    ASSERT_EQ(Files().size(), 1u);
    EXPECT_EQ(Files()[0].filename().string().rfind("navmesh-", 0), 0u);
    const int polygons = first.polygonCount(), tiles = first.tileCount();
    const std::vector<Vec3> built = Paths(first);

    NavigationSystem& second = Load();
    EXPECT_TRUE(second.lastBuildFromCache());
    EXPECT_EQ(second.polygonCount(), polygons);
    EXPECT_EQ(second.tileCount(), tiles);
    const std::vector<Vec3> read = Paths(second);
    ASSERT_EQ(read.size(), built.size());
    for (size_t i = 0; i < read.size(); ++i) EXPECT_EQ(read[i], built[i]) << "corner " << i;
    EXPECT_EQ(log_.CountLevel(LogLevel::Warning), 0);
}

TEST_F(NavMeshCacheTest, ChangedGeometryOrSettingsBuildAnew) {
    Load();
    EXPECT_FALSE(Load(5).lastBuildFromCache());  // a wall moved
    EXPECT_FALSE(Load(4, [](NavigationSystem& n) { n.settings.agentRadius = 0.7f; }).lastBuildFromCache());
    EXPECT_FALSE(Load(4, [](NavigationSystem& n) { n.settings.detailMesh = false; }).lastBuildFromCache());
    EXPECT_EQ(Files().size(), 4u);  // one file per key
    // The thread count changes nothing in the mesh: it shares the file.
    EXPECT_TRUE(Load(4, [](NavigationSystem& n) { n.settings.buildThreads = 1; }).lastBuildFromCache());
    EXPECT_TRUE(Load(5).lastBuildFromCache());
    // Switched off: built, and nothing written.
    fs::remove_all(cacheDir());
    EXPECT_FALSE(Load(4, [](NavigationSystem& n) { n.settings.useCache = false; }).lastBuildFromCache());
    EXPECT_FALSE(fs::exists(cacheDir()) && !fs::is_empty(cacheDir()));
}

TEST_F(NavMeshCacheTest, ADamagedFileIsReportedNeverUsedAndWrittenAgain) {
    Load();
    const fs::path file = Files().at(0);
    const std::string good = Read(file);
    const std::vector<Vec3> expected = Paths(scene().GetSystem<NavigationSystem>());
    const size_t payload = 8 + 4 + 64 + 8 + 64;  // the header: magic, format, key, length, digest
    ASSERT_GT(good.size(), payload + 100);
    struct Damage {
        const char* what;
        std::function<std::string(std::string)> apply;
        const char* reason;
    };
    const Damage damages[] = {
        {"empty", [](std::string) { return std::string(); }, "not a navigation mesh cache file"},
        {"other bytes", [](std::string s) { return std::string(s.size(), 'x'); }, "not a navigation mesh cache file"},
        {"cut short", [](std::string s) { return s.substr(0, s.size() - 1); }, "cut short or too long"},
        {"cut in the header", [](std::string s) { return s.substr(0, 40); }, "not a navigation mesh cache file"},
        {"grown", [](std::string s) { return s + '\0'; }, "cut short or too long"},
        {"a byte of a tile flipped", [](std::string s) { return Flip(s, s.size() / 2, 0x20); },
         "damaged (its digest does not match)"},
        {"the digest flipped", [&](std::string s) { return Flip(s, payload - 1, 0x01); },
         "damaged (its digest does not match)"},
        {"another format", [](std::string s) { return Flip(s, 8, 0x01 ^ 0x09); }, "written in another format (9)"},
        {"another key", [](std::string s) { return Flip(s, 12, 0x03); }, "made from other geometry or settings"},
    };
    for (const Damage& d : damages) {
        Write(file, d.apply(good));
        log_.Clear();
        NavigationSystem& nav = Load();
        EXPECT_FALSE(nav.lastBuildFromCache()) << d.what;
        EXPECT_TRUE(log_.Contains(LogLevel::Warning, "The navigation mesh cache file " + file.string() + " is " +
                                                         d.reason + "; the mesh is built again."))
            << d.what;
        EXPECT_EQ(log_.CountLevel(LogLevel::Warning), 1) << d.what;
        EXPECT_EQ(Paths(nav), expected) << d.what;
        EXPECT_EQ(Read(file), good) << d.what << ": the file is written again";
        EXPECT_TRUE(Load().lastBuildFromCache()) << d.what;
    }
}

TEST_F(NavMeshCacheTest, ADamagedTileWithAMatchingDigestIsRefusedToo) {
    // A file whose digest was made over a tile that does not hold together (as if written by a
    // faulty build) must not reach Detour.
    NavigationSystem& built = Load();
    const std::string key = NavMeshCache::Key({}, built.settings);  // any key: the bytes are made for it
    NavMeshCache::Baked baked;
    baked.origin[0] = baked.origin[1] = baked.origin[2] = 0;
    baked.tileWidth = baked.tileHeight = 10;
    baked.maxTiles = 4;
    baked.maxPolys = 64;
    baked.cellHeight = 0.1f;
    baked.cellSize = 0.3f;
    baked.tiles = {std::string(200, '\0')};
    NavMeshCache::Baked out;
    std::string why;
    EXPECT_FALSE(NavMeshCache::Decode(NavMeshCache::Encode(key, baked), key, out, why));
    EXPECT_EQ(why, "holds a mesh that does not read back");
    baked.tiles.clear();
    baked.maxTiles = 0;
    EXPECT_FALSE(NavMeshCache::Decode(NavMeshCache::Encode(key, baked), key, out, why));
    baked.maxTiles = 4;
    EXPECT_TRUE(NavMeshCache::Decode(NavMeshCache::Encode(key, baked), key, out, why)) << why;
}

TEST_F(NavMeshCacheTest, AFolderThatCannotBeMadeOnlyCostsTheNextLoadABuild) {
    // A cache path below a regular file: no folder can be made there, not even by root.
    const std::string blocker = cacheDir() + "/not-a-folder";
    Write(blocker, "x");
    Paths::SetCacheFolder(blocker + "/cache");
    testing_support::ExpectErrorLinesStartingWith("Could not create the folder " + blocker + "/cache: ");
    NavigationSystem& nav = Load();
    EXPECT_FALSE(nav.lastBuildFromCache());
    EXPECT_GT(nav.polygonCount(), 0);
    auto starting = [&](LogLevel level, const std::string& prefix) {
        int n = 0;
        for (const LogLine& l : log_.Lines()) n += l.level == level && l.text.rfind(prefix, 0) == 0;
        return n;
    };
    EXPECT_GE(starting(LogLevel::Error, "Could not create the folder " + blocker + "/cache: "), 1);
    EXPECT_EQ(starting(LogLevel::Warning, "The navigation mesh could not be kept in the cache (cannot create a file beside "), 1);
    EXPECT_EQ(log_.CountLevel(LogLevel::Warning), 1);
    EXPECT_FALSE(Load().lastBuildFromCache());
    Paths::SetCacheFolder(cacheDir());
}

// Sets an environment variable for the scope, then puts the old value back.
class EnvScope {
public:
    EnvScope(const char* name, const std::string* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old, had_ = true;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~EnvScope() {
        if (had_)
            ::setenv(name_, old_.c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

TEST_F(NavMeshCacheTest, TheFolderFollowsTheOverrideTheEnvironmentAndXdg) {
    const std::string base = cacheDir(), env = base + "/env", xdg = base + "/xdg", home = base + "/home";
    struct Case {
        const std::string* own;
        const std::string* env;
        const std::string* xdg;
        std::string expected;
    };
    const std::string own = base + "/own";
    const Case cases[] = {
        {&own, &env, &xdg, own},
        {nullptr, &env, &xdg, env},
        {nullptr, nullptr, &xdg, xdg + "/gearshift"},
        {nullptr, nullptr, nullptr, home + "/.cache/gearshift"},
    };
    EnvScope homeScope("HOME", &home);
    for (const Case& c : cases) {
        EnvScope e("GEARSHIFT_CACHE_DIR", c.env), x("XDG_CACHE_HOME", c.xdg);
        Paths::SetCacheFolder(c.own ? *c.own : "");
        EXPECT_EQ(Paths::CacheFolder(), c.expected);
        EXPECT_TRUE(fs::is_directory(c.expected));
    }
    Paths::SetCacheFolder(base);
}

}  // namespace
