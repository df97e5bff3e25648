// glTF models: the shipped bodies load with their skins and clips; damaged or unsupported files
// give one error naming the problem, and the library shows a stand-in for them.
#include <gtest/gtest.h>

#include <filesystem>
#include <cstring>
#include <fstream>

#include "engine/assets/GltfLoader.h"
#include "engine/assets/ModelLibrary.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/LogWatch.h"

using namespace engine;

namespace {

// One skinned triangle on two joints, with a clip of two rotation keys and an event. The
// buffer (base64): three positions, three joint quadruples, three weight quadruples, three
// indices, two key times and two rotations.
std::string Triangle() {
    // Everything is appended in one pass, so the order of these loops fixes the byte offsets. They
    // must agree with the bufferViews in the JSON below: the last block starts at 112 and is 32
    // bytes long, which gives the declared byteLength of 144.
    std::vector<unsigned char> bin;
    // Appends the four raw bytes of a float in the host's order. glTF buffers are little-endian,
    // so the bytes fit the format on a little-endian host.
    auto f = [&](float v) {
        unsigned char b[4];
        std::memcpy(b, &v, 4);
        bin.insert(bin.end(), b, b + 4);
    };
    for (float v : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f}) f(v);            // 0: positions, 36 bytes
    // Each vertex names joints 0 and 1. These are positions in the skin's joint list, not node
    // numbers; the weights decide how much each joint counts.
    for (int i = 0; i < 3; ++i) bin.insert(bin.end(), {0, 1, 0, 0});             // 36: joints, 12 bytes
    // Vertex 0 follows joint 0 alone, vertex 1 is split half and half, and vertex 2 follows joint
    // 1 alone. Each row of four sums to 1.
    for (float v : {1.f, 0.f, 0.f, 0.f, 0.5f, 0.5f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f}) f(v);  // 48: weights, 48
    for (uint16_t i : {0, 1, 2}) bin.insert(bin.end(), {static_cast<unsigned char>(i), 0});  // 96: indices, 6
    // The indices end at 96 + 6 = 102. Two filler bytes bring the key times to 104, a multiple of
    // four, as glTF requires for float data.
    bin.insert(bin.end(), {0, 0});                                               // pad to 104
    for (float v : {0.f, 1.f}) f(v);                                             // 104: times, 8
    // Quaternions are stored x, y, z, w. The first key is the identity and the second is 90
    // degrees about X, since the sine and cosine of 45 degrees are both 0.7071068.
    for (float v : {0.f, 0.f, 0.f, 1.f, 0.7071068f, 0.f, 0.f, 0.7071068f}) f(v);  // 112: rotations, 32
    static const char* k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string b64;
    // Three bytes make one 24-bit number, written as four 6-bit characters. A short last group
    // would be filled with '='; the 144 bytes here divide evenly into 48 groups, so the text has
    // 192 characters and no filler.
    for (size_t i = 0; i < bin.size(); i += 3) {
        unsigned v = bin[i] << 16 | (i + 1 < bin.size() ? bin[i + 1] << 8 : 0) | (i + 2 < bin.size() ? bin[i + 2] : 0);
        b64 += k[(v >> 18) & 63];
        b64 += k[(v >> 12) & 63];
        b64 += i + 1 < bin.size() ? k[(v >> 6) & 63] : '=';
        b64 += i + 2 < bin.size() ? k[v & 63] : '=';
    }
    // Accessor n reads bufferView n, and the mesh, skin and animation refer to accessors by
    // number, so inserting one in the middle shifts the rest. The damage cases below search this
    // text literally, so a change of spacing or key order here has to be made there as well.
    return R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0,2]}],
"nodes":[{"name":"Root","children":[1]},{"name":"Arm","translation":[0,1,0]},{"name":"Skin","mesh":0,"skin":0}],
"skins":[{"joints":[0,1]}],
"materials":[{"name":"Body","pbrMetallicRoughness":{"baseColorFactor":[1,0,0,1]}}],
"meshes":[{"name":"Tri","primitives":[{"attributes":{"POSITION":0,"JOINTS_0":1,"WEIGHTS_0":2},"indices":3,"material":0}]}],
"animations":[{"name":"Wave","channels":[{"sampler":0,"target":{"node":1,"path":"rotation"}}],
  "samplers":[{"input":4,"output":5,"interpolation":"LINEAR"}],"extras":{"events":[{"time":0.5,"function":"Step"}]}}],
"accessors":[
 {"bufferView":0,"componentType":5126,"count":3,"type":"VEC3","min":[0,0,0],"max":[1,1,0]},
 {"bufferView":1,"componentType":5121,"count":3,"type":"VEC4"},
 {"bufferView":2,"componentType":5126,"count":3,"type":"VEC4"},
 {"bufferView":3,"componentType":5123,"count":3,"type":"SCALAR"},
 {"bufferView":4,"componentType":5126,"count":2,"type":"SCALAR","min":[0],"max":[1]},
 {"bufferView":5,"componentType":5126,"count":2,"type":"VEC4"}],
"bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":36},{"buffer":0,"byteOffset":36,"byteLength":12},
 {"buffer":0,"byteOffset":48,"byteLength":48},{"buffer":0,"byteOffset":96,"byteLength":6},
 {"buffer":0,"byteOffset":104,"byteLength":8},{"buffer":0,"byteOffset":112,"byteLength":32}],
"buffers":[{"byteLength":144,"uri":"data:application/octet-stream;base64,)" + b64 + R"("}]})";
}

// Changes only the first occurrence. When the text is not found the test is marked as failed, so a
// damage case that no longer matches the triangle cannot pass by leaving the file intact.
std::string Replace(std::string s, const std::string& from, const std::string& to) {
    const size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}

TEST(GltfLoaderTest, ASkinnedFileLoadsWithItsSkinClipAndEventsMirroredIntoTheEngine) {
    GltfResult r = GltfLoader::LoadMemory(Triangle(), "", "tri.gltf");
    ASSERT_TRUE(r.model) << r.error;
    const ModelAsset& m = *r.model;
    // The three are Root, Arm and the node that carries the mesh, although the skin itself lists
    // only two joints.
    ASSERT_EQ(m.skeleton->boneCount(), 3);  // every node is a bone
    EXPECT_EQ(m.skeleton->bones[1].name, "Arm");
    EXPECT_EQ(m.skeleton->bones[1].parent, 0);
    ASSERT_EQ(m.meshes.size(), 1u);
    const ModelMesh& tri = m.meshes[0];
    EXPECT_TRUE(tri.skinned());
    EXPECT_EQ(tri.jointBones, (std::vector<int>{0, 1}));
    EXPECT_EQ(tri.indices, (std::vector<uint32_t>{0, 1, 2}));
    // Positions are flat triples, so element 3 is the x of the second vertex, written as 1 in the
    // file.
    EXPECT_FLOAT_EQ(tri.positions[3], -1.0f) << "glTF's +X (the asset's left) is the engine's -X";
    // Weights are flat quadruples: element 4 is the first weight of the second vertex, the one
    // split between both joints.
    EXPECT_FLOAT_EQ(tri.weights[4], 0.5f);
    EXPECT_EQ(m.materials[0].name, "Body");
    ASSERT_EQ(m.clips.size(), 1u);
    const AnimationClip& wave = *m.FindClip("Wave");
    EXPECT_FLOAT_EQ(wave.length, 1.0f);
    ASSERT_EQ(wave.events.size(), 1u);
    EXPECT_EQ(wave.events[0].function, Name("Step"));
    // The clip moves only Arm's rotation, so the pose is filled from the skeleton's rest before
    // sampling. Time 1.0 is the last key, which makes the expected rotation exactly the second
    // quaternion of the buffer.
    Pose p;
    p.SetRest(*m.skeleton);
    wave.Sample(1.0f, wave.Bind(*m.skeleton), p);
    // 90 degrees about X stays 90 degrees about X when X is mirrored.
    EXPECT_NEAR(p.rotation[1].x, 0.7071068f, 1e-5f);
    EXPECT_NEAR(p.rotation[1].w, 0.7071068f, 1e-5f);
}

// One way to spoil the triangle file. With an empty from, the text in to is the whole file;
// otherwise it replaces the first match of from.
struct Damage {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores, and
    // must be unique in the list.
    const char* name;
    std::string from, to;
    // An empty text matches every message, so for such a case the test proves only that no model
    // comes back.
    const char* error;  // the start of the one sentence
};

class DamagedFiles : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedFiles, GiveOneErrorNamingTheProblem) {
    const Damage& d = GetParam();
    GltfResult r = GltfLoader::LoadMemory(d.from.empty() ? d.to : Replace(Triangle(), d.from, d.to), "", "bad.gltf");
    EXPECT_FALSE(r.model);
    // Searching backward from position 0 can match only at the very start, so this is a prefix
    // test: the message may go on after the expected words.
    EXPECT_EQ(r.error.rfind(d.error, 0), 0u) << r.error;
}

// Each case breaks one thing and leaves the rest valid, so the refusal can be traced to it.
// ShortBuffer leaves 8 bytes where two quaternions need 32. IndexPastVertices starts three 2-byte
// indices at offset 2 of a 6-byte view, so they would end at 8. JointPastTheSkin cuts the skin to
// one joint while the vertices still name joint 1. NodeCycle makes Root a child of its own child
// Arm.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedFiles,
    ::testing::Values(
        Damage{"Empty", "", "   ", "it is empty"},
        Damage{"NotJson", "", "{\"asset\": [", ""},
        Damage{"VersionOne", R"("version":"2.0")", R"("version":"1.0")", "it is glTF 1.0"},
        Damage{"RequiredExtension", R"({"asset")", R"({"extensionsRequired":["KHR_draco_mesh_compression"],"asset")",
               "it requires the extension KHR_draco_mesh_compression"},
        Damage{"ShortBuffer", R"("byteOffset":112,"byteLength":32)", R"("byteOffset":112,"byteLength":8)",
               "clip 'Wave''s key values (accessor 5) reads past the end of its buffer"},
        Damage{"IndexPastVertices", R"("count":3,"type":"SCALAR")", R"("count":3,"type":"SCALAR","byteOffset":2)", ""},
        Damage{"Lines", R"("indices":3,"material":0)", R"("indices":3,"material":0,"mode":1)",
               "mesh 'Tri' is not made of triangles"},
        Damage{"NoPositions", R"("POSITION":0,)", "", "mesh 'Tri' has no vertex positions"},
        Damage{"SkinWithoutWeights", R"(,"WEIGHTS_0":2)", "", "mesh 'Tri' is skinned but has no joints or weights"},
        Damage{"JointPastTheSkin", R"("joints":[0,1])", R"("joints":[0])", "mesh 'Tri' has a vertex joint past"},
        Damage{"MorphWeights", R"("path":"rotation")", R"("path":"weights")", "clip 'Wave' animates 'weights'"},
        Damage{"UnknownInterpolation", R"("interpolation":"LINEAR")", R"("interpolation":"BOUNCE")", ""},
        Damage{"KeysOutOfOrder", R"("count":2,"type":"SCALAR","min":[0],"max":[1])",
               R"("count":2,"type":"SCALAR","min":[0],"max":[1],"byteOffset":0,"normalized":false,"sparse":{"count":1,"indices":{"bufferView":3,"componentType":5123},"values":{"bufferView":0}})",
               ""},
        Damage{"NodeCycle", R"({"name":"Arm","translation":[0,1,0]})", R"({"name":"Arm","translation":[0,1,0],"children":[0]})",
               ""},
        Damage{"ExternalBufferOutsideTheFolder", R"("uri":"data:application/octet-stream;base64,)", R"("uri":"../../etc/passwd","x":")",
               ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Reads the models from the source tree through GS_SOURCE_DIR, so the result does not depend on
// the working directory. The clip lists are minimums: a file with further clips still passes.
TEST(GltfLoaderTest, EveryShippedBodyLoadsAsARealModelWithItsClips) {
    const std::string root = std::string(GS_SOURCE_DIR) + "/assets/models/";
    struct Shipped {
        const char* file;
        // Empty for the cars and the wheel, for which only a model with meshes is required.
        std::vector<const char*> clips;
    };
    const std::vector<const char*> hero = {"Idle", "Walk", "Run", "Crouch", "CrouchWalk", "Jump", "Fall", "Land",
                                           "Punch1", "Punch2", "Punch3", "Aim", "StrafeForward", "StrafeBack",
                                           "StrafeLeft", "StrafeRight", "WallCling", "WallRun", "WallWalk", "Swing",
                                           "Hit", "Death", "Shoot"};
    const std::vector<const char*> melee = {"Idle", "Walk", "Dead", "Special", "Hit", "Attack1", "Attack2", "Attack3"};
    const std::vector<const char*> ranged = {"Idle", "Walk", "Chase", "Attack", "Dead"};
    const Shipped files[] = {{"robots/Striker.gltf", hero},       {"robots/Bulldozer.gltf", hero},
                             {"robots/Phantom.gltf", hero},       {"robots/Titan.gltf", hero},
                             {"enemies/Brawler.gltf", melee},     {"enemies/Boss.gltf", melee},
                             {"enemies/Gunner.gltf", melee},      {"enemies/RouteWalker.gltf", ranged},
                             {"enemies/LaserDrone.gltf", ranged}, {"enemies/KamikazeDrone.gltf", ranged},
                             {"cars/HeroCar.gltf", {}},           {"cars/TrafficCar.gltf", {}},
                             {"cars/Wheel.gltf", {}},
                             {"transformation/Striker.gltf", {"RobotToCar", "CarToRobot"}},
                             {"transformation/Bulldozer.gltf", {"RobotToCar", "CarToRobot"}},
                             {"transformation/Phantom.gltf", {"RobotToCar", "CarToRobot"}},
                             {"transformation/Titan.gltf", {"RobotToCar", "CarToRobot"}}};
    // A file that does not load ends the test here, because its model would be dereferenced next.
    // Missing meshes or clips are only recorded, so one run lists them for the files that follow
    // too.
    for (const Shipped& s : files) {
        GltfResult r = GltfLoader::LoadFile(root + s.file);
        ASSERT_TRUE(r.model) << s.file << ": " << r.error;
        EXPECT_FALSE(r.model->meshes.empty()) << s.file;
        for (const char* c : s.clips) EXPECT_TRUE(r.model->FindClip(c)) << s.file << " " << c;
    }
    // The gunner's shots and the special's flame ride on their clips' frames.
    GltfResult gunner = GltfLoader::LoadFile(root + "enemies/Gunner.gltf");
    ASSERT_TRUE(gunner.model);
    // Events are looked up by position, first here and last below, so their order within the clip
    // matters as well as their names.
    EXPECT_EQ(gunner.model->FindClip("Attack1")->events.at(0).function, Name("InstantiateBullet"));
    EXPECT_EQ(gunner.model->FindClip("Special")->events.back().function, Name("StopFireThrow"));
    // The transformation's clips span the cinematic exactly: (pulse + wait) at the animator's 0.7.
    for (const char* robot : {"Striker", "Bulldozer", "Phantom", "Titan"}) {
        GltfResult morph = GltfLoader::LoadFile(root + "transformation/" + robot + ".gltf");
        ASSERT_TRUE(morph.model) << robot;
        // Worked out, the change to the car lasts 2.5 * 0.7 = 1.75 seconds and the change back 2.3
        // * 0.7 = 1.61 seconds.
        EXPECT_NEAR(morph.model->FindClip("RobotToCar")->length, (0.5f + 2.0f) * 0.7f, 1e-4f) << robot;
        EXPECT_NEAR(morph.model->FindClip("CarToRobot")->length, (0.5f + 1.8f) * 0.7f, 1e-4f) << robot;
    }
}

TEST(GltfLoaderTest, AFileThatCannotBeUsedLogsOnceAndShowsAStandIn) {
    testing_support::ExpectErrorLinesStartingWith("Model '");
    testing_support::TempDir dir;
    const std::string path = dir.path() + "/Broken.gltf";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the library reads it.
    std::ofstream(path) << "{ not a model";
    LogCapture log;
    ModelLibrary::Clear();
    ModelAssetRef a = ModelLibrary::Load(path);
    ModelAssetRef b = ModelLibrary::Load(path);
    ASSERT_TRUE(a);
    EXPECT_EQ(a, b);
    EXPECT_TRUE(a->standIn);
    EXPECT_FALSE(a->meshes.empty()) << "the stand-in is visible";
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].text.find(path), std::string::npos);
    // No such file was written to the folder, yet the error is about the extension, not about a
    // missing file.
    EXPECT_EQ(GltfLoader::LoadFile(dir.path() + "/Model.obj").error, "it is not a .gltf or .glb file");
    ModelLibrary::Clear();
}

}  // namespace
