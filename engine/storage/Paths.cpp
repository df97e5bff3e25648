#include "engine/storage/Paths.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/core/Log.h"

namespace engine {

namespace {
std::string& DataOverride() {
    static std::string s;
    return s;
}
std::string& ConfigOverride() {
    static std::string s;
    return s;
}
std::string& CacheOverride() {
    static std::string s;
    return s;
}
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : std::string();
}
std::string Home() {
    std::string h = Env("HOME");
    return h.empty() ? std::string(".") : h;
}
std::string Ensure(const std::string& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) Log::Error("Could not create the folder " + dir + ": " + ec.message());
    return dir;
}
}  // namespace

std::string Paths::PersistentDataFolder() {
    if (!DataOverride().empty()) return Ensure(DataOverride());
    if (std::string d = Env("GEARSHIFT_DATA_DIR"); !d.empty()) return Ensure(d);
    if (std::string x = Env("XDG_DATA_HOME"); !x.empty()) return Ensure(Join(x, "gearshift"));
    return Ensure(Home() + "/.local/share/gearshift");
}

std::string Paths::ConfigFolder() {
    if (!ConfigOverride().empty()) return Ensure(ConfigOverride());
    if (std::string d = Env("GEARSHIFT_CONFIG_DIR"); !d.empty()) return Ensure(d);
    if (std::string x = Env("XDG_CONFIG_HOME"); !x.empty()) return Ensure(Join(x, "gearshift"));
    return Ensure(Home() + "/.config/gearshift");
}

std::string Paths::CacheFolder() {
    if (!CacheOverride().empty()) return Ensure(CacheOverride());
    if (std::string d = Env("GEARSHIFT_CACHE_DIR"); !d.empty()) return Ensure(d);
    if (std::string x = Env("XDG_CACHE_HOME"); !x.empty()) return Ensure(Join(x, "gearshift"));
    return Ensure(Home() + "/.cache/gearshift");
}

void Paths::SetDataFolder(const std::string& dir) { DataOverride() = dir; }
void Paths::SetCacheFolder(const std::string& dir) { CacheOverride() = dir; }
void Paths::SetConfigFolder(const std::string& dir) { ConfigOverride() = dir; }

std::string Paths::Join(const std::string& folder, const std::string& file) {
    if (folder.empty()) return file;
    if (folder.back() == '/') return folder + file;
    return folder + "/" + file;
}

}  // namespace engine
