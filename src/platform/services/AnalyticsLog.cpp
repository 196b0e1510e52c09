// One write per event with O_APPEND under a lock, so lines from two runs never interleave
// mid-line; a write that fails part-way (a full disk) is cut back off, so every line stays whole.
#include "platform/services/AnalyticsLog.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/core/FolderBoundary.h"
#include "platform/core/JsonText.h"
#include "platform/core/Services.h"

namespace platform {
AnalyticsLog::AnalyticsLog(std::filesystem::path file) : file_(std::move(file)) {}

AnalyticsLog& AnalyticsLog::current() {
    return Services::ofRunningApplication<AnalyticsLog>("analytics log");
}

AnalyticsLog::Result AnalyticsLog::logEvent(std::string_view name) {
    if (!file_.empty()) {
        if (const auto outside = FolderBoundary::leaves(file_.parent_path(), file_))
            return {false, "not written: " + file_.string() + " " + *outside};
        const nlohmann::json event = {{"event", std::string(name)},
                                      {"t", static_cast<std::int64_t>(std::time(nullptr))}};
        std::string line = JsonText::of(event) + "\n";
        const int fd = ::open(file_.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) return {false, "cannot open " + file_.string() + ": " + std::strerror(errno)};
        // Another run appending at the same moment waits, so the size read here is where this line begins.
        while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
        struct stat before {};
        const bool sized = ::fstat(fd, &before) == 0;
        // A half line left by a crash of an older build must not swallow this one.
        char last = '\n';
        if (sized && before.st_size > 0 && ::pread(fd, &last, 1, before.st_size - 1) == 1 && last != '\n')
            line.insert(line.begin(), '\n');
        std::size_t written = 0;
        while (written < line.size()) {
            const ssize_t n = ::write(fd, line.data() + written, line.size() - written);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                const std::string reason = n < 0 ? std::strerror(errno) : "nothing written";
                // A half line would swallow the next event: the file goes back to how it was (if even
                // that fails, the next append starts on a line of its own).
                if (written > 0 && sized && ::ftruncate(fd, before.st_size) != 0) {
                }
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

std::vector<std::string> AnalyticsLog::readNames(const std::filesystem::path& file, int& skipped) {
    skipped = 0;
    std::vector<std::string> names;
    std::ifstream in(file, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        const auto j = nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
        const auto event = j.is_object() ? j.find("event") : j.end();
        if (j.is_object() && event != j.end() && event->is_string())
            names.push_back(event->get<std::string>());
        else
            ++skipped;
    }
    return names;
}

}  // namespace platform
