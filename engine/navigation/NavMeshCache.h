// NavMeshCache: navigation meshes baked to files, so a scene whose static geometry and build
// settings are those of an earlier run loads its mesh instead of building it again.
//
// The files live in the cache folder (Paths::CacheFolder: $GEARSHIFT_CACHE_DIR, else
// $XDG_CACHE_HOME/gearshift, else ~/.cache/gearshift) as navmesh-<key>.bin, where the key is a
// SHA-256 digest of the file format, the build settings and every static box. Changed geometry
// or settings give another key, so the old file is never read for them. A file is used only when
// it is whole: its header names the key, its payload has the length and SHA-256 digest the
// header records, and every tile's size matches what its own header declares. Anything else is
// ignored with one warning, the mesh is built, and the file written again. Files are written to a
// temporary file of their own and renamed into place, so readers never see half of one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/navigation/NavigationSystem.h"

namespace engine {

class NavMeshCache {
public:
    // Bumped whenever the mesh the builder makes from the same boxes and settings changes.
    static constexpr uint32_t kBuildVersion = 1;

    // The digest naming a build of `boxes` with `settings` (the worker thread count left out: it
    // changes nothing in the mesh).
    static std::string Key(const std::vector<NavBox>& boxes, const NavMeshBuildSettings& settings);
    // The file of `key` in the cache folder.
    static std::string PathFor(const std::string& key);

    // A baked mesh: Detour's parameters and tile data, with what the system keeps beside them.
    struct Baked {
        float origin[3] = {0, 0, 0};
        float tileWidth = 0, tileHeight = 0;
        int32_t maxTiles = 0, maxPolys = 0;
        float cellHeight = 0, cellSize = 0;
        std::vector<std::string> tiles;  // Detour tile data, one string each
    };

    // The file's bytes for `key`.
    static std::string Encode(const std::string& key, const Baked& mesh);
    // Reads `bytes` as the file of `key`; false with the reason in `why` when they are not one.
    static bool Decode(const std::string& bytes, const std::string& key, Baked& out, std::string& why);

    // Reads the file of `key`; false when there is none (`why` empty) or it is not whole (`why`).
    static bool Load(const std::string& key, Baked& out, std::string& why);
    // Writes the file of `key`; false with the reason in `why`.
    static bool Save(const std::string& key, const Baked& mesh, std::string& why);
};

}  // namespace engine
