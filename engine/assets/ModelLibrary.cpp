/*
 * Turns a model path into a shared model, keeping results in one process-wide map so that repeated
 * requests for the same string skip the disk.
 */
#include "engine/assets/ModelLibrary.h"

#include <cstdlib>
#include <filesystem>

#include "engine/assets/GltfLoader.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
std::map<std::string, ModelAssetRef>& Cache() {
    static std::map<std::string, ModelAssetRef> cache;
    return cache;
}
}  // namespace

std::string ModelLibrary::AssetRoot() {
    // An empty variable counts as unset, so the search goes on to the folders below.
    if (const char* env = std::getenv("GEARSHIFT_ASSET_DIR"); env && *env) return env;
#ifdef GS_ASSET_DIR
    if (std::filesystem::is_directory(GS_ASSET_DIR)) return GS_ASSET_DIR;
#endif
    // The error_code form reports a missing /proc link through ec instead of throwing.
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) return (exe.parent_path() / "assets").string();
    return "assets";
}

ModelAssetRef ModelLibrary::Load(const std::string& path) {
    auto& cache = Cache();
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    const std::string full = std::filesystem::path(path).is_absolute() ? path : AssetRoot() + "/" + path;
    GltfResult r = GltfLoader::LoadFile(full);
    ModelAssetRef model;
    if (r.model) {
        model = std::move(r.model);
    } else {
        Log::Error("Model '" + full + "' cannot be used: " + r.error + ". A stand-in is shown instead.");
        model = ModelAsset::StandIn(full);
    }
    cache[path] = model;
    return model;
}

void ModelLibrary::Clear() { Cache().clear(); }

}  // namespace engine
