// The engine's debug log: two levels, printed to standard error and kept in memory
// so that tests and the run report can read what was said.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class LogLevel { Info, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
  public:
    static void info(std::string_view text);
    static void error(std::string_view text);
    // A developer's line: kept as an info line, echoed only while debug echo is on (development runs).
    static void debug(std::string_view text);

    // Every line written since the last clear(), oldest first.
    // A copy: the ad service's worker may be writing meanwhile.
    static std::vector<LogLine> lines();
    static void clear();
    // Whether lines are echoed to standard error (on by default; quiet for tools that print JSON).
    static void setEcho(bool echo);
    static void setEchoDebug(bool echo);
    // True when some line of the given level contains the text.
    static bool contains(std::string_view text, LogLevel level = LogLevel::Info);

  private:
    static void write(LogLevel level, std::string_view text, bool echo);
};

const char* toString(LogLevel level);

}  // namespace platform
