/*
 * Wraps a JSON value together with the entry and field path that lead to it, so a refusal can say
 * exactly where the problem is. Stepping into a member or list element makes a new reader with a
 * longer path. The typed getters check the kind of value first, then its range, and leave through
 * Fail, which throws a DataError. Readers only point at the JSON, so the parsed document must
 * outlive them.
 */
#include "content/DataReader.h"

#include <cmath>
#include <sstream>

namespace content {

using engine::Json;

// Entry "level 2", field "time" and problem "is missing" read as "level 2, time: is missing". The
// base class is initialised first, so the message is built before the strings are moved into the
// members.
DataError::DataError(std::string e, std::string f, std::string p)
    : std::runtime_error(e + (f.empty() ? "" : ", " + f) + ": " + p),
      entry(std::move(e)),
      field(std::move(f)),
      problem(std::move(p)) {}

DataReader::DataReader(const Json& value) : DataReader(value, "the file", "") {}

DataReader::DataReader(const Json& value, std::string entry, std::string field)
    : value_(&value), entry_(std::move(entry)), field_(std::move(field)) {}

// Keeps the same value but starts an empty field path, so later names are relative to the new
// entry.
DataReader DataReader::Entry(std::string name) const { return DataReader(*value_, std::move(name), ""); }

DataReader DataReader::operator[](const char* member) const {
    // Nested names are joined with dots: member "x" inside "goal" becomes "goal.x".
    const std::string field = field_.empty() ? member : field_ + "." + member;
    if (!value_->is_object()) Fail("is " + Describe() + ", not an object");
    auto it = value_->find(member);
    // There is no value to point at, so this temporary reader borrows the parent's, only to carry
    // the missing member's path into the error.
    if (it == value_->end()) DataReader(*value_, entry_, field).Fail("is missing");
    return DataReader(*it, entry_, field);
}

bool DataReader::Has(const char* member) const { return value_->is_object() && value_->contains(member); }

void DataReader::OnlyMembers(std::initializer_list<const char*> members) const {
    if (!value_->is_object()) Fail("is " + Describe() + ", not an object");
    for (auto it = value_->begin(); it != value_->end(); ++it) {
        // "about" is accepted in any object checked here, which leaves room for notes in the data.
        // Members skips it too.
        if (it.key() == "about") continue;
        bool known = false;
        for (const char* m : members) known = known || it.key() == m;
        if (!known) {
            std::string list;
            for (const char* m : members) list += std::string(list.empty() ? "" : ", ") + "\"" + m + "\"";
            // The error names the unknown member itself, not the object holding it, and lists the
            // accepted names to make a misspelling easy to spot.
            DataReader(it.value(), entry_, field_.empty() ? it.key() : field_ + "." + it.key())
                .Fail("is not a field here (the fields are " + list + ")");
        }
    }
}

int DataReader::Int(int min, int max) const {
    if (!value_->is_number_integer()) Fail("is " + Describe() + ", not a whole number");
    // Read as long long so that 5000000000 is compared with the limits before narrowing to int.
    // Both limits are allowed values.
    const auto v = value_->get<long long>();
    if (v < min || v > max) Fail("is " + std::to_string(v) + ", not from " + std::to_string(min) + " to " + std::to_string(max));
    return static_cast<int>(v);
}

float DataReader::Float(float min, float max) const {
    if (!value_->is_number()) Fail("is " + Describe() + ", not a number");
    const double v = value_->get<double>();
    // The isfinite test matters because NaN compares false with both limits and would otherwise
    // pass.
    if (!std::isfinite(v) || v < min || v > max) {
        std::ostringstream s;
        s << "is " << v << ", not from " << min << " to " << max;
        Fail(s.str());
    }
    return static_cast<float>(v);
}

bool DataReader::Bool() const {
    if (!value_->is_boolean()) Fail("is " + Describe() + ", not true or false");
    return value_->get<bool>();
}

std::string DataReader::String(bool nonEmpty) const {
    if (!value_->is_string()) Fail("is " + Describe() + ", not a text");
    std::string s = value_->get<std::string>();
    if (nonEmpty && s.empty()) Fail("is empty");
    return s;
}

// Returns the position of the match, so the order of the choices is part of the caller's contract:
// reordering them changes the meaning of the result. The match is exact, including case.
int DataReader::Choice(std::initializer_list<const char*> choices) const {
    const std::string s = String();
    int i = 0;
    std::string list;
    for (const char* c : choices) {
        if (s == c) return i;
        list += std::string(list.empty() ? "" : ", ") + "\"" + c + "\"";
        ++i;
    }
    Fail("is \"" + s + "\", not one of " + list);
}

std::vector<DataReader> DataReader::Array(size_t minSize) const {
    if (!value_->is_array()) Fail("is " + Describe() + ", not a list");
    if (value_->size() < minSize)
        Fail("has " + std::to_string(value_->size()) + " entries, fewer than " + std::to_string(minSize));
    std::vector<DataReader> out;
    // Elements are numbered from 0 in the path, so the second item of "waves" is reported as
    // "waves[1]".
    for (size_t i = 0; i < value_->size(); ++i)
        out.push_back(DataReader((*value_)[i], entry_, field_ + "[" + std::to_string(i) + "]"));
    return out;
}

std::vector<std::pair<std::string, DataReader>> DataReader::Members() const {
    if (!value_->is_object()) Fail("is " + Describe() + ", not an object");
    std::vector<std::pair<std::string, DataReader>> out;
    for (auto it = value_->begin(); it != value_->end(); ++it) {
        if (it.key() == "about") continue;
        out.emplace_back(it.key(), DataReader(it.value(), entry_, field_.empty() ? it.key() : field_ + "." + it.key()));
    }
    return out;
}

engine::Vec3 DataReader::Vec3(float limit) const {
    std::vector<DataReader> v = Array(3);
    // Array has already refused fewer than three, so this catches only longer lists.
    if (v.size() != 3) Fail("has " + std::to_string(v.size()) + " numbers, not 3");
    return {v[0].Float(-limit, limit), v[1].Float(-limit, limit), v[2].Float(-limit, limit)};
}

engine::Color DataReader::Color() const {
    std::vector<DataReader> v = Array(3);
    if (v.size() > 4) Fail("has " + std::to_string(v.size()) + " numbers, not 3 or 4");
    // Alpha is optional and defaults to opaque: three numbers give an alpha of 1.
    return {v[0].Float(0, 1), v[1].Float(0, 1), v[2].Float(0, 1), v.size() == 4 ? v[3].Float(0, 1) : 1.0f};
}

void DataReader::Fail(const std::string& problem) const { throw DataError(entry_, field_, problem); }

// Words the offending value for messages such as "is a list, not a number". Lists and objects are
// only named, since printing them whole could swamp the line; numbers take the default branch and
// appear as written in JSON.
std::string DataReader::Describe() const {
    switch (value_->type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::object: return "an object";
        case Json::value_t::array: return "a list";
        case Json::value_t::string: return "the text \"" + value_->get<std::string>() + "\"";
        case Json::value_t::boolean: return value_->get<bool>() ? "true" : "false";
        default: return value_->dump();
    }
}

}  // namespace content
