// The stage commands. Every refusal is one line naming the file and the field, and exit code 2.
#include "app/StageCommand.h"

#include <stdlib.h>

#include <algorithm>
#include <charconv>
#include <iostream>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "bot/StageProver.h"
#include "catalogue/HandleStages.h"
#include "editor/StageFile.h"
#include "editor/StageGround.h"
#include "platform/core/Application.h"
#include "platform/core/Hash.h"
#include "platform/core/JsonText.h"
#include "platform/core/Log.h"
#include "platform/core/TemporaryFolder.h"

namespace topple::app {
namespace fs = std::filesystem;

namespace {
// Kept apart from 1, which stageCheck returns for a readable stage that the bot could not win.
constexpr int refused = 2;

// Returns the exit code so that a caller can report and leave in one statement.
int fail(const std::string& message) {
    std::cerr << "topple: " << message << "\n";
    return refused;
}

// A scratch folder for the bot's throwaway saves, removed with the object.
struct Scratch {
    platform::TemporaryFolder folder{"topple-stage"};
    // Refers into `folder`, so it must be declared after it. It is empty when no folder could be
    // made, which callers test before using it.
    const fs::path& path = folder.path();
};

const StageGround* ground(std::string& error) {
    const StageGround* g = StageGround::standard();
    if (!g) error = "the building templates cannot be read, so no stage can be placed";
    return g;
}

// The game's log is the bot's business while it plays; what it says wrong is told once here.
void sayErrors() {
    // Passes on the error lines alone, then empties the log so that a later call does not repeat
    // them.
    for (const auto& line : platform::Log::lines())
        if (line.level == platform::LogLevel::Error) std::cerr << "topple: " << line.text << "\n";
    platform::Log::clear();
}
}  // namespace

int stageNew(const StageNewOptions& options) {
    // The catalogue's records live in a run: a quiet one, just to read them.
    std::optional<platform::Application> run;
    // A run that already exists is used as it is. One made here lives until the function returns,
    // and being declared first it outlasts everything below that reads its records.
    if (!platform::Application::exists()) run.emplace();
    std::string error;
    const StageGround* g = ground(error);
    if (!g) return fail("stage new: " + error);
    StageFile file;
    std::stringstream parts(options.buildings);
    std::string part;
    std::vector<int> numbers;
    // "3,48" gives "3" and "48". An empty part, as in "3,,48", is refused below, but a comma at
    // the very end adds no part, so "3," means one building.
    while (std::getline(parts, part, ',')) {
        int n = -1;
        const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), n);
        // from_chars stops at the first character that is not part of the number, so the end is
        // compared too: "3x" and " 48" are both refused. The range test protects the index into
        // the buildings further down.
        if (ec != std::errc() || end != part.data() + part.size() || n < 0 ||
            n >= HandleStages::buildingCount)
            return fail("stage new --buildings: '" + part + "' is not a building (0 to 53)");
        numbers.push_back(n);
    }
    // Only the count is checked here; the same number given twice passes and places that building
    // twice.
    if (numbers.empty() || numbers.size() > 4)
        return fail("stage new --buildings: expected one to four building numbers, e.g. 3,48");
    // One anchor for each building, matched by position, so the order of the numbers decides who
    // stands where.
    const std::vector<float> anchors = StageGround::anchors(static_cast<int>(numbers.size()));
    int allowance = 0, three = 0, two = 0;
    for (std::size_t k = 0; k < numbers.size(); ++k) {
        file.buildings.push_back({numbers[k], anchors[k], 0, 0});
        // What a catalogue stage of these buildings would give.
        const BatimentModel& b = HandleStages::buildings()[static_cast<std::size_t>(numbers[k])];
        allowance += b.bulletNumber;
        three += b.treeStars;
        two += b.twoStars;
    }
    // Without --shots the stage gets the sum over its buildings: allowances of 3 and 4 make 7. The
    // limits below apply to that sum as well as to a typed number.
    file.shots = options.shots.value_or(allowance);
    if (file.shots < 1 || file.shots > StageFile::maxShots)
        return fail("stage new --shots: expected 1 to " + std::to_string(StageFile::maxShots));
    if (options.background < 0 || options.background > 3)
        return fail("stage new --background: expected 0 to 3");
    file.background = options.background;
    // Keeps 1 <= three stars <= two stars <= shots. Sums of 4 and 6 with --shots 5 become 4 and 5;
    // with --shots 3 both become 3. The order matters: std::clamp needs its low bound not above
    // its high one, which the shots check and then this line guarantee for the next.
    file.threeStars = std::clamp(three, 1, file.shots);
    file.twoStars = std::clamp(two, file.threeStars, file.shots);
    file.title = options.title;
    file.author = options.author;
    // The catalogue's first stage of as many buildings: a new stage plays as hard as that one.
    file.difficulty = numbers.size() == 1 ? 0 : numbers.size() == 2 ? 52 : numbers.size() == 3 ? 104 : 326;
    // Through the reader, so that what is written is what a load accepts.
    if (!StageFile::parse(file.toJson(), options.out.string(), *g, error)) return fail("stage new: " + error);
    // Reached only after the reader accepted the text, so a refused stage does not touch the
    // output file.
    if (!file.save(options.out, error)) return fail("stage new: " + error);
    return 0;
}

// Loads the file, replays the proof it carries, lets the bots play, saves if asked to, and reports
// last. Progress and problems go to stderr, which leaves stdout to the report.
int stageCheck(const fs::path& path, bool json, bool write, std::uint64_t seed) {
    platform::Log::setEcho(false);
    std::string error;
    const StageGround* g = ground(error);
    if (!g) return fail("stage check: " + error);
    auto file = StageFile::load(path, *g, error);
    if (!file) return fail("stage check: " + error);
    // Must live to the end of the function: the proof's replay and the bots' plays both save in
    // it.
    Scratch scratch;
    if (scratch.path.empty()) return fail("stage check: no temporary folder for the bot");
    // A proof that is there must hold, unless it is about to be replaced.
    std::string proofState = file->proof ? "verified" : "none";
    if (file->proof && !write) {
        // An empty answer means the proof holds. It replays in a subfolder, apart from the folder
        // given to checkStage.
        const std::string why = verifyProof(*file, scratch.path / "proof");
        // Drops what the replay logged, so that sayErrors() below tells only about the bots'
        // plays.
        platform::Log::clear();
        if (!why.empty()) return fail("stage check: " + path.string() + ": " + why);
    }
    const StageCheck check = checkStage(*file, seed, scratch.path, [&](int shot) {
        std::cerr << "skilled bot: shot " << shot << "\n";  // progress, for people and the editor
    });
    sayErrors();
    // A problem does not end the command: the report still follows, and the exit code depends on
    // `winnable`.
    if (!check.problem.empty()) std::cerr << "topple: stage check: " << check.problem << "\n";
    // A stage that was not won is left unchanged on disk. Saving comes before the report, so the
    // printed star limits and key are those of the new file; if it fails, no report is printed.
    if (write && check.winnable) {
        file->proof = check.proof;
        file->threeStars = check.threeStars;
        file->twoStars = check.twoStars;
        if (!file->save(path, error)) return fail("stage check: " + error);
        proofState = "written";
    }
    auto player = [](const BotPlay& p) {
        return nlohmann::json{{"won", p.result.won}, {"shots", p.result.shots}, {"stars", p.result.stars}};
    };
    if (json) {
        // "shots" is what the skilled bot used, "allowance" what the file grants. "proposedStars"
        // and "stars" can differ until --write copies the first into the second.
        nlohmann::json out = {{"file", path.string()},
                              {"title", file->title},
                              {"winnable", check.winnable},
                              {"shots", check.skilled.result.shots},
                              {"allowance", file->shots},
                              {"skilled", player(check.skilled)},
                              {"aimed", player(check.aimed)},
                              {"naive", player(check.naive)},
                              {"proposedStars", {{"three", check.threeStars}, {"two", check.twoStars}}},
                              {"stars", {{"three", file->threeStars}, {"two", file->twoStars}}},
                              {"proof", proofState},
                              {"key", file->toCustomStage().key}};
        // Added only for a winnable stage, the same condition under which the proof is written to
        // the file.
        if (check.winnable) out["worldHash"] = platform::toHex(check.proof.worldHash);
        std::cout << platform::JsonText::of(out, 2) << "\n";
    } else {
        std::cout << path.string() << ": " << (check.winnable ? "winnable" : "NOT winnable") << " within "
                  << file->shots << " shots";
        if (check.skilled.result.won)
            std::cout << " (the skilled bot used " << check.skilled.result.shots << ")";
        std::cout << "\naimed player: " << (check.aimed.result.won ? "won" : "lost") << " with "
                  << check.aimed.result.shots << " shots";
        std::cout << "\nnaive player: " << (check.naive.result.won ? "won" : "lost") << " with "
                  << check.naive.result.shots << " shots\nproposed star limits: three stars at most "
                  << check.threeStars << " shots, two stars at most " << check.twoStars
                  << "\nproof: " << proofState << "\n";
    }
    return check.winnable ? 0 : 1;
}

std::optional<CustomStage> loadStageFile(const fs::path& path, std::string& error) {
    const StageGround* g = ground(error);
    if (!g) return std::nullopt;
    auto file = StageFile::load(path, *g, error);
    if (!file) return std::nullopt;
    // With no proof there is nothing to replay, so the stage is returned at once and needs no
    // scratch folder.
    if (!file->proof) {
        std::cerr << "topple: " << path.string()
                  << " is not proven yet (topple stage check --write proves it); it plays all the same\n";
        return file->toCustomStage();
    }
    Scratch scratch;
    if (scratch.path.empty()) {
        error = "no temporary folder to replay its proof in";
        return std::nullopt;
    }
    platform::Log::setEcho(false);  // the replay of the proof is not the run the player asked for
    const std::string why = verifyProof(*file, scratch.path);
    // The outcome is already in `why`; clearing keeps the replay's lines out of the log of the run
    // that follows.
    platform::Log::clear();
    // Done before the result is examined, so echo is on again for a refusal too. It is switched on
    // whatever it was before the call.
    platform::Log::setEcho(true);
    if (!why.empty()) {
        error = path.string() + ": " + why;
        return std::nullopt;
    }
    return file->toCustomStage();
}

}  // namespace topple::app
