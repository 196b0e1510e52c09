// Feedback on a shot is drawn and heard only: the same shots give the same level results and the
// same world with it and without it, while with it the picture shakes on each strike, pushes in on
// a big collapse, and the stars arrive one at a time, each with its chime.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "destruction/ShotFeedback.h"
#include "platform/audio/AudioSystem.h"
#include "platform/physics/WorldHash.h"
#include "scenes/LevelReport.h"
#include "support/LevelRun.h"

using namespace topple;
using platform::Vector3;
using topple::test::LevelRun;

namespace {
struct Outcome {
    nlohmann::json level;
    std::uint64_t hash = 0;
    float shake = 0, push = 0;
    std::vector<int> starsSeen;  // stars lit on the panel, each time the count changed
    int chimes = 0;
};

Outcome play(bool feedback) {
    LevelRun run(3, /*seed=*/7);
    auto* effects = platform::SceneManager::activeScene().findObjectOfType<ShotFeedback>();
    EXPECT_TRUE(effects);
    effects->setEnabled(feedback);
    Outcome out;
    const Vector3 building = run.level().placedBuildings().front().copy->transform().position();
    for (const Vector3 offset : {Vector3(0, 2, -4), Vector3(-2, 5, -4), Vector3(2, 8, -4)}) {
        if (run.level().isComplete()) break;
        run.pointAt(building + offset);
        run.release();
        for (int frame = 0; frame < 100; ++frame) {
            run.app().runFrame();
            out.shake = std::max(out.shake, effects->shakeLeft());
            out.push = std::max(out.push, effects->pushLeft());
        }
    }
    EXPECT_TRUE(run.level().isComplete());
    // The panel opens 2 s of game time after the completion; the stars follow it.
    platform::GameObject* stars = run.level().Starparent;
    for (int frame = 0; frame < 400; ++frame) {
        run.app().runFrame();
        int lit = 0;
        for (int k = 0; k < stars->transform().childCount(); ++k)
            lit += stars->transform().child(k)->gameObject().activeSelf();
        if (run.level().levelCompletionPanal->activeSelf() &&
            (out.starsSeen.empty() || out.starsSeen.back() != lit))
            out.starsSeen.push_back(lit);
    }
    const auto& played = run.app().system<platform::AudioSystem>()->played();
    out.chimes = static_cast<int>(
        std::count_if(played.begin(), played.end(), [](const auto& s) { return s.clip == "star"; }));
    out.level = levelReport();
    out.hash = platform::worldHash(run.app().activeScene());
    return out;
}
}  // namespace

TEST(ShotFeedbackTest, FeedbackChangesNothingRecordedAndTheStarsArriveOneByOne) {
    const Outcome plain = play(false);
    const Outcome felt = play(true);
    EXPECT_EQ(felt.level, plain.level);
    EXPECT_EQ(felt.hash, plain.hash);

    EXPECT_GT(felt.shake, 0.0f) << "a strike shakes the picture";
    EXPECT_GT(felt.push, 0.0f) << "the collapse pushes the view in";
    const int stars = felt.level.value("stars", 0);
    ASSERT_GT(stars, 0);
    std::vector<int> oneByOne;
    for (int k = 1; k <= stars; ++k) oneByOne.push_back(k);
    EXPECT_EQ(felt.starsSeen, oneByOne) << "the first star comes with the panel, the others one at a time";
    EXPECT_EQ(felt.chimes, stars);
    EXPECT_EQ(plain.chimes, 0);
}
