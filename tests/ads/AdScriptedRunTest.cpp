// The program itself, scripted: stage 0 played badly (every shot into the sky), the watch-video
// button on the out-of-shots panel, the video waited out and closed. The report shows 5 more
// shots and the panel gone, and a second run with the same input reports exactly the same.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "support/RunProgram.h"

namespace topple::test {
namespace {

std::string missEveryShotThenWatch() {
    std::ostringstream in;
    for (int shot = 0; shot < 4; ++shot) {
        const int f = 30 + 110 * shot;  // the fire gate reopens after 1.5 s of game time
        in << "{\"frame\": " << f << ", \"aim\": [-90, 70, -127.9]}\n"
           << "{\"frame\": " << f + 1 << ", \"press\": true}\n"
           << "{\"frame\": " << f + 2 << ", \"release\": true}\n";
    }
    in << "{\"frame\": 1000, \"click\": \"Canvas/BulletEnd/Panel/WatchVideoButton\"}\n"
       << "{\"frame\": 1340, \"click\": \"AdService/Video/Close\"}\n";
    return in.str();
}

nlohmann::json run(const TempDir& dir, const std::string& name) {
    const std::string input = dir.str() + "/misses.jsonl", report = dir.str() + "/" + name + ".json";
    std::ofstream(input) << missEveryShotThenWatch();
    const std::string data = dir.str() + "/" + name;
    EXPECT_EQ(runTopple("--headless --stage 0 --seed 3 --frames 1400 --input " + input + " --data-dir " +
                        data + " --report " + report)
                  .exitCode,
              0);
    std::ifstream in(report);
    return nlohmann::json::parse(in, nullptr, false);
}

TEST(AdScriptedRunTest, MissingEveryShotThenWatchingTheVideoEndsWithFiveShotsAndThePanelHidden) {
    TempDir dir;
    const nlohmann::json first = run(dir, "first");
    ASSERT_TRUE(first.is_object());
    const auto& level = first["level"];
    EXPECT_EQ(level["starcount"], 4);
    EXPECT_EQ(level["recorded"], 0) << "a shot was meant to miss";
    EXPECT_EQ(level["leftBullets"], 5);
    EXPECT_EQ(level["outOfShotsPanel"], false);
    EXPECT_EQ(level["complete"], false);
    const auto& ads = first["ads"];
    EXPECT_EQ(ads["shows"], 1);
    EXPECT_EQ(ads["rewards"], 1);
    EXPECT_EQ(ads["initialisations"], 2);
    int closedWatched = 0;
    for (const auto& e : ads["history"]) closedWatched += e["event"] == "closed" && e["watched"] == true;
    EXPECT_EQ(closedWatched, 1);

    // The worker's timing follows the frames: the same seed and input give the same report.
    const nlohmann::json second = run(dir, "second");
    EXPECT_EQ(first["ads"], second["ads"]);
    EXPECT_EQ(first["level"], second["level"]);
    EXPECT_EQ(first["log"], second["log"]);
}

}  // namespace
}  // namespace topple::test
