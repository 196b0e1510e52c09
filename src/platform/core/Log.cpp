// Keeps every line in memory; the game runs on one thread, the ad service's worker threads
// never log directly (they hand their results to the main thread first), yet a mutex keeps a
// stray line from a worker from corrupting the buffer.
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

const std::vector<LogLine>& Log::lines() {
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
