// The committed sounds and music against a fresh run of the tool that made them, and the music
// as the game streams it: long enough, and looping without a jump where the end meets the start.
#include <gtest/gtest.h>

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "support/ScratchDir.h"

namespace fs = std::filesystem;

namespace {
const fs::path assets = fs::path(TOPPLE_SOURCE_DIR) / "assets";

std::string fileBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The first channel of a decoded OGG Vorbis file, -1..1; empty when it cannot be read.
std::vector<float> decode(const fs::path& file, long& rate) {
    OggVorbis_File vf;
    std::vector<float> out;
    if (ov_fopen(file.string().c_str(), &vf) != 0) return out;
    rate = ov_info(&vf, -1)->rate;
    for (;;) {
        float** pcm = nullptr;
        int section = 0;
        const long n = ov_read_float(&vf, &pcm, 4096, &section);
        if (n <= 0) break;
        out.insert(out.end(), pcm[0], pcm[0] + n);
    }
    ov_clear(&vf);
    return out;
}
}  // namespace

TEST(SoundGenTest, TheCommittedSoundsAndMusicAreWhatTheToolMakes) {
    topple::testing::ScratchDir dir;
    const std::string command = std::string(TOPPLE_SOUNDGEN) + " " + dir.str() + " > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    int compared = 0;
    for (const char* folder : {"sounds", "music"})
        for (const auto& made : fs::directory_iterator(dir / folder)) {
            const fs::path committed = assets / folder / made.path().filename();
            SCOPED_TRACE(committed.string());
            ASSERT_TRUE(fs::exists(committed)) << "run build/<preset>/soundgen to write it";
            EXPECT_TRUE(fileBytes(committed) == fileBytes(made.path()))
                << "differs from a fresh run: run build/<preset>/soundgen to make it again";
            ++compared;
        }
    EXPECT_EQ(compared, 12) << "ten effects and two themes";
}

TEST(SoundGenTest, EachThemeLastsOverAMinuteAndLoopsWithoutAJump) {
    for (const char* theme : {"menu", "stage"}) {
        SCOPED_TRACE(theme);
        long rate = 0;
        const std::vector<float> s = decode(assets / "music" / (std::string(theme) + ".ogg"), rate);
        ASSERT_GT(rate, 0);
        const double seconds = static_cast<double>(s.size()) / static_cast<double>(rate);
        EXPECT_GE(seconds, 60.0);
        EXPECT_LE(seconds, 120.0);
        // Where the end runs into the start the step is one like any other in the theme: no click.
        std::vector<float> steps(s.size() - 1);
        for (std::size_t i = 0; i + 1 < s.size(); ++i) steps[i] = std::abs(s[i + 1] - s[i]);
        std::nth_element(steps.begin(), steps.begin() + static_cast<long>(steps.size() * 99 / 100),
                         steps.end());
        const float usual = steps[steps.size() * 99 / 100];
        EXPECT_LE(std::abs(s.front() - s.back()), usual);
        // And the theme is heard: not silence, not clipped.
        const float peak =
            *std::max_element(s.begin(), s.end(), [](float a, float b) { return std::abs(a) < std::abs(b); });
        EXPECT_GT(std::abs(peak), 0.3f);
        EXPECT_LT(std::abs(peak), 1.0f);
    }
}
