#include "engine/storage/Settings.h"

#include <climits>
#include <map>
#include <variant>

#include "engine/core/Log.h"
#include "engine/storage/Files.h"
#include "engine/storage/Json.h"
#include "engine/storage/Paths.h"

namespace engine {

namespace {
using Value = std::variant<int, std::string>;
struct Store {
    bool loaded = false;
    bool dirty = false;
    std::map<std::string, Value> values;
};
Store& S() {
    static Store s;
    return s;
}

// Replaces the store with the members of `text`; false (with why) when it is not a usable file.
bool ParseInto(const std::string& text, std::map<std::string, Value>& values, std::string& why) {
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
        if (v.is_number_integer() && v.get<long long>() >= INT_MIN && v.get<long long>() <= INT_MAX)
            values[it.key()] = static_cast<int>(v.get<long long>());
        else if (v.is_string())
            values[it.key()] = v.get<std::string>();
        // Other members are ignored: the store only holds ints and strings.
    }
    return true;
}

void Load() {
    Store& s = S();
    if (s.loaded) return;
    s.loaded = true;
    s.values.clear();
    std::string path = Settings::FilePath();
    if (!Files::Exists(path)) return;
    auto text = Files::ReadAll(path, Settings::kMaxFileBytes);
    std::string why = "unreadable or larger than 1 MiB";
    if (!text || !ParseInto(*text, s.values, why)) {
        s.values.clear();
        Log::Warning("The settings file " + path + " is damaged (" + why + "); starting with empty settings.");
    }
}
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
    S().values[key] = value;
    S().dirty = true;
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
    S().values[key] = value;
    S().dirty = true;
}

bool Settings::HasKey(const std::string& key) {
    Load();
    return S().values.count(key) > 0;
}

void Settings::DeleteKey(const std::string& key) {
    Load();
    S().dirty |= S().values.erase(key) > 0;
}

void Settings::DeleteAll() {
    Load();
    S().values.clear();
    S().dirty = true;
}

bool Settings::Save() {
    Load();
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
    S().dirty = false;
    return true;
}

bool Settings::LoadFromText(const std::string& text) {
    Store& s = S();
    s.loaded = true;
    s.dirty = false;
    std::string why;
    if (ParseInto(text, s.values, why)) return true;
    s.values.clear();
    return false;
}

void Settings::Reload() {
    S().loaded = false;
    S().dirty = false;
    S().values.clear();
}

}  // namespace engine
