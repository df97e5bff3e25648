#include "engine/storage/Json.h"

namespace engine {

namespace {
// The deepest nesting of arrays and objects in `text`, counted outside strings, stopping once it
// passes `limit`. Linear and cheap: nlohmann's parser callback, which could do the same check,
// makes a parse many times slower.
int Nesting(const std::string& text, int limit) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > deepest && (deepest = depth) > limit) return deepest;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}
}  // namespace

std::optional<Json> JsonText::Parse(const std::string& text, std::string* error) {
    // Rejected before the tree is built: one deep enough would overflow the stack when printed,
    // copied or compared.
    if (Nesting(text, kMaxDepth) > kMaxDepth) {
        if (error) *error = "nested deeper than " + std::to_string(kMaxDepth) + " levels";
        return std::nullopt;
    }
    try {
        return Json::parse(text, nullptr, /*allow_exceptions=*/true, /*ignore_comments=*/false);
    } catch (const Json::exception& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
}

std::string JsonText::Pretty(const Json& value) {
    return value.dump(2, ' ', /*ensure_ascii=*/false, Json::error_handler_t::replace);
}

}  // namespace engine
