// The ground's recorder alone with a session: each building piece that lands is recorded once,
// retagged and moved to the rubble layer; every contact of a piece asks for a completion check.
#include "destruction/completionCollision.h"

#include <gtest/gtest.h>

#include <memory>

#include "level/LevelSession.h"
#include "platform/core/Application.h"
#include "platform/core/SceneManager.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

using namespace platform;
using topple::completionCollision;
using topple::LevelSession;

// Two tagged boxes and an untagged one fall on the same ground. The session's own count, the
// notices it sends and the state left on each box are then checked against one another.
TEST(completionCollisionTest, EachLandedPieceIsRecordedOnceAndEveryContactAsksForACheck) {
    Application app;
    app.addSystem(std::make_unique<PhysicsWorld>());
    LevelSession session;
    int recorded = 0, asked = 0;
    // Subscribing before the scene starts means no notice is missed. Each comparison adds 1 when
    // the change is of that kind and 0 otherwise.
    session.subscribe([&](LevelSession::Change c) {
        recorded += c == LevelSession::Change::PieceRecorded;
        asked += c == LevelSession::Change::CheckAsked;
    });
    GameObject *first = nullptr, *second = nullptr, *stone = nullptr;
    // The builder captures locals by reference and fills in the three pointers, which stay null
    // until the scene has been built.
    SceneManager::registerScene("Ground", [&](Scene& scene) {
        GameObject& ground = scene.createObject("Ground");
        // The ground's top face lies at y = 1 and a dropped box starts with its underside at 3.5,
        // so each falls 2.5 before its first contact.
        ground.addComponent<BoxCollider>(Vector3(200, 2, 200));
        ground.addComponent<completionCollision>().session = &session;
        // The boxes start 10 apart and are 1 wide, which leaves gaps of 9, so each lands on the
        // ground and not on another box.
        auto drop = [&](const char* name, float x, const char* tag) {
            GameObject& o = scene.createObject(name);
            o.transform().setPosition({x, 4, 0});
            if (tag) o.setTag(tag);
            o.addComponent<BoxCollider>(Vector3(1));
            o.addComponent<Rigidbody>().setMass(50.0f);
            return &o;
        };
        first = drop("first", -10, "Bullet");
        second = drop("second", 10, "Bullet");
        stone = drop("stone", 0, nullptr);  // not a building piece
    });
    ASSERT_TRUE(app.start("Ground"));
    app.runGameSeconds(3);  // the pieces land, bounce and lie still
    EXPECT_EQ(session.recordedCount(), 2);
    // One notice per piece: a bounce that touches the ground again must not raise this past 2.
    EXPECT_EQ(recorded, 2);
    // Only a lower bound holds here, since the number of contacts depends on how the pieces
    // bounce.
    EXPECT_GE(asked, 2);
    for (GameObject* piece : {first, second}) {
        EXPECT_TRUE(piece->compareTag("floor"));
        EXPECT_EQ(piece->layer(), completionCollision::rubbleLayer);
        // A recorded piece records what lands on it in turn, for the same session.
        auto* heap = piece->getComponent<completionCollision>();
        ASSERT_NE(heap, nullptr);
        EXPECT_EQ(heap->session, &session);
    }
    EXPECT_FALSE(stone->compareTag("floor"));
    // The untagged box keeps the default layer 0, so landing alone does not turn an object into
    // rubble.
    EXPECT_EQ(stone->layer(), 0);
}

// The same kind of drop with the recorder's session left unset: the piece must land and keep its
// tag, where the test above sees it become "floor".
TEST(completionCollisionTest, WithoutASessionNothingIsRecorded) {
    Application app;
    app.addSystem(std::make_unique<PhysicsWorld>());
    GameObject* piece = nullptr;
    SceneManager::registerScene("Ground", [&](Scene& scene) {
        scene.createObject("Ground").addComponent<BoxCollider>(Vector3(200, 2, 200));
        scene.find("Ground")->addComponent<completionCollision>();
        piece = &scene.createObject("piece");
        piece->transform().setPosition({0, 4, 0});
        piece->setTag("Bullet");
        piece->addComponent<BoxCollider>(Vector3(1));
        piece->addComponent<Rigidbody>();
    });
    ASSERT_TRUE(app.start("Ground"));
    app.runGameSeconds(2);
    EXPECT_TRUE(piece->compareTag("Bullet"));
}
