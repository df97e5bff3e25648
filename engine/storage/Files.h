// Whole-file reads and crash-safe whole-file writes.
#pragma once

#include <optional>
#include <string>

namespace engine {

class Files {
public:
    // What a read found. Something at the path that is not a regular file (a folder, a pipe)
    // counts as missing: it holds nothing of ours, and a save may replace it.
    enum class ReadStatus { Ok, Missing, TooLarge, Unreadable };
    struct ReadResult {
        ReadStatus status = ReadStatus::Missing;
        std::string text;   // the whole file when Ok
        std::string error;  // why, when Unreadable
    };

    // Suffix of the temporary files of WriteAtomic: "<file>.tmp.<unique>".
    static constexpr const char* kTemporarySuffix = ".tmp";
    // A temporary older than this was left by a crashed write (a write takes milliseconds).
    static constexpr int kStaleTemporarySeconds = 60;

    static bool Exists(const std::string& path);
    // Reads the whole file without blocking on a pipe or a device.
    static ReadResult Read(const std::string& path, size_t maxBytes = 16u << 20);
    // The whole file, or nothing when it cannot be read or is larger than `maxBytes`.
    static std::optional<std::string> ReadAll(const std::string& path, size_t maxBytes = 16u << 20);
    // Writes `content` to a temporary file of its own in the same folder (created exclusively
    // under a unique name, never through a link), flushes it to disk, renames it over `path` and
    // flushes the folder, so a crash leaves either the old or the new file whole and two writers
    // never share a temporary. On failure returns false, fills `error` and leaves the old file
    // untouched.
    static bool WriteAtomic(const std::string& path, const std::string& content, std::string* error = nullptr);
    // Removes the file; true when it is gone afterwards.
    static bool Remove(const std::string& path);
    // Removes the temporaries of `path` that crashed writes left behind (regular files only,
    // older than kStaleTemporarySeconds); returns how many went.
    static int RemoveStaleTemporaries(const std::string& path);
    // "<path><suffix>", or "<path><suffix>.2", ".3", ... when that is taken: a name for a copy
    // that keeps the earlier copies.
    static std::string FreeName(const std::string& path, const std::string& suffix);
    // Moves a file aside to "<path><suffix>" (or "<path><suffix>.2", ".3", ... when that is
    // taken, see FreeName), so it is kept while a new one is written. The name it got, or
    // nothing on failure.
    static std::optional<std::string> MoveAside(const std::string& path, const std::string& suffix,
                                                std::string* error = nullptr);

    // Test hook: when set, WriteAtomic stops after writing the temporary file (a simulated crash
    // between the write and the rename) and reports failure.
    static void SimulateCrashBeforeRename(bool on);
    // Benchmark hook: when off, WriteAtomic skips its two flushes to disk (the data still goes
    // through the temporary file and the rename), so the rest of a save can be timed apart from
    // the disk. On by default.
    static void SetFlushToDisk(bool on);
};

}  // namespace engine
