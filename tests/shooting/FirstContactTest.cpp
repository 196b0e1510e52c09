// What each ball meets first, as the level session records it and the run report shows it; the
// cannon kept clear (rubble fallen onto it never stops a shot near the muzzle); and the path shown
// while aiming, which ends where the ball will meet something first.
#include <gtest/gtest.h>

#include <string>

#include "level/LevelSession.h"
#include "scenes/LevelReport.h"
#include "shooting/AimPreview.h"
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

// The path shown while the pointer is down ends in a marker where the ball fired along it then
// meets something first, on a clear path and on one a building bars; the run report shows it.
TEST(FirstContactTest, TheAimPathEndsWhereTheBallFiredAlongItMeetsSomethingFirst) {
    enum Path { Clear, Blocked, Either };
    struct Aim {
        int stage;
        int building;  // the target's building, or -1: the offset is a world point
        Vector3 offset;
        Path path;
    };
    const Aim aims[] = {
        {0, 0, {-3, 4, -4}, Clear},         // the one building's face, from the high cannon
        {0, -1, {-10, 0, -127.9f}, Clear},  // the ground in front of it
        {333, 0, {7, 20, -4}, Either},      // the near factory's far stack
        {333, 1, {-3, 3, -4}, Blocked},     // low at the second building: the factory bars it
        {333, 3, {-3, 30, -4}, Either},     // high over everything at the far one
        {12, 0, {3, 8, -4}, Either},
    };
    for (const Aim& a : aims) {
        SCOPED_TRACE("stage " + std::to_string(a.stage) + " building " + std::to_string(a.building));
        LevelRun run(a.stage);
        run.runGameSeconds(0.5);
        const Vector3 target = a.building < 0 ? a.offset
                                              : run.level()
                                                        .placedBuildings()
                                                        .at(static_cast<size_t>(a.building))
                                                        .copy->transform()
                                                        .position() +
                                                    a.offset;
        run.pointAt(target);
        run.app().runFrames(5);  // the barrel turns to the aim
        const AimPreview* preview = run.cannon().preview;
        ASSERT_NE(preview, nullptr);
        EXPECT_FALSE(preview->showing()) << "no path before the pointer is down";
        run.input().pushButton(true);
        run.app().runFrame();
        ASSERT_TRUE(preview->showing());
        const auto drawn = preview->lastDrawn();
        ASSERT_TRUE(drawn && drawn->contact);
        EXPECT_GE(drawn->dots.size(), static_cast<size_t>(drawn->contact->t * 10.0f))
            << "a dot every two metres";
        if (a.path != Either) {
            EXPECT_EQ(drawn->blocked, a.path == Blocked);
        }
        const nlohmann::json shown = levelReport()["aimPreview"];
        EXPECT_TRUE(shown["showing"].get<bool>());
        EXPECT_EQ(shown["points"].size(), drawn->dots.size());
        EXPECT_EQ(shown["marker"]["met"], LevelSession::kindName(drawn->contact->kind));

        run.input().pushButton(false);
        run.app().runFrame();
        EXPECT_FALSE(preview->showing()) << "the shot takes the path away";
        ASSERT_EQ(run.session().shots().size(), 1u);
        for (int frame = 0; frame < 150 && !run.session().shots()[0].firstContact; ++frame)
            run.app().runFrame();
        const auto& met = run.session().shots()[0].firstContact;
        ASSERT_TRUE(met);
        EXPECT_EQ(met->kind, drawn->contact->kind);
        EXPECT_LT(glm::length(met->point - drawn->contact->point), 0.5f)
            << describe(run.session().shots()[0]) << ", the path ended on "
            << LevelSession::kindName(drawn->contact->kind) << " at (" << drawn->contact->point.x << ", "
            << drawn->contact->point.y << ")";
    }
}
