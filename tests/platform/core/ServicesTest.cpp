// A run's services: installed by their owner for as long as it holds them, found by type, and
// never made behind its back.
#include "platform/core/Services.h"

#include <gtest/gtest.h>

#include "platform/core/Application.h"
#include "platform/core/Installed.h"
#include "platform/services/AnalyticsLog.h"
#include "platform/services/GamesService.h"
#include "platform/storage/ProgressStore.h"

using namespace platform;

TEST(Services, AServiceIsTheRunsWhileItsOwnerHoldsItAndGoneAfter) {
    Application app;
    EXPECT_EQ(app.services().find<ProgressStore>(), nullptr);
    {
        Installed<ProgressStore> first(app, ProgressStore::openInMemory());
        EXPECT_EQ(&ProgressStore::current(), first.get());
        ProgressStore::current().setInt("PlayLevel", 3);

        // A later install takes over; the earlier owner letting go leaves it in place.
        Installed<ProgressStore> second(app, ProgressStore::openInMemory());
        EXPECT_EQ(&ProgressStore::current(), second.get());
        first.reset();
        EXPECT_EQ(&ProgressStore::current(), second.get());
        EXPECT_EQ(ProgressStore::current().getInt("PlayLevel"), 0);

        // Moving the ownership keeps the install; the moved-from holder removes nothing.
        Installed<ProgressStore> moved = std::move(second);
        second.reset();
        EXPECT_EQ(&ProgressStore::current(), moved.get());
    }
    EXPECT_EQ(app.services().find<ProgressStore>(), nullptr);
}

TEST(Services, ANullServiceInstallsNothing) {
    Application app;
    Installed<GamesService> none(app, nullptr);
    EXPECT_FALSE(none);
    EXPECT_EQ(app.services().find<GamesService>(), nullptr);
}

// Asking for a service the run never installed is a set-up fault: it stops at once and says
// which service and what to do, instead of handing out a twin that forgets the player's data.
TEST(ServicesDeathTest, AskingForAServiceNoneInstalledStopsWithALineNamingIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(ProgressStore::current(), "no progress store is installed");
    EXPECT_DEATH(
        {
            Application app;
            AnalyticsLog::current();
        },
        "no analytics log is installed in this application");
    EXPECT_DEATH(
        {
            Application app;
            Installed<ProgressStore> store(app, ProgressStore::openInMemory());
            GamesService::current();
        },
        "no games service is installed");
}
