// Runs the real topple program and captures what it prints, for tests of the command line.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/ScratchDir.h"

namespace topple::test {

struct ProgramResult {
    int exitCode = -1;
    std::string out;  // standard output only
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

// A fresh folder under the system's temporary directory, removed with the object.
using TempDir = topple::testing::ScratchDir;

}  // namespace topple::test
