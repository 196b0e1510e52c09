// RelayAim stands the impact relay a few metres back from the newest strike, looking at the piece
// still standing nearest to it (else along the shot), and leaves it alone until the next strike.
#include "destruction/RelayAim.h"

#include <gtest/gtest.h>

#include "destruction/checkTrigger.h"
#include "platform/fracture/FractureFixture.h"

using namespace platform;

namespace {
struct Relay {
    fracture_test::FractureScene s;
    topple::checkTrigger* ball = nullptr;
    topple::RelayAim* aim = nullptr;
    FracturedBuilding* wall = nullptr;

    Relay() {
        wall = &s.place(fracture_test::wall(5, 3));  // bricks of 1 m, front face at z = -0.5
        GameObject& muzzle = s.scene().createObject("muzzle");
        muzzle.transform().setPosition({-20, 2, -30});
        ball = &s.scene().createObject("ball").addComponent<topple::checkTrigger>();
        GameObject& relay = s.scene().createObject("relay");
        aim = &relay.addComponent<topple::RelayAim>();
        aim->muzzle = &muzzle.transform();
        s.app.runFrame();  // starts: the ball publishes itself
    }
    void strikeAt(const Vector3& p) {
        ball->pos = p;
        s.app.runFrame();
    }
    Vector3 position() const { return aim->transform().position(); }
    Vector3 forward() const { return aim->transform().forward(); }
};
}  // namespace

TEST(RelayAimTest, TheRelayLooksFromJustBackAtThePieceTheBallTouchedOrElseAlongTheShot) {
    struct Case {
        const char* name;
        Vector3 strike;
        Vector3 lookedAt;  // the point the relay's forward line must pass through
    };
    const Case cases[] = {
        // In front of the middle brick of the bottom row (centre (0, 0.5, 0)).
        {"touching a brick", {0.2f, 0.6f, -1.2f}, {0, 0.5f, 0}},
        // Above the wall, out of reach of every brick: the shot's own line from the muzzle.
        {"out of reach", {0, 9, -1}, {0, 9, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Relay r;
        ASSERT_EQ(topple::checkTrigger::instance.get(), r.ball);
        r.strikeAt(c.strike);
        const Vector3 look = c.lookedAt - r.position();
        EXPECT_NEAR(glm::dot(glm::normalize(look), r.forward()), 1.0f, 1e-3f);
        EXPECT_NEAR(glm::length(c.strike - r.position()), r.aim->standOff, 1e-3f)
            << "stands back from the strike";
        if (std::string(c.name) == "out of reach") {
            const Vector3 shot = glm::normalize(c.strike - r.aim->muzzle->position());
            EXPECT_NEAR(glm::dot(shot, r.forward()), 1.0f, 1e-3f);
        }
    }
}

TEST(RelayAimTest, EachStrikeMovesTheRelayOnceAndNoBallLeavesItWhereItIs) {
    {
        Relay r;
        r.aim->transform().setPosition({7, 7, 7});
        r.s.scene().destroy(r.ball->gameObject());
        r.s.app.runFrames(2);
        ASSERT_EQ(topple::checkTrigger::instance.get(), nullptr);
        EXPECT_EQ(r.position(), Vector3(7, 7, 7)) << "no ball, no strike";
    }
    Relay r;
    r.strikeAt({0.2f, 0.6f, -1.2f});
    const Vector3 placed = r.position();
    r.aim->transform().setPosition({7, 7, 7});  // moved by someone else
    r.s.app.runFrames(3);
    EXPECT_EQ(r.position(), Vector3(7, 7, 7)) << "the same strike is not looked up again";
    r.strikeAt({0.1f, 1.6f, -1.2f});
    EXPECT_NE(r.position(), Vector3(7, 7, 7));
    EXPECT_NE(r.position(), placed);
}
