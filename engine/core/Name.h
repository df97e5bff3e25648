// Interned names: by-name operations, messages, animator parameters and input names compare
// as integers once interned.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

class Name {
public:
    Name() = default;
    Name(const char* text) : id_(Intern(text)) {}  // NOLINT: implicit on purpose
    Name(std::string_view text) : id_(Intern(text)) {}  // NOLINT
    Name(const std::string& text) : id_(Intern(text)) {}  // NOLINT

    uint32_t Id() const { return id_; }
    const std::string& Str() const;
    bool Empty() const { return id_ == 0; }
    bool operator==(const Name& o) const { return id_ == o.id_; }
    bool operator!=(const Name& o) const { return id_ != o.id_; }
    bool operator<(const Name& o) const { return id_ < o.id_; }

private:
    static uint32_t Intern(std::string_view text);
    uint32_t id_ = 0;
};

}  // namespace engine

template <>
struct std::hash<engine::Name> {
    size_t operator()(const engine::Name& n) const noexcept { return n.Id(); }
};
