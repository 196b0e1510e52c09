// Replays: every level play is kept, plays back to the world it ended with, and a file that was
// edited, comes from another build or ends elsewhere is told apart.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "destruction/completionCollision.h"
#include "level/manager.h"
#include "platform/core/BuildId.h"
#include "platform/core/Hash.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/input/Replay.h"
#include "platform/ui/Text.h"
#include "scenes/ReplayPlayer.h"
#include "scenes/ReplayRecorder.h"
#include "scenes/WinWatch.h"
#include "support/LevelRun.h"
#include "support/RunProgram.h"

using platform::Replay;
using platform::Vector3;

namespace topple::test {
namespace {
namespace fs = std::filesystem;

// Two shots at the first building, aimed by offsets from its base, and the rubble let settle.
void shootTwice(LevelRun& run, Vector3 first, Vector3 second) {
    const Vector3 base = run.level().placedBuildings().at(0).copy->transform().position();
    for (const Vector3 offset : {first, second}) {
        run.pointAt(base + offset);
        run.release();
        run.runGameSeconds(1.6);
    }
    run.runGameSeconds(3);
}

// The plays of one run of stage 3: the first, and the stage played again in the same run, whose
// physics world has already held the first play's pieces. Copied out of the run's folder.
std::vector<fs::path> recordTwoPlays(const fs::path& keep) {
    LevelRun run(3, /*seed=*/7);
    shootTwice(run, {-4, 5, -5}, {2, 10, -5});
    EXPECT_GT(manager::instance->session->recordedPieces().size(), 0u) << "the shots knocked nothing down";
    platform::SceneManager::loadScene("MainScene");
    run.app().runFrame();
    run.app().runFrame();
    shootTwice(run, {3, 4, -5}, {-2, 8, -5});
    EXPECT_GT(manager::instance->session->recordedPieces().size(), 0u)
        << "the second play knocked nothing down";
    ReplayRecorder::current()->finish();
    std::vector<fs::path> kept;
    for (const fs::path& f : ReplayRecorder::current()->written()) {
        kept.push_back(keep / f.filename());
        fs::copy_file(f, kept.back());
    }
    return kept;
}

std::string readText(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeText(const fs::path& file, const std::string& text) {
    std::ofstream(file) << text;
}

class ReplayTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        keep_ = std::make_unique<TempDir>();
        plays_ = recordTwoPlays(keep_->path());
    }
    static void TearDownTestSuite() { keep_.reset(); }
    static std::unique_ptr<TempDir> keep_;
    static std::vector<fs::path> plays_;
};
std::unique_ptr<TempDir> ReplayTest::keep_;
std::vector<fs::path> ReplayTest::plays_;
}  // namespace

TEST_F(ReplayTest, EachLevelPlayOfARunPlaysBackToTheWorldItEndedWith) {
    ASSERT_EQ(plays_.size(), 2u);
    for (const fs::path& file : plays_) {
        std::string error;
        auto replay = ReplayPlayer::open(file, error);
        ASSERT_TRUE(replay) << file << ": " << error;
        EXPECT_TRUE(replay->fixedFrames);
        ReplayPlayer player(std::move(*replay));
        ASSERT_TRUE(player.start(error)) << error;
        player.playToEnd();
        EXPECT_GT(manager::instance->session->recordedPieces().size(), 0u)
            << file << ": the playback knocked nothing down";
        EXPECT_TRUE(player.matches()) << file << " ended elsewhere";
    }
}

TEST_F(ReplayTest, APlaybackThatEndsElsewhereIsCaught) {
    // A well-formed replay whose shot lands elsewhere: its digest is right, its world is not.
    std::string error;
    auto replay = Replay::load(plays_.at(0), error);
    ASSERT_TRUE(replay) << error;
    bool moved = false;
    for (auto& frame : replay->input.frames)
        for (auto& e : frame.events)
            if (!moved && e.kind == platform::InputEvent::Kind::Pointer) {
                e.value.x += 60;
                moved = true;
            }
    ASSERT_TRUE(moved);
    ReplayPlayer player(std::move(*replay));
    ASSERT_TRUE(player.start(error)) << error;
    player.playToEnd();
    EXPECT_FALSE(player.matches());
}

TEST_F(ReplayTest, RefusesFilesItCannotPlayTheSame) {
    const std::string original = readText(plays_.at(0));
    const auto resealed = [&](const std::function<void(nlohmann::json&)>& edit) {
        nlohmann::json j = nlohmann::json::parse(original);
        edit(j);
        j.erase("digest");
        j["digest"] = platform::toHex(Replay::digest(j));
        return j.dump();
    };
    std::string error;
    auto foreign = Replay::load(plays_.at(0), error);
    ASSERT_TRUE(foreign) << error;
    foreign->build = "0123456789abcdef";

    struct Case {
        const char* what;
        std::string content;
        const char* says;
    } cases[] = {
        {"a hand-edited number",
         [&] {
             std::string s = original;
             const auto at = s.find("\"p\",") + 4;
             s.insert(at, "1");
             return s;
         }(),
         "does not match its digest"},
        {"another build", foreign->toJson().dump(), "another build"},
        {"not JSON", "{\"format\": \"topple-replay\"", "not valid JSON"},
        {"not a replay", "[1, 2, 3]", "not a replay"},
        {"a field missing",
         [&] {
             nlohmann::json j = nlohmann::json::parse(original);
             j.erase("events");
             return j.dump();
         }(),
         "does not match its digest"},
        // Edits behind a digest made right: values a double holds but the game's floats and
        // buttons do not, which would play as something else than the file says.
        {"a pointer beyond a float", resealed([](nlohmann::json& j) {
             j["initialInput"].push_back({"p", 10.0, 2.5e80});
         }),
         "an input event must be"},
        {"a frame time beyond a float", resealed([](nlohmann::json& j) { j["clock"]["deltaTime"] = 1e80; }),
         "\"deltaTime\" must be a number"},
        {"a stage past an int", resealed([](nlohmann::json& j) { j["game"]["stage"] = 4294967301LL; }),
         "names no stage"},
        {"a button past an int", resealed([](nlohmann::json& j) {
             j["initialInput"].push_back({"b", 4294967296LL, true});
         }),
         "an input event must be"},
    };
    for (const auto& c : cases) {
        const fs::path file = keep_->path() / "case.replay.json";
        writeText(file, c.content);
        error.clear();
        EXPECT_FALSE(ReplayPlayer::open(file, error)) << c.what;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
    }
}

TEST(ReplayFolderTest, KeepsTheNewestReplaysAndNothingElseIsTouched) {
    LevelRun run(0);
    const fs::path folder = run.dataDir() / "replays";
    fs::create_directories(folder);
    for (int i = 0; i < ReplayRecorder::kept + 5; ++i)
        writeText(folder / ("20000101-000000-" + std::to_string(100 + i) + "-stage0.replay.json"), "{}");
    writeText(folder / "notes.txt", "mine");
    run.runGameSeconds(0.5);
    const auto file = ReplayRecorder::current()->finish();
    ASSERT_TRUE(file);
    int replays = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        replays += entry.path().string().ends_with(".replay.json") ? 1 : 0;
    EXPECT_EQ(replays, ReplayRecorder::kept);
    EXPECT_TRUE(fs::exists(*file));
    EXPECT_TRUE(fs::exists(folder / "notes.txt"));
    EXPECT_FALSE(fs::exists(folder / "20000101-000000-100-stage0.replay.json")) << "the oldest stays";
}

// A play in a real window, whose frames last what the clock measured, plays back headless.
TEST(ReplayProgramTest, AWindowPlayPlaysBackHeadlessAndAnEditedOneIsRefused) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display for a window run";
    TempDir dir;
    const fs::path script = dir / "shots.jsonl";
    writeText(script,
              "{\"frame\": 3, \"aim\": [12, 1.5, -123.9]}\n{\"frame\": 4, \"press\": true}\n"
              "{\"frame\": 5, \"release\": true}\n{\"frame\": 90, \"aim\": [16, 0.45, -127.9]}\n"
              "{\"frame\": 91, \"press\": true}\n{\"frame\": 92, \"release\": true}\n");
    const auto played =
        runTopple("--stage 11 --frames 360 --input " + script.string() + " --data-dir " + dir.str());
    ASSERT_EQ(played.exitCode, 0);
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir / "replays")) files.push_back(entry.path());
    ASSERT_EQ(files.size(), 1u);
    const nlohmann::json recorded = nlohmann::json::parse(readText(files[0]));
    EXPECT_EQ(recorded["fixedFrames"], false) << "a window frame lasts what was measured";

    const auto back = runTopple("replay --headless " + files[0].string());
    EXPECT_EQ(back.exitCode, 0);
    EXPECT_NE(back.out.find("the world ends as recorded"), std::string::npos) << back.out;

    std::string text = readText(files[0]);
    text.replace(text.find("\"frames\":"), 9, "\"frames\": ");
    text.insert(text.find("\"frames\": ") + 10, "1");
    writeText(files[0], text);
    EXPECT_EQ(runTopple("replay --headless " + files[0].string()).exitCode, 2);
}

}  // namespace topple::test

namespace topple::test {

// The completion panel's Watch control ends the play as a replay and has the run stop for it;
// the replay it names plays back to the world of the win. The win comes from shots alone, as
// anything but input would be missing from the replay.
TEST(ReplayWatchTest, WatchingTheStageJustWonKeepsItsReplayAndStopsTheRunForIt) {
    TempDir keep;
    fs::path kept;
    {
        LevelRun run(0, /*seed=*/3);
        const Vector3 base = run.level().placedBuildings().at(0).copy->transform().position();
        for (int shot = 0; shot < 6 && !run.level().levelCompletionPanal->activeSelf(); ++shot) {
            run.pointAt(base + Vector3(0, 1.5f + 2.0f * static_cast<float>(shot), -4));
            run.release();
            run.runGameSeconds(3);
        }
        ASSERT_TRUE(run.level().levelCompletionPanal->activeSelf()) << "the shots did not win stage 1";
        run.tap("Canvas/LevelCompletionPanal/Panel/WatchButton");
        EXPECT_TRUE(run.app().quitRequested());
        const auto& file = ReplayRecorder::current()->watchRequest();
        ASSERT_TRUE(file);
        kept = keep / file->filename();
        fs::copy_file(*file, kept);
    }
    std::string error;
    auto replay = ReplayPlayer::open(kept, error);
    ASSERT_TRUE(replay) << error;
    ReplayPlayer player(std::move(*replay));
    ASSERT_TRUE(player.start(error)) << error;
    player.playToEnd();
    EXPECT_TRUE(player.matches());
    EXPECT_TRUE(manager::instance->levelCompletionPanal->activeSelf()) << "the playback shows the win too";
}

// Watching a win shows it from its first shot until a moment after its pieces have come to rest,
// and the game then comes back to the completion panel of that same stage, with what the play
// earned, from which the same win can be watched again.
TEST(ReplayWatchTest, AWatchedWinStartsAtTheFirstShotAndComesBackToThatStagesCompletionPanel) {
    TempDir keep;
    fs::path kept;
    ShownCompletion won;
    {
        LevelRun run(0, /*seed=*/3);
        const Vector3 base = run.level().placedBuildings().at(0).copy->transform().position();
        run.runGameSeconds(2);  // the player looks before the first shot
        for (int shot = 0; shot < 6 && !run.level().levelCompletionPanal->activeSelf(); ++shot) {
            run.pointAt(base + Vector3(0, 1.5f + 2.0f * static_cast<float>(shot), -4));
            run.release();
            run.runGameSeconds(3);
        }
        ASSERT_TRUE(run.level().levelCompletionPanal->activeSelf()) << "the shots did not win stage 1";
        run.runGameSeconds(8);  // the player looks at the panel a while
        run.tap("Canvas/LevelCompletionPanal/Panel/WatchButton");
        ASSERT_TRUE(ReplayRecorder::current()->watchRequest());
        ASSERT_TRUE(ReplayRecorder::current()->watchedWin());
        won = *ReplayRecorder::current()->watchedWin();
        EXPECT_EQ(won.stage, 0);
        EXPECT_EQ(won.stars, run.level().starsAwarded());
        EXPECT_EQ(won.shots, run.session().shotsFired());
        kept = keep / won.replay.filename();
        fs::copy_file(won.replay, kept);
        won.replay = kept;
    }
    {
        std::string error;
        auto replay = ReplayPlayer::open(kept, error);
        ASSERT_TRUE(replay) << error;
        ReplayPlayer player(std::move(*replay));
        ASSERT_TRUE(player.start(error)) << error;
        WinWatch watch(player);
        while (!player.finished() && !watch.shotFired()) player.playFrame();
        // The frames skipped unseen are the looking before the first shot, and no more.
        const double firstShotAt = platform::Time::timeAsDouble();
        EXPECT_GT(firstShotAt, 2.0);
        EXPECT_EQ(manager::instance->session->shotsFired(), 1);
        long shown = 0;
        while (player.playFrame() && !watch.over()) ++shown;
        ASSERT_TRUE(manager::instance->isComplete());
        EXPECT_FALSE(manager::instance->somethingMoving());
        EXPECT_LT(player.framesPlayed(), player.frameCount()) << "it ends before the recording does";
        EXPECT_GT(shown, 60);
        EXPECT_FALSE(manager::instance->levelCompletionPanal->activeSelf())
            << "the watch ends with its own words";
    }
    // Back: the level scene opens on that win, not on the next stage.
    RunOptions options;
    options.showCompletion = won;
    LevelRun back(1, 3, options);
    EXPECT_EQ(back.level().playedStage(), 0);
    EXPECT_TRUE(back.level().levelCompletionPanal->activeSelf());
    EXPECT_EQ(back.level().starsAwarded(), won.stars);
    back.runGameSeconds(2);  // the stars arrive one by one
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(back.level().Starparent->transform().child(k)->gameObject().activeSelf(), k < won.stars)
            << k;
    EXPECT_EQ(back.level().hitcount->getComponent<platform::Text>()->text, std::to_string(won.shots));
    EXPECT_EQ(back.store().getInt(Constantes::PLAY_LEVEL, 0), 1) << "the save still names the next stage";
    back.tap("Canvas/LevelCompletionPanal/Panel/WatchButton");
    EXPECT_TRUE(back.app().quitRequested());
    EXPECT_EQ(ReplayRecorder::current()->watchRequest(), kept) << "the same win, watched again";
    EXPECT_TRUE(ReplayRecorder::current()->written().empty()) << "showing a win again records no play";
}

// Through the program: the tap on Watch ends the run, the replay plays, and its verdict is said.
TEST(ReplayWatchTest, TheProgramPlaysTheReplayTheWatchControlAskedFor) {
    TempDir dir;
    std::string script;
    // One shot wins stage 1; the next tap lands where the completion panel's Watch control is.
    script += "{\"frame\": 3, \"aim\": [12, 1.5, -131.9]}\n{\"frame\": 4, \"press\": true}\n";
    script += "{\"frame\": 5, \"release\": true}\n";
    script += "{\"frame\": 400, \"click\": \"Canvas/LevelCompletionPanal/Panel/WatchButton\"}\n";
    writeText(dir / "win.jsonl", script);
    const auto run = runTopple("--headless --stage 0 --frames 900 --input " + (dir / "win.jsonl").string() +
                               " --data-dir " + dir.str());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find("400 frames played; the world ends as recorded"), std::string::npos) << run.out;
}

}  // namespace topple::test
