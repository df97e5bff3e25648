// Fails a test on an error line it did not expect. Every test program's main installs the watch;
// a test that means to provoke an error line declares it first (or anywhere in its body).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// The running test expects error lines with exactly this text (any number of them, none too).
void ExpectErrorLine(std::string_view text);
// The running test expects error lines that begin with `prefix` (texts that carry a path or a
// number the test does not know).
void ExpectErrorLinesStartingWith(std::string_view prefix);

// The error lines of the running test so far that no declaration covers.
std::vector<std::string> UnexpectedErrorLines();

// Installs the watch in GoogleTest's listeners; called once by the test programs' main.
void InstallLogWatch();

}  // namespace testing_support
