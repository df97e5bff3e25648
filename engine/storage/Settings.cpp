/*
 * Keeps the settings in one process-wide map and mirrors it to a JSON file. The calls that take a
 * key, DeleteAll and Save go through Load first, which reads the file once and decides whether it
 * may be replaced later. A setter or delete that really changes the map calls Save, which turns
 * the whole map into JSON and hands it to Files::WriteAtomic. LoadFromText fills the map without
 * the file, and Reload empties it so that the next access reads the file again.
 */
#include "engine/storage/Settings.h"

#include <climits>
#include <map>
#include <variant>
#include <vector>

#include "engine/core/Log.h"
#include "engine/storage/Files.h"
#include "engine/storage/Json.h"
#include "engine/storage/Paths.h"

namespace engine {

namespace {
using Value = std::variant<int, std::string>;
struct Store {
    // True once a load was tried, whether or not it worked.
    bool loaded = false;
    bool writable = true;  // false while a file that could not be read must be left alone
    // Sorted by key, so a save lists members in key order, whatever order they were set in.
    std::map<std::string, Value> values;
};
Store& S() {
    static Store s;
    return s;
}

// Why the store cannot hold `v`.
std::string Kind(const Json& v) {
    if (v.is_number_integer()) return "a number outside 32 bits";
    if (v.is_number_float()) return "a number that is not whole";
    return std::string("of type ") + v.type_name();
}

// Replaces the store with the members of `text`; false (with why) when it is not a usable file.
// Members the store cannot hold go to `dropped`, one description each.
bool ParseInto(const std::string& text, std::map<std::string, Value>& values, std::string& why,
               std::vector<std::string>* dropped = nullptr) {
    values.clear();
    std::optional<Json> parsed = JsonText::Parse(text, &why);
    if (!parsed) return false;
    const Json& j = *parsed;
    if (!j.is_object()) {
        why = "not a JSON object";
        return false;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        const Json& v = it.value();
        // The library parses non-negative whole numbers as unsigned, so this branch takes
        // negatives such as -5 and the next takes 5. 2147483648 exceeds INT_MAX, fits neither and
        // is dropped.
        if (v.is_number_integer() && !v.is_number_unsigned() && v.get<long long>() >= INT_MIN &&
            v.get<long long>() <= INT_MAX)
            values[it.key()] = static_cast<int>(v.get<long long>());
        else if (v.is_number_unsigned() && v.get<unsigned long long>() <= INT_MAX)
            values[it.key()] = static_cast<int>(v.get<unsigned long long>());
        else if (v.is_string())
            values[it.key()] = v.get<std::string>();
        else if (dropped)
            dropped->push_back("\"" + it.key() + "\" (" + Kind(v) + ")");
    }
    return true;
}

void Load() {
    Store& s = S();
    if (s.loaded) return;
    // Set before the outcome is known, so a failed load is not repeated, nor its error logged
    // again, at the next access.
    s.loaded = true;
    s.writable = true;
    s.values.clear();
    const std::string path = Settings::FilePath();
    Files::RemoveStaleTemporaries(path);
    Files::ReadResult read = Files::Read(path, Settings::kMaxFileBytes);
    if (read.status == Files::ReadStatus::Missing) return;
    if (read.status == Files::ReadStatus::Unreadable) {
        // Makes Save return false without writing; otherwise the next change would replace a file
        // whose content is unknown.
        s.writable = false;
        Log::Error("The settings file " + path + " cannot be read (" + read.error +
                   "); it is left as it is and settings changed in this run are not saved.");
        return;
    }
    std::string why = "larger than 1 MiB";
    std::vector<std::string> dropped;
    if (read.status == Files::ReadStatus::Ok && ParseInto(read.text, s.values, why, &dropped)) {
        if (dropped.empty()) return;
        // The file as it was is kept, so a value the store could not hold can still be found.
        std::string list;
        for (const std::string& d : dropped) list += (list.empty() ? "" : ", ") + d;
        // A copy is written rather than the file moved, so the original stays in place until the
        // next save replaces it without the dropped members.
        const std::string copy = Files::FreeName(path, Settings::kDamagedSuffix);
        std::string error;
        if (Files::WriteAtomic(copy, read.text, &error))
            Log::Warning("The settings file " + path + " has members the store cannot hold, dropped: " + list +
                         "; the file as it was is kept as " + copy + ".");
        else
            Log::Warning("The settings file " + path + " has members the store cannot hold, dropped: " + list +
                         " (no copy could be kept: " + error + ").");
        return;
    }
    s.values.clear();
    std::string error;
    // Moving the damaged file frees the path, so the next save creates a new file instead of
    // writing over it.
    if (std::optional<std::string> kept = Files::MoveAside(path, Settings::kDamagedSuffix, &error)) {
        Log::Warning("The settings file " + path + " is damaged (" + why + "); it is kept as " + *kept +
                     " and the game starts with empty settings.");
    } else {
        s.writable = false;
        Log::Error("The settings file " + path + " is damaged (" + why + ") and cannot be moved aside (" + error +
                   "); the game starts with empty settings and leaves the file as it is.");
    }
}

// Saves after a change; a failure is logged by Save and the value stays in memory.
void Changed() { Settings::Save(); }
}  // namespace

std::string Settings::FilePath() { return Paths::Join(Paths::ConfigFolder(), "settings.json"); }

int Settings::GetInt(const std::string& key, int defaultValue) {
    Load();
    auto it = S().values.find(key);
    if (it == S().values.end()) return defaultValue;
    if (const int* v = std::get_if<int>(&it->second)) return *v;
    return defaultValue;
}

void Settings::SetInt(const std::string& key, int value) {
    Load();
    // Inserts only when the key is new. An existing equal value returns without a save, while a
    // string under the key is replaced by the number.
    auto [it, added] = S().values.try_emplace(key, value);
    if (!added) {
        if (const int* v = std::get_if<int>(&it->second); v && *v == value) return;
        it->second = value;
    }
    Changed();
}

std::string Settings::GetString(const std::string& key, const std::string& defaultValue) {
    Load();
    auto it = S().values.find(key);
    if (it == S().values.end()) return defaultValue;
    if (const std::string* v = std::get_if<std::string>(&it->second)) return *v;
    return defaultValue;
}

void Settings::SetString(const std::string& key, const std::string& value) {
    Load();
    auto [it, added] = S().values.try_emplace(key, value);
    if (!added) {
        if (const std::string* v = std::get_if<std::string>(&it->second); v && *v == value) return;
        it->second = value;
    }
    Changed();
}

// True for either type, so GetInt can still give its default for a key found here.
bool Settings::HasKey(const std::string& key) {
    Load();
    return S().values.count(key) > 0;
}

void Settings::DeleteKey(const std::string& key) {
    Load();
    if (S().values.erase(key) > 0) Changed();
}

void Settings::DeleteAll() {
    Load();
    if (S().values.empty()) return;
    S().values.clear();
    Changed();
}

bool Settings::Save() {
    Load();
    if (!S().writable) return false;  // said once, at load
    // Starts as an object so that an empty store is written as {} and not as null, which ParseInto
    // would refuse.
    Json j = Json::object();
    for (const auto& [k, v] : S().values) {
        if (const int* i = std::get_if<int>(&v))
            j[k] = *i;
        else
            j[k] = std::get<std::string>(v);
    }
    std::string error;
    if (!Files::WriteAtomic(FilePath(), JsonText::Pretty(j) + "\n", &error)) {
        Log::Error("Could not save the settings: " + error);
        return false;
    }
    return true;
}

bool Settings::LoadFromText(const std::string& text) {
    Store& s = S();
    // Marks the load as done, so the next access keeps this text's values and does not read the
    // file over them.
    s.loaded = true;
    s.writable = true;
    std::string why;
    // No list is passed, so members the store cannot hold are left out without a log line and the
    // result is still true.
    if (ParseInto(text, s.values, why)) return true;
    s.values.clear();
    return false;
}

void Settings::Reload() {
    S().loaded = false;
    S().writable = true;
    S().values.clear();
}

}  // namespace engine
