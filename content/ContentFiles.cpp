/*
 * Finds a data file, parses it with the caller's function and falls back to the copy built into
 * the program. LoadInto drives the whole path: Find picks the file, Check parses it and turns a
 * refusal into one line of text, and Report logs that line. The folder override and the last line
 * logged per file live in function-local statics, so they persist between loads.
 */
#include "content/ContentFiles.h"

#include <cstdlib>
#include <filesystem>
#include <map>

#include "engine/core/Log.h"
#include "engine/storage/Files.h"

namespace content {

// Shipped hands out views of this text, so the table's strings must last as long as the program.
struct ShippedFile {
    std::string_view name, text;
};
extern const ShippedFile kShippedFiles[];
extern const int kShippedFileCount;

namespace {

std::string& FolderOverride() {
    static std::string folder;
    return folder;
}

// The last line logged for each file, so a file read at every scene build is reported once
// until it changes.
std::map<std::string, std::string>& LastReport() {
    static std::map<std::string, std::string> last;
    return last;
}

void Report(const std::string& name, engine::LogLevel level, const std::string& line) {
    std::string& last = LastReport()[name];
    // A file not yet reported has an empty last line, so its first message gets through.
    if (last == line) return;
    last = line;
    engine::Log::Write(level, line);
}

}  // namespace

std::vector<std::string> ContentFiles::Folders() {
    // An override replaces the whole list, so a test cannot pick up a file from another folder by
    // accident.
    if (!FolderOverride().empty()) return {FolderOverride()};
    std::vector<std::string> out;
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv(kFolderVariable); env && *env) out.emplace_back(env);
    std::error_code ec;
    // Uses the program's own location, not the working directory: /opt/game/run gives
    // /opt/game/data. If the link cannot be read, this folder is skipped.
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) out.push_back((exe.parent_path() / "data").string());
#ifdef GS_CONTENT_DIR
    out.emplace_back(GS_CONTENT_DIR);
#endif
    return out;
}

std::optional<std::string> ContentFiles::Find(const std::string& name) {
    for (const std::string& folder : Folders()) {
        const std::string path = (std::filesystem::path(folder) / name).string();
        if (engine::Files::Exists(path)) return path;
    }
    return std::nullopt;
}

void ContentFiles::SetFolder(const std::string& folder) {
    FolderOverride() = folder;
    // Forgets old reports, so a problem in the new folder is logged even if its line is the same.
    LastReport().clear();
}

std::string_view ContentFiles::Shipped(std::string_view name) {
    for (int i = 0; i < kShippedFileCount; ++i)
        if (kShippedFiles[i].name == name) return kShippedFiles[i].text;
    return {};
}

bool ContentFiles::Check(const std::string& path, const std::string& text,
                         const std::function<void(const DataReader&)>& parse, std::string* error) {
    std::string why;
    std::optional<engine::Json> json = engine::JsonText::Parse(text, &why);
    try {
        // Broken JSON is thrown as a DataError to share the handler below. Other exception types
        // from parse pass through to the caller.
        if (!json) throw DataError("the file", "", "is not JSON (" + why + ")");
        parse(DataReader(*json));
        return true;
    } catch (const DataError& e) {
        if (error) *error = path + ": " + e.what();
        return false;
    }
}

ContentFiles::Source ContentFiles::LoadInto(const std::string& name,
                                            const std::function<void(const DataReader&)>& parse, bool shippedOnly,
                                            bool quietShipped) {
    const std::optional<std::string> path = shippedOnly ? std::nullopt : Find(name);
    std::string error;
    if (shippedOnly) {
    } else if (!path) {
        std::string looked;
        for (const std::string& f : Folders()) looked += (looked.empty() ? "" : ", ") + f;
        Report(name, engine::LogLevel::Warning,
               "The data file " + name + " is in none of " + looked + "; the copy shipped with the game is played.");
    } else {
        const engine::Files::ReadResult read = engine::Files::Read(*path, kMaxBytes);
        if (read.status == engine::Files::ReadStatus::Ok) {
            if (Check(*path, read.text, parse, &error)) {
                // Once the file loads, its old report is dropped, so the same mistake made again
                // later is logged again.
                LastReport().erase(name);
                return Source::File;
            }
        } else {
            error = *path + ": the file: " +
                    (read.status == engine::Files::ReadStatus::TooLarge
                         ? "is larger than " + std::to_string(kMaxBytes) + " bytes"
                         : "cannot be read (" + (read.error.empty() ? std::string("not a file") : read.error) + ")");
        }
        Report(name, engine::LogLevel::Error, error + ". The copy shipped with the game is played instead.");
    }
    if (Check("the shipped copy of " + name, std::string(Shipped(name)), parse, &error)) return Source::Shipped;
    // The separate key keeps this line from replacing the file's own report, which would make both
    // repeat at every load.
    if (!quietShipped) Report(name + " (shipped)", engine::LogLevel::Error, error + ".");
    return Source::Nothing;
}

}  // namespace content
