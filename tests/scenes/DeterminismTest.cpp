// Same seed and same input, same run: a headless level play that knocks a building down ends
// with the same placement of every piece, to the bit.
#include <gtest/gtest.h>

#include <cstring>

#include "support/LevelRun.h"

using topple::test::LevelRun;

namespace {
// FNV-1a over the raw bits of every piece's position and rotation, in placement order.
std::uint64_t hashPieces(topple::manager& level) {
    std::uint64_t h = 1469598103934665603ULL;
    auto mix = [&](const void* data, size_t n) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) h = (h ^ bytes[i]) * 1099511628211ULL;
    };
    for (const auto& placed : level.placedBuildings())
        for (const platform::Transform* piece : placed.copy->transform().children()) {
            const platform::Vector3 p = piece->position();
            const platform::Quaternion q = piece->rotation();
            mix(&p, sizeof p);
            mix(&q, sizeof q);
        }
    return h;
}

std::uint64_t playTwoShots() {
    LevelRun run(3, /*seed=*/7);
    const auto& building = run.level().placedBuildings().at(0);
    for (const platform::Vector3 offset : {platform::Vector3(-4, 5, -5), platform::Vector3(2, 10, -5)}) {
        run.pointAt(building.copy->transform().position() + offset);
        run.release();
        run.runGameSeconds(1.6);
    }
    run.runGameSeconds(4);
    EXPECT_GT(topple::manager::instance->session->recordedPieces().size(),
              0u);  // the shots did knock pieces down
    return hashPieces(run.level());
}
}  // namespace

TEST(DeterminismTest, TheSameSeedAndInputGiveTheSameCollapse) {
    const std::uint64_t first = playTwoShots();
    const std::uint64_t second = playTwoShots();
    EXPECT_EQ(first, second);
}
