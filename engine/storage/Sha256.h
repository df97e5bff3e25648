// SHA-256 through OpenSSL.
#pragma once

#include <string>
#include <string_view>

namespace engine {

// 64 lowercase hexadecimal digits of SHA-256 over the bytes of `data`.
std::string Sha256Hex(std::string_view data);

}  // namespace engine
