// One write per event with O_APPEND, so lines from two runs never interleave mid-line and a
// crash loses at most the event being written.
#include "platform/services/AnalyticsLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/core/Services.h"

namespace platform {
AnalyticsLog::AnalyticsLog(std::filesystem::path file) : file_(std::move(file)) {}

AnalyticsLog& AnalyticsLog::current() {
    return Services::ofRunningApplication<AnalyticsLog>("analytics log");
}

AnalyticsLog::Result AnalyticsLog::logEvent(std::string_view name) {
    if (!file_.empty()) {
        const nlohmann::json event = {{"event", std::string(name)},
                                      {"t", static_cast<std::int64_t>(std::time(nullptr))}};
        // Replace rather than refuse a name that is not valid UTF-8: the line stays valid JSON.
        const std::string line = event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
        const int fd = ::open(file_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) return {false, "cannot open " + file_.string() + ": " + std::strerror(errno)};
        std::size_t written = 0;
        while (written < line.size()) {
            const ssize_t n = ::write(fd, line.data() + written, line.size() - written);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                const std::string reason = n < 0 ? std::strerror(errno) : "nothing written";
                ::close(fd);
                return {false, "cannot write to " + file_.string() + ": " + reason};
            }
            written += static_cast<std::size_t>(n);
        }
        if (::close(fd) != 0)
            return {false, "cannot write to " + file_.string() + ": " + std::strerror(errno)};
    }
    events_.emplace_back(name);
    return {};
}

}  // namespace platform
