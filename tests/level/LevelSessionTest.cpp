// The level session on its own: each writer changes its value and tells the subscribers once.
#include "level/LevelSession.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

using topple::LevelSession;
using Change = LevelSession::Change;

TEST(LevelSessionTest, EachWriterChangesItsValueAndTellsTheSubscribers) {
    LevelSession session;
    std::vector<Change> told;
    session.subscribe([&](Change c) { told.push_back(c); });
    EXPECT_FALSE(session.begun());
    // Before any award the value is -1, which keeps "not awarded yet" apart from a real count of
    // stars.
    EXPECT_EQ(session.stars(), -1);

    session.begin(12, 4);
    EXPECT_TRUE(session.begun());
    EXPECT_EQ(session.stage(), 12);
    EXPECT_EQ(session.shotsLeft(), 4);
    // Comparing whole vectors checks the order and the number of calls as well: the stage is told
    // before the shots, each once.
    EXPECT_EQ(told, (std::vector<Change>{Change::Stage, Change::Shots}));

    told.clear();
    session.fireShot();
    session.grantShots(5);
    // Four shots, less the one fired, plus five granted make 8. The grant leaves the count of
    // fired shots at 1.
    EXPECT_EQ(session.shotsLeft(), 8);
    EXPECT_EQ(session.shotsFired(), 1);
    // The shot tells Shots once, and the grant tells Shots and then ShotsGranted.
    EXPECT_EQ(told, (std::vector<Change>{Change::Shots, Change::Shots, Change::ShotsGranted}));

    told.clear();
    session.setThreshold(3);
    session.setThreshold(3);  // unchanged: nothing to tell
    EXPECT_EQ(told, (std::vector<Change>{Change::Threshold}));

    told.clear();
    session.raiseShotFlag({1, 2, 3});
    EXPECT_TRUE(session.shotFlag());
    EXPECT_EQ(session.impactPoint(), platform::Vector3(1, 2, 3));
    session.lowerShotFlag();
    EXPECT_FALSE(session.shotFlag());
    EXPECT_EQ(session.impactPoint(), platform::Vector3(1, 2, 3));  // the point stays for whoever looks later
    session.awardStars(2);
    EXPECT_EQ(session.stars(), 2);
    EXPECT_EQ(told, (std::vector<Change>{Change::ShotFlag, Change::ShotFlag, Change::Stars}));
}

TEST(LevelSessionTest, APieceIsRecordedOnceAndEveryContactMayAskForACheck) {
    platform::Scene scene("pieces", false);
    platform::GameObject& a = scene.createObject("a");
    platform::GameObject& b = scene.createObject("b");
    LevelSession session;
    int recorded = 0, asked = 0;
    session.subscribe([&](Change c) {
        // The comparison adds 1 when it is true and 0 when it is false, so each counter follows
        // one kind of change.
        recorded += c == Change::PieceRecorded;
        asked += c == Change::CheckAsked;
    });
    EXPECT_TRUE(session.recordPiece(a));
    // A repeated piece is refused and tells nobody, which is why three calls end with two pieces
    // and two notices.
    EXPECT_FALSE(session.recordPiece(a));
    EXPECT_TRUE(session.recordPiece(b));
    session.askCompletionCheck();
    EXPECT_EQ(session.recordedCount(), 2);
    // Pieces are kept as pointers to the scene's own objects, in the order they were recorded.
    EXPECT_EQ(session.recordedPieces(), (std::vector<platform::GameObject*>{&a, &b}));
    EXPECT_EQ(recorded, 2);
    EXPECT_EQ(asked, 1);
}
