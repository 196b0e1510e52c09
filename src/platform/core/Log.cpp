// Keeps every line in memory: a running application's lines in its own book, so each run's log
// and report start empty. The ad service's handlers log from its worker thread, so a book is kept
// under a mutex and read as a copy.
#include "platform/core/Log.h"

#include <cstdio>

#include "platform/core/Application.h"

namespace platform {
namespace {
// Lines written while no application runs (a tool's, the command line's).
LogBook& outsideAnyRun() {
    static LogBook book;
    return book;
}
LogBook& book() {
    return Application::exists() ? Application::current().log() : outsideAnyRun();
}
// The program's choice of what goes to standard error (main sets it before any run).
bool echoLines = true;
}  // namespace

void Log::info(std::string_view text) {
    write(LogLevel::Info, text, echoLines);
}
void Log::error(std::string_view text) {
    write(LogLevel::Error, text, echoLines);
}
void Log::debug(std::string_view text) {
    write(LogLevel::Info, text, echoLines && Application::isDevelopmentBuild());
}

void Log::write(LogLevel level, std::string_view text, bool echo) {
    LogBook& b = book();
    std::lock_guard lock(b.mutex);
    b.lines.push_back({level, std::string(text)});
    if (echo) {
        std::fprintf(stderr, "%s %.*s\n", level == LogLevel::Error ? "[error]" : "[info] ",
                     static_cast<int>(text.size()), text.data());
    }
}

std::vector<LogLine> Log::lines() {
    LogBook& b = book();
    std::lock_guard lock(b.mutex);
    return b.lines;
}

void Log::clear() {
    LogBook& b = book();
    std::lock_guard lock(b.mutex);
    b.lines.clear();
}

void Log::setEcho(bool echo) {
    echoLines = echo;
}

bool Log::contains(std::string_view text, LogLevel level) {
    LogBook& b = book();
    std::lock_guard lock(b.mutex);
    for (const auto& line : b.lines)
        if (line.level == level && line.text.find(text) != std::string::npos) return true;
    return false;
}

const char* toString(LogLevel level) {
    return level == LogLevel::Error ? "error" : "info";
}

}  // namespace platform
