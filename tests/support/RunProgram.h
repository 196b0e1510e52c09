// Runs the real topple program and captures what it prints, for tests of the command line.
#pragma once

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/ScratchDir.h"

namespace topple::test {

struct ProgramResult {
    int exitCode = -1;
    std::string out;  // standard output only
    std::string err;  // standard error, when asked for (runToppleSeeingErrors)
};

// Runs `topple ARGS`; standard error goes to a file next to the data so tests stay quiet.
inline ProgramResult runTopple(const std::string& args) {
    ProgramResult result;
    const std::string command = std::string(TOPPLE_BINARY) + " " + args + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, n);
    const int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// The same, with standard error kept too; `environment` ("NAME=value ...") comes before the
// program, so a test can run it with a setting of its own.
inline ProgramResult runToppleSeeingErrors(const std::string& args, const std::string& environment = "") {
    ProgramResult result;
    std::string pattern = "/tmp/topple-stderr-XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) return result;
    ::close(fd);
    // Bounded: a program that hangs (reading a pipe, say) fails the test instead of stopping the suite.
    const std::string command =
        "timeout 300 env " + environment + " " + TOPPLE_BINARY + " " + args + " 2>" + pattern;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, n);
        const int status = pclose(pipe);
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    if (FILE* err = std::fopen(pattern.c_str(), "rb")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, err)) > 0) result.err.append(buffer, n);
        std::fclose(err);
    }
    std::remove(pattern.c_str());
    return result;
}

// A fresh folder under the system's temporary directory, removed with the object.
using TempDir = topple::testing::ScratchDir;

}  // namespace topple::test
