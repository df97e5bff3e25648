// Whole-file reads and crash-safe whole-file writes.
#pragma once

#include <optional>
#include <string>

namespace engine {

class Files {
public:
    static bool Exists(const std::string& path);
    // The whole file, or nothing when it cannot be read or is larger than `maxBytes`.
    static std::optional<std::string> ReadAll(const std::string& path, size_t maxBytes = 16u << 20);
    // Writes `content` to a temporary file in the same folder, flushes it to disk, then renames it
    // over `path`, so a crash leaves either the old or the new file whole. On failure returns
    // false, fills `error` and leaves the old file untouched.
    static bool WriteAtomic(const std::string& path, const std::string& content, std::string* error = nullptr);
    // Removes the file; true when it is gone afterwards.
    static bool Remove(const std::string& path);

    // Test hook: when set, WriteAtomic stops after writing the temporary file (a simulated crash
    // between the write and the rename) and reports failure.
    static void SimulateCrashBeforeRename(bool on);
    // Benchmark hook: when off, WriteAtomic skips its two flushes to disk (the data still goes
    // through the temporary file and the rename), so the rest of a save can be timed apart from
    // the disk. On by default.
    static void SetFlushToDisk(bool on);
};

}  // namespace engine
