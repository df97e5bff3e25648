// The content digest of replays: what defines play, in a form where comments and layout do not
// count. A replay is refused by a build whose digest differs (app/ReplayFile.h).
#pragma once

#include <string>
#include <string_view>

namespace app {

// C and C++ sources (by their file name's ending) lose their comments, and every run of
// white space outside literals becomes one space (one line break after a preprocessor line).
// Any other file is taken byte for byte.
std::string NormalizeSource(std::string_view fileName, std::string_view text);

}  // namespace app
