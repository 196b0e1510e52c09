// The engine's debug log: two levels, printed to standard error and kept in memory
// so that tests and the run report can read what was said.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class LogLevel { Info, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

// The lines of one owner (an application keeps its own).
struct LogBook {
    std::mutex mutex;
    std::vector<LogLine> lines;
};

// Lines go to the running application's book, or, while none runs, to the book of lines written
// outside any run.
class Log {
  public:
    static void info(std::string_view text);
    static void error(std::string_view text);
    // A developer's line: kept as an info line, echoed only in a development run.
    static void debug(std::string_view text);

    // Every line written since the last clear(), oldest first.
    // A copy: the ad service's worker may be writing meanwhile.
    static std::vector<LogLine> lines();
    static void clear();
    // Whether lines are echoed to standard error (on by default; quiet for tools that print JSON).
    static void setEcho(bool echo);
    // True when some line of the given level contains the text.
    static bool contains(std::string_view text, LogLevel level = LogLevel::Info);

  private:
    static void write(LogLevel level, std::string_view text, bool echo);
};

const char* toString(LogLevel level);

}  // namespace platform
