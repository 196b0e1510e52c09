// Fractured buildings run for real: chunks on a floor in a Bullet world stepped by the frame loop,
// broken by strikes, by the chunk impact and by the support rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <set>

#include "platform/core/Log.h"
#include "platform/fracture/Fracture.h"
#include "platform/fracture/FractureFixture.h"
#include "platform/physics/Physics.h"

using namespace platform;
using fracture_test::FractureScene;
using fracture_test::wall;

namespace {
std::set<int> detachedIndices(const FracturedBuilding& b) {
    std::set<int> out;
    for (Chunk* c : b.chunks())
        if (!c->isAttached()) out.insert(c->index());
    return out;
}

// Notes, at the moment the game hears of its collision, whether the chunk it met was still attached.
class StrikeWitness : public Cloneable<StrikeWitness> {
  public:
    void onCollisionEnter(const Collision& c) override {
        if (const Chunk* chunk = c.gameObject->getComponent<Chunk>())
            attachedWhenHeard.push_back(chunk->isAttached());
    }
    std::vector<bool> attachedWhenHeard;
};
}  // namespace

TEST(Fracture, StandingBuildingStaysPutForTenSeconds) {
    FractureScene s;
    s.floor();
    FracturedBuilding& b = s.place(wall(6, 8));
    std::vector<Vector3> start;
    for (Chunk* c : b.chunks()) start.push_back(c->transform().position());
    s.simulate(10.0);
    EXPECT_EQ(b.attachedCount(), 48);
    for (Chunk* c : b.chunks()) {
        EXPECT_EQ(c->transform().position(), start[static_cast<size_t>(c->index())])
            << c->gameObject().name();
        EXPECT_TRUE(c->body()->isKinematic());
    }
    EXPECT_EQ(s.fracture.strikeCount(), 0u);
}

TEST(Fracture, ChunkRaycastFindsTheChunkOrItsParentsAndMissesElsewhere) {
    FractureScene s;
    s.floor();
    FracturedBuilding& b = s.place(wall(3, 2));
    // A sign on the front of the top middle brick: a collider of its own on a child object.
    Chunk& top = *b.chunks()[4];
    GameObject& sign = s.scene().createObject("sign", &top.transform());
    sign.transform().setPosition({0, 1.5f, -0.6f});
    sign.addComponent<BoxCollider>(Vector3(0.4f, 0.4f, 0.2f));
    s.staticBox("crate", {5, 0.5f, 0});
    s.steps(1);

    RaycastHit hit;
    Chunk* c = Fracture::chunkRaycast(Ray{{-1, 0.5f, -5}, {0, 0, 1}}, &hit);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->index(), 0);
    EXPECT_NEAR(hit.point.z, -0.5f, 0.05f);
    EXPECT_EQ(hit.gameObject, &c->gameObject());

    EXPECT_EQ(Fracture::chunkRaycast(Ray{{0, 1.5f, -5}, {0, 0, 1}}, &hit), &top);
    EXPECT_EQ(hit.gameObject, &sign);

    RaycastHit untouched;
    untouched.distance = -7;
    EXPECT_EQ(Fracture::chunkRaycast(Ray{{-1, 0.5f, -5}, {0, 0, -1}}, &untouched), nullptr);  // away from it
    EXPECT_EQ(Fracture::chunkRaycast(Ray{{5, 0.5f, -5}, {0, 0, 1}}, &untouched), nullptr);    // the crate
    EXPECT_EQ(Fracture::chunkRaycast(Ray{{0, 0.5f, 30}, {0, -1, 0}}, &untouched), nullptr);   // the floor
    EXPECT_FLOAT_EQ(untouched.distance, -7);
}

TEST(Fracture, ChunkImpactFreesTheChunksInItsRadiusAndPushesThemAway) {
    FractureScene s;
    s.floor();
    FracturedBuilding& b = s.place(wall(5, 4, 5000));  // too strong for its own flying bricks to break
    s.steps(1);
    const Vector3 point(0, 1.5f, -0.6f);  // 0.1 m in front of brick (row 1, col 2)
    Chunk& struck = *b.chunks()[7];
    Fracture::chunkImpact(struck, point, 800, 0.6f, true);

    // Within 0.6 m: the struck brick and its four side neighbours, not the diagonal ones. The
    // top middle brick still hangs on its side neighbours, so support drops nothing more.
    EXPECT_EQ(detachedIndices(b), (std::set<int>{2, 6, 7, 8, 12}));
    for (Chunk* c : b.chunks()) {
        EXPECT_EQ(c->body()->isKinematic(), c->isAttached());
        if (c->isAttached()) continue;
        const Vector3 v = c->body()->velocity();
        const Vector3 away = glm::normalize(c->transform().position() - point);
        EXPECT_NEAR(glm::length(v), 8.0f, 1e-3f) << c->gameObject().name();  // 800 N·s on 100 kg
        EXPECT_NEAR(glm::dot(glm::normalize(v), away), 1.0f, 1e-4f) << c->gameObject().name();
        EXPECT_EQ(c->gameObject().tag(), "Bullet");
    }
    // Struck again at once, as the relay does for a few frames: the freed chunks are free chunks
    // now and are pushed again; nothing more comes loose.
    const Vector3 before = struck.body()->velocity();
    Fracture::chunkImpact(struck, point, 800, 0.6f, true);
    EXPECT_NEAR(glm::length(struck.body()->velocity() - before), 8.0f, 1e-3f);
    EXPECT_EQ(b.attachedCount(), 15);

    s.simulate(2.0);
    // Thrown out of the back of the wall, and fallen.
    EXPECT_GT(b.chunks()[7]->transform().position().z, 1.0f);
    EXPECT_LT(b.chunks()[7]->transform().position().y, 1.0f);
    EXPECT_EQ(b.attachedCount(), 15);
}

TEST(Fracture, ChunkImpactPushesFreeChunksOnlyWhenAskedAndLeavesOtherBuildingsStanding) {
    struct Case {
        const char* name;
        bool includeFree;
        std::optional<float> freeForce;
        float freeSpeed;  // m/s the free 10 kg brick takes
    };
    for (const Case& c : {Case{"free chunks included", true, std::nullopt, 2.0f},
                          Case{"free chunks left alone", false, std::nullopt, 0.0f},
                          Case{"free chunks pushed with a force of their own", true, 50.0f, 5.0f}}) {
        SCOPED_TRACE(c.name);
        const bool includeFree = c.includeFree;
        FractureScene s;
        s.floor();
        FracturedBuilding& b = s.place(wall(5, 4));
        // Two one-brick buildings in front of the wall, both within the radius of the impact.
        FracturedBuilding& loose = s.place(wall(1, 1, 500, Vector3(0.4f), 10), {0, 1.8f, -1.2f});
        FracturedBuilding& other = s.place(wall(1, 1, 500, Vector3(0.4f), 10), {0, 0.7f, -1.2f});
        s.steps(1);
        Chunk& freeChunk = *loose.chunks()[0];
        ASSERT_TRUE(freeChunk.detach());
        const Vector3 point(0, 1.5f, -0.6f);
        Fracture::chunkImpact(*b.chunks()[7], point, 20, 0.6f, includeFree, ForceMode::Impulse, c.freeForce);
        // What the impact breaks off takes the impact's own force: 20 N·s on 100 kg.
        EXPECT_NEAR(glm::length(b.chunks()[7]->body()->velocity()), 0.2f, 1e-3f);
        const Vector3 v = freeChunk.body()->velocity();
        if (includeFree) {
            EXPECT_NEAR(glm::length(v), c.freeSpeed, 1e-3f);
            EXPECT_GT(glm::dot(v, freeChunk.transform().position() - point), 0.0f);
        } else {
            EXPECT_EQ(v, Vector3(0.0f));
        }
        EXPECT_TRUE(other.chunks()[0]->isAttached());
        EXPECT_EQ(b.attachedCount(), 15);
    }
}

TEST(Fracture, ChunkImpactRefusesBadArgumentsWithOneLine) {
    FractureScene s;
    FracturedBuilding& b = s.place(wall(2, 2));
    s.steps(1);
    Log::clear();
    Fracture::chunkImpact(*b.chunks()[0], {0, NAN, 0}, 1, 1);
    Fracture::chunkImpact(*b.chunks()[0], {0, 0, 0}, 1, -1);
    Fracture::chunkImpact(*b.chunks()[0], {0, 0, 0}, INFINITY, 1);
    Fracture::chunkImpact(*b.chunks()[0], {0, 0, 0}, 1, 1, true, ForceMode::Impulse, NAN);
    EXPECT_EQ(Log::lines().size(), 4u);
    EXPECT_EQ(b.attachedCount(), 4);
}

TEST(Fracture, HardStrikeBreaksTheWallNearTheContactInTheSameStepButASoftOneDoesNot) {
    struct Case {
        const char* name;
        float mass, speed;
        bool breaks;
    };
    for (const Case& k : {Case{"heavy fast ball", 50, 25, true}, Case{"light slow ball", 5, 3, false},
                          Case{"heavy slow ball", 50, 2, false}}) {
        SCOPED_TRACE(k.name);
        FractureScene s;
        s.floor();
        FracturedBuilding& b = s.place(wall(7, 4));  // strength 500 N·s
        GameObject& ball = s.ball({0, 1.5f, -3}, {0, 0, k.speed}, k.mass);
        StrikeWitness& witness = ball.addComponent<StrikeWitness>();
        s.simulate(0.6);
        const std::set<int> freed = detachedIndices(b);
        if (!k.breaks) {
            EXPECT_TRUE(freed.empty());
            EXPECT_EQ(s.fracture.strikeCount(), 0u);
            continue;
        }
        // The brick in the line of flight and its neighbours by the contact; the ends stand.
        EXPECT_TRUE(freed.count(10)) << "struck brick (row 1, col 3)";
        for (int i : {0, 7, 14, 21, 6, 13, 20, 27}) EXPECT_FALSE(freed.count(i)) << i;
        EXPECT_GE(s.fracture.strikeCount(), 1u);
        // The game hears of the contact after the strike has freed the brick.
        ASSERT_FALSE(witness.attachedWhenHeard.empty());
        EXPECT_FALSE(witness.attachedWhenHeard.front());
    }
}

TEST(Fracture, SupportDropsWhatNoLongerReachesTheGround) {
    struct Case {
        const char* name;
        std::vector<int> removed;
        int standing;
    };
    // A 3 x 3 wall: indices 0 1 2 on the ground, 3 4 5 above them, 6 7 8 on top.
    for (const Case& k :
         {Case{"one ground brick: its neighbours hold the rest", {0}, 8},
          Case{"the whole ground row", {0, 1, 2}, 0},
          Case{"the middle column: both halves still stand", {1, 4, 7}, 6},
          Case{"a column and its ground neighbour", {1, 4, 7, 0}, 3}, Case{"the middle row", {3, 4, 5}, 3}}) {
        SCOPED_TRACE(k.name);
        FractureScene s;
        s.floor();
        FracturedBuilding& b = s.place(wall(3, 3));
        s.steps(1);
        std::vector<float> heights;
        for (Chunk* c : b.chunks()) heights.push_back(c->transform().position().y);
        for (int i : k.removed) s.scene().destroy(b.chunks()[static_cast<size_t>(i)]->gameObject());
        s.steps(2);  // gone at the end of the frame, support checked before the next step
        EXPECT_EQ(b.attachedCount(), k.standing);
        EXPECT_FALSE(b.supportPending());
        s.simulate(2.0);
        for (Chunk* c : b.chunks()) {
            if (!c) continue;
            const float y0 = heights[static_cast<size_t>(c->index())];
            if (c->isAttached()) {
                EXPECT_EQ(c->transform().position().y, y0) << c->gameObject().name();
            } else {
                EXPECT_FALSE(c->body()->isKinematic());
                EXPECT_LT(c->transform().position().y, y0 - 0.9f)
                    << c->gameObject().name() << " should have fallen";
            }
        }
    }
}

TEST(Fracture, DetachingABrickRunsTheSupportRuleOnceAtTheStep) {
    FractureScene s;
    s.floor();
    FracturedBuilding& b = s.place(wall(1, 4));  // a column: everything rests on brick 0
    s.steps(1);
    EXPECT_TRUE(b.chunks()[0]->detach());
    EXPECT_FALSE(b.chunks()[0]->detach());  // already free
    EXPECT_TRUE(b.supportPending());
    EXPECT_EQ(b.attachedCount(), 3);
    s.steps(1);
    EXPECT_EQ(b.attachedCount(), 0);
    EXPECT_FALSE(b.supportPending());
}

TEST(Fracture, CopiesOfATemplateBreakIndependently) {
    FractureScene s;
    s.floor();
    GameObject& original = s.makeTemplate(wall(4, 3));
    FracturedBuilding& a = s.place(original, {-10, 0, 0});
    FracturedBuilding& b = s.place(original, {10, 0, 0});
    s.steps(1);
    for (Chunk* c : b.chunks()) EXPECT_EQ(&c->transform().parent()->gameObject(), &b.gameObject());
    EXPECT_EQ(b.chunks()[6]->transform().position(), Vector3(10.5f, 1.5f, 0));

    for (int i : {0, 1, 2, 3}) a.detach(i);
    s.simulate(1.0);
    EXPECT_EQ(a.attachedCount(), 0);
    EXPECT_EQ(b.attachedCount(), 12);
    for (Chunk* c : b.chunks()) EXPECT_TRUE(c->body()->isKinematic());
    const auto* t = original.getComponent<FracturedBuilding>();
    EXPECT_EQ(t->attachedCount(), 12);
    EXPECT_FALSE(t->supportPending());
    // A copy made after the first one broke starts whole.
    FracturedBuilding& c = s.place(original, {0, 0, 10});
    s.steps(1);
    EXPECT_EQ(c.attachedCount(), 12);
    EXPECT_EQ(c.strength(), 500);
    EXPECT_EQ(std::vector<int>(c.neighbours(5).begin(), c.neighbours(5).end()),
              (std::vector<int>{1, 4, 6, 9}));
}

TEST(Fracture, SameRunTwiceEndsInTheSamePlaces) {
    auto run = [] {
        FractureScene s;
        s.floor();
        FracturedBuilding& b = s.place(wall(6, 6));
        s.ball({0.3f, 2.2f, -4}, {0, 1, 24}, 60);
        s.simulate(1.0);
        Fracture::chunkImpact(*b.chunks()[13], {-1.5f, 2.5f, -0.6f}, 300, 1.0f, true);
        s.simulate(3.0);
        return std::pair{fracture_test::poseHash(b), fracture_test::detachedCount(b)};
    };
    const auto first = run();
    const auto second = run();
    EXPECT_GT(first.second, 5);  // the run did break something
    EXPECT_EQ(first, second);
}

// The break rule at its edge: the same strike, measured once, breaks a building a little weaker
// than its impulse and leaves one a little stronger standing. A rule that asks for more (twice
// the strength, say) or less than the impulse itself fails one side of the table.
TEST(Fracture, AStrikeBreaksJustBelowItsImpulseAndNotJustAbove) {
    const auto strike = [](float strength, float* peak) {
        FractureScene s;
        s.floor();
        FracturedBuilding& b = s.place(wall(7, 4, strength));
        s.ball({0, 1.5f, -3}, {0, 0, 25}, 50);
        float most = 0;
        s.world.addContactListener(
            [&](const std::vector<ContactReport>& contacts) {
                for (const ContactReport& r : contacts) most = std::max(most, r.impulse);
            },
            ContactFilter::Kinematic);
        s.simulate(0.6);
        if (peak) *peak = most;
        return fracture_test::detachedCount(b);
    };
    float impulse = 0;
    ASSERT_EQ(strike(1e9f, &impulse), 0);  // too strong to break: the strike's impulse, measured
    ASSERT_GT(impulse, 0.0f);
    struct Case {
        float share;  // of the measured impulse
        bool breaks;
    };
    for (const Case& c : {Case{0.55f, true}, Case{0.9f, true}, Case{1.1f, false}, Case{1.8f, false}}) {
        SCOPED_TRACE("strength " + std::to_string(c.share) + " of the impulse " + std::to_string(impulse));
        const int freed = strike(c.share * impulse, nullptr);
        if (c.breaks)
            EXPECT_GT(freed, 0);
        else
            EXPECT_EQ(freed, 0);
    }
}

// The load rule: what rested on a piece knocked out falls, however well it is bonded beside; a
// piece off the top drops nothing. predictFall foresees the same fall and changes nothing.
TEST(Fracture, TheLoadRuleDropsWhatRestedOnAFreedPieceAndPredictFallForeseesIt) {
    struct Case {
        const char* name;
        float share;
        std::vector<int> freed;
        int standing;
    };
    // A 3 x 3 wall: indices 0 1 2 on the ground, 3 4 5 above them, 6 7 8 on top.
    for (const Case& k : {Case{"a ground brick, load rule off: its neighbours hold the rest", 0, {0}, 8},
                          Case{"a ground brick: its column falls", 1, {0}, 6},
                          Case{"a middle brick: the one on it falls", 1, {4}, 7},
                          Case{"a top brick: nothing more", 1, {7}, 8},
                          Case{"half the supports must hold: one of one is not enough", 0.5f, {1}, 6}}) {
        SCOPED_TRACE(k.name);
        FractureScene s;
        s.floor();
        FracturedBuilding& b = s.place(wall(3, 3));
        b.setLoadShare(k.share);
        s.steps(1);
        EXPECT_EQ(b.predictFall(k.freed), 9 - k.standing);
        EXPECT_EQ(b.attachedCount(), 9);
        for (int i : k.freed) b.chunks()[static_cast<size_t>(i)]->detach();
        s.steps(1);
        EXPECT_EQ(b.attachedCount(), k.standing);
    }
    FractureScene s;
    FracturedBuilding& b = s.place(wall(2, 2));
    for (float bad : {-0.1f, 1.5f, std::numeric_limits<float>::quiet_NaN()}) b.setLoadShare(bad);
    EXPECT_EQ(b.loadShare(), 0.0f) << "refused";
}
