// The store of stored settings: integers (and strings where needed) by key, kept in memory and
// written whole to "settings.json" in the config folder whenever a value changes (and on Save()).
//
// A damaged file is kept beside the new one as "settings.json.damaged" before anything replaces
// it; members the store cannot hold are logged by name and the file as it was is kept the same
// way. A file that exists but cannot be read is never written over in that run.
#pragma once

#include <string>

namespace engine {

class Settings {
public:
    static int GetInt(const std::string& key, int defaultValue = 0);
    // Stores and saves at once when the value changes.
    static void SetInt(const std::string& key, int value);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static void SetString(const std::string& key, const std::string& value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    // Writes the store to disk now; false (and an error line) when the file cannot be written,
    // or when it could not be read at load (it is left as it is).
    static bool Save();
    // Forgets the in-memory store so the next access reads the file again (tests, folder change).
    static void Reload();
    static std::string FilePath();
    // Replaces the in-memory store with the settings in `text` (the file format); on a damaged
    // text the store is empty and the result false. Nothing is written.
    static bool LoadFromText(const std::string& text);
    // Largest settings file read; a bigger one counts as damaged.
    static constexpr size_t kMaxFileBytes = 1u << 20;
    // Suffix of the copy kept of a damaged file.
    static constexpr const char* kDamagedSuffix = ".damaged";
};

}  // namespace engine
