/*
 * Turns the bytes of a glTF model into an engine ModelAsset. LoadFile screens the path and size,
 * reads the file and hands the bytes to LoadMemory, which lets tinygltf parse them with file
 * access limited to one folder and then runs a Builder over the parsed model. The Builder makes
 * bones first, because meshes and clips find their bones through the node-to-bone table that step
 * fills. A failed check along the way throws a Failure, which LoadMemory catches and turns into
 * the result's error text, so a half-built asset does not get out. X is mirrored as each piece of
 * data is copied.
 */
#include "engine/assets/GltfLoader.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace engine {

namespace {

namespace fs = std::filesystem;

// A load failure: the message becomes the one error of the file.
struct Failure {
    std::string message;
};

// Failure does not derive from std::exception, so a handler for that type would miss it;
// LoadMemory catches it by name. As a call does not return, the code after a check may rely on
// what was checked.
[[noreturn]] void Fail(const std::string& message) { throw Failure{message}; }

// --- File access for tinygltf: only inside the model's folder, nothing expanded ---

struct Sandbox {
    std::string root;  // canonical folder; empty: no files at all
};

// weakly_canonical resolves ".." and symbolic links before the comparison, so a path that climbs
// out of the folder no longer starts with the root. It also accepts a path that does not exist,
// which is why SandboxExists looks for a regular file separately. `resolved` is written only on
// success, and SandboxRead opens that path rather than the one it was given.
bool InsideRoot(const Sandbox& box, const std::string& path, fs::path* resolved) {
    if (box.root.empty()) return false;
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::path(path), ec);
    if (ec) return false;
    const std::string s = p.string();
    // The character after the root must be a slash, or a sibling folder with a longer name would
    // match: with root "/a/car", "/a/car2/x.bin" has '2' at index 6 and is refused. The folder
    // itself is refused too, being no longer than the root.
    if (s.size() <= box.root.size() || s.compare(0, box.root.size(), box.root) != 0 || s[box.root.size()] != '/')
        return false;
    if (resolved) *resolved = p;
    return true;
}

bool SandboxExists(const std::string& path, void* user) {
    fs::path p;
    std::error_code ec;
    return InsideRoot(*static_cast<Sandbox*>(user), path, &p) && fs::is_regular_file(p, ec);
}

// tinygltf passes a path through this hook before it opens the file; returning it unchanged keeps
// "~" and "$NAME" as plain characters.
std::string NoExpansion(const std::string& path, void*) { return path; }

bool SandboxRead(std::vector<unsigned char>* out, std::string* err, const std::string& path, void* user) {
    fs::path p;
    if (!InsideRoot(*static_cast<Sandbox*>(user), path, &p)) {
        if (err) *err = "buffer file '" + path + "' lies outside the model's folder";
        return false;
    }
    std::error_code ec;
    const auto size = fs::file_size(p, ec);
    if (ec || size > GltfLoader::kMaxFileBytes) {
        if (err) *err = "buffer file '" + path + "' cannot be read";
        return false;
    }
    std::ifstream in(p, std::ios::binary);
    out->resize(static_cast<size_t>(size));
    if (size > 0 && !in.read(reinterpret_cast<char*>(out->data()), static_cast<std::streamsize>(size))) {
        if (err) *err = "buffer file '" + path + "' cannot be read";
        return false;
    }
    return true;
}

bool NoWrite(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
    if (err) *err = "writing is not allowed";
    return false;
}

// Textures are not used: keep the image undecoded.
bool SkipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*) {
    // tinygltf takes false from its image loader as a failed load, so a model with textures would
    // be refused if this did not report success.
    return true;
}

// --- Accessors ---

int ComponentCount(int type) {
    switch (type) {
        case TINYGLTF_TYPE_SCALAR: return 1;
        case TINYGLTF_TYPE_VEC2: return 2;
        case TINYGLTF_TYPE_VEC3: return 3;
        case TINYGLTF_TYPE_VEC4: return 4;
        case TINYGLTF_TYPE_MAT4: return 16;
        // Other matrix sizes give 0, which matches no width that ReadFloats is asked for, so they
        // fail there as a wrong type.
        default: return 0;
    }
}

int ComponentBytes(int componentType) {
    switch (componentType) {
        case TINYGLTF_COMPONENT_TYPE_BYTE:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return 1;
        case TINYGLTF_COMPONENT_TYPE_SHORT:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: return 2;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
        case TINYGLTF_COMPONENT_TYPE_FLOAT: return 4;
        default: return 0;
    }
}

// Converts one component to float. Small integers marked normalized map to 0..1 or -1..1; the
// others keep their value, as joint numbers and indices need. Multi-byte values go through memcpy
// because the pointer may not be aligned for them.
float ReadComponent(const unsigned char* p, int componentType, bool normalized) {
    switch (componentType) {
        case TINYGLTF_COMPONENT_TYPE_FLOAT: {
            float f;
            std::memcpy(&f, p, 4);
            return f;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return normalized ? p[0] / 255.0f : p[0];
        case TINYGLTF_COMPONENT_TYPE_BYTE: {
            const auto v = static_cast<int8_t>(p[0]);
            return normalized ? std::max(v / 127.0f, -1.0f) : v;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            uint16_t v;
            std::memcpy(&v, p, 2);
            return normalized ? v / 65535.0f : v;
        }
        case TINYGLTF_COMPONENT_TYPE_SHORT: {
            int16_t v;
            std::memcpy(&v, p, 2);
            return normalized ? std::max(v / 32767.0f, -1.0f) : v;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
            uint32_t v;
            std::memcpy(&v, p, 4);
            return static_cast<float>(v);
        }
        default: return 0.0f;
    }
}

// Reads accessor `index` as floats, `width` per element; checks every byte it touches.
std::vector<float> ReadFloats(const tinygltf::Model& m, int index, int width, const std::string& what) {
    const std::string label = what + " (accessor " + std::to_string(index) + ")";
    if (index < 0 || index >= static_cast<int>(m.accessors.size())) Fail(what + " names an accessor that does not exist");
    const tinygltf::Accessor& a = m.accessors[static_cast<size_t>(index)];
    if (a.sparse.isSparse) Fail(label + " is sparse, which is not supported");
    const int comps = ComponentCount(a.type);
    const int bytes = ComponentBytes(a.componentType);
    if (comps != width || bytes == 0) Fail(label + " has the wrong type");
    std::vector<float> out(a.count * static_cast<size_t>(width), 0.0f);
    if (a.bufferView < 0) return out;  // all zeros, as glTF defines
    if (a.bufferView >= static_cast<int>(m.bufferViews.size())) Fail(label + " names a buffer view that does not exist");
    const tinygltf::BufferView& v = m.bufferViews[static_cast<size_t>(a.bufferView)];
    if (v.buffer < 0 || v.buffer >= static_cast<int>(m.buffers.size())) Fail(label + " names a buffer that does not exist");
    const std::vector<unsigned char>& data = m.buffers[static_cast<size_t>(v.buffer)].data;
    const size_t element = static_cast<size_t>(comps * bytes);
    // A stride of 0 means the elements are packed: a VEC3 of floats then steps 12 bytes.
    const size_t stride = v.byteStride ? v.byteStride : element;
    // Must come before the sums below: count - 1 on an unsigned 0 would wrap to a huge number.
    if (a.count == 0) return out;
    const size_t start = v.byteOffset + a.byteOffset;
    // The last element needs only its own bytes, not a whole stride. With 3 elements of 12 bytes,
    // stride 32 and start 0, last is 0 + 64 + 12 = 76, not 96.
    const size_t last = start + stride * (a.count - 1) + element;
    if (a.byteOffset + stride * (a.count - 1) + element > v.byteLength || last > data.size() || last < start)
        Fail(label + " reads past the end of its buffer");
    for (size_t i = 0; i < a.count; ++i)
        for (int c = 0; c < comps; ++c)
            out[i * static_cast<size_t>(width) + static_cast<size_t>(c)] =
                ReadComponent(&data[start + i * stride + static_cast<size_t>(c * bytes)], a.componentType, a.normalized);
    return out;
}

// Mirrors X: the asset's right (-X in glTF) becomes the engine's +X.
Vec3 MirrorX(const Vec3& v) { return {-v.x, v.y, v.z}; }
// Mirroring X reverses turns about Y and Z and leaves turns about X alone. A quarter turn about Y,
// (0, 0.707, 0, 0.707), becomes (0, -0.707, 0, 0.707).
Quat MirrorX(const Quat& q) { return {q.x, -q.y, -q.z, q.w}; }
// Equals mirror * in * mirror, so the matrix takes mirrored input to mirrored output. Entries in
// exactly one of row 0 and column 0 change sign; m[0][0] lies in both and would flip twice, so it
// stays. The X translation m[3][0] flips.
Mat4 MirrorX(const Mat4& in) {
    Mat4 r = in;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row)
            if ((c == 0) != (row == 0)) r.m[c][row] = -in.m[c][row];
    return r;
}

// The outputs are set to a neutral pose first, so a part the node leaves out keeps its neutral
// value. A 16-number matrix takes precedence over separate translation, rotation and scale.
void NodePose(const tinygltf::Node& n, Vec3& t, Quat& r, Vec3& s) {
    t = Vec3::Zero();
    r = Quat::Identity();
    s = Vec3::One();
    if (n.matrix.size() == 16) {
        Mat4 m;
        for (int i = 0; i < 16; ++i) m.m[i / 4][i % 4] = static_cast<float>(n.matrix[static_cast<size_t>(i)]);
        t = {m.m[3][0], m.m[3][1], m.m[3][2]};
        Vec3 x{m.m[0][0], m.m[0][1], m.m[0][2]}, y{m.m[1][0], m.m[1][1], m.m[1][2]}, z{m.m[2][0], m.m[2][1], m.m[2][2]};
        s = {x.Magnitude(), y.Magnitude(), z.Magnitude()};
        r = RotationOfMatrix(m);
        // The matrix is right-handed; RotationOfMatrix builds a rotation from its axes alike.
    } else {
        if (n.translation.size() == 3)
            t = {static_cast<float>(n.translation[0]), static_cast<float>(n.translation[1]),
                 static_cast<float>(n.translation[2])};
        if (n.rotation.size() == 4)
            r = Quat{static_cast<float>(n.rotation[0]), static_cast<float>(n.rotation[1]),
                     static_cast<float>(n.rotation[2]), static_cast<float>(n.rotation[3])}
                    .Normalized();
        if (n.scale.size() == 3)
            s = {static_cast<float>(n.scale[0]), static_cast<float>(n.scale[1]), static_cast<float>(n.scale[2])};
    }
    t = MirrorX(t);
    r = MirrorX(r);
}

double NumberOr(const tinygltf::Value& v, const char* key, double fallback) {
    if (!v.IsObject() || !v.Has(key)) return fallback;
    const tinygltf::Value& x = v.Get(key);
    return x.IsNumber() ? x.GetNumberAsDouble() : fallback;
}

// --- The model ---

class Builder {
public:
    Builder(const tinygltf::Model& m, ModelAsset& out) : m_(m), out_(out) {}

    // The order matters: BuildMesh and BuildClip look up nodeBone_, which BuildBones fills, and
    // BuildMesh checks material numbers against the list BuildMaterials has made; with that list
    // still empty, each mesh would get material -1.
    void Build() {
        for (const std::string& e : m_.extensionsRequired)
            Fail("it requires the extension " + e + ", which is not supported");
        BuildBones();
        BuildMaterials();
        // Meshes are built per node, so a mesh that two nodes share is built twice, each copy with
        // its own ids. Nodes outside the chosen scene have bone -1 and are passed over.
        for (size_t i = 0; i < nodeBone_.size(); ++i)
            if (nodeBone_[i] >= 0 && m_.nodes[i].mesh >= 0) BuildMesh(static_cast<int>(i));
        for (size_t i = 0; i < m_.animations.size(); ++i) BuildClip(static_cast<int>(i));
    }

private:
    void BuildBones() {
        const int nodes = static_cast<int>(m_.nodes.size());
        nodeBone_.assign(static_cast<size_t>(nodes), -1);
        std::vector<int> parent(static_cast<size_t>(nodes), -1);
        for (int i = 0; i < nodes; ++i)
            for (int c : m_.nodes[static_cast<size_t>(i)].children) {
                if (c < 0 || c >= nodes) Fail("node " + std::to_string(i) + " has a child that does not exist");
                if (parent[static_cast<size_t>(c)] >= 0 || c == i)
                    Fail("node " + std::to_string(c) + " has more than one parent");
                parent[static_cast<size_t>(c)] = i;
            }
        std::vector<int> roots;
        // The default scene is used, else the first one, else (with no scenes) the nodes without a
        // parent.
        const int scene = m_.defaultScene >= 0 ? m_.defaultScene : (m_.scenes.empty() ? -1 : 0);
        if (scene >= static_cast<int>(m_.scenes.size())) Fail("its default scene does not exist");
        if (scene >= 0) {
            roots = m_.scenes[static_cast<size_t>(scene)].nodes;
        } else {
            for (int i = 0; i < nodes; ++i)
                if (parent[static_cast<size_t>(i)] < 0) roots.push_back(i);
        }
        if (roots.empty()) Fail("it has no nodes to show");
        // Parents first; each node once (a cycle never reaches a root).
        std::vector<std::pair<int, int>> stack;
        // The stack hands back the last entry pushed, so roots here and children below go in
        // reversed and come out in file order. A parent gets its bone before its children are
        // pushed, so parentBone is already known when a child is added.
        for (auto it = roots.rbegin(); it != roots.rend(); ++it) {
            if (*it < 0 || *it >= nodes) Fail("its scene names a node that does not exist");
            stack.push_back({*it, -1});
        }
        Skeleton& sk = *out_.skeleton;
        while (!stack.empty()) {
            auto [node, parentBone] = stack.back();
            stack.pop_back();
            // The parent check above does not look at the scene's own list. A scene naming node 0
            // and its child 1 as roots reaches 1 twice and fails here; a scene that names a node
            // within a cycle stops here instead of looping for ever.
            if (nodeBone_[static_cast<size_t>(node)] >= 0) Fail("node " + std::to_string(node) + " is reached twice");
            const tinygltf::Node& n = m_.nodes[static_cast<size_t>(node)];
            std::string name = n.name.empty() ? "node" + std::to_string(node) : n.name;
            // Clip channels refer to a bone by name, not number, so names must differ: a second
            // "Wheel" at node 7 becomes "Wheel#7".
            if (sk.Find(name) >= 0) name += "#" + std::to_string(node);
            Vec3 t, s;
            Quat r;
            NodePose(n, t, r, s);
            const int bone = sk.Add(name, parentBone, t, r, s);
            nodeBone_[static_cast<size_t>(node)] = bone;
            for (auto c = n.children.rbegin(); c != n.children.rend(); ++c) stack.push_back({*c, bone});
        }
        sk.ComputeInverseBind();
    }

    void BuildMaterials() {
        // One entry per file material, in file order, so a primitive's material number can be used
        // as an index into this list.
        for (const tinygltf::Material& mat : m_.materials) {
            ModelMaterial out;
            out.name = mat.name;
            const auto& f = mat.pbrMetallicRoughness.baseColorFactor;
            if (f.size() == 4)
                out.baseColor = {static_cast<float>(f[0]), static_cast<float>(f[1]), static_cast<float>(f[2]),
                                 static_cast<float>(f[3])};
            const auto& e = mat.emissiveFactor;
            // An emissive factor above zero in any channel replaces the base colour: (0, 0.5, 0)
            // gives an emissive material of colour (0, 0.5, 0, 1).
            if (e.size() == 3 && (e[0] > 0.0 || e[1] > 0.0 || e[2] > 0.0)) {
                out.emissive = true;
                out.baseColor = {static_cast<float>(e[0]), static_cast<float>(e[1]), static_cast<float>(e[2]), 1.0f};
            }
            out_.materials.push_back(out);
        }
    }

    // Makes one ModelMesh per primitive of the node's mesh. The skin belongs to the node, so its
    // bones and bind matrices are worked out once before the loop and copied into each part.
    void BuildMesh(int node) {
        const tinygltf::Node& n = m_.nodes[static_cast<size_t>(node)];
        if (n.mesh >= static_cast<int>(m_.meshes.size())) Fail("node " + std::to_string(node) + " names a mesh that does not exist");
        const tinygltf::Mesh& mesh = m_.meshes[static_cast<size_t>(n.mesh)];
        std::vector<int> jointBones;
        std::vector<Mat4> inverseBinds;
        if (n.skin >= 0) {
            if (n.skin >= static_cast<int>(m_.skins.size())) Fail("node " + std::to_string(node) + " names a skin that does not exist");
            const tinygltf::Skin& skin = m_.skins[static_cast<size_t>(n.skin)];
            if (skin.joints.empty()) Fail("skin " + std::to_string(n.skin) + " has no joints");
            // This limit also lets joint numbers fit the uint8_t they are cast to below.
            if (static_cast<int>(skin.joints.size()) > GltfLoader::kMaxJoints)
                Fail("skin " + std::to_string(n.skin) + " has " + std::to_string(skin.joints.size()) +
                     " joints; at most " + std::to_string(GltfLoader::kMaxJoints) + " are supported");
            for (int j : skin.joints) {
                if (j < 0 || j >= static_cast<int>(nodeBone_.size()) || nodeBone_[static_cast<size_t>(j)] < 0)
                    Fail("skin " + std::to_string(n.skin) + " names a joint that is not in the scene");
                // jointBones keeps the skin's order, since a vertex names its joints by position
                // in that list, not by node.
                jointBones.push_back(nodeBone_[static_cast<size_t>(j)]);
            }
            if (skin.inverseBindMatrices >= 0) {
                const std::vector<float> mats = ReadFloats(m_, skin.inverseBindMatrices, 16, "the inverse bind matrices of skin " + std::to_string(n.skin));
                if (mats.size() != skin.joints.size() * 16)
                    Fail("skin " + std::to_string(n.skin) + " has " + std::to_string(mats.size() / 16) +
                         " inverse bind matrices for " + std::to_string(skin.joints.size()) + " joints");
                for (size_t j = 0; j < skin.joints.size(); ++j) {
                    Mat4 mm;
                    for (int k = 0; k < 16; ++k) mm.m[k / 4][k % 4] = mats[j * 16 + static_cast<size_t>(k)];
                    inverseBinds.push_back(MirrorX(mm));
                }
            } else {
                inverseBinds.assign(skin.joints.size(), Mat4{});
            }
        }
        int part = 0;
        for (const tinygltf::Primitive& p : mesh.primitives) {
            const std::string label = "mesh '" + (mesh.name.empty() ? std::to_string(n.mesh) : mesh.name) + "'";
            // A mode of -1 is tinygltf's value for unset, and glTF's default is triangles.
            if (p.mode != TINYGLTF_MODE_TRIANGLES && p.mode != -1)
                Fail(label + " is not made of triangles, which is all that is supported");
            if (!p.targets.empty()) Fail(label + " has morph targets, which are not supported");
            auto pos = p.attributes.find("POSITION");
            if (pos == p.attributes.end()) Fail(label + " has no vertex positions");
            ModelMesh out;
            out.name = (mesh.name.empty() ? "mesh" + std::to_string(n.mesh) : mesh.name) + (part ? "." + std::to_string(part) : "");
            ++part;
            out.id = ModelAsset::NextMeshId();
            out.positions = ReadFloats(m_, pos->second, 3, label + "'s positions");
            const size_t verts = out.positions.size() / 3;
            for (float v : out.positions)
                if (!std::isfinite(v)) Fail(label + " has a vertex position that is not a number");
            for (size_t v = 0; v < verts; ++v) out.positions[v * 3] = -out.positions[v * 3];
            if (p.indices >= 0) {
                const std::vector<float> idx = ReadFloats(m_, p.indices, 1, label + "'s indices");
                out.indices.reserve(idx.size());
                for (float f : idx) {
                    if (f < 0 || f >= static_cast<float>(verts)) Fail(label + " has an index past its vertices");
                    out.indices.push_back(static_cast<uint32_t>(f));
                }
            } else {
                for (uint32_t v = 0; v < verts; ++v) out.indices.push_back(v);
            }
            if (out.indices.size() % 3 != 0) Fail(label + " has an index count that is not a multiple of three");
            auto nor = p.attributes.find("NORMAL");
            if (nor != p.attributes.end()) {
                out.normals = ReadFloats(m_, nor->second, 3, label + "'s normals");
                if (out.normals.size() != out.positions.size()) Fail(label + " has a normal count unlike its vertex count");
                for (size_t v = 0; v < verts; ++v) out.normals[v * 3] = -out.normals[v * 3];
            } else {
                out.normals = ComputeNormals(out.positions, out.indices);
            }
            // A material number outside the list is not an error, unlike other bad references: the
            // part gets -1.
            out.material = p.material >= 0 && p.material < static_cast<int>(out_.materials.size()) ? p.material : -1;
            if (n.skin >= 0) {
                // Only the first set of joints and weights is read, so a vertex follows at most
                // four joints.
                auto jo = p.attributes.find("JOINTS_0");
                auto we = p.attributes.find("WEIGHTS_0");
                if (jo == p.attributes.end() || we == p.attributes.end())
                    Fail(label + " is skinned but has no joints or weights");
                const std::vector<float> joints = ReadFloats(m_, jo->second, 4, label + "'s joints");
                out.weights = ReadFloats(m_, we->second, 4, label + "'s weights");
                if (joints.size() != verts * 4 || out.weights.size() != verts * 4)
                    Fail(label + " has a joint or weight count unlike its vertex count");
                out.joints.resize(joints.size());
                for (size_t k = 0; k < joints.size(); ++k) {
                    if (joints[k] < 0 || joints[k] >= static_cast<float>(jointBones.size()))
                        Fail(label + " has a vertex joint past its skin's joints");
                    out.joints[k] = static_cast<uint8_t>(joints[k]);
                }
                for (size_t v = 0; v < verts; ++v) {
                    float sum = 0.0f;
                    for (int k = 0; k < 4; ++k) sum += out.weights[v * 4 + static_cast<size_t>(k)];
                    // Written as a negation so that a NaN sum fails too. The threshold also keeps
                    // the division below away from zero. Weights 0.5, 0.25, 0, 0 add up to 0.75
                    // and become 0.667, 0.333, 0, 0.
                    if (!(sum > 1e-4f)) Fail(label + " has a vertex with no weight");
                    for (int k = 0; k < 4; ++k) out.weights[v * 4 + static_cast<size_t>(k)] /= sum;
                }
                // A filled jointBones is what makes skinned() true, and `bone` keeps its -1. A
                // rigid part is the reverse: no joints, and the bone of its node.
                out.jointBones = jointBones;
                out.inverseBinds = inverseBinds;
            } else {
                out.bone = nodeBone_[static_cast<size_t>(node)];
            }
            out_.meshes.push_back(std::move(out));
        }
    }

    void BuildClip(int index) {
        const tinygltf::Animation& a = m_.animations[static_cast<size_t>(index)];
        auto clip = std::make_shared<AnimationClip>();
        clip->name = a.name.empty() ? "clip" + std::to_string(index) : a.name;
        const std::string label = "clip '" + clip->name + "'";
        for (const tinygltf::AnimationChannel& ch : a.channels) {
            if (ch.sampler < 0 || ch.sampler >= static_cast<int>(a.samplers.size()))
                Fail(label + " has a channel without a sampler");
            if (ch.target_node < 0 || ch.target_node >= static_cast<int>(nodeBone_.size()) ||
                nodeBone_[static_cast<size_t>(ch.target_node)] < 0)
                Fail(label + " animates a node that is not in the scene");
            const tinygltf::AnimationSampler& s = a.samplers[static_cast<size_t>(ch.sampler)];
            AnimationChannel c;
            // Taken from the skeleton and not from the node, since BuildBones may have made up or
            // extended the name.
            c.bone = out_.skeleton->bones[static_cast<size_t>(nodeBone_[static_cast<size_t>(ch.target_node)])].name;
            int width = 3;
            if (ch.target_path == "translation") c.path = ChannelPath::Position;
            else if (ch.target_path == "rotation") c.path = ChannelPath::Rotation, width = 4;
            else if (ch.target_path == "scale") c.path = ChannelPath::Scale;
            else Fail(label + " animates '" + ch.target_path + "', which is not supported");
            if (s.interpolation == "STEP") c.interpolation = KeyInterpolation::Step;
            else if (s.interpolation == "CUBICSPLINE") c.interpolation = KeyInterpolation::CubicSpline;
            else if (s.interpolation == "LINEAR" || s.interpolation.empty()) c.interpolation = KeyInterpolation::Linear;
            else Fail(label + " uses the interpolation '" + s.interpolation + "', which is not supported");
            c.times = ReadFloats(m_, s.input, 1, label + "'s key times");
            // Times must be finite, not negative and must not step back; two keys at the same time
            // pass.
            for (size_t k = 0; k < c.times.size(); ++k)
                if (!std::isfinite(c.times[k]) || c.times[k] < 0.0f || (k > 0 && c.times[k] < c.times[k - 1]))
                    Fail(label + " has key times that do not increase");
            const std::vector<float> values = ReadFloats(m_, s.output, width, label + "'s key values");
            // A cubic spline key stores three values, in-tangent, value and out-tangent: 5
            // rotation keys need 5 * 4 * 3 = 60 floats.
            const size_t per = c.interpolation == KeyInterpolation::CubicSpline ? 3 : 1;
            if (values.size() != c.times.size() * static_cast<size_t>(width) * per)
                Fail(label + " has " + std::to_string(values.size() / static_cast<size_t>(width)) + " key values for " +
                     std::to_string(c.times.size()) + " key times");
            c.values = values;
            // Steps over whole values, so the tangents of cubic splines are mirrored along with
            // the values. The signs match MirrorX: rotations flip Y and Z, positions flip X, and
            // scales stay as they are.
            for (size_t k = 0; k < c.values.size(); k += static_cast<size_t>(width)) {
                if (c.path == ChannelPath::Rotation) {
                    c.values[k + 1] = -c.values[k + 1];
                    c.values[k + 2] = -c.values[k + 2];
                } else if (c.path == ChannelPath::Position) {
                    c.values[k] = -c.values[k];
                }
            }
            clip->channels.push_back(std::move(c));
        }
        clip->FitLength();
        // The extras can lengthen a clip but not shorten it. If FitLength leaves 1.2, a "length"
        // of 1.5 gives 1.5, while 1.0, or no "length" at all, changes nothing.
        clip->length = std::max(clip->length, static_cast<float>(NumberOr(a.extras, "length", 0.0)));
        // Events live in the clip's extras: {"events": [{"time": s, "function": "Name", "float": x}]}.
        if (a.extras.IsObject() && a.extras.Has("events")) {
            const tinygltf::Value& list = a.extras.Get("events");
            if (!list.IsArray()) Fail(label + " has events that are not a list");
            for (size_t k = 0; k < list.ArrayLen(); ++k) {
                const tinygltf::Value& e = list.Get(static_cast<int>(k));
                // Time and function are required and fail the load when absent or of another type,
                // while "float" is optional and falls back to 0.
                if (!e.IsObject() || !e.Has("function") || !e.Get("function").IsString() || !e.Has("time") ||
                    !e.Get("time").IsNumber())
                    Fail(label + " has an event without a time and a function name");
                clip->AddEvent(static_cast<float>(e.Get("time").GetNumberAsDouble()), Name(e.Get("function").Get<std::string>()),
                               static_cast<float>(NumberOr(e, "float", 0.0)));
            }
        }
        out_.clips.push_back(std::move(clip));
    }

    const tinygltf::Model& m_;
    ModelAsset& out_;
    // Bone of each glTF node, by node number; -1 for a node the scene does not reach.
    std::vector<int> nodeBone_;
};

// Compares from the end, lowering only the letters of `s`, so the suffix must be given in lower
// case: "CAR.GLB" matches ".glb".
bool EndsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && std::equal(suffix.rbegin(), suffix.rend(), s.rbegin(),
                                                   [](char a, char b) { return std::tolower(a) == b; });
}

// tinygltf's messages run over several lines; the first one says what went wrong.
std::string FirstLine(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    const size_t nl = s.find('\n');
    if (nl != std::string::npos) s = s.substr(0, nl);
    return s;
}

}  // namespace

GltfResult GltfLoader::LoadMemory(const std::string& bytes, const std::string& baseDir, const std::string& name) {
    GltfResult result;
    try {
        // The content decides, not the file name: binary glTF starts with the four bytes "glTF",
        // and anything else is parsed as JSON text.
        const bool binary = bytes.size() >= 4 && bytes.compare(0, 4, "glTF") == 0;
        if (!binary && (bytes.empty() || bytes.find_first_not_of(" \t\r\n") == std::string::npos))
            Fail("it is empty");
        Sandbox box;
        std::error_code ec;
        if (!baseDir.empty()) box.root = fs::weakly_canonical(fs::path(baseDir), ec).string();
        // If the folder cannot be resolved, the root is emptied, and InsideRoot then refuses all
        // files; buffers in data URIs can still load.
        if (ec) box.root.clear();
        tinygltf::TinyGLTF reader;
        // The callbacks get &box as their user pointer, so box has to live until the parse below
        // is done.
        reader.SetFsCallbacks({&SandboxExists, &NoExpansion, &SandboxRead, &NoWrite, &box});
        reader.SetImageLoader(&SkipImage, nullptr);
        tinygltf::Model model;
        std::string err, warn;
        const bool ok = binary ? reader.LoadBinaryFromMemory(&model, &err, &warn,
                                                             reinterpret_cast<const unsigned char*>(bytes.data()),
                                                             static_cast<unsigned int>(bytes.size()), box.root)
                               : reader.LoadASCIIFromString(&model, &err, &warn, bytes.data(),
                                                            static_cast<unsigned int>(bytes.size()), box.root);
        if (!ok) Fail(err.empty() ? "it is not a glTF 2.0 file" : FirstLine(err));
        if (!model.asset.version.empty() && model.asset.version.rfind("2.", 0) != 0)
            Fail("it is glTF " + model.asset.version + "; only 2.0 is supported");
        auto asset = std::make_shared<ModelAsset>();
        asset->path = name;
        Builder(model, *asset).Build();
        // The model is handed over only after Build has returned, so a Failure leaves result.model
        // null with the error set.
        result.model = std::move(asset);
    } catch (const Failure& f) {
        result.error = f.message;
    }
    return result;
}

GltfResult GltfLoader::LoadFile(const std::string& path) {
    GltfResult result;
    if (!EndsWith(path, ".gltf") && !EndsWith(path, ".glb")) {
        result.error = "it is not a .gltf or .glb file";
        return result;
    }
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec) {
        result.error = "it cannot be opened";
        return result;
    }
    if (size > kMaxFileBytes) {
        result.error = "it is larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB";
        return result;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    // Reading through rdbuf leaves the state of `in` as opening it set it, so this catches a file
    // that did not open. An empty file passes and is refused by LoadMemory.
    if (!in.good() && !in.eof()) {
        result.error = "it cannot be read";
        return result;
    }
    return LoadMemory(buffer.str(), fs::path(path).parent_path().string(), path);
}

}  // namespace engine
