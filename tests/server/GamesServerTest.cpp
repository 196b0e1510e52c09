// The games server as players meet it: a real `topple server` on a loopback port, over SQLite
// and over a throwaway PostgreSQL cluster, fed replays the game wrote while it won (and lost)
// stage 1 headless.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

#include "platform/core/Hash.h"
#include "platform/input/Replay.h"
#include "server/PostgresCluster.h"
#include "server/ServerProcess.h"
#include "support/RunProgram.h"

namespace topple::test {
namespace {
namespace fs = std::filesystem;
using nlohmann::json;

// Reads in binary so the replay's bytes come back exactly as the game wrote them. A file that
// cannot be opened gives an empty string, not an error.
std::string readText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Plays stage 1 headless with shots at these world points (a miss goes far left of the building)
// and returns the replay the game kept.
std::string playStageOne(const fs::path& folder, const std::string& name, const std::vector<json>& aims,
                         int frames) {
    // The script lies beside the run's own data folder: for "three", three.jsonl next to three/.
    // Plays made in one shared folder therefore need different names.
    const fs::path input = folder / (name + ".jsonl");
    {
        // The inner block closes the stream, so the whole script is on disk before the game starts
        // to read it.
        std::ofstream out(input);
        // Each shot takes three frames in a row (aim, press, release) and the next begins 100
        // frames later. Four shots start at frames 3, 103, 203 and 303, so a 500-frame run leaves
        // 195 frames after the last release at 305. A longer list of aims needs a higher `frames`.
        int frame = 3;
        for (const json& aim : aims) {
            out << json{{"frame", frame}, {"aim", aim}}.dump() << "\n"
                << json{{"frame", frame + 1}, {"press", true}}.dump() << "\n"
                << json{{"frame", frame + 2}, {"release", true}}.dump() << "\n";
            frame += 100;
        }
    }
    const fs::path data = folder / name;
    runTopple("--headless --stage 0 --input " + input.string() + " --frames " + std::to_string(frames) +
              " --data-dir " + data.string());
    // Returns the first file found, which is enough because this data folder serves a single run.
    // An empty replays folder gives an empty string, which SetUp turns into a failure for the
    // plays it checks.
    for (const auto& f : fs::directory_iterator(data / "replays")) return readText(f.path());
    return {};
}

// The won plays waiting in a data folder's games.sqlite3 to be sent to a games server.
std::vector<std::string> waitingPlays(const fs::path& data) {
    // Made to be polled while the game is still running: a database or table that does not exist
    // yet simply gives an empty list. Opening read-only also means that asking too early cannot
    // create the file in the game's place.
    std::vector<std::string> plays;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2((data / "games.sqlite3").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        // Fails while the table has not been created; `s` then stays null and the list stays
        // empty.
        if (sqlite3_prepare_v2(db, "SELECT replay FROM games_server_outbox", -1, &s, nullptr) == SQLITE_OK)
            while (sqlite3_step(s) == SQLITE_ROW)
                plays.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        // Must come before the close, since SQLite will not close a connection that still has an
        // unfinalized statement. Finalizing a null statement does nothing.
        sqlite3_finalize(s);
    }
    // Stands outside the branch because SQLite usually hands out a handle even when the open
    // fails, and that handle has to be released too.
    sqlite3_close(db);
    return plays;
}

// Starts the game headless; its process id.
pid_t startGame(const std::string& args) {
    // exec: the shell becomes the game, so a signal to this process reaches the game itself.
    const std::string command = "exec " + std::string(TOPPLE_BINARY) + " " + args + " >/dev/null 2>&1";
    // The shell is there to split `args` into words and to apply the redirections, so paths in
    // `args` must not contain spaces. The array ends in a null pointer, as posix_spawn requires.
    const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
    pid_t pid = -1;
    posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ);
    return pid;
}

// Registers `name` from a loopback address of the test's choosing (127.0.0.0/8 is all this
// machine), with an X-Real-IP header when `realIp` is given; the answer's status, 0 for none.
int registerFrom(int port, const std::string& from, const std::string& name, const std::string& realIp = {}) {
    // The request is written by hand over a plain socket because the client's address has to be
    // bound before connecting. That address is what the server sees as the sender.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in local{}, server{};
    local.sin_family = server.sin_family = AF_INET;
    ::inet_pton(AF_INET, from.c_str(), &local.sin_addr);
    ::inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
    // Only the server gets a port. The local port stays 0, which lets the system pick a free one,
    // so the same address can be used for several requests.
    server.sin_port = htons(static_cast<uint16_t>(port));
    timeval timeout{30, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    // Binding comes first, as connecting would otherwise choose the source address itself. A
    // failure of either step gives 0, which matches no status a test expects.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) {
        ::close(fd);
        return 0;
    }
    // Built through json so that quotes or control characters in a name are escaped. The
    // Content-Length below counts the bytes of this finished text.
    const std::string body = json{{"name", name}}.dump();
    const std::string request =
        "POST /v1/players HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
        "Content-Type: application/json\r\nContent-Length: " +
        std::to_string(body.size()) + "\r\n" + (realIp.empty() ? "" : "X-Real-IP: " + realIp + "\r\n") +
        "\r\n" + body;
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    char head[64] = {};
    // Waits until 63 bytes have come, the server closes, or the 30-second timeout passes. The
    // buffer is zeroed and one byte is held back, so the text stays terminated.
    const ssize_t n = ::recv(fd, head, sizeof head - 1, MSG_WAITALL);
    ::close(fd);
    // "HTTP/1.1 " is nine characters long, so the status digits start at head + 9: "HTTP/1.1 201
    // Created" gives 201. More than 12 bytes means that all three digits have arrived.
    return n > 12 && std::string(head).starts_with("HTTP/1.1 ") ? std::atoi(head + 9) : 0;
}

// A list of plain numbers becomes a JSON array, the form in which the input script carries an aim.
// This point is the one the tests rely on to win stage 1 with a single shot.
const json building = {12, 1.5, -127.9};
const json miss = {-60, 0, -150};

// threeStars and threeStarsAgain win the same stage with slightly different aims (1.5 and 3 in the
// second coordinate). Their replays therefore differ, and the server can count both as separate
// plays.
struct Replays {
    std::string threeStars, threeStarsAgain, twoStars, lost;
};

// Runs each test once per store named by the parameter. The replays are costly to make and are
// only read, so the whole suite shares them, while the database, folder and server belong to a
// single test, so no players or plays carry over from one to the next.
class GamesServerTest : public ::testing::TestWithParam<const char*> {
  protected:
    static void SetUpTestSuite() {
        folder_ = std::make_unique<TempDir>();
        plays_.threeStars = playStageOne(folder_->path(), "three", {building}, 300);
        plays_.threeStarsAgain = playStageOne(folder_->path(), "again", {json{12, 3, -127.9}}, 300);
        // The miss before the hit costs a star; tests expect exactly two from this replay. Its
        // second shot begins at frame 103, hence the longer run.
        plays_.twoStars = playStageOne(folder_->path(), "two", {miss, building}, 400);
        plays_.lost = playStageOne(folder_->path(), "lost", {miss, miss, miss, miss}, 500);
    }
    static void TearDownTestSuite() {
        // Released here because both are static and would otherwise live until the program exits.
        cluster_.reset();
        folder_.reset();
    }

    void SetUp() override {
        ASSERT_FALSE(plays_.threeStars.empty() || plays_.lost.empty()) << "the game kept no replay";
        if (std::string(GetParam()) == "postgresql") {
            // Started by the first PostgreSQL test that needs it and kept for the later ones, so
            // an SQLite-only run never starts a cluster. Each test still takes a new database from
            // it.
            if (!cluster_) cluster_ = std::make_unique<PostgresCluster>();
            if (!cluster_->available()) GTEST_SKIP() << "no PostgreSQL to start here";
            db_ = cluster_->newDatabase();
        } else {
            // Lies in the test's own folder, so a server restarted within the test finds the same
            // data again.
            db_ = (dir_.path() / "games-server.sqlite3").string();
        }
        startServer();
    }

    void startServer(std::vector<std::string> extra = {"--verifiers", "2"}, int port = 0) {
        // The old server must be gone before the new one is built. A plain assignment would
        // construct the new one first, and both would briefly share the database, the log and
        // perhaps the port.
        server_.reset();
        server_ = std::make_unique<ServerProcess>(db_, dir_.path() / "server.log", extra, port);
        // A port of 0 after construction means that the server did not come up; its own error text
        // goes into the failure message.
        ASSERT_NE(server_->port(), 0) << "the server did not start: " << server_->errors();
    }

    // Returns the token that later requests use to act as this player. A refused registration is
    // recorded as a failure and gives an empty token.
    std::string registerPlayer(const std::string& name) {
        const Answer a = call(server_->port(), "POST", "/v1/players", json{{"name", name}}.dump());
        EXPECT_EQ(a.status, 201) << a.body;
        return a.status == 201 ? a.body["token"].get<std::string>() : "";
    }
    Answer submit(const std::string& replay, const std::string& token) {
        return call(server_->port(), "POST", "/v1/plays", replay, token);
    }
    json board(const std::string& token = {}) {
        // With a token the answer also holds "me" and "around"; without one it has no "me", as the
        // ranking test checks.
        const std::string query = token.empty() ? "?top=10" : "?top=10&around=me";
        return call(server_->port(), "GET", "/v1/leaderboards/stars" + query, {}, token).body;
    }
    json me(const std::string& token) {
        return call(server_->port(), "GET", "/v1/players/me", {}, token).body;
    }

    static std::unique_ptr<TempDir> folder_;
    static Replays plays_;
    static std::unique_ptr<PostgresCluster> cluster_;
    TempDir dir_;
    std::string db_;
    // Declared after dir_ so that it is destroyed first: the server's log, and on SQLite its
    // database, lie in that folder.
    std::unique_ptr<ServerProcess> server_;
};
std::unique_ptr<TempDir> GamesServerTest::folder_;
Replays GamesServerTest::plays_;
std::unique_ptr<PostgresCluster> GamesServerTest::cluster_;
}  // namespace

TEST_P(GamesServerTest, RanksPlayersByTheStarsTheirReplaysEarned) {
    // Bo submits before Ada but with fewer stars, so Ada's first place can only come from the
    // stars and not from the order of arrival.
    const std::string ada = registerPlayer("Ada"), bo = registerPlayer("Bo");
    Answer a = submit(plays_.twoStars, bo);
    ASSERT_EQ(a.status, 200) << a.body;
    // The piece count is copied from the answer itself, which leaves it free while the other
    // fields, and the absence of extra ones, are compared exactly. Stage 1 of the game is stage 0
    // here.
    EXPECT_EQ(
        a.body,
        (json{{"stage", 0}, {"stars", 2}, {"pieces", a.body["pieces"]}, {"verified", true}, {"best", 2}}));
    a = submit(plays_.threeStars, ada);
    ASSERT_EQ(a.status, 200) << a.body;
    EXPECT_EQ(a.body["stars"], 3);
    EXPECT_GT(a.body["pieces"].get<int>(), 0);

    json b = board(bo);
    ASSERT_EQ(b["entries"].size(), 2u) << b;
    EXPECT_EQ(b["entries"][0]["name"], "Ada");
    EXPECT_EQ(b["entries"][0]["stars"], 3);
    EXPECT_EQ(b["entries"][1]["name"], "Bo");
    EXPECT_EQ(b["entries"][1]["rank"], 2);
    EXPECT_EQ(b["me"]["rank"], 2);
    EXPECT_EQ(b["around"].size(), 2u);

    // Bo's better play of the same stage raises his best to Ada's total: she reached it first.
    a = submit(plays_.threeStarsAgain, bo);
    ASSERT_EQ(a.status, 200) << a.body;
    EXPECT_EQ(a.body["best"], 3);
    b = board();
    EXPECT_EQ(b["entries"][0]["name"], "Ada");
    EXPECT_EQ(b["entries"][1]["name"], "Bo");
    EXPECT_EQ(b["entries"][1]["stars"], 3) << "a stage's best counts, not the sum of its plays";
    EXPECT_FALSE(b.contains("me"));

    const json page = me(bo);
    EXPECT_EQ(page["stars"], 3);
    EXPECT_EQ(page["rank"], 2);
    // Both of Bo's plays count as verified although only the better one gives stars: 2 and then 3
    // make 3, not 5.
    EXPECT_EQ(page["verifiedPlays"], 2);
    ASSERT_EQ(page["achievements"].size(), 9u);
    for (const json& tier : page["achievements"]) {
        if (tier["id"] == "destruction_100") {
            EXPECT_EQ(tier["value"], 2) << "one building per won play";
        }
        if (tier["id"] == "stars_stage_5") {
            // Both plays won the same stage and only the second earned three stars.
            EXPECT_EQ(tier["value"], 1) << "one stage with three stars";
        }
        if (tier["id"] == "stars_1000") {
            // Progress is a percentage: 3 of 1000 stars is 0.3, not 0.003.
            EXPECT_DOUBLE_EQ(tier["progress"].get<double>(), 0.3);
        }
    }
}

TEST_P(GamesServerTest, RefusesWhatDoesNotProveAWinAndChangesNothing) {
    const std::string ada = registerPlayer("Ada");
    ASSERT_EQ(submit(plays_.twoStars, ada).status, 200);
    // Taken after one accepted play, so the comparison at the end is made against real entries and
    // not an empty board.
    const json boardBefore = board(ada), pageBefore = me(ada);

    std::string edited = plays_.threeStars;
    // The marker is four characters long, so the offset of 5 lands on the second character after
    // it. Choosing between '1' and '2' always changes that byte and keeps the length.
    const auto at = edited.find("\"p\",") + 5;
    edited[at] = edited[at] == '1' ? '2' : '1';  // one byte of a pointer position
    json foreign = json::parse(plays_.threeStars);
    foreign["build"] = "0123456789abcdef0123456789abcdef01234567";
    // The digest is worked out again over the replay without its old digest. It then agrees with
    // the changed build, so the refusal has to come from the build and not from a stale digest.
    foreign.erase("digest");
    foreign["digest"] = platform::toHex(platform::Replay::digest(foreign));
    // 2 << 20 is 2,097,152 spaces. Placed between the last value and the closing brace they keep
    // the body valid JSON, so its size is the reason for the refusal.
    const std::string huge(2u << 20, ' ');

    // The expected status tells the refusals apart: 422 for a replay that proves no win here, 413
    // for size, 400 for a body that is no replay, 401 for a missing or unknown token.
    struct Case {
        const char* what;
        std::string body;
        std::string token;
        int status;
    } cases[] = {
        {"a replay edited by one byte", edited, ada, 422},
        {"a replay of a lost play", plays_.lost, ada, 422},
        {"a replay of another build", foreign.dump(), ada, 422},
        {"a 2 MiB body", "{\"format\": \"topple-replay\"" + huge + "}", ada, 413},
        {"a body that is not JSON", "{\"format\": ", ada, 400},
        {"JSON that is no replay", "[1, 2, 3]", ada, 400},
        {"no token", plays_.threeStars, "", 401},
        {"a token of no player", plays_.threeStars, std::string(64, 'a'), 401},
    };
    for (const Case& c : cases) {
        const Answer a = submit(c.body, c.token);
        EXPECT_EQ(a.status, c.status) << c.what << ": " << a.body;
        EXPECT_TRUE(a.body.is_object() && a.body.contains("error")) << c.what << ": " << a.body;
    }
    // Whole answers are compared, so a refused play may not alter a rank, a total or a count.
    EXPECT_EQ(board(ada), boardBefore);
    EXPECT_EQ(me(ada), pageBefore);
    EXPECT_EQ(call(server_->port(), "GET", "/v1/players/me", {}, std::string(64, 'b')).status, 401);
}

TEST_P(GamesServerTest, NamesAreOneToTwentyFourPrintableCharactersUniqueWithoutCase) {
    registerPlayer("Ada Lovelace");
    struct Case {
        // Kept as json and not as a string, so that a case can send a number for the name or leave
        // the field out. The lengths 24 and 25 sit on either side of the limit.
        json body;
        int status;
    } cases[] = {
        {{{"name", "ada lovelace"}}, 409},
        {{{"name", "ADA LOVELACE"}}, 409},
        {{{"name", ""}}, 400},
        {{{"name", std::string(25, 'x')}}, 400},
        {{{"name", "tab\there"}}, 400},
        {{{"name", " Ada"}}, 400},
        {{{"name", 7}}, 400},
        {{{"nom", "Ada"}}, 400},
        {{{"name", std::string(24, 'x')}}, 201},
    };
    for (const Case& c : cases) {
        const Answer a = call(server_->port(), "POST", "/v1/players", c.body.dump());
        EXPECT_EQ(a.status, c.status) << c.body;
        if (c.status != 201) {
            EXPECT_TRUE(a.body.contains("error")) << c.body;
        }
    }
}

TEST_P(GamesServerTest, APlayCountsOnceAndBelongsToWhoeverSubmittedItFirst) {
    const std::string ada = registerPlayer("Ada"), bo = registerPlayer("Bo");
    const Answer first = submit(plays_.threeStars, ada);
    ASSERT_EQ(first.status, 200) << first.body;
    // The same play again, respaced as another copy of the file would be: the same answer.
    EXPECT_EQ(submit(json::parse(plays_.threeStars).dump(2), ada).body, first.body);
    EXPECT_EQ(submit(plays_.threeStars, ada).body, first.body);
    // The replay is valid but already belongs to Ada, hence a conflict (409) and not the 422 of a
    // replay that fails to prove a win.
    const Answer stolen = submit(plays_.threeStars, bo);
    EXPECT_EQ(stolen.status, 409) << stolen.body;
    EXPECT_EQ(me(ada)["verifiedPlays"], 1);
    EXPECT_EQ(me(ada)["stars"], 3);
    EXPECT_EQ(me(bo)["stars"], 0);
    // Bo is registered but has no stars, and such a player is not listed.
    EXPECT_EQ(board()["entries"].size(), 1u);
}

TEST_P(GamesServerTest, APlayerSubmittingTooFastIsToldToWait) {
    const std::string ada = registerPlayer("Ada");
    int limited = 0;
    // How many of the 30 get through depends on timing, so the test asks only for at least one
    // 429. The health request afterwards shows that the server still answers.
    for (int i = 0; i < 30; ++i) limited += submit("{}", ada).status == 429 ? 1 : 0;
    EXPECT_GT(limited, 0);
    EXPECT_EQ(call(server_->port(), "GET", "/v1/health").status, 200);
}

TEST_P(GamesServerTest, NewPlayersAreLimitedPerClientAddress) {
    // Replaces the server SetUp started, on the same still empty database. With three
    // registrations a minute, the fourth from one client is refused.
    startServer({"--verifiers", "1", "--registrations-per-minute", "3", "--trusted-proxy", "127.0.0.3"});
    const int port = server_->port();
    // The order matters, as each row uses up part of an allowance. The first address spends its
    // three on Ada, Bo and Cy, so Dee is refused there with or without the header. Behind the
    // proxy the count follows the header: Eve, Fay and Gus fill one client's share, and Hal passes
    // only under another.
    struct Case {
        const char* from;
        const char* realIp;
        const char* name;
        int status;
    } cases[] = {
        {"127.0.0.1", "", "Ada", 201},         {"127.0.0.1", "", "Bo", 201},
        {"127.0.0.1", "", "Cy", 201},          {"127.0.0.1", "", "Dee", 429},
        {"127.0.0.1", "10.1.1.1", "Dee", 429},  // only the trusted proxy may say who asks
        {"127.0.0.2", "", "Dee", 201},          // the name was not taken by the refused requests
        {"127.0.0.3", "10.1.1.1", "Eve", 201}, {"127.0.0.3", "10.1.1.1", "Fay", 201},
        {"127.0.0.3", "10.1.1.1", "Gus", 201}, {"127.0.0.3", "10.1.1.1", "Hal", 429},
        {"127.0.0.3", "10.1.1.2", "Hal", 201},  // another player behind the same proxy
    };
    for (const Case& c : cases)
        EXPECT_EQ(registerFrom(port, c.from, c.name, c.realIp), c.status)
            << c.name << " from " << c.from << " " << c.realIp;
    // registerFrom returns just the status, so one more refused request goes through `call` to see
    // that the body explains itself.
    const Answer refused = call(port, "POST", "/v1/players", json{{"name", "Ivy"}}.dump());
    EXPECT_EQ(refused.status, 429);
    EXPECT_TRUE(refused.body.contains("error")) << refused.body;
}

// The work folders of servers started from here, under a TMPDIR of the test's own.
std::vector<std::string> workFolders(const fs::path& tmp) {
    std::vector<std::string> names;
    // With an error code the iterator does not throw; a folder that cannot be read gives an empty
    // list.
    std::error_code ec;
    for (const auto& f : fs::directory_iterator(tmp, ec))
        if (f.path().filename().string().starts_with("topple-server-")) names.push_back(f.path().filename());
    return names;
}

TEST_P(GamesServerTest, AQueuedPlayOutlivesAServerKilledBeforeItsVerdict) {
    // TMPDIR has to be set before the restart below, since a process gets its environment when it
    // starts and SetUp's server was started without it.
    const fs::path tmp = dir_.path() / "tmp";
    fs::create_directories(tmp);
    ::setenv("TMPDIR", tmp.c_str(), 1);
    startServer({"--verifiers", "1", "--verdict-wait", "0"});
    const std::string ada = registerPlayer("Ada");
    const Answer queued = submit(plays_.threeStars, ada);
    // With no wait for the verdict the usual answer is 202, queued. A verifier that finishes
    // quickly enough may still give 200, so both are accepted.
    ASSERT_TRUE(queued.status == 202 || queued.status == 200) << queued.body;
    server_->kill();
    const auto leftBehind = workFolders(tmp);
    EXPECT_EQ(leftBehind.size(), 1u) << "a killed server cannot tidy up";
    // A play the killed server held is taken again once its lease runs out (at once on SQLite,
    // whose one server queues again what it held).
    startServer({"--verifiers", "1", "--lease", "5"});
    const Answer again = submit(plays_.threeStars, ada);
    EXPECT_EQ(again.status, 200) << again.body;
    EXPECT_EQ(me(ada)["stars"], 3);
    EXPECT_EQ(me(ada)["verifiedPlays"], 1);
    // The next server removed what the killed one left.
    const auto now = workFolders(tmp);
    ASSERT_EQ(now.size(), 1u);
    // One folder under a different name shows both things at once: the killed server's folder is
    // gone and this one belongs to the new server.
    EXPECT_NE(now[0], leftBehind.empty() ? "" : leftBehind[0]);
    server_.reset();
    EXPECT_TRUE(workFolders(tmp).empty()) << "a server that stops removes its own";
    ::unsetenv("TMPDIR");
}

TEST_P(GamesServerTest, AWinWhileTheServerIsDownReachesItAfterTheGameWasKilled) {
    // The port is chosen before any server uses it, because the game must be given the address
    // while nothing answers there. The server started later has to take this same port.
    const int port = freeLoopbackPort();
    const std::string url = "http://127.0.0.1:" + std::to_string(port);
    server_.reset();
    const fs::path input = dir_.path() / "win.jsonl";
    std::ofstream(input) << json{{"frame", 3}, {"aim", building}}.dump() << "\n"
                         << json{{"frame", 4}, {"press", true}}.dump() << "\n"
                         << json{{"frame", 5}, {"release", true}}.dump() << "\n";
    const fs::path data = dir_.path() / "player";
    // The frame count is far beyond what the test waits for, so the game is still running when it
    // is killed and no orderly exit can save the play.
    const pid_t game = startGame("--headless --stage 0 --frames 1000000 --input " + input.string() +
                                 " --data-dir " + data.string() + " --games-server " + url);
    // Polls every 20 ms, for about 6 seconds at most, and stops as soon as the win is in the
    // database.
    for (int i = 0; i < 300 && waitingPlays(data).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ::kill(game, SIGKILL);
    ::waitpid(game, nullptr, 0);
    ASSERT_EQ(waitingPlays(data).size(), 1u) << "the win was not kept for the server";

    startServer({"--verifiers", "2"}, port);
    // The next run of the game sends it.
    EXPECT_EQ(
        runTopple("--headless --frames 30 --data-dir " + data.string() + " --games-server " + url).exitCode,
        0);
    EXPECT_TRUE(waitingPlays(data).empty());
    const json b = board();
    ASSERT_EQ(b["entries"].size(), 1u) << b;
    EXPECT_EQ(b["entries"][0]["stars"], 3);
    // Another run sends nothing again.
    runTopple("--headless --frames 30 --data-dir " + data.string() + " --games-server " + url);
    // Stars alone would not reveal a second submission, since a stage counts its best play; the
    // empty outbox above is what shows that nothing was left to send.
    EXPECT_EQ(board()["entries"][0]["stars"], 3);
}

TEST_P(GamesServerTest, AWonPlayCountsOnceWhetherItsReplayStopsAtTheWinOrGoesOn) {
    server_.reset();
    // Nothing listens on this port, so the won play stays in the outbox, where the test can read
    // it.
    const std::string url = "http://127.0.0.1:" + std::to_string(freeLoopbackPort());
    const fs::path input = dir_.path() / "win.jsonl";
    std::ofstream(input) << json{{"frame", 3}, {"aim", building}}.dump() << "\n"
                         << json{{"frame", 4}, {"press", true}}.dump() << "\n"
                         << json{{"frame", 5}, {"release", true}}.dump() << "\n";
    const fs::path data = dir_.path() / "player";
    runTopple("--headless --stage 0 --frames 400 --input " + input.string() + " --data-dir " + data.string() +
              " --games-server " + url);
    // The same win is now held twice: the outbox copy ends at the win, while the one in the
    // replays folder is read after the run has gone on to its end.
    const auto atTheWin = waitingPlays(data);
    ASSERT_EQ(atTheWin.size(), 1u);
    std::string whole;
    for (const auto& f : fs::directory_iterator(data / "replays")) whole = readText(f.path());
    ASSERT_FALSE(whole.empty());

    startServer();
    const std::string ada = registerPlayer("Ada");
    const Answer first = submit(atTheWin[0], ada);
    EXPECT_EQ(first.status, 200) << first.body;
    const Answer copy = submit(whole, ada);
    // The longer copy has different content, so it does not get the first answer again as a
    // respaced copy would. It is refused, and the counts below stay at one.
    EXPECT_EQ(copy.status, 422) << copy.body;
    EXPECT_EQ(me(ada)["verifiedPlays"], 1);
    // The page is kept in a variable: a range-for over a member of a temporary reads freed memory.
    const json page = me(ada);
    for (const json& tier : page["achievements"])
        if (tier["id"] == "destruction_100") {
            EXPECT_EQ(tier["value"], 1);
        }
}

TEST_P(GamesServerTest, TheClientCommandsSayWhatTheServerAnsweredByTheirExitCode) {
    const fs::path won = dir_.path() / "won.replay.json", lost = dir_.path() / "lost.replay.json";
    std::ofstream(won) << plays_.threeStars;
    std::ofstream(lost) << plays_.lost;
    // The commands share one data folder, so the leaderboard is asked for by the same player who
    // submitted and "me" has a rank. The address is copied here and is still used once the server
    // has stopped.
    const std::string client =
        " --games-server " + server_->url() + " --data-dir " + (dir_.path() / "me").string();
    ProgramResult r = runTopple("submit " + won.string() + client);
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(json::parse(r.out, nullptr, false).value("stars", -1), 3) << r.out;
    // The exit codes separate the outcomes: 0 for an accepted play, 1 for one the server refused,
    // 2 when no server answers.
    r = runTopple("submit " + lost.string() + client);
    EXPECT_EQ(r.exitCode, 1) << r.out;
    r = runTopple("leaderboard --json" + client);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(json::parse(r.out, nullptr, false)["me"]["rank"], 1) << r.out;
    server_->stop();
    EXPECT_EQ(runTopple("submit " + won.string() + client).exitCode, 2);
    r = runTopple("leaderboard" + client);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.out.find("offline"), std::string::npos) << r.out;
}

// The parameter doubles as the test's suffix, giving names that end in /sqlite or /postgresql, so
// one store can be picked with a filter. GoogleTest allows only letters, digits and underscores
// there.
INSTANTIATE_TEST_SUITE_P(Stores, GamesServerTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace topple::test
