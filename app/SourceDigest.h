// The content digest of replays: what defines play, in a form where comments and layout do not
// count. A replay is refused by a build whose digest differs (app/ReplayFile.h).
#pragma once

#include <string>
#include <string_view>

namespace app {

// C and C++ sources (by their file name's ending) lose their comments, and white space outside
// literals goes, but for one space where it keeps two tokens apart (two words, or two operator
// characters) and one line break after a preprocessor line: a reformat keeps the digest.
// Any other file is taken byte for byte.
std::string NormalizeSource(std::string_view fileName, std::string_view text);

}  // namespace app
