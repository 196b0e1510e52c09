// Strict reading of stage files: the first fault is the one error, naming the file and the field,
// so that a shared stage that cannot be played says why at once.
#include "editor/StageFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <system_error>

#include "platform/core/Hash.h"
#include "platform/core/JsonReader.h"
#include "platform/core/JsonText.h"

namespace topple {
namespace {
using nlohmann::json;

using Reader = platform::JsonReader;

// A list of {"frame", "pointer"} in frame order, each at least `gap` + 1 frames after the last;
// the last frame, or -1.
long readMoves(Reader& r, const json* list, const std::string& path, long gap,
               std::vector<StageProof::Shot>& out) {
    // Starting at -1 also holds the first entry to the gap: with a gap of 2 it can't come before
    // frame 2, with a gap of 0 it may be frame 0.
    long last = -1;
    // The reader's state is tested first, because the caller may pass a null list after a failed
    // field; the loop then ends before touching it.
    for (std::size_t k = 0; r.ok() && k < list->size(); ++k) {
        const std::string at = path + "[" + std::to_string(k) + "]";
        const json& s = (*list)[k];
        if (!s.is_object()) {
            r.fail(at, "expected an object");
            break;
        }
        if (!r.onlyKeys(s, at, {"frame", "pointer"})) break;
        long long frame = 0;
        r.integer(s, at, "frame", 0, 10'000'000, frame);
        // With a gap of 2, an entry after frame 10 is refused at 12 and accepted at 13.
        if (r.ok() && frame <= last + gap) r.fail(at + ".frame", "must come after the one before");
        const json* pointer = r.field(s, at, "pointer");
        // Each test makes the next one possible: array and size before the elements are reached,
        // number before the value is read. The finite tests stand apart because a NaN would slip
        // through the size comparison.
        if (pointer &&
            (!pointer->is_array() || pointer->size() != 2 || !(*pointer)[0].is_number() ||
             !(*pointer)[1].is_number() || !std::isfinite((*pointer)[0].get<double>()) ||
             !std::isfinite((*pointer)[1].get<double>()) || std::abs((*pointer)[0].get<double>()) > 1e5 ||
             std::abs((*pointer)[1].get<double>()) > 1e5))
            r.fail(at + ".pointer", "expected [x, y] in screen pixels");
        if (!r.ok()) break;
        // Added only once the whole entry has passed, so out holds checked moves even when a later
        // entry fails.
        out.push_back({static_cast<long>(frame), (*pointer)[0].get<float>(), (*pointer)[1].get<float>()});
        last = static_cast<long>(frame);
    }
    return last;
}

// Needs the stage's shots read already, as they limit the number of shots in the proof. A failure
// stays in the reader, where parse() finds it, and the result is then empty.
std::optional<StageProof> readProof(Reader& r, const json& j, int stageShots) {
    const std::string path = "proof";
    if (!j.is_object()) {
        r.fail(path, "expected an object");
        return std::nullopt;
    }
    if (!r.onlyKeys(j, path, {"build", "seed", "shots", "looks", "frames", "worldHash"})) return std::nullopt;
    StageProof p;
    long long seed = 0, frames = 0;
    const json* build = r.field(j, path, "build");
    if (build &&
        (!build->is_string() || build->get<std::string>().empty() || build->get<std::string>().size() > 128))
        r.fail("proof.build", "expected the id of a build");
    if (r.ok()) p.build = build->get<std::string>();
    const json* seedValue = r.field(j, path, "seed");
    // The JSON library keeps non-negative whole numbers as unsigned, so seeds over the full 64
    // bits are read here; the signed branch would stop at half that range.
    if (seedValue && seedValue->is_number_unsigned()) {
        p.seed = seedValue->get<std::uint64_t>();
    } else if (r.integer(j, path, "seed", 0, std::numeric_limits<long long>::max(), seed)) {
        p.seed = static_cast<std::uint64_t>(seed);
    }
    const json* shots = r.field(j, path, "shots");
    if (shots && (!shots->is_array() || shots->empty() || shots->size() > static_cast<size_t>(stageShots)))
        r.fail("proof.shots",
               "expected 1 to " + std::to_string(stageShots) + " shots (the stage's allowance)");
    long last = readMoves(r, shots, "proof.shots", 2, p.shots);
    const json* looks = r.field(j, path, "looks");
    // Counted from the shots just read, so the looks have to be read after them.
    const std::size_t maxLooks = StageProof::maxLooksPerShot * p.shots.size();
    if (looks && (!looks->is_array() || looks->size() > maxLooks))
        r.fail("proof.looks", "expected at most " + std::to_string(maxLooks) + " pointer moves");
    // A gap of 0 asks only that each look comes on a later frame than the look before. last then
    // holds the later end of the two lists.
    last = std::max(last, readMoves(r, looks, "proof.looks", 0, p.looks));
    r.integer(j, path, "frames", 0, 10'000'000, frames);
    // If the last shot or look is on frame 100, the run has to count at least 103 frames.
    if (r.ok() && frames <= last + 2) r.fail("proof.frames", "must come after the last shot");
    p.frames = static_cast<long>(frames);
    r.hex64(j, path, "worldHash", p.worldHash);
    if (!r.ok()) return std::nullopt;
    return p;
}
}  // namespace

std::optional<StageFile> StageFile::parse(const json& j, std::string_view fileName, const StageGround& ground,
                                          std::string& error) {
    // Fields are read into stage while the reader remembers the fault. Order matters in places:
    // the star limits and the proof need the shots, and a building is judged along with those
    // already read.
    Reader r;
    StageFile stage;
    // The one way out: the stage if nothing failed, else the reader's error with the file's name
    // before it.
    auto done = [&]() -> std::optional<StageFile> {
        if (r.ok()) return stage;
        error = std::string(fileName) + ": " + r.error;
        return std::nullopt;
    };
    if (!j.is_object()) {
        r.fail("(top)", "expected a JSON object");
        return done();
    }
    r.onlyKeys(j, "",
               {"format", "version", "title", "author", "background", "shots", "stars", "difficulty",
                "buildings", "proof"});
    const json* format = r.field(j, "", "format");
    if (format && (!format->is_string() || format->get<std::string>() != formatName))
        r.fail("format", std::string("expected \"") + formatName + "\"");
    long long version = 0;
    // The range is wider than the one version accepted, so that a file of another version gets the
    // message below and not one about a number out of range.
    r.integer(j, "", "version", 1, 1'000'000, version);
    if (r.ok() && version != formatVersion)
        r.fail("version", "version " + std::to_string(version) + " is not known to this build (it reads " +
                              std::to_string(formatVersion) + ")");
    r.text(j, "", "title", stage.title, true, 1, maxText);
    r.text(j, "", "author", stage.author, false, 0, maxText);
    long long value = 0;
    if (r.integer(j, "", "background", 0, 3, value)) stage.background = static_cast<int>(value);
    if (r.integer(j, "", "shots", 1, maxShots, value)) stage.shots = static_cast<int>(value);
    // The difficulty may be missing. value would then still hold the shots read above, so
    // contains() decides whether it is stored.
    if (r.integer(j, "", "difficulty", 0, 399, value, false) && j.contains("difficulty"))
        stage.difficulty = static_cast<int>(value);
    if (const json* stars = r.field(j, "", "stars")) {
        if (!stars->is_object()) {
            r.fail("stars", "expected an object");
        } else if (r.onlyKeys(*stars, "stars", {"three", "two"})) {
            // Keeps 1 <= three <= two <= shots: with 6 shots and three at 2, two may be 2 to 6.
            if (r.integer(*stars, "stars", "three", 1, stage.shots, value))
                stage.threeStars = static_cast<int>(value);
            if (r.integer(*stars, "stars", "two", stage.threeStars, stage.shots, value))
                stage.twoStars = static_cast<int>(value);
        }
    }
    const json* buildings = r.field(j, "", "buildings");
    if (buildings && (!buildings->is_array() || buildings->empty() || buildings->size() > 4))
        r.fail("buildings", "expected one to four buildings");
    for (std::size_t k = 0; r.ok() && k < buildings->size(); ++k) {
        const std::string at = "buildings[" + std::to_string(k) + "]";
        const json& b = (*buildings)[k];
        if (!b.is_object()) {
            r.fail(at, "expected an object");
            break;
        }
        if (!r.onlyKeys(b, at, {"number", "x", "z", "turn"})) break;
        CustomStage::Building building;
        const json* number = r.field(b, at, "number");
        // The integer test comes first, so a number written as 3.0 is refused before it is read as
        // a whole one.
        if (number && (!number->is_number_integer() || number->get<long long>() < 0 ||
                       number->get<long long>() >= StageGround::buildingCount ||
                       (number->is_number_unsigned() && number->get<std::uint64_t>() > 1000)))
            r.fail(at + ".number", number->dump() + " is not a building (0 to 53)");
        if (!r.ok()) break;
        building.number = number->get<int>();
        r.number(b, at, "x", -1000, 1000, building.x);
        r.number(b, at, "z", -1000, 1000, building.z, false);
        r.number(b, at, "turn", -180, 180, building.turn, false);
        if (!r.ok()) break;
        // Added before it is judged, because the ground's check takes the list and an index. The
        // building is therefore tested with the ones before it in place.
        stage.buildings.push_back(building);
        const std::string fault = ground.fault(stage.buildings, k);
        if (!fault.empty()) r.fail(at, "building " + std::to_string(building.number) + " " + fault);
    }
    // A stage without a proof is still a valid stage; a proof that is there but faulty fails the
    // whole file.
    if (r.ok() && j.contains("proof")) stage.proof = readProof(r, j["proof"], stage.shots);
    return done();
}

// Goes from the cheapest check to the dearest: a regular file, its size, its text, valid JSON,
// then the fields in parse(). Each failure sets error and returns nothing.
std::optional<StageFile> StageFile::load(const std::filesystem::path& file, const StageGround& ground,
                                         std::string& error) {
    const std::string name = file.string();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = name + ": no such stage file";
        return std::nullopt;
    }
    const auto size = std::filesystem::file_size(file, ec);
    // Tested before reading, so that an oversized file is never loaded into memory.
    if (ec || size > maxFileBytes) {
        error = name + ": larger than " + std::to_string(maxFileBytes / 1024) + " KiB: not a stage file";
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // Catches a file that could not be opened. An empty one passes here and is refused below as
    // invalid JSON.
    if (!in) {
        error = name + ": cannot be read";
        return std::nullopt;
    }
    // The last argument turns exceptions off; bad text comes back as a discarded value instead.
    const json j = json::parse(text.str(), nullptr, false);
    if (j.is_discarded()) {
        error = name + ": not valid JSON";
        return std::nullopt;
    }
    return parse(j, name, ground, error);
}

// The counterpart of parse(), which refuses unknown keys: a field added here has to be added there
// too. digest() is built on this as well, so a new field changes file names and stage keys unless
// digest() erases it.
json StageFile::toJson() const {
    json j;
    j["format"] = formatName;
    j["version"] = formatVersion;
    j["title"] = title;
    if (!author.empty()) j["author"] = author;
    j["background"] = background;
    j["shots"] = shots;
    j["stars"] = {{"three", threeStars}, {"two", twoStars}};
    j["difficulty"] = difficulty;
    json list = json::array();
    for (const auto& b : buildings)
        list.push_back({{"number", b.number}, {"x", b.x}, {"z", b.z}, {"turn", b.turn}});
    j["buildings"] = list;
    if (proof) {
        auto moves = [](const std::vector<StageProof::Shot>& list) {
            json out = json::array();
            for (const auto& s : list) out.push_back({{"frame", s.frame}, {"pointer", {s.x, s.y}}});
            return out;
        };
        j["proof"] = {{"build", proof->build},        {"seed", proof->seed},
                      {"shots", moves(proof->shots)}, {"looks", moves(proof->looks)},
                      {"frames", proof->frames},      {"worldHash", platform::toHex(proof->worldHash)}};
    }
    return j;
}

// Writes a temporary file beside the target and renames it over, so a failed write leaves an
// existing stage as it was. For a.json the temporary file is a.json.tmp.
bool StageFile::save(const std::filesystem::path& file, std::string& error) const {
    // Invalid bytes in the title are replaced rather than failing the write.
    const std::string text = platform::JsonText::of(toJson(), 2) + "\n";
    std::filesystem::path temporary = file;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        // Flushed so that a full disk shows in the stream's state before the test; the closing
        // brace then closes the file ahead of the rename.
        out.flush();
        if (!out) {
            error = file.string() + ": cannot be written";
            std::error_code ec;
            std::filesystem::remove(temporary, ec);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, file, ec);
    if (ec) {
        error = file.string() + ": cannot be written (" + ec.message() + ")";
        // ec is reused only after its message has gone into error.
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return true;
}

// Hashes what decides the play: buildings, shots, stars, background and difficulty. Title, author
// and proof are erased, so renaming or proving a stage again keeps its digest. The JSON library
// sorts object keys, which makes the text the same for equal stages.
std::string StageFile::digest() const {
    json played = toJson();
    for (const char* key : {"title", "author", "proof", "format", "version"}) played.erase(key);
    const std::string text = platform::JsonText::of(played);
    return platform::toHex(platform::fnv1a(text.data(), text.size()));
}

CustomStage StageFile::toCustomStage() const {
    CustomStage stage;
    stage.buildings = buildings;
    stage.shots = shots;
    stage.treeStars = threeStars;
    stage.twoStars = twoStars;
    stage.background = background;
    stage.difficulty = difficulty;
    stage.title = title;
    // Built from the digest, so two stages that play alike share a key whatever their titles.
    stage.key = "STAGE_" + digest();
    return stage;
}

// The way back from a played stage. A CustomStage gets neither author nor proof from
// toCustomStage(), so both are empty here. An empty title is replaced because parse() asks for at
// least one character.
StageFile StageFile::fromCustomStage(const CustomStage& stage) {
    StageFile file;
    file.title = stage.title.empty() ? "My stage" : stage.title;
    file.buildings = stage.buildings;
    file.shots = stage.shots;
    file.threeStars = stage.treeStars;
    file.twoStars = stage.twoStars;
    file.background = stage.background;
    file.difficulty = stage.difficulty;
    return file;
}

}  // namespace topple
