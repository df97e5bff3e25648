// DataReader: reads one value of a designer's data file (data/*.json) and checks it as it goes.
// The first value that is missing, of the wrong type, out of range or unknown stops the read with
// a DataError naming the entry (a level, a block kind) and the field within it, so the loader can
// say in one line what is wrong and where.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/storage/Json.h"

namespace content {

// What is wrong with a data file, and where.
struct DataError : std::runtime_error {
    std::string entry;    // "level 3 \"Cross Town\"", "kind \"W\"", or "the file"
    std::string field;    // "objectives[1].kind"; empty for the entry as a whole
    std::string problem;  // "is \"walk\", not one of \"kills\", \"reach\""
    DataError(std::string entry, std::string field, std::string problem);
};

class DataReader {
public:
    // The whole file: its entry is "the file" until Entry names one.
    explicit DataReader(const engine::Json& value);

    // The same value read as the named entry (fields are then counted from it).
    DataReader Entry(std::string name) const;
    // A member that must be there.
    DataReader operator[](const char* member) const;
    // Whether the member is there (an object's member only).
    bool Has(const char* member) const;
    bool IsText() const { return value_->is_string(); }
    // Members other than these (and "about", which is a comment) are a mistake, a misspelt name
    // most likely.
    void OnlyMembers(std::initializer_list<const char*> members) const;

    int Int(int min, int max) const;
    float Float(float min, float max) const;
    bool Bool() const;
    // A string; with `nonEmpty` the empty string is refused.
    std::string String(bool nonEmpty = true) const;
    // One of `choices`; its index.
    int Choice(std::initializer_list<const char*> choices) const;
    // An array of at least `minSize` values, each read as its own field ("items[2]").
    std::vector<DataReader> Array(size_t minSize = 0) const;
    // The members of an object, in their order, each read as its own field.
    std::vector<std::pair<std::string, DataReader>> Members() const;
    // [x, y, z], each within ±`limit`.
    engine::Vec3 Vec3(float limit) const;
    // [r, g, b] or [r, g, b, a], each from 0 to 1.
    engine::Color Color() const;

    // Stops the read: this field has `problem`.
    [[noreturn]] void Fail(const std::string& problem) const;
    const std::string& field() const { return field_; }

private:
    DataReader(const engine::Json& value, std::string entry, std::string field);
    std::string Describe() const;

    const engine::Json* value_;
    std::string entry_;
    std::string field_;
};

}  // namespace content
