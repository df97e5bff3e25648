// ModelLibrary: the models of the running game, each file read once. A file that cannot be read
// logs one error naming it and what is wrong, and its users get a visible stand-in instead.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/assets/ModelAsset.h"

namespace engine {

class ModelLibrary {
public:
    // The model at `path` (relative paths are looked up under AssetRoot()).
    static ModelAssetRef Load(const std::string& path);
    // Folder of the game's shipped assets: $GEARSHIFT_ASSET_DIR, else the `assets` folder of
    // the source tree the program was built from, else `assets` beside the executable.
    static std::string AssetRoot();
    // Forgets every loaded model (tests).
    static void Clear();
};

}  // namespace engine
