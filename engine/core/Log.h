// The engine's log: three levels, printed to stderr and capturable line by line for tests.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel : int { Info = 0, Warning = 1, Error = 2 };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }
    static void Write(LogLevel level, std::string_view text);

    // Lines below this level are not printed (they are still captured and counted).
    static void SetPrintLevel(LogLevel level);
    static void SetPrinting(bool on);
    // Extra sink (the headless run echoes events through it); empty function removes it.
    static void SetSink(std::function<void(const LogLine&)> sink);
    static int ErrorCount();
    static int WarningCount();
};

// Records every log line written while it lives; nests.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& Lines() const { return lines_; }
    bool Contains(LogLevel level, std::string_view text) const;
    int Count(LogLevel level, std::string_view text) const;
    int CountLevel(LogLevel level) const;
    void Clear() { lines_.clear(); }
    // Appends a line; called by the log.
    void Add(const LogLine& line) { lines_.push_back(line); }

private:
    std::vector<LogLine> lines_;
};

}  // namespace engine
