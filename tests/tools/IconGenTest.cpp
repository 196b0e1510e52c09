// The committed icon files against a fresh run of the tool that drew them.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "IconPicture.h"
#include "IconRaster.h"
#include "IconSizes.h"
#include "IconSvg.h"
#include "support/ScratchDir.h"

namespace fs = std::filesystem;
using namespace topple::icongen;

namespace {
// Taken from the source tree, so the comparison is with the icons as committed.
const fs::path icons = fs::path(TOPPLE_SOURCE_DIR) / "packaging" / "icons";

// A file that cannot be opened gives an empty string, so a missing committed icon shows up as a
// mismatch.
std::string fileText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
}  // namespace

TEST(IconGenTest, TheCommittedIconsAreWhatTheToolDraws) {
    const IconPicture picture = IconPicture::topple();
    EXPECT_EQ(fileText(icons / "scalable" / (std::string(iconName) + ".svg")), IconSvg::write(picture))
        << "run build/<preset>/icongen to draw the icon again";
    topple::testing::ScratchDir dir;
    for (const int size : iconSizes) {
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        const fs::path drawn = dir / (name + ".png");
        // The test stops if the write fails: an unwritten file would read as empty and so match a
        // committed icon that is missing too.
        ASSERT_TRUE(IconRaster::render(picture, size).writePng(drawn));
        EXPECT_EQ(fileText(icons / name / (std::string(iconName) + ".png")), fileText(drawn))
            << name << ": run build/<preset>/icongen to draw the icon again";
    }
}

TEST(IconGenTest, TheIconFillsItsRoundedFrameAndIsClearOutsideIt) {
    const auto picture = IconRaster::render(IconPicture::topple(), 64);
    ASSERT_EQ(picture.width, 64);
    // Turns the row round, so yFromTop 0 asks for row 63, and keeps the low byte, the alpha.
    const auto alpha = [&](int x, int yFromTop) { return picture.pixel(x, 63 - yFromTop) & 0xff; };
    EXPECT_EQ(alpha(0, 0), 0u) << "the corners are transparent";
    EXPECT_EQ(alpha(63, 63), 0u);
    EXPECT_EQ(alpha(32, 32), 255u) << "the middle is opaque";
    // Row 4 covers canvas y 32 to 40, just below the frame's top edge at 24, so every sample
    // counts.
    EXPECT_EQ(alpha(32, 4), 255u);
}
