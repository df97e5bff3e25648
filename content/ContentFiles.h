// ContentFiles: finds and reads the designer's data files (levels.json, freeroam.json,
// city.json), read again at every scene build that uses them. A file that is missing, is not
// JSON or says something the game cannot play is logged in one line naming the file, the entry
// and the field, and the copy shipped with the program (built into it) is played instead, so a
// damaged file never stops the game and the file itself is left as it is.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/DataReader.h"

namespace content {

class ContentFiles {
public:
    // Overrides where the files are read from (a folder of edited copies, or a test's).
    static constexpr const char* kFolderVariable = "GEARSHIFT_CONTENT_DIR";
    // Files larger than this are refused unread.
    static constexpr size_t kMaxBytes = 1u << 20;

    // The folders looked in, in order: $GEARSHIFT_CONTENT_DIR (when set), "data" beside the
    // program (where a packaged game keeps it; the build copies it there), the source tree's data/
    // (a test program's).
    static std::vector<std::string> Folders();
    // The first of Folders that holds `name`, or nothing.
    static std::optional<std::string> Find(const std::string& name);
    // For tests: look in `folder` alone (empty: Folders again).
    static void SetFolder(const std::string& folder);
    // The shipped copy of `name`, built into the program; empty for a name it does not ship.
    static std::string_view Shipped(std::string_view name);

    // What a load played.
    enum class Source { File, Shipped, Nothing };

    // Reads `name` into a T with `parse`, which reads it through a DataReader and throws a
    // DataError at the first problem. On any problem the line is logged (once while the file
    // stays the same) and the shipped copy is parsed instead; when that fails too (it does not fit
    // another file read from the folder) the result is empty, and the line is logged unless
    // `quietShipped`.
    template <class T>
    static T Load(const std::string& name, const std::function<T(const DataReader&)>& parse,
                  Source* source = nullptr, bool quietShipped = false) {
        T out{};
        const Source s = LoadInto(name, [&](const DataReader& file) { out = parse(file); }, false, quietShipped);
        if (source) *source = s;
        return out;
    }
    // The shipped copy alone.
    template <class T>
    static T LoadShipped(const std::string& name, const std::function<T(const DataReader&)>& parse) {
        T out{};
        LoadInto(name, [&](const DataReader& file) { out = parse(file); }, true, false);
        return out;
    }
    // The same for a text already in hand (`path` names it in the error line); false when it
    // fails, with the line in `error`. Nothing is logged.
    static bool Check(const std::string& path, const std::string& text,
                      const std::function<void(const DataReader&)>& parse, std::string* error);

private:
    static Source LoadInto(const std::string& name, const std::function<void(const DataReader&)>& parse,
                           bool shippedOnly, bool quietShipped);
};

}  // namespace content
