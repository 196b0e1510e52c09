// weakly_canonical treats a dangling link at the end of a path as a plain name, while opening it
// with O_CREAT makes its target: links at the leaf are followed here by hand first.
#include "platform/core/FolderBoundary.h"

#include <algorithm>
#include <system_error>

namespace platform {
namespace fs = std::filesystem;

std::optional<std::string> FolderBoundary::leaves(const fs::path& folder, const fs::path& path) {
    std::error_code ec;
    fs::path root = fs::canonical(folder, ec);
    if (ec) root = fs::weakly_canonical(fs::absolute(folder, ec), ec);
    fs::path at = fs::absolute(path, ec);
    bool linked = false;
    for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(at, ec)); ++hops) {
        const fs::path target = fs::read_symlink(at, ec);
        if (ec) break;
        at = target.is_absolute() ? target : at.parent_path() / target;
        linked = true;
    }
    fs::path resolved = fs::weakly_canonical(at, ec);
    if (ec) resolved = at.lexically_normal();
    const auto [r, p] = std::mismatch(root.begin(), root.end(), resolved.begin(), resolved.end());
    if (r == root.end()) return std::nullopt;
    return (linked || resolved != fs::absolute(path, ec).lexically_normal() ? "is a link to " : "is ") +
           resolved.string() + ", outside " + root.string();
}

}  // namespace platform
