#include "tests/support/LogWatch.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace testing_support {

namespace {

struct Expected {
    std::string text;
    bool prefix = false;
};

// Lives from the start of a test to its end, fixture construction and destruction included.
struct Watch {
    engine::LogCapture capture;
    std::vector<Expected> expected;
};
std::unique_ptr<Watch>& Current() {
    static std::unique_ptr<Watch> watch;
    return watch;
}

bool IsExpected(const Watch& w, const std::string& line) {
    for (const Expected& e : w.expected) {
        if (e.prefix ? line.rfind(e.text, 0) == 0 : line == e.text) return true;
    }
    return false;
}

class LogWatchListener : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { Current() = std::make_unique<Watch>(); }
    // Runs before the result printer (end events go to the listeners in reverse), so a failure
    // raised here belongs to the test and shows in its output.
    void OnTestEnd(const ::testing::TestInfo&) override {
        for (const std::string& line : UnexpectedErrorLines()) ADD_FAILURE() << "unexpected error line in the log: " << line;
        Current().reset();
    }
};

void Declare(std::string_view text, bool prefix) {
    if (Current()) Current()->expected.push_back({std::string(text), prefix});
}

}  // namespace

void ExpectErrorLine(std::string_view text) { Declare(text, false); }
void ExpectErrorLinesStartingWith(std::string_view prefix) { Declare(prefix, true); }

std::vector<std::string> UnexpectedErrorLines() {
    std::vector<std::string> lines;
    if (!Current()) return lines;
    for (const engine::LogLine& l : Current()->capture.Lines()) {
        if (l.level == engine::LogLevel::Error && !IsExpected(*Current(), l.text)) lines.push_back(l.text);
    }
    return lines;
}

void InstallLogWatch() {
    ::testing::UnitTest::GetInstance()->listeners().Append(new LogWatchListener);
}

}  // namespace testing_support
