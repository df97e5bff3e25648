/*
 * Sends each log line through Log::Write, which counts it, hands it to the live captures, then to
 * the sink, and last prints it if the print settings let it through. The settings, counters and
 * list of captures live in one shared state object. A LogCapture adds itself to that list when
 * constructed and takes itself out when destroyed.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>

namespace engine {

namespace {
struct LogState {
    std::vector<LogCapture*> captures;
    std::function<void(const LogLine&)> sink;
    LogLevel printLevel = LogLevel::Info;
    bool printing = true;
    int errors = 0;
    int warnings = 0;
};
// Built on first use, so a static object elsewhere can log from its constructor.
LogState& State() {
    static LogState s;
    return s;
}
const char* Prefix(LogLevel l) {
    switch (l) {
        case LogLevel::Info: return "";
        case LogLevel::Warning: return "warning: ";
        case LogLevel::Error: return "error: ";
    }
    return "";
}
}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
    LogState& s = State();
    if (level == LogLevel::Error) ++s.errors;
    if (level == LogLevel::Warning) ++s.warnings;
    LogLine line{level, std::string(text)};
    for (LogCapture* c : s.captures) c->Add(line);
    if (s.sink) s.sink(line);
    if (s.printing && level >= s.printLevel) {
        // The length is passed explicitly because a string_view need not end in a null character.
        std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(text.size()), text.data());
    }
}

void Log::SetPrintLevel(LogLevel level) { State().printLevel = level; }
void Log::SetPrinting(bool on) { State().printing = on; }
void Log::SetSink(std::function<void(const LogLine&)> sink) { State().sink = std::move(sink); }
int Log::ErrorCount() { return State().errors; }
int Log::WarningCount() { return State().warnings; }

LogCapture::LogCapture() { State().captures.push_back(this); }
LogCapture::~LogCapture() {
    auto& v = State().captures;
    // Removal is by address, so captures may end in any order.
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

bool LogCapture::Contains(LogLevel level, std::string_view text) const { return Count(level, text) > 0; }

// The whole text must match: after "low ammo" is logged, asking for "ammo" counts 0. Contains
// follows the same rule.
int LogCapture::Count(LogLevel level, std::string_view text) const {
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) {
        return l.level == level && l.text == text;
    }));
}

int LogCapture::CountLevel(LogLevel level) const {
    return static_cast<int>(
        std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.level == level; }));
}

}  // namespace engine
