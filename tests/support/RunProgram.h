// Runs the real topple program and captures what it prints, for tests of the command line.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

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
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "topple-test-XXXXXX").string();
        path_ = mkdtemp(pattern.data()) ? std::filesystem::path(pattern) : std::filesystem::path();
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

}  // namespace topple::test
