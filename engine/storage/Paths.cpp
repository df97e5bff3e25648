#include "engine/storage/Paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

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
// An XDG folder variable counts only with an absolute path (the XDG rule): a relative one
// would move with the working folder.
std::string XdgEnv(const char* name) {
    std::string v = Env(name);
    return !v.empty() && v.front() == '/' ? v : std::string();
}
// $HOME, else the user's home in the password database, else the working folder, said once in
// the log so the player can find the progress.
std::string Home() {
    if (std::string h = Env("HOME"); !h.empty()) return h;
    // Looked up once per user: every save asks for the folder.
    static uid_t cachedFor = static_cast<uid_t>(-1);
    static std::string cached;
    if (cachedFor != ::getuid()) {
        cachedFor = ::getuid();
        cached.clear();
        std::vector<char> buf(16384);
        passwd entry {};
        passwd* found = nullptr;
        if (::getpwuid_r(cachedFor, &entry, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir &&
            found->pw_dir[0] == '/')
            cached = found->pw_dir;
    }
    if (!cached.empty()) return cached;
    // The working folder at the first ask, kept for the run so the files do not move with it.
    static std::string cwd;
    if (cwd.empty()) {
        std::error_code ec;
        cwd = std::filesystem::current_path(ec).string();
        if (ec || cwd.empty()) cwd = "/tmp";
        Log::Warning("No home folder is known (HOME is not set and the password database has none for this "
                     "user); the game keeps its files under " + cwd +
                     " (progress in " + cwd + "/.local/share/gearshift, settings in " + cwd + "/.config/gearshift).");
    }
    return cwd;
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
    if (std::string x = XdgEnv("XDG_DATA_HOME"); !x.empty()) return Ensure(Join(x, "gearshift"));
    return Ensure(Home() + "/.local/share/gearshift");
}

std::string Paths::ConfigFolder() {
    if (!ConfigOverride().empty()) return Ensure(ConfigOverride());
    if (std::string d = Env("GEARSHIFT_CONFIG_DIR"); !d.empty()) return Ensure(d);
    if (std::string x = XdgEnv("XDG_CONFIG_HOME"); !x.empty()) return Ensure(Join(x, "gearshift"));
    return Ensure(Home() + "/.config/gearshift");
}

std::string Paths::CacheFolder() {
    if (!CacheOverride().empty()) return Ensure(CacheOverride());
    if (std::string d = Env("GEARSHIFT_CACHE_DIR"); !d.empty()) return Ensure(d);
    if (std::string x = XdgEnv("XDG_CACHE_HOME"); !x.empty()) return Ensure(Join(x, "gearshift"));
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
