/*
 * Serialises one Body into the text of a self-contained glTF 2.0 document. WriteGltf adds nodes,
 * materials, meshes, the skin and animations in turn, while a Writer gathers the JSON and, beside
 * it, the binary data those parts point to by accessor index. Bones must be written first, because
 * their indices double as node and joint numbers. The binary data is encoded into the JSON last,
 * once nothing more can be appended to it.
 */
#include "tools/assetgen/GltfWriter.h"

#include <nlohmann/json.hpp>

#include <cstring>
#include <limits>

namespace assetgen {

using engine::Mat4;
using engine::Quat;
using engine::Vec3;
using json = nlohmann::ordered_json;

namespace {

// Packs three bytes into 24 bits and emits them as four 6-bit characters, padding a short tail
// with '='. Four input bytes give eight characters, the last two being "=="; empty input gives an
// empty string.
std::string Base64(const std::vector<unsigned char>& in) {
    static const char* k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // Adding to i, not subtracting from size(), keeps the unsigned test from wrapping when fewer
    // than two bytes are present.
    for (; i + 2 < in.size(); i += 3) {
        const unsigned v = (in[i] << 16) | (in[i + 1] << 8) | in[i + 2];
        out += {k[(v >> 18) & 63], k[(v >> 12) & 63], k[(v >> 6) & 63], k[v & 63]};
    }
    if (i + 1 == in.size()) {
        const unsigned v = in[i] << 16;
        out += {k[(v >> 18) & 63], k[(v >> 12) & 63], '=', '='};
    } else if (i + 2 == in.size()) {
        const unsigned v = (in[i] << 16) | (in[i + 1] << 8);
        out += {k[(v >> 18) & 63], k[(v >> 12) & 63], k[(v >> 6) & 63], '='};
    }
    return out;
}

// Rounds to six significant digits so that files differ only where the model does.
double Tidy(float v) {
    char buf[32];
    // Going through decimal text drops the noise of widening: 0.1f would print as
    // 0.10000000149011612, but comes back here as the double 0.1.
    std::snprintf(buf, sizeof buf, "%.6g", static_cast<double>(v));
    return std::strtod(buf, nullptr);
}

// Each data method appends one buffer view and one accessor, so the index it returns is that of
// the last accessor. The lists in doc start as null and become arrays on the first push_back, so a
// body without clips gets no "animations" key instead of an empty list, which glTF forbids.
class Writer {
public:
    json doc;
    std::vector<unsigned char> blob;

    Writer() {
        doc["asset"] = {{"version", "2.0"}, {"generator", "gearshift assetgen"}};
    }

    // Appends floats (or bytes) as one accessor; returns its index.
    int Floats(const std::vector<float>& data, const char* type, int target = 0, bool minMax = false, int width = 3) {
        // glTF wants an accessor to start at a multiple of its component size, so the padding must
        // come before the offset is taken.
        Align();
        const size_t offset = blob.size();
        blob.resize(offset + data.size() * 4);
        std::memcpy(blob.data() + offset, data.data(), data.size() * 4);
        json view = {{"buffer", 0}, {"byteOffset", offset}, {"byteLength", data.size() * 4}};
        // Zero means no target: skin matrices and animation keys are not vertex or index data and
        // leave the hint out.
        if (target) view["target"] = target;
        doc["bufferViews"].push_back(view);
        json acc = {{"bufferView", doc["bufferViews"].size() - 1},
                    {"componentType", 5126},
                    {"count", data.size() / static_cast<size_t>(width)},
                    {"type", type}};
        // glTF requires bounds on positions and on animation times. They are taken per component
        // from the unrounded floats, so they match the stored bytes exactly; with width 3, element
        // 4 is the y of the second vertex.
        if (minMax) {
            std::vector<double> lo(static_cast<size_t>(width), std::numeric_limits<double>::max()),
                hi(static_cast<size_t>(width), -std::numeric_limits<double>::max());
            for (size_t i = 0; i < data.size(); ++i) {
                const size_t c = i % static_cast<size_t>(width);
                lo[c] = std::min(lo[c], static_cast<double>(data[i]));
                hi[c] = std::max(hi[c], static_cast<double>(data[i]));
            }
            acc["min"] = lo;
            acc["max"] = hi;
        }
        doc["accessors"].push_back(acc);
        return static_cast<int>(doc["accessors"].size()) - 1;
    }

    // Stores unsigned bytes in groups of four, one VEC4 per vertex; the data length must therefore
    // be a multiple of four.
    int Bytes(const std::vector<uint8_t>& data, int target) {
        Align();
        const size_t offset = blob.size();
        blob.insert(blob.end(), data.begin(), data.end());
        doc["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", offset}, {"byteLength", data.size()}, {"target", target}});
        doc["accessors"].push_back({{"bufferView", doc["bufferViews"].size() - 1},
                                    {"componentType", 5121},
                                    {"count", data.size() / 4},
                                    {"type", "VEC4"}});
        return static_cast<int>(doc["accessors"].size()) - 1;
    }

    int Indices(const std::vector<uint32_t>& data) {
        Align();
        const size_t offset = blob.size();
        // Indices are narrowed to 16 bits and glTF reserves 65535, so a mesh may have at most
        // 65535 vertices.
        std::vector<uint16_t> shorts(data.begin(), data.end());
        blob.resize(offset + shorts.size() * 2);
        std::memcpy(blob.data() + offset, shorts.data(), shorts.size() * 2);
        doc["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", offset}, {"byteLength", shorts.size() * 2}, {"target", 34963}});
        doc["accessors"].push_back({{"bufferView", doc["bufferViews"].size() - 1},
                                    {"componentType", 5123},
                                    {"count", shorts.size()},
                                    {"type", "SCALAR"}});
        return static_cast<int>(doc["accessors"].size()) - 1;
    }

private:
    // Pads with zeros to a four-byte boundary. One triangle's indices take 6 bytes, so the next
    // view starts at 8.
    void Align() {
        while (blob.size() % 4) blob.push_back(0);
    }
};

// V and Q carry out the X mirror for nodes. A position flips x, whereas a rotation keeps x and
// flips y and z, because mirroring X leaves turns about X alone and reverses those about the other
// two axes.
std::vector<double> V(const Vec3& v) { return {Tidy(-v.x), Tidy(v.y), Tidy(v.z)}; }
std::vector<double> Q(const Quat& q) { return {Tidy(q.x), Tidy(-q.y), Tidy(-q.z), Tidy(q.w)}; }

}  // namespace

std::string WriteGltf(const Body& body) {
    Writer w;
    json& doc = w.doc;
    const auto& bones = body.skeleton.bones;

    // Bones are nodes 0..n-1; meshes' own nodes follow.
    for (size_t i = 0; i < bones.size(); ++i) {
        json n = {{"name", bones[i].name}};
        // Values equal to glTF's defaults are left out. Scale needs no sign change, since the
        // mirror cancels itself on a diagonal matrix.
        if (!(bones[i].position == Vec3::Zero())) n["translation"] = V(bones[i].position);
        if (!(bones[i].rotation == Quat::Identity())) n["rotation"] = Q(bones[i].rotation);
        if (!(bones[i].scale == Vec3::One())) n["scale"] = std::vector<double>{bones[i].scale.x, bones[i].scale.y, bones[i].scale.z};
        doc["nodes"].push_back(n);
    }
    // Children and roots are collected apart from the nodes because mesh nodes join them later.
    std::vector<std::vector<int>> children(bones.size());
    std::vector<int> roots;
    for (size_t i = 0; i < bones.size(); ++i) {
        if (bones[i].parent >= 0) children[static_cast<size_t>(bones[i].parent)].push_back(static_cast<int>(i));
        else roots.push_back(static_cast<int>(i));
    }

    for (const engine::ModelMaterial& m : body.materials) {
        json mat = {{"name", m.name},
                    {"pbrMetallicRoughness",
                     {{"baseColorFactor", {Tidy(m.baseColor.r), Tidy(m.baseColor.g), Tidy(m.baseColor.b), Tidy(m.baseColor.a)}},
                      {"metallicFactor", 0.3},
                      {"roughnessFactor", 0.6}}}};
        if (m.emissive) mat["emissiveFactor"] = {Tidy(m.baseColor.r), Tidy(m.baseColor.g), Tidy(m.baseColor.b)};
        doc["materials"].push_back(mat);
    }

    bool anySkin = false;
    for (const engine::ModelMesh& mesh : body.meshes) {
        std::vector<float> pos = mesh.positions, nrm = mesh.normals;
        // Works on copies, as the body is const. Indices keep their order: the mirror itself
        // reverses the winding, so clockwise faces become counter-clockwise, glTF's front.
        for (size_t v = 0; v < pos.size(); v += 3) pos[v] = -pos[v], nrm[v] = -nrm[v];
        json attributes = {{"POSITION", w.Floats(pos, "VEC3", 34962, true)}, {"NORMAL", w.Floats(nrm, "VEC3", 34962)}};
        if (mesh.skinned()) {
            attributes["JOINTS_0"] = w.Bytes(mesh.joints, 34962);
            attributes["WEIGHTS_0"] = w.Floats(mesh.weights, "VEC4", 34962, false, 4);
            anySkin = true;
        }
        json prim = {{"attributes", attributes}, {"indices", w.Indices(mesh.indices)}, {"mode", 4}};
        if (mesh.material >= 0) prim["material"] = mesh.material;
        // json::array is spelled out so that the single primitive stays inside a list.
        doc["meshes"].push_back({{"name", mesh.name}, {"primitives", json::array({prim})}});
        const int meshIndex = static_cast<int>(doc["meshes"].size()) - 1;
        json node = {{"name", mesh.name + "Mesh"}, {"mesh", meshIndex}};
        if (mesh.skinned()) node["skin"] = 0;
        doc["nodes"].push_back(node);
        const int nodeIndex = static_cast<int>(doc["nodes"].size()) - 1;
        // glTF ignores the node transform of a skinned mesh, so it sits at the scene root; a rigid
        // mesh hangs under its bone and moves with it.
        if (mesh.skinned() || mesh.bone < 0) roots.push_back(nodeIndex);
        else children[static_cast<size_t>(mesh.bone)].push_back(nodeIndex);
    }
    for (size_t i = 0; i < bones.size(); ++i)
        if (!children[i].empty()) doc["nodes"][i]["children"] = children[i];

    if (anySkin) {
        std::vector<int> joints;
        std::vector<float> binds;
        std::vector<Mat4> model(bones.size());
        for (size_t i = 0; i < bones.size(); ++i) {
            Mat4 local = Mat4::TRS(bones[i].position, bones[i].rotation, bones[i].scale);
            // Reads the parent's finished matrix, so parents must precede their children in the
            // bone list.
            model[i] = bones[i].parent >= 0 ? model[static_cast<size_t>(bones[i].parent)] * local : local;
            Mat4 inv = model[i].InverseAffine();
            for (int c = 0; c < 4; ++c)
                for (int r = 0; r < 4; ++r) {
                    // Mirrors the matrix on both sides: entries with exactly one index at 0 change
                    // sign. The x translation (c 3, r 0) flips, while entry (0, 0) flips twice and
                    // stays.
                    const float sign = ((c == 0) != (r == 0)) ? -1.0f : 1.0f;
                    binds.push_back(static_cast<float>(Tidy(inv.m[c][r] * sign)));
                }
            // Joints list the bones in order, so the meshes' joint numbers can be used unchanged.
            joints.push_back(static_cast<int>(i));
        }
        doc["skins"].push_back({{"name", body.name}, {"joints", joints}, {"inverseBindMatrices", w.Floats(binds, "MAT4", 0, false, 16)}});
    }

    for (const engine::AnimationClip& clip : body.clips) {
        json anim = {{"name", clip.name}};
        for (const engine::AnimationChannel& c : clip.channels) {
            const int bone = body.skeleton.Find(c.bone);
            // A channel for a bone this skeleton lacks is skipped.
            if (bone < 0) continue;
            std::vector<float> values = c.values;
            const size_t width = c.path == engine::ChannelPath::Rotation ? 4 : 3;
            for (size_t k = 0; k < values.size(); k += width) {
                // Applies the same sign rules as Q and V; scale keys pass through.
                if (c.path == engine::ChannelPath::Rotation) values[k + 1] = -values[k + 1], values[k + 2] = -values[k + 2];
                else if (c.path == engine::ChannelPath::Position) values[k] = -values[k];
            }
            const int input = w.Floats(c.times, "SCALAR", 0, true, 1);
            const int output = w.Floats(values, width == 4 ? "VEC4" : "VEC3", 0, false, static_cast<int>(width));
            const char* interp = c.interpolation == engine::KeyInterpolation::Step ? "STEP"
                                 : c.interpolation == engine::KeyInterpolation::CubicSpline ? "CUBICSPLINE"
                                                                                           : "LINEAR";
            anim["samplers"].push_back({{"input", input}, {"output", output}, {"interpolation", interp}});
            const char* path = c.path == engine::ChannelPath::Rotation ? "rotation"
                               : c.path == engine::ChannelPath::Position ? "translation"
                                                                         : "scale";
            anim["channels"].push_back({{"sampler", anim["samplers"].size() - 1}, {"target", {{"node", bone}, {"path", path}}}});
        }
        // glTF animations have no field for events or an explicit length, so both travel in
        // extras.
        json extras = {{"length", Tidy(clip.length)}};
        for (const engine::ClipEvent& e : clip.events)
            extras["events"].push_back({{"time", Tidy(e.time)}, {"function", e.function.Str()}, {"float", Tidy(e.floatParameter)}});
        anim["extras"] = extras;
        // glTF needs at least one channel per animation, so a clip whose channels were all skipped
        // is dropped along with its events.
        if (anim.contains("channels")) doc["animations"].push_back(anim);
    }

    doc["scenes"] = json::array({{{"name", body.name}, {"nodes", roots}}});
    doc["scene"] = 0;
    // Must stay after the last accessor call, since both the length and the encoded text depend on
    // the complete blob.
    doc["buffers"] = json::array(
        {{{"byteLength", w.blob.size()}, {"uri", "data:application/octet-stream;base64," + Base64(w.blob)}}});
    return doc.dump(1) + "\n";
}

}  // namespace assetgen
