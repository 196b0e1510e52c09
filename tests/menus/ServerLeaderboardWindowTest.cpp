// The home screen's leaderboard while the game plays against a games server, in a real window
// under Xvfb: a real `topple server` on loopback holds players whose replays it verified, and
// the screen shows its top ten and the player's own rank with the neighbours, portrait and
// landscape; a server that cannot be reached is shown as offline.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/core/SceneManager.h"
#include "platform/input/InputSystem.h"
#include "platform/services/GamesServerClient.h"
#include "platform/services/GamesService.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/window/WindowRunner.h"
#include "scenes/GameRuntime.h"
#include "scenes/GameScenes.h"
#include "server/ServerProcess.h"
#include "support/PixelCount.h"
#include "support/RunProgram.h"

using namespace platform;

namespace topple::test {
namespace {
namespace fs = std::filesystem;
using nlohmann::json;

// Stage 1 won headless with one shot (three stars) or after a miss (two); the seed makes each
// a play of its own. The replay the game kept.
std::string winStageOne(const fs::path& folder, int seed, bool firstShotMisses) {
    const fs::path input = folder / ("win" + std::to_string(seed) + ".jsonl");
    {
        std::ofstream out(input);
        int frame = 3;
        if (firstShotMisses) {
            out << R"({"frame": 3, "aim": [-60, 0, -150]})"
                << "\n"
                << R"({"frame": 4, "press": true})"
                << "\n"
                << R"({"frame": 5, "release": true})"
                << "\n";
            frame = 103;
        }
        out << json{{"frame", frame}, {"aim", {12, 1.5, -127.9}}}.dump() << "\n"
            << json{{"frame", frame + 1}, {"press", true}}.dump() << "\n"
            << json{{"frame", frame + 2}, {"release", true}}.dump() << "\n";
    }
    const fs::path data = folder / ("play" + std::to_string(seed));
    runTopple("--headless --stage 0 --seed " + std::to_string(seed) + " --input " + input.string() +
              " --frames " + std::to_string(firstShotMisses ? 400 : 300) + " --data-dir " + data.string());
    std::error_code ec;
    for (const auto& f : fs::directory_iterator(data / "replays", ec)) {
        std::ifstream in(f.path(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    return {};
}

bool isTinted(std::uint32_t p) {  // the player's own line
    const int r = int(p >> 24) & 255, g = int(p >> 16) & 255, b = int(p >> 8) & 255;
    return r > 240 && g > 230 && g < 250 && b > 180 && b < 215;
}

const char* const others[] = {"Ada", "Bo", "Cy", "Dee", "Eve", "Fay", "Gus", "Hal", "Ivy", "Jo", "Kit"};
constexpr const char* me = "Zoe";

class ServerLeaderboardWindowTest : public ::testing::Test {
  protected:
    // Once per process: eleven players ahead of the player: nine with three stars, two with two; then the
    // player, with two stars reached last, is twelfth.
    static void makePlayers() {
        if (folder_) return;
        folder_ = std::make_unique<TempDir>();
        server_ = std::make_unique<ServerProcess>(
            (folder_->path() / "games-server.sqlite3").string(), folder_->path() / "server.log",
            std::vector<std::string>{"--verifiers", "2", "--registrations-per-minute", "0"});
        if (server_->port() == 0) return;
        for (int i = 0; i < 12; ++i) {
            const std::string replay = winStageOne(folder_->path(), i + 1, i >= 9);
            if (i < 11) {
                const Answer a =
                    call(server_->port(), "POST", "/v1/players", json{{"name", others[i]}}.dump());
                const Answer s =
                    call(server_->port(), "POST", "/v1/plays", replay, a.body.value("token", std::string()));
                if (s.status == 200) ++verified_;
                continue;
            }
            // The player's own game keeps its token, as a run with --games-server does.
            GamesServerClient client(server_->url(), folder_->path() / "me");
            fs::create_directories(folder_->path() / "me");
            std::string error;
            if (client.open(error) && !client.signIn(me).empty() && client.submit(replay).status == 200)
                ++verified_;
        }
    }
    static void TearDownTestSuite() {
        if (!folder_) return;
        server_.reset();
        folder_.reset();
    }

    void open(const std::string& url, int width, int height, const fs::path& data) {
        RunOptions options;
        options.dataDir = data;
        options.seed = 1;
        options.scene = bootSceneName;
        options.width = width;
        options.height = height;
        client_ = std::make_unique<GamesServerClient>(url, options.dataDir);
        std::string error;
        ASSERT_TRUE(client_->open(error)) << error;
        GamesServerClient::setCurrent(client_.get());
        runtime_ = std::make_unique<GameRuntime>(options);
        ASSERT_TRUE(runtime_->start());
        WindowConfig config;
        config.width = width;
        config.height = height;
        config.vsync = false;
        runner_ = std::make_unique<WindowRunner>();
        if (!runner_->open(runtime_->app(), config))
            GTEST_SKIP() << "no display could be opened for a window";
    }
    void TearDown() override { close(); }
    void close() {
        runner_.reset();
        runtime_.reset();
        GamesServerClient::setCurrent(nullptr);
        client_.reset();
    }

    Picture frames(int n) {
        for (int k = 0; k < n; ++k) runner_->frame(runtime_->app(), true);
        return runner_->lastFrame();
    }
    // Opens the leaderboard from the home screen and waits for the server's answer (a few
    // seconds at most: the request goes on another thread while the frames go on).
    Picture showBoard() {
        frames(GamesService::current().settings().latencyFrames + 4);
        const GameObject* button = SceneManager::find("Canvas/LeaderboardButton");
        EXPECT_NE(button, nullptr);
        if (!button) return runner_->lastFrame();
        const Rect r = button->getComponent<RectTransform>()->screenRect();
        auto& input = *runtime_->app().system<InputSystem>();
        input.pushPointer(r.x + r.width * 0.5f, r.y + r.height * 0.5f);
        input.pushButton(true);
        frames(1);
        input.pushButton(false);
        frames(1);
        EXPECT_NE(SceneManager::find("LeaderboardScreen"), nullptr) << "the screen opens at once";
        for (int k = 0; k < 3000 && text("LeaderboardScreen/Panel/Row1/Title") == "Loading..."; ++k) {
            frames(1);
            if (k > 100) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return frames(2);
    }
    static std::string text(const std::string& path) {
        const GameObject* o = SceneManager::find(path);
        const Text* t = o && !o->isDestroyed() ? o->getComponent<Text>() : nullptr;
        return t ? t->text : "";
    }
    static Rect rectOf(const std::string& path) {
        const GameObject* o = SceneManager::find(path);
        return o ? o->getComponent<RectTransform>()->screenRect() : Rect{};
    }
    void keep(const Picture& p, const std::string& name) {
        if (std::getenv("TOPPLE_KEEP_PICTURES")) p.writePng(fs::temp_directory_path() / name);
    }

    void expectTheBoard(int width, int height, const char* picture);

    static std::unique_ptr<TempDir> folder_;
    static std::unique_ptr<ServerProcess> server_;
    static int verified_;
    std::unique_ptr<GamesServerClient> client_;
    std::unique_ptr<GameRuntime> runtime_;
    std::unique_ptr<WindowRunner> runner_;
};
std::unique_ptr<TempDir> ServerLeaderboardWindowTest::folder_;
std::unique_ptr<ServerProcess> ServerLeaderboardWindowTest::server_;
int ServerLeaderboardWindowTest::verified_ = 0;

}  // namespace

void ServerLeaderboardWindowTest::expectTheBoard(int width, int height, const char* picture) {
    makePlayers();
    ASSERT_NE(server_->port(), 0) << "the server did not start: " << server_->errors();
    ASSERT_EQ(verified_, 12) << "not every play verified";
    open(server_->url(), width, height, folder_->path() / "me");
    if (!runner_ || !runner_->isOpen()) return;
    const Picture board = showBoard();
    keep(board, picture);
    for (int rank = 1; rank <= 10; ++rank)
        EXPECT_EQ(text("LeaderboardScreen/Panel/Row" + std::to_string(rank) + "/Title"),
                  "#" + std::to_string(rank) + "  " + others[rank - 1]);
    EXPECT_EQ(text("LeaderboardScreen/Panel/Row1/Status"), "3 stars");
    EXPECT_EQ(text("LeaderboardScreen/Panel/Row10/Status"), "2 stars");
    // Below the top ten, the player's neighbour and the player.
    EXPECT_EQ(text("LeaderboardScreen/Panel/Row11/Title"), "#11  Kit");
    EXPECT_EQ(text("LeaderboardScreen/Panel/Row12/Title"), std::string("#12  ") + me);
    EXPECT_EQ(text("LeaderboardScreen/Panel/Row12/Status"), "2 stars");
    EXPECT_EQ(SceneManager::find("LeaderboardScreen/Panel/Row13"), nullptr);
    // The whole list is on the screen, and the player's line stands out.
    const Rect panel = rectOf("LeaderboardScreen/Panel"), own = rectOf("LeaderboardScreen/Panel/Row12");
    EXPECT_GE(panel.y, 0);
    EXPECT_LE(panel.y + panel.height, board.height + 0.5f);
    EXPECT_GT(count(board, own, isTinted), own.width * own.height / 3);
    EXPECT_EQ(count(board, rectOf("LeaderboardScreen/Panel/Row11"), isTinted), 0);
}

TEST_F(ServerLeaderboardWindowTest, ShowsTheServersTopTenAndThePlayersOwnRankPortraitAndLandscape) {
    struct Size {
        int width, height;
        const char* picture;
    };
    for (const Size& size :
         {Size{600, 1000, "topple-server-board.png"}, Size{1280, 720, "topple-server-board-landscape.png"}}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        expectTheBoard(size.width, size.height, size.picture);
        close();
    }
}

TEST_F(ServerLeaderboardWindowTest, AServerThatCannotBeReachedIsShownAsOffline) {
    TempDir data;
    open("http://127.0.0.1:" + std::to_string(freeLoopbackPort()), 600, 1000, data.path());
    if (!runner_ || !runner_->isOpen()) return;
    const Picture board = showBoard();
    keep(board, "topple-server-board-offline.png");
    EXPECT_EQ(text("LeaderboardScreen/Panel/Row1/Title"), "Offline");
    EXPECT_EQ(text("LeaderboardScreen/Panel/Row1/Detail"), "The games server cannot be reached");
    close();  // before the data folder goes
}

}  // namespace topple::test
