// The local analytics service: each event is appended as one JSON line to analytics.jsonl in the
// data directory, and the names logged in this run are kept for the run report.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class AnalyticsLog {
  public:
    // The outcome of one event: on failure `error` describes it (for the caller to log).
    struct Result {
        bool ok = true;
        std::string error;
        explicit operator bool() const { return ok; }
    };

    // Appends to `file` (created with mode 0600). An empty path keeps events in memory only.
    explicit AnalyticsLog(std::filesystem::path file);

    // The log installed in the running application (see Installed); none stops the program
    // with one line saying so.
    static AnalyticsLog& current();

    // Appends {"event": name, "t": unix seconds} as one line. A failed write is returned, not
    // logged, so that the caller's own error line is the only one; the event is then not kept,
    // and a line written part-way is cut back off. A file that is a link leading out of its
    // folder is not written.
    Result logEvent(std::string_view name);
    // The event names a log file holds, oldest first. A line that is not an event (a half line,
    // say) is passed over and counted in `skipped`. Never throws; a file that cannot be read holds none.
    static std::vector<std::string> readNames(const std::filesystem::path& file, int& skipped);
    // The names logged successfully in this run, oldest first.
    const std::vector<std::string>& events() const { return events_; }
    const std::filesystem::path& file() const { return file_; }

  private:
    std::filesystem::path file_;
    std::vector<std::string> events_;
};

}  // namespace platform
