/*
 * Keeps baked navigation meshes on disk under a name hashed from the collision boxes, the build
 * settings and the version numbers, so changed input looks up another file instead of needing the
 * old one invalidated. Save encodes a mesh as a fixed-size header and a payload, and puts the file
 * in place in one step. Load goes the other way through Decode, which checks the header and the
 * payload's digest before it parses the payload. When either fails, `why` holds the reason, except
 * that Load leaves it empty when there is simply no file.
 */
#include "engine/navigation/NavMeshCache.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/storage/Files.h"
#include "engine/storage/Paths.h"
#include "engine/storage/Sha256.h"

namespace engine {

namespace {

constexpr char kMagic[8] = {'G', 'S', 'N', 'A', 'V', 'M', 'S', 'H'};
constexpr uint32_t kFormatVersion = 1;
constexpr size_t kDigestChars = 64;
// magic, format, key, payload length, payload digest.
constexpr size_t kHeaderBytes = sizeof kMagic + sizeof(uint32_t) + kDigestChars + sizeof(uint64_t) + kDigestChars;
// A city's mesh is a few megabytes; anything far larger is not one of ours.
constexpr size_t kMaxFileBytes = 256u << 20;

// Copies the value's raw bytes, so it suits only trivially copyable types, and the width of T is
// part of the file format and of the key.
template <typename T>
void Put(std::string& out, const T& v) {
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

// Reads values from a byte string, refusing to run past its end.
class Reader {
public:
    explicit Reader(const std::string& s, size_t at = 0) : s_(s), at_(at) {}
    template <typename T>
    bool Get(T& v) {
        // Compares with what is left rather than adding to `at_`, so a huge length from the file
        // cannot wrap round. This needs `at_` to start within the string.
        if (s_.size() - at_ < sizeof v) return false;
        std::memcpy(&v, s_.data() + at_, sizeof v);
        at_ += sizeof v;
        return true;
    }
    bool Bytes(size_t n, std::string& out) {
        if (s_.size() - at_ < n) return false;
        out.assign(s_, at_, n);
        at_ += n;
        return true;
    }
    bool done() const { return at_ == s_.size(); }

private:
    const std::string& s_;
    size_t at_;
};

// The size Detour's tile layout gives for the counts in the tile's own header (as dtNavMesh
// lays a tile out when it is added); -1 when the header is not a Detour tile header.
long ExpectedTileSize(const std::string& data) {
    // Copied out because the string's bytes need not be aligned for the struct.
    dtMeshHeader h;
    if (data.size() < sizeof h) return -1;
    std::memcpy(&h, data.data(), sizeof h);
    if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION) return -1;
    // Bounds the counts before they are multiplied: negative ones would shrink the sum, and very
    // large ones could overflow it.
    for (int n : {h.vertCount, h.polyCount, h.maxLinkCount, h.detailMeshCount, h.detailVertCount, h.detailTriCount,
                  h.bvNodeCount, h.offMeshConCount})
        if (n < 0 || n > (1 << 24)) return -1;
    // Rounds up to a multiple of four: 13 becomes 16 & ~3 = 16, while 12 becomes 15 & ~3 = 12.
    auto a4 = [](long v) { return (v + 3) & ~3L; };
    return a4(sizeof(dtMeshHeader)) + a4(static_cast<long>(sizeof(float)) * 3 * h.vertCount) +
           a4(static_cast<long>(sizeof(dtPoly)) * h.polyCount) + a4(static_cast<long>(sizeof(dtLink)) * h.maxLinkCount) +
           a4(static_cast<long>(sizeof(dtPolyDetail)) * h.detailMeshCount) +
           a4(static_cast<long>(sizeof(float)) * 3 * h.detailVertCount) + a4(4L * h.detailTriCount) +
           a4(static_cast<long>(sizeof(dtBVNode)) * h.bvNodeCount) +
           a4(static_cast<long>(sizeof(dtOffMeshConnection)) * h.offMeshConCount);
}

}  // namespace

// A setting that changes the baked result has to be added here, or a mesh baked with its old value
// would still be found. The boxes are hashed in the order given, so the same boxes in another
// order make another key.
std::string NavMeshCache::Key(const std::vector<NavBox>& boxes, const NavMeshBuildSettings& s) {
    std::string in = "gearshift navigation mesh";
    Put(in, kFormatVersion);
    Put(in, kBuildVersion);
    Put(in, DT_NAVMESH_VERSION);
    for (float f : {s.cellSize, s.cellHeight, s.agentRadius, s.agentHeight, s.maxClimb, s.maxSlope}) Put(in, f);
    Put(in, static_cast<int32_t>(s.tileSize));
    Put(in, static_cast<int32_t>(s.maxCellsPerAxis));
    Put(in, static_cast<uint8_t>(s.detailMesh ? 1 : 0));
    Put(in, static_cast<uint64_t>(boxes.size()));
    for (const NavBox& b : boxes)
        for (float f : {b.center.x, b.center.y, b.center.z, b.halfExtents.x, b.halfExtents.y, b.halfExtents.z,
                        b.rotation.x, b.rotation.y, b.rotation.z, b.rotation.w})
            Put(in, f);
    return Sha256Hex(in);
}

std::string NavMeshCache::PathFor(const std::string& key) {
    return Paths::Join(Paths::CacheFolder(), "navmesh-" + key + ".bin");
}

std::string NavMeshCache::Encode(const std::string& key, const Baked& m) {
    std::string payload;
    for (float f : m.origin) Put(payload, f);
    Put(payload, m.tileWidth);
    Put(payload, m.tileHeight);
    Put(payload, m.maxTiles);
    Put(payload, m.maxPolys);
    Put(payload, m.cellHeight);
    Put(payload, m.cellSize);
    // The tile count, and a length before each tile, let Decode split the payload again. The order
    // of fields here must match the order in which Decode reads them.
    Put(payload, static_cast<uint32_t>(m.tiles.size()));
    for (const std::string& t : m.tiles) {
        Put(payload, static_cast<uint32_t>(t.size()));
        payload += t;
    }
    std::string out(kMagic, sizeof kMagic);
    Put(out, kFormatVersion);
    out += key.substr(0, kDigestChars);
    // Pads a shorter key with zero bytes, so the payload length begins at offset 8 + 4 + 64 = 76
    // whatever the key.
    out.resize(sizeof kMagic + sizeof(uint32_t) + kDigestChars, '\0');
    Put(out, static_cast<uint64_t>(payload.size()));
    out += Sha256Hex(payload);
    out += payload;
    return out;
}

bool NavMeshCache::Decode(const std::string& bytes, const std::string& key, Baked& out, std::string& why) {
    out = Baked{};
    if (bytes.size() < kHeaderBytes || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
        why = "not a navigation mesh cache file";
        return false;
    }
    Reader head(bytes, sizeof kMagic);
    uint32_t format = 0;
    std::string fileKey, digest;
    uint64_t length = 0;
    // The results can be ignored: the size check above guarantees a whole header.
    head.Get(format);
    head.Bytes(kDigestChars, fileKey);
    head.Get(length);
    head.Bytes(kDigestChars, digest);
    if (format != kFormatVersion) {
        why = "written in another format (" + std::to_string(format) + ")";
        return false;
    }
    if (fileKey != key) {
        why = "made from other geometry or settings";
        return false;
    }
    // The subtraction cannot wrap, as the file is at least as long as the header.
    if (length != bytes.size() - kHeaderBytes) {
        why = "cut short or too long";
        return false;
    }
    if (Sha256Hex(std::string_view(bytes).substr(kHeaderBytes)) != digest) {
        why = "damaged (its digest does not match)";
        return false;
    }
    Reader r(bytes, kHeaderBytes);
    uint32_t tiles = 0;
    bool ok = r.Get(out.origin[0]) && r.Get(out.origin[1]) && r.Get(out.origin[2]) && r.Get(out.tileWidth) &&
              r.Get(out.tileHeight) && r.Get(out.maxTiles) && r.Get(out.maxPolys) && r.Get(out.cellHeight) &&
              r.Get(out.cellSize) && r.Get(tiles);
    // The test for maxTiles <= 0 comes first so that the cast to unsigned never sees a negative
    // number. Writing !(x > 0) rather than x <= 0 also refuses NaN.
    if (ok && (out.maxTiles <= 0 || tiles > static_cast<uint32_t>(out.maxTiles) || out.maxPolys <= 0 ||
               !(out.tileWidth > 0) || !(out.tileHeight > 0) || !(out.cellHeight > 0) || !(out.cellSize > 0)))
        ok = false;
    for (uint32_t i = 0; ok && i < tiles; ++i) {
        uint32_t size = 0;
        std::string data;
        // The tile must be exactly as long as its own counts imply, so code that walks it by those
        // counts stays inside the data.
        ok = r.Get(size) && r.Bytes(size, data) && ExpectedTileSize(data) == static_cast<long>(size);
        if (ok) out.tiles.push_back(std::move(data));
    }
    // Bytes left over after the last tile count as a failure too.
    if (!ok || !r.done()) {
        why = "holds a mesh that does not read back";
        // Drops the tiles read so far, so a failed call hands back no half-filled mesh.
        out = Baked{};
        return false;
    }
    return true;
}

bool NavMeshCache::Load(const std::string& key, Baked& out, std::string& why) {
    // A missing file returns false with `why` still empty, which lets the caller tell a plain miss
    // from a file that was refused.
    why.clear();
    const std::string path = PathFor(key);
    if (!Files::Exists(path)) return false;
    std::optional<std::string> bytes = Files::ReadAll(path, kMaxFileBytes);
    if (!bytes) {
        why = "unreadable";
        return false;
    }
    return Decode(*bytes, key, out, why);
}

bool NavMeshCache::Save(const std::string& key, const Baked& mesh, std::string& why) {
    const std::string path = PathFor(key);
    const std::string bytes = Encode(key, mesh);
    // A temporary file of its own (two games may bake the same mesh at once), renamed into place.
    // No flush to disk: a file cut short by a crash fails its digest and is baked again.
    std::string tmpl = path + ".XXXXXX";
    // mkstemp writes the chosen name into `tmpl`, which the later unlink and rename calls rely on.
    // Being beside the target keeps both on one file system, as rename requires.
    int fd = ::mkstemp(tmpl.data());
    if (fd < 0) {
        why = std::string("cannot create a file beside ") + path + ": " + std::strerror(errno);
        return false;
    }
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        // Interrupted by a signal before anything was written: try again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            why = "cannot write " + tmpl + ": " + std::strerror(errno);
            ::close(fd);
            ::unlink(tmpl.c_str());
            return false;
        }
        // A write may take only part: if 60 of 100 bytes went out, the next round starts 60
        // further on with 40 left.
        p += n;
        left -= static_cast<size_t>(n);
    }
    ::fchmod(fd, 0644);
    ::close(fd);
    // Replaces an existing file in one step, so a reader opening the path finds either the old
    // file or the complete new one.
    if (::rename(tmpl.c_str(), path.c_str()) != 0) {
        why = "cannot replace " + path + ": " + std::strerror(errno);
        ::unlink(tmpl.c_str());
        return false;
    }
    return true;
}

}  // namespace engine
