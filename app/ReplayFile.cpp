/*
 * Turns a replay header into bytes and back, and decides whether this build may play a file. The
 * header travels as JSON between a fixed binary prefix and a checksum, and the reader checks these
 * in file order, so a length is bounded before it is used and the JSON is parsed only after its
 * checksum matches. Members are then checked for kind and range before conversion. Writer and
 * reader share key names and byte order, so a change to one needs the same change in the other.
 */
#include "app/ReplayFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "app/ContentDigest.h"
#include "engine/replay/ReplayStream.h"
#include "engine/storage/Files.h"

namespace app {

namespace {

// The format byte therefore sits at offset 8, the header length at 9 to 12 and the JSON at 13;
// ReadReplayFile uses 8 and 9 as literals.
constexpr size_t kPrefixBytes = 8 + 1 + 4;  // magic, format, header length

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Three bytes become four characters. One byte left over gives two characters and "==", two give
// three and "=": "M" becomes "TQ==", "Ma" becomes "TWE=".
std::string ToBase64(std::string_view in) {
    std::string out;
    size_t i = 0;
    // The addition is on the left because in.size() - 2 would wrap for inputs shorter than two
    // bytes.
    for (; i + 2 < in.size(); i += 3) {
        uint32_t v = (static_cast<uint8_t>(in[i]) << 16) | (static_cast<uint8_t>(in[i + 1]) << 8) |
                     static_cast<uint8_t>(in[i + 2]);
        for (int s = 18; s >= 0; s -= 6) out += kBase64[(v >> s) & 63];
    }
    if (i < in.size()) {
        uint32_t v = static_cast<uint8_t>(in[i]) << 16;
        if (i + 1 < in.size()) v |= static_cast<uint8_t>(in[i + 1]) << 8;
        out += kBase64[(v >> 18) & 63];
        out += kBase64[(v >> 12) & 63];
        out += i + 1 < in.size() ? kBase64[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// Inverse of ToBase64, accepting '=' only as the third or fourth character of the last group. For
// "TQ==", T is 19 and Q is 16, which with two padding shifts make 0x4D0000; pad is 2, so just the
// top byte, "M", is kept.
bool FromBase64(std::string_view in, std::string& out) {
    if (in.size() % 4) return false;
    out.clear();
    for (size_t i = 0; i < in.size(); i += 4) {
        uint32_t v = 0;
        int pad = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = in[i + k];
            const char* at = std::find(kBase64, kBase64 + 64, c);
            if (c == '=' && i + 4 == in.size() && k >= 2) {
                ++pad;
                // Padding still shifts, so the bytes that are kept sit where they would in a full
                // group.
                v <<= 6;
                continue;
            }
            // A letter after padding is refused as well, so "TQ=x" fails.
            if (at == kBase64 + 64 || pad) return false;
            v = (v << 6) | static_cast<uint32_t>(at - kBase64);
        }
        out += static_cast<char>((v >> 16) & 0xFF);
        if (pad < 2) out += static_cast<char>((v >> 8) & 0xFF);
        if (pad < 1) out += static_cast<char>(v & 0xFF);
    }
    return true;
}

// Text when it is valid UTF-8 (readable in the header), else base64.
engine::Json FileToJson(const FileCopy& f) {
    engine::Json j;
    j["name"] = f.name;
    try {
        (void)engine::Json(f.content).dump();
        // Reached only when the trial dump did not throw, which keeps bytes that cannot be dumped
        // out of the header's JSON.
        j["text"] = f.content;
    } catch (const engine::Json::exception&) {
        j["base64"] = ToBase64(f.content);
    }
    return j;
}

// Entries are appended as they pass, so `out` is meaningful only when this returns true. A string
// "text" member wins over "base64" if both are there.
bool FilesFromJson(const engine::Json& j, std::vector<FileCopy>& out) {
    if (!j.is_array() || j.size() > kMaxCopiedFiles) return false;
    for (const engine::Json& f : j) {
        if (!f.is_object() || !f.contains("name") || !f["name"].is_string()) return false;
        FileCopy c;
        c.name = f["name"].get<std::string>();
        // WriteFolder later joins these names to a folder path, so a name that could lead
        // elsewhere fails the whole header.
        if (!SafeFileName(c.name)) return false;
        if (f.contains("text") && f["text"].is_string())
            c.content = f["text"].get<std::string>();
        else if (!f.contains("base64") || !f["base64"].is_string() || !FromBase64(f["base64"].get<std::string>(), c.content))
            return false;
        // Measured on the decoded content, because base64 text is about a third longer.
        if (c.content.size() > kMaxCopiedFileBytes) return false;
        out.push_back(std::move(c));
    }
    return true;
}

// Reads one member if its JSON kind suits T, and leaves `out` untouched otherwise. Floating-point
// fields accept whole numbers too, but integer fields do not accept 3.0.
template <typename T>
bool Get(const engine::Json& j, const char* key, T& out) {
    if (!j.contains(key)) return false;
    const engine::Json& v = j[key];
    if constexpr (std::is_same_v<T, bool>) {
        if (!v.is_boolean()) return false;
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!v.is_string()) return false;
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!v.is_number()) return false;
    } else {
        // For an int, 3000000000 is above the maximum and is refused; for a uint64_t, -1 is below
        // the minimum. A signed value is compared as unsigned only once it is known to be
        // positive, because the largest uint64_t does not fit an int64_t.
        if (!v.is_number_integer()) return false;
        // The value must fit the field as written.
        if (v.is_number_unsigned() ? v.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<T>::max())
                                   : (v.get<int64_t>() < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
                                      (v.get<int64_t>() > 0 && static_cast<uint64_t>(v.get<int64_t>()) >
                                                                   static_cast<uint64_t>(std::numeric_limits<T>::max()))))
            return false;
    }
    out = v.get<T>();
    return true;
}

// Absent and null both mean "not given" and clear `out`; a value of the wrong kind is an error,
// not an absence.
template <typename T>
bool GetOptional(const engine::Json& j, const char* key, std::optional<T>& out) {
    if (!j.contains(key) || j[key].is_null()) {
        out.reset();
        return true;
    }
    T v{};
    if (!Get(j, key, v)) return false;
    out = v;
    return true;
}

// The caller must have checked that four bytes exist at `at`. Each goes through uint8_t because a
// signed char such as 0xFF would otherwise spread its sign over the upper bits. The bytes 10 27 00
// 00 (hex) give 10000.
uint32_t ReadU32(std::string_view b, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(b[at + i])) << (8 * i);
    return v;
}

void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

std::string GameVersion() { return GS_VERSION; }
std::string ContentDigest() { return kContentDigest; }

// Unset optionals are written as null, which GetOptional reads back as unset. OptionsFromJson
// requires the other keys, so the two functions must change together.
engine::Json OptionsToJson(const Options& o) {
    engine::Json j;
    j["fps"] = o.fps;
    j["seconds"] = o.seconds ? engine::Json(*o.seconds) : engine::Json();
    j["seed"] = o.seed;
    j["mode"] = o.mode ? engine::Json(*o.mode) : engine::Json();
    j["level"] = o.level ? engine::Json(*o.level) : engine::Json();
    j["scene"] = o.scene;
    j["autoplay"] = o.autoplay;
    j["character"] = o.character ? engine::Json(*o.character) : engine::Json();
    j["soak"] = o.soak;
    j["ads"] = o.simulateAds ? "simulate" : "none";
    j["demo"] = o.demo;
    j["viewer"] = o.viewer;
    return j;
}

bool OptionsFromJson(const engine::Json& j, Options& o) {
    if (!j.is_object()) return false;
    std::string ads;
    if (!Get(j, "fps", o.fps) || o.fps < 1 || o.fps > 1000) return false;
    // The negated comparison would refuse a NaN along with negative values.
    if (!GetOptional(j, "seconds", o.seconds) || (o.seconds && !(*o.seconds >= 0))) return false;
    if (!Get(j, "seed", o.seed)) return false;
    if (!GetOptional(j, "mode", o.mode) || (o.mode && *o.mode != 0 && *o.mode != 1)) return false;
    if (!GetOptional(j, "level", o.level)) return false;
    if (!Get(j, "scene", o.scene) || !Get(j, "autoplay", o.autoplay) || !GetOptional(j, "character", o.character) ||
        !Get(j, "soak", o.soak) || !Get(j, "ads", ads) || !Get(j, "demo", o.demo) || !Get(j, "viewer", o.viewer))
        return false;
    if (ads != "simulate" && ads != "none") return false;
    o.simulateAds = ads == "simulate";
    // The header fixes the seed, so it counts as given even if the recorded run's command line
    // named none.
    o.seedGiven = true;
    return true;
}

std::string HeaderBytes(const ReplayHeader& h) {
    engine::Json j;
    j["game"] = "gearshift";
    j["version"] = h.version;
    j["content"] = h.content;
    j["options"] = OptionsToJson(h.options);
    j["started_ms"] = h.startedMs;
    j["recorded_in"] = h.recordedIn;
    j["show_from_frame"] = h.showFrom;
    engine::Json data = engine::Json::array(), config = engine::Json::array();
    for (const FileCopy& f : h.data) data.push_back(FileToJson(f));
    for (const FileCopy& f : h.config) config.push_back(FileToJson(f));
    j["data_files"] = std::move(data);
    j["config_files"] = std::move(config);
    // Serialised once, since the length and the checksum must describe exactly the bytes appended.
    const std::string text = engine::JsonText::Pretty(j);
    std::string out(kReplayMagic);
    out += static_cast<char>(kReplayFormat);
    // A text of 300 bytes stores its length as 2C 01 00 00 (hex) and makes a header of 13 + 300 +
    // 4 = 317 bytes.
    PutU32(out, static_cast<uint32_t>(text.size()));
    out += text;
    PutU32(out, engine::Crc32(text));
    return out;
}

// `records` becomes a view into `bytes`, so the caller must keep that buffer alive and unchanged.
// The errors lack a subject because the caller puts the file's path in front. On failure `h` may
// be partly filled.
bool ReadReplayFile(std::string_view bytes, ReplayHeader& h, std::string_view& records, std::string& error) {
    if (bytes.size() < kReplayMagic.size() || bytes.substr(0, kReplayMagic.size()) != kReplayMagic) {
        error = "is not a replay file";
        return false;
    }
    if (bytes.size() < kPrefixBytes) {
        error = "is cut off inside its header";
        return false;
    }
    if (static_cast<uint8_t>(bytes[8]) != kReplayFormat) {
        error = "is a replay of format " + std::to_string(static_cast<uint8_t>(bytes[8])) + "; this build reads format " +
                std::to_string(kReplayFormat);
        return false;
    }
    const uint32_t len = ReadU32(bytes, 9);
    if (len > kMaxReplayHeaderBytes) {
        error = "has a damaged header (its length is out of range)";
        return false;
    }
    // The prefix check above keeps the subtraction from wrapping. The extra 4 is the checksum,
    // which the next step reads.
    if (bytes.size() - kPrefixBytes < static_cast<size_t>(len) + 4) {
        error = "is cut off inside its header";
        return false;
    }
    const std::string text(bytes.substr(kPrefixBytes, len));
    if (engine::Crc32(text) != ReadU32(bytes, kPrefixBytes + len)) {
        error = "has a damaged header (its check failed)";
        return false;
    }
    auto j = engine::JsonText::Parse(text);
    const char* damaged = "has a damaged header (a member is missing or of the wrong kind)";
    if (!j || !j->is_object()) {
        error = damaged;
        return false;
    }
    std::string game;
    if (!Get(*j, "game", game) || game != "gearshift" || !Get(*j, "version", h.version) ||
        !Get(*j, "content", h.content) || !j->contains("options") || !OptionsFromJson((*j)["options"], h.options) ||
        !Get(*j, "started_ms", h.startedMs) || !Get(*j, "recorded_in", h.recordedIn) ||
        !Get(*j, "show_from_frame", h.showFrom) || !j->contains("data_files") || !j->contains("config_files") ||
        !FilesFromJson((*j)["data_files"], h.data) || !FilesFromJson((*j)["config_files"], h.config)) {
        error = damaged;
        return false;
    }
    records = bytes.substr(kPrefixBytes + len + 4);
    return true;
}

// Full digests are compared; they are shortened only in the message.
std::string IdentityMismatch(const ReplayHeader& h, const std::string& file) {
    if (h.version == GameVersion() && h.content == ContentDigest()) return "";
    auto shortDigest = [](const std::string& d) { return d.substr(0, 12); };
    return file + " was recorded by gearshift " + h.version + " (content " + shortDigest(h.content) +
           ") and this is gearshift " + GameVersion() + " (content " + shortDigest(ContentDigest()) +
           "): it would not play the same, so it is not replayed";
}

// A zero byte is refused because C file calls would stop at it and use a shorter name.
bool SafeFileName(std::string_view name) {
    if (name.empty() || name.size() > 255 || name == "." || name == "..") return false;
    return name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

std::vector<FileCopy> FolderFiles(const std::string& folder) {
    std::vector<FileCopy> out;
    std::error_code ec;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        std::error_code fe;
        if (!entry.is_regular_file(fe)) continue;
        const std::string name = entry.path().filename().string();
        // Hidden files are the running copy's own (the folder's lock), not what play reads.
        if (SafeFileName(name) && name[0] != '.') names.push_back(name);
    }
    // Directory order is unspecified. Sorting before the limit applies makes both the choice of
    // files and the header's bytes repeatable.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        if (out.size() >= kMaxCopiedFiles) break;
        auto content = engine::Files::ReadAll(folder + "/" + name, kMaxCopiedFileBytes);
        // A file that ReadAll does not return is skipped without an error and does not count
        // towards the limit.
        if (content) out.push_back({name, std::move(*content)});
    }
    return out;
}

}  // namespace app
