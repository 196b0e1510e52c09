// The files a store has set aside as damaged in a folder ("NAME.corrupt-TIME"), for tests that
// check that nothing was.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace topple::testing {

inline std::vector<std::string> setAside(const std::filesystem::path& dir) {
    std::vector<std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().filename().string().find(".corrupt-") != std::string::npos)
            out.push_back(entry.path().filename().string());
    return out;
}

}  // namespace topple::testing
