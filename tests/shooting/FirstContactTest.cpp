// What each ball meets first, as the level session records it and the run report shows it, and
// the cannon kept clear: rubble fallen onto it never stops a shot near the muzzle.
#include <gtest/gtest.h>

#include <string>

#include "level/LevelSession.h"
#include "scenes/LevelReport.h"
#include "shooting/BallPath.h"
#include "support/LevelRun.h"

using namespace topple;
using platform::Vector3;
using topple::test::LevelRun;
using Kind = LevelSession::FirstContact::Kind;

namespace {
// Fires at a world point once the gate is open and lets the ball fly until it has met something.
const LevelSession::Shot& shootAt(LevelRun& run, const Vector3& target) {
    run.pointAt(target);
    run.release();
    const LevelSession& session = run.session();
    const size_t shot = session.shots().size() - 1;
    for (int frame = 0; frame < 150 && !session.shots()[shot].firstContact; ++frame) run.app().runFrame();
    run.runGameSeconds(1.5);  // the gate opens again
    return session.shots()[shot];
}

std::string describe(const LevelSession::Shot& s) {
    if (!s.firstContact) return "met nothing";
    const auto& c = *s.firstContact;
    return std::string("met ") + LevelSession::kindName(c.kind) + " " + std::to_string(c.distance) +
           " m out at (" + std::to_string(c.point.x) + ", " + std::to_string(c.point.y) + ")";
}
}  // namespace

// The player of stage 333: the near factory first, low and high, until its rubble lies on the
// cannon, then low shots at the three far buildings over the heap. No ball is stopped by rubble
// within 8 m of the muzzle; the factory, whose near wall stands a metre from it, may still be met.
TEST(FirstContactTest, RubbleOnTheCannonNeverStopsAShotNearTheMuzzle) {
    LevelRun run(333);
    run.runGameSeconds(0.5);
    const auto& buildings = run.level().placedBuildings();
    ASSERT_EQ(buildings.size(), 4u);
    const Vector3 near = buildings[0].copy->transform().position();
    // Low and high on its near half, until it has come down.
    for (const Vector3 offset : {Vector3(-6, 2, -4), Vector3(-6, 9, -4), Vector3(-2, 4, -4),
                                 Vector3(-7, 16, -4), Vector3(2, 3, -4), Vector3(-5, 22, -4)}) {
        const auto& s = shootAt(run, near + offset);
        SCOPED_TRACE("near shot " + describe(s));
        ASSERT_TRUE(s.firstContact);
        if (s.firstContact->distance < BallPath::clearReach) {
            EXPECT_NE(s.firstContact->kind, Kind::Rubble);
        }
    }
    run.runGameSeconds(4);
    // The heap now lies between the cannon and the far buildings, and on the cannon's side.
    int rubbleNearCannon = 0;
    for (const platform::Transform* piece : buildings[0].copy->transform().children())
        if (BallPath::kindOf(piece->gameObject()) == Kind::Rubble &&
            glm::length(piece->position() - run.cannon().shootPoint->position()) < BallPath::clearReach)
            ++rubbleNearCannon;
    EXPECT_GT(rubbleNearCannon, 0) << "the factory's rubble reached the cannon";

    for (size_t far = 1; far < buildings.size(); ++far)
        for (const float height : {6.0f, 9.0f}) {
            const Vector3 target = buildings[far].copy->transform().position() + Vector3(-3, height, -4);
            const auto& s = shootAt(run, target);
            SCOPED_TRACE("far shot at building " + std::to_string(far) + ", " + describe(s));
            ASSERT_TRUE(s.firstContact);
            // Nearer than that, only what still stands of the factory, which stands that close.
            if (s.firstContact->distance < BallPath::clearReach) {
                EXPECT_EQ(s.firstContact->kind, Kind::Piece);
            }
        }

    // The run report carries each shot's first contact.
    const nlohmann::json report = levelReport();
    ASSERT_EQ(report["shots"].size(), run.session().shots().size());
    for (const auto& shot : report["shots"]) {
        const auto& contact = shot["firstContact"];
        ASSERT_TRUE(contact.contains("met")) << shot.dump();
        EXPECT_NE(contact["met"], "nothing");
        EXPECT_EQ(contact["point"].size(), 3u);
        EXPECT_GT(contact["t"].get<double>(), shot["t"].get<double>());
    }
}
