// Any bytes as one of the designer's data files (the first byte picks city.json, levels.json or
// freeroam.json): read, or refused with a DataError, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "content/CityLayout.h"
#include "content/ContentFiles.h"
#include "content/Levels.h"
#include "content/LevelsFreeRoam.h"
#include "engine/core/Log.h"
#include "engine/storage/Json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (engine::Log::SetPrinting(false), true);
    (void)quiet;
    // The first byte is read as the selector further down, so an empty input has to leave here.
    if (size == 0) return 0;
    // Built once, on the first input that is not empty, and shared by the two level readers, which
    // need a city to read against.
    static const content::CityLayout city = [] {
        content::CityLayout c;
        // The result leaves through the reference capture; if FromData throws, the assignment
        // never happens and c keeps its default state.
        content::ContentFiles::Check("city.json", std::string(content::ContentFiles::Shipped("city.json")),
                                     [&](const content::DataReader& f) { c = content::CityLayout::FromData(f); },
                                     nullptr);
        return c;
    }();
    // The text starts after the selector byte. A one-byte input gives an empty text, and size - 1
    // cannot wrap below zero here.
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string error;
    using content::DataReader;
    // The remainder gives every byte value a file: 6 picks city.json, 7 levels.json, 8
    // freeroam.json.
    switch (data[0] % 3) {
        case 0:
            content::ContentFiles::Check(
                "city.json", text, [](const DataReader& f) { (void)content::CityLayout::FromData(f); }, &error);
            break;
        case 1:
            content::ContentFiles::Check(
                "levels.json", text, [](const DataReader& f) { (void)content::ReadStoryLevels(f, city); }, &error);
            break;
        default:
            content::ContentFiles::Check(
                "freeroam.json", text, [](const DataReader& f) { (void)content::ReadFreeRoam(f, city); }, &error);
            break;
    }
    return 0;
}
