// The topple program as a player or a tester meets it on the command line.
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "support/RunProgram.h"

using topple::test::runTopple;
using topple::test::TempDir;

TEST(ProgramTest, CatalogueJsonListsBuildingsAndStagesWithSharedRecords) {
    const auto r = runTopple("catalogue --json");
    ASSERT_EQ(r.exitCode, 0);
    const auto j = nlohmann::json::parse(r.out);
    // The counts are fatal checks because the lines below index into a const array, where
    // nlohmann's operator[] does no bounds check: a shorter list would be undefined behaviour, not
    // a failed expectation.
    ASSERT_EQ(j["buildings"].size(), 54u);
    ASSERT_EQ(j["stages"].size(), 400u);
    // Stages are indexed from 0, so 326 is the 327th entry and 399 the last.
    const auto& s326 = j["stages"][326];
    EXPECT_EQ(s326["buildings"], nlohmann::json({0, 6, 12, 18}));
    EXPECT_EQ(s326["bulletNumber"], 36);
    // Two stages may point at one record: 21 and 44 must agree, while the neighbours 20 and 21
    // must differ, so a constant record for every stage would not pass.
    EXPECT_EQ(j["stages"][21]["record"], j["stages"][44]["record"]);
    EXPECT_NE(j["stages"][20]["record"], j["stages"][21]["record"]);
}

TEST(ProgramTest, PrefsSetGetAndListWorkOnTheDataDirectory) {
    TempDir dir;
    // The leading space lets the option be appended straight after any command below.
    const std::string d = " --data-dir " + dir.str();
    EXPECT_EQ(runTopple("prefs set PlayLevel 12 --int" + d).exitCode, 0);
    EXPECT_EQ(runTopple("prefs set SOUND_ON false" + d).exitCode, 0);
    EXPECT_EQ(runTopple("prefs get PlayLevel" + d).out, "12\n");
    const auto list = nlohmann::json::parse(runTopple("prefs list --json" + d).out);
    // Without --int, false is kept as text, so the listing gives the string "false" and not a JSON
    // boolean, while PlayLevel comes back as a number.
    EXPECT_EQ(list, nlohmann::json({{"PlayLevel", 12}, {"SOUND_ON", "false"}}));
    // Exit code 1 means the request was understood but the key is absent; a value that does not
    // fit its key, as further down, gives 2.
    EXPECT_EQ(runTopple("prefs get Missing" + d).exitCode, 1);
    // A key holding a number stays a number without --int, so the game still reads it.
    EXPECT_EQ(runTopple("prefs set PlayLevel 30" + d).exitCode, 0);
    EXPECT_EQ(nlohmann::json::parse(runTopple("prefs list --json" + d).out)["PlayLevel"], 30);
    EXPECT_EQ(runTopple("prefs set PlayLevel thirty" + d).exitCode, 2);
}

TEST(ProgramTest, BadArgumentsGiveAMessageAndANonZeroExit) {
    TempDir dir;
    const std::string d = " --data-dir " + dir.str();
    // Several values sit just past a limit. Stage 400 follows the last index, 399; 3000000000 is
    // above the signed 32-bit maximum of 2147483647; and 4294967297 is 2^32 + 1, which cut to 32
    // bits would become 1 and pass for a valid frame count.
    for (const std::string args :
         {"--stage 400 --headless", "--stage -1 --headless", "--size 12", "--size 600x", "--frames 0",
          "--no-such-option", "prefs set x 1.5 --int", "prefs set x 99999999999 --int",
          "--headless --frames 1 --scene NoSuchScene", "prefs", "--headless --frames 3000000000",
          "--headless --frames 4294967297", "--headless --seconds nan", "--headless --seconds inf",
          "--headless --seconds -1", "--headless --fullscreen --frames 1"}) {
        EXPECT_EQ(runTopple(args + d).exitCode, 2) << args;
    }
}

TEST(ProgramTest, HeadlessRunWritesTheReport) {
    TempDir dir;
    const std::string report = dir.str() + "/report.json";
    ASSERT_EQ(runTopple("--headless --frames 3 --stage 30 --data-dir " + dir.str() + " --report " + report)
                  .exitCode,
              0);
    std::ifstream in(report);
    const auto j = nlohmann::json::parse(in);
    for (const char* key : {"scenes", "log", "analytics", "games", "prefs"})
        EXPECT_TRUE(j.contains(key)) << key;
    // The stage given by --stage shows up in the report as the PlayLevel pref, though the new data
    // folder held no such value.
    EXPECT_EQ(j["prefs"]["PlayLevel"], 30);
}

TEST(ProgramTest, MalformedInputFileIsReportedAndTheRunGoesOn) {
    TempDir dir;
    const std::string input = dir.str() + "/input.jsonl";
    std::ofstream(input) << "{\"frame\": 1, \"pointer\": [10, 10]}\n{\"frame\": 2, \"press\": 1}\n";
    const std::string report = dir.str() + "/report.json";
    // The run goes on and reports, but exits 1: scripts can tell their input was not played.
    ASSERT_EQ(runTopple("--headless --frames 3 --input " + input + " --data-dir " + dir.str() + " --report " +
                        report)
                  .exitCode,
              1);
    std::ifstream in(report);
    const auto j = nlohmann::json::parse(in);
    int errors = 0;
    for (const auto& line : j["log"])
        if (line["level"] == "error") {
            ++errors;
            EXPECT_NE(line["text"].get<std::string>().find(input + ": line 2: \"press\" must be true"),
                      std::string::npos)
                << line["text"];
        }
    // Exactly one error: the valid first line must not be reported along with the second.
    EXPECT_EQ(errors, 1);
    // No effect played (the home screen's music may have begun).
    for (const auto& sound : j["sounds"]) EXPECT_FALSE(sound.contains("clip")) << sound;
}

TEST(ProgramTest, AHeadlessStageFiresTheScriptedShotsAndReportsThem) {
    TempDir dir;
    const std::string input = dir.str() + "/shots.jsonl", report = dir.str() + "/report.json";
    {
        // The inner block closes the stream, so the whole script is on disk before the run starts.
        std::ofstream out(input);
        // One aim at frame 5 serves both shots, each a press released two frames later. The second
        // release, at 132, leaves 68 of the 200 frames to run.
        out << R"({"frame": 5, "aim": [0, 0, -127.9]})"
            << "\n"
            << R"({"frame": 10, "press": true})"
            << "\n"
            << R"({"frame": 12, "release": true})"
            << "\n"
            << R"({"frame": 130, "press": true})"
            << "\n"
            << R"({"frame": 132, "release": true})"
            << "\n";
    }
    ASSERT_EQ(runTopple("--headless --scene MainScene --stage 0 --frames 200 --input " + input +
                        " --data-dir " + dir.str() + " --report " + report)
                  .exitCode,
              0);
    std::ifstream in(report);
    const auto j = nlohmann::json::parse(in);
    const auto& level = j["level"];
    EXPECT_EQ(level["stage"], 0);
    ASSERT_EQ(level["shots"].size(), 2u);
    EXPECT_EQ(level["starcount"], 2);
    EXPECT_EQ(level["leftBullets"], 2);
    EXPECT_EQ(level["buildings"][0]["number"], 3);
    EXPECT_EQ(level["buildings"][0]["anchor"], "buildingParent");
    // JSON numbers are parsed as doubles, so the height is narrowed to float and compared within a
    // few units in the last place.
    EXPECT_FLOAT_EQ(level["cannon"]["position"][1].get<float>(), 19.73428f);
    int fires = 0;
    // Counting the sounds checks the shots by a second route: each of the two must have played its
    // clip once.
    for (const auto& sound : j["sounds"])
        fires += sound.value("clip", "") == "fire";  // music lines have no clip
    EXPECT_EQ(fires, 2);
}
