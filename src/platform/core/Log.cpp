// Keeps every line in memory. The ad service's handlers log from its worker thread, so the
// buffer is kept under a mutex and read as a copy.
#include "platform/core/Log.h"

#include <cstdio>
#include <mutex>

namespace platform {
namespace {
std::vector<LogLine>& buffer() {
    static std::vector<LogLine> lines;
    return lines;
}
std::mutex& bufferMutex() {
    static std::mutex m;
    return m;
}
bool echoLines = true;
bool echoDebugLines = false;
}  // namespace

void Log::info(std::string_view text) {
    write(LogLevel::Info, text, echoLines);
}
void Log::error(std::string_view text) {
    write(LogLevel::Error, text, echoLines);
}
void Log::debug(std::string_view text) {
    write(LogLevel::Info, text, echoLines && echoDebugLines);
}

void Log::write(LogLevel level, std::string_view text, bool echo) {
    std::lock_guard lock(bufferMutex());
    buffer().push_back({level, std::string(text)});
    if (echo) {
        std::fprintf(stderr, "%s %.*s\n", level == LogLevel::Error ? "[error]" : "[info] ",
                     static_cast<int>(text.size()), text.data());
    }
}

std::vector<LogLine> Log::lines() {
    std::lock_guard lock(bufferMutex());
    return buffer();
}

void Log::clear() {
    std::lock_guard lock(bufferMutex());
    buffer().clear();
}

void Log::setEcho(bool echo) {
    echoLines = echo;
}

void Log::setEchoDebug(bool echo) {
    echoDebugLines = echo;
}

bool Log::contains(std::string_view text, LogLevel level) {
    std::lock_guard lock(bufferMutex());
    for (const auto& line : buffer())
        if (line.level == level && line.text.find(text) != std::string::npos) return true;
    return false;
}

const char* toString(LogLevel level) {
    return level == LogLevel::Error ? "error" : "info";
}

}  // namespace platform
