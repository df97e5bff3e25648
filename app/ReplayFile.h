// Replay files. A file is "GSREPLAY", a format byte, the header's length (4 bytes, little end
// first), the header (JSON: what makes the run repeatable), the header's CRC-32 (4 bytes), then
// the records (engine/replay/ReplayStream.h).
//
// The header holds the game's version and content digest (a build whose own differ refuses the
// file), the options that shape play, the wall clock at the start (the notifications' clock),
// where it was recorded, and the files of the data and settings folders as the run found them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/CommandLine.h"
#include "engine/storage/Json.h"

namespace app {

inline constexpr std::string_view kReplayMagic = "GSREPLAY";
inline constexpr int kReplayFormat = 1;
// A header holds at most this much (the folders' files are small).
inline constexpr size_t kMaxReplayHeaderBytes = 16u << 20;
// Files of a folder taken into a header: at most this many, each at most kMaxCopiedFileBytes.
inline constexpr size_t kMaxCopiedFiles = 64;
inline constexpr size_t kMaxCopiedFileBytes = 1u << 20;

// A file of a folder, by its name in the folder.
struct FileCopy {
    std::string name;
    std::string content;
};

struct ReplayHeader {
    std::string version;
    std::string content;
    Options options;       // the options that shape play (see OptionsToJson)
    int64_t startedMs = 0;  // wall clock at the start, milliseconds since 1970
    std::string recordedIn;  // "window" or "headless"
    std::vector<FileCopy> data, config;
    // A replay saved from the window: frames to pass unseen before it is shown.
    uint64_t showFrom = 0;
};

std::string GameVersion();
// SHA-256 over the sources and data that define play (app/SourceDigest.h), made at build time.
std::string ContentDigest();

// The options that shape play, and back; what only chooses how a run is shown or where its
// files go (window, report, data folder, screenshot) is left out.
engine::Json OptionsToJson(const Options& o);
bool OptionsFromJson(const engine::Json& j, Options& o);

std::string HeaderBytes(const ReplayHeader& header);
// Splits a file into its header and its records; false, with one line in `error`, when it is not
// a replay file, is of an unknown format, or its header is damaged.
bool ReadReplayFile(std::string_view bytes, ReplayHeader& header, std::string_view& records, std::string& error);
// One line saying why this build refuses the file (another version or content); empty when it
// may be played.
std::string IdentityMismatch(const ReplayHeader& header, const std::string& file);

// A plain file name that stays inside its folder (no separators, not "." or "..").
bool SafeFileName(std::string_view name);
// The regular files directly inside `folder` that a run may read (hidden ones, such as the
// folder's lock, left out), within the limits above.
std::vector<FileCopy> FolderFiles(const std::string& folder);

}  // namespace app
