/*
 * Turns text into small integer ids through one process-wide table that only grows, so equal texts
 * share an id.
 */
#include "engine/core/Name.h"

#include <deque>
#include <unordered_map>

namespace engine {

namespace {
struct NameTable {
    std::unordered_map<std::string_view, uint32_t> ids;
    std::deque<std::string> texts;  // stable storage; index = id
    // Takes index 0 for the empty text, matching the id of a default Name.
    NameTable() { texts.emplace_back(); }
};
NameTable& Table() {
    static NameTable t;
    return t;
}
}  // namespace

uint32_t Name::Intern(std::string_view text) {
    if (text.empty()) return 0;
    NameTable& t = Table();
    auto it = t.ids.find(text);
    if (it != t.ids.end()) return it->second;
    uint32_t id = static_cast<uint32_t>(t.texts.size());
    t.texts.emplace_back(text);
    // The key must view the stored copy, as the caller's text may not outlive the call.
    t.ids.emplace(std::string_view(t.texts.back()), id);
    return id;
}

const std::string& Name::Str() const { return Table().texts[id_]; }

}  // namespace engine
