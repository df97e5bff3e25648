// JSON helpers over nlohmann/json: member order kept, nesting depth and size bounded for every
// file the game reads, and one deterministic pretty printer.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace engine {

using Json = nlohmann::ordered_json;

class JsonText {
public:
    static constexpr int kMaxDepth = 64;
    // Parses `text`; nothing when it is not JSON or nests deeper than kMaxDepth. `error` gets why.
    static std::optional<Json> Parse(const std::string& text, std::string* error = nullptr);
    // Pretty-printed with a fixed indent of 2 spaces; UTF-8 kept as is.
    static std::string Pretty(const Json& value);
};

}  // namespace engine
