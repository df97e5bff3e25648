#include "engine/storage/Json.h"

namespace engine {

std::optional<Json> JsonText::Parse(const std::string& text, std::string* error) {
    bool tooDeep = false;
    // The callback sees every nesting step; reject before the tree gets deep enough to overflow
    // the stack when printed or compared.
    auto cb = [&](int depth, Json::parse_event_t event, Json&) {
        if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) &&
            depth >= kMaxDepth) {
            tooDeep = true;
        }
        return !tooDeep;
    };
    try {
        Json j = Json::parse(text, cb, /*allow_exceptions=*/true, /*ignore_comments=*/false);
        if (tooDeep) {
            if (error) *error = "nested deeper than " + std::to_string(kMaxDepth) + " levels";
            return std::nullopt;
        }
        return j;
    } catch (const Json::exception& e) {
        if (error) *error = tooDeep ? "nested deeper than " + std::to_string(kMaxDepth) + " levels" : e.what();
        return std::nullopt;
    }
}

std::string JsonText::Pretty(const Json& value) {
    return value.dump(2, ' ', /*ensure_ascii=*/false, Json::error_handler_t::replace);
}

}  // namespace engine
