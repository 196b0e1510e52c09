// The game's behaviour held fixed across commits: scripted plays of a few chosen stages must end
// with the world hashes written here. A change that moves a single piece fails this test; if the
// change means to alter the game (tuning, physics, buildings), update the constant in the same
// commit and say so in its message.
#include <gtest/gtest.h>

#include "platform/core/Application.h"
#include "platform/physics/WorldHash.h"
#include "support/LevelRun.h"

using platform::Vector3;

namespace topple::test {
namespace {
struct GoldenPlay {
    int stage;
    std::uint64_t hash;
};

// Update with care: see the comment at the top of the file.
constexpr GoldenPlay goldenPlays[] = {
    {2, 0x4523afb0182b6309ULL},
    {11, 0xdb8e2a79f79cc466ULL},
    {332, 0x8fd48f2cc43c46edULL},
};

// Three shots at each counted building in turn, low, middle and high on its near face, then
// the rubble let fall for a while.
std::uint64_t playScripted(int stage) {
    LevelRun run(stage, /*seed=*/12345);
    const auto& buildings = run.level().placedBuildings();
    int shot = 0;
    for (const Vector3 offset : {Vector3(0, 2, -4), Vector3(-2, 6, -4), Vector3(2, 11, -4)}) {
        const auto& target = buildings.at(static_cast<std::size_t>(shot++) % buildings.size());
        run.pointAt(target.copy->transform().position() + offset);
        run.release();
        run.runGameSeconds(1.6);
    }
    run.runGameSeconds(4);
    return platform::worldHash(run.app().activeScene());
}
}  // namespace

TEST(GoldenHashTest, ScriptedPlaysOfChosenStagesEndWithTheRecordedWorld) {
    for (const auto& golden : goldenPlays) {
        const std::uint64_t hash = playScripted(golden.stage);
        EXPECT_EQ(hash, golden.hash)
            << "stage " << golden.stage << " now ends with world hash 0x" << std::hex << hash
            << "ULL: if the game is meant to play differently now, put that in goldenPlays";
    }
}

}  // namespace topple::test
