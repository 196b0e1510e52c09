// The replay file: its JSON form, the digest that notices an edited file, and whole-file writes.
#include "platform/input/Replay.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "platform/core/JsonText.h"
#include "platform/input/detail/JsonFloat.h"

namespace platform {
namespace {
using nlohmann::json;
// Turns a recorded run into JSON and back, and moves that JSON to and from disk. On the way out,
// toJson builds the body, hashes it and adds the hash as its last step, and save writes the text.
// On the way in, load checks the kind and size of the file before reading it and hands the parsed
// JSON to fromJson, which checks format, version and digest before it takes any other value. The
// small readers below throw Fault for a bad value, and fromJson alone catches it, so callers see
// an empty result and an error text.
constexpr const char* formatName = "topple-replay";

// A fault in the file, caught in fromJson and turned into its error text.
struct Fault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Returns a reference into j, so j must outlive its use. On a value that is not an object, find
// gives end(), so a "clock" that is a plain number is reported as a missing "gameTime" instead of
// failing inside the library.
const json& field(const json& j, const char* name) {
    const auto it = j.find(name);
    if (it == j.end()) throw Fault(std::string("\"") + name + "\" is missing");
    return *it;
}

// Takes whole numbers as well as fractions, since is_number covers both.
double number(const json& j, const char* name) {
    const json& v = field(j, name);
    if (!v.is_number() || !std::isfinite(v.get<double>()))
        throw Fault(std::string("\"") + name + "\" must be a number");
    return v.get<double>();
}

// A number too large for a float gets the same error as a value that is no number at all.
float floatNumber(const json& j, const char* name) {
    const auto f = detail::jsonFloat(field(j, name));
    if (!f) throw Fault(std::string("\"") + name + "\" must be a number");
    return *f;
}

// Both limits are included, and 600.0 is refused because JSON with a fraction is not an integer to
// the library. An unsigned value beyond long long turns negative in get: 18446744073709551615
// becomes -1. It is refused because the callers pass a lower limit of 0 or more; a negative limit
// could let it through.
long long integer(const json& j, const char* name, long long lo, long long hi) {
    const json& v = field(j, name);
    if (!v.is_number_integer() || v.get<long long>() < lo || v.get<long long>() > hi)
        throw Fault(std::string("\"") + name + "\" must be a whole number from " + std::to_string(lo) +
                    " to " + std::to_string(hi));
    return v.get<long long>();
}

std::string text(const json& j, const char* name) {
    const json& v = field(j, name);
    if (!v.is_string()) throw Fault(std::string("\"") + name + "\" must be text");
    return v.get<std::string>();
}

// Each digit shifts the value by four bits and fills the low ones: "1f" gives 1, then 1 * 16 + 15
// = 31. Sixteen digits fill the 64 bits exactly, so the length limit keeps the shift from losing
// any. Capital letters are refused.
std::uint64_t hexValue(const json& j, const char* name) {
    const std::string s = text(j, name);
    std::uint64_t value = 0;
    if (s.empty() || s.size() > 16) throw Fault(std::string("\"") + name + "\" must be 1 to 16 hex digits");
    for (char c : s) {
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (d < 0) throw Fault(std::string("\"") + name + "\" must be lowercase hex digits");
        value = value << 4 | static_cast<std::uint64_t>(d);
    }
    return value;
}

// Each kind gives three elements, the shape eventFromJson requires. Keys are written by name and
// not by number, so the meaning of a file does not hang on the order of the enum; buttons are
// written by index.
json eventJson(const InputEvent& e) {
    switch (e.kind) {
        case InputEvent::Kind::Pointer:
            return json::array({"p", e.value.x, e.value.y});
        case InputEvent::Kind::Scroll:
            return json::array({"s", e.value.x, e.value.y});
        case InputEvent::Kind::Stick:
            return json::array({"a", e.value.x, e.value.y});
        case InputEvent::Kind::Button:
            return json::array({"b", e.index, e.down});
        case InputEvent::Kind::Key:
            return json::array({"k", std::string(keyName(static_cast<Key>(e.index))), e.down});
    }
    // Reached for a kind outside the enum; eventFromJson refuses the empty array, as it does not
    // have three elements.
    return json::array();
}

// The inverse of eventJson: ["k", "W", true] becomes a Key event with index 22 and down set. A
// fault is thrown and not returned, so one bad event rejects the whole replay.
InputEvent eventFromJson(const json& j) {
    auto bad = [] {
        return Fault(
            "an input event must be [\"p\"|\"s\"|\"a\", x, y] or [\"b\", button, down] or [\"k\", key, "
            "down]");
    };
    // Must come first: indexing a const array past its end is undefined, and the code below reads
    // j[0] to j[2] without further tests.
    if (!j.is_array() || j.size() != 3 || !j[0].is_string()) throw bad();
    const std::string kind = j[0].get<std::string>();
    InputEvent e;
    if (kind == "p" || kind == "s" || kind == "a") {
        const auto x = detail::jsonFloat(j[1]), y = detail::jsonFloat(j[2]);
        if (!x || !y) throw bad();
        e.kind = kind == "p"   ? InputEvent::Kind::Pointer
                 : kind == "s" ? InputEvent::Kind::Scroll
                               : InputEvent::Kind::Stick;
        e.value = {*x, *y};
    } else if (kind == "b") {
        // Compared before narrowing: 4294967296 is no button 0.
        if (!j[1].is_number_integer() || j[1].get<long long>() < 0 ||
            j[1].get<long long>() >= Input::buttonCount || !j[2].is_boolean())
            throw bad();
        e.kind = InputEvent::Kind::Button;
        e.index = j[1].get<int>();
        e.down = j[2].get<bool>();
    } else if (kind == "k") {
        if (!j[1].is_string() || !j[2].is_boolean()) throw bad();
        // Takes any spelling keyFromName knows, so "esc" and "Escape" both give index 37.
        const auto key = keyFromName(j[1].get<std::string>());
        if (!key) throw Fault("unknown key '" + j[1].get<std::string>() + "' in an input event");
        e.kind = InputEvent::Kind::Key;
        e.index = static_cast<int>(*key);
        e.down = j[2].get<bool>();
    } else {
        throw bad();
    }
    return e;
}

// The type is looked at before ec, because a missing file has a type of its own and may set ec as
// well. The system's message is used for what is left, such as a path whose status could not be
// read.
std::string describeNonFile(std::filesystem::file_type type, const std::error_code& ec) {
    using std::filesystem::file_type;
    switch (type) {
        case file_type::not_found:
            return "no such file";
        case file_type::directory:
            return "is a folder, not a replay file";
        case file_type::fifo:
            return "is a pipe (FIFO), not a replay file";
        case file_type::socket:
            return "is a socket, not a replay file";
        case file_type::character:
        case file_type::block:
            return "is a device, not a replay file";
        default:
            return ec ? "cannot be read: " + ec.message() : "is not a plain file";
    }
}

}  // namespace

std::uint64_t Replay::digest(const json& body) {
    // Object keys come out sorted: one text per content. Bytes that are not UTF-8 come out as they
    // are written to the file, so the digest read back matches.
    const std::string canonical = JsonText::of(body);
    // The hash is over text made anew from the parsed values, not over the file's bytes, so
    // different indentation or key order leaves it unchanged, while a changed value alters the
    // text.
    return fnv1a(canonical.data(), canonical.size());
}

json Replay::toJson() const {
    // The lists start as json::array() because a default json is null; an empty list would then be
    // written as null and refused by fromJson.
    json words = json::array();
    for (std::uint64_t w : random.words) words.push_back(toHex(w));
    json initial = json::array();
    for (const auto& e : input.initial) initial.push_back(eventJson(e));
    // Events as [frame, ...event]: most frames have none, so frames are not listed one by one.
    json events = json::array();
    json frameSeconds = json::array();
    for (std::size_t f = 0; f < input.frames.size(); ++f) {
        for (const auto& e : input.frames[f].events) {
            json entry = eventJson(e);
            // Frame numbers in the file start at 1: a press of W in input.frames[2] is written as
            // [3, "k", "W", true].
            entry.insert(entry.begin(), static_cast<long long>(f + 1));
            events.push_back(std::move(entry));
        }
        if (!fixedFrames) frameSeconds.push_back(input.frames[f].realSeconds);
    }
    // In these braces, a list whose elements are all pairs beginning with a string becomes an
    // object, and other lists become arrays. So "size" comes out as [600, 1000] and "clock" as an
    // object.
    json body = {
        {"format", formatName},
        {"version", formatVersion},
        {"build", build},
        {"recordedAt", recordedAt},
        {"seed", toHex(seed)},
        {"scene", scene},
        {"game", game},
        {"size", {width, height}},
        {"development", development},
        {"random", {{"seed", toHex(random.seed)}, {"words", words}}},
        {"clock",
         {{"gameTime", time.gameTime},
          {"unscaledTime", time.unscaledTime},
          {"deltaTime", time.deltaTime},
          {"unscaledDeltaTime", time.unscaledDeltaTime},
          {"timeScale", time.timeScale},
          {"fixedAccumulator", time.fixedAccumulator},
          {"frameCount", time.frameCount}}},
        {"frames", static_cast<long long>(input.frames.size())},
        {"fixedFrames", fixedFrames},
        {"initialInput", initial},
        {"events", events},
        {"worldHash", toHex(worldHash)},
    };
    // Has to be added before the digest is taken, which covers all other fields.
    if (!fixedFrames) body["frameSeconds"] = frameSeconds;
    // The right side of an assignment is evaluated first, so digest sees the body before the
    // "digest" key exists, just as fromJson hashes it after erasing that key.
    body["digest"] = toHex(digest(body));
    return body;
}

// Fills a local replay and returns it at the very end, so a fault halfway never hands out a partly
// read one. On success, error is left untouched.
std::optional<Replay> Replay::fromJson(const json& j, std::string& error) {
    try {
        if (!j.is_object()) throw Fault("not a replay (expected a JSON object)");
        // The contains test guards the index: [] with an absent key on a const object is
        // undefined.
        if (!j.contains("format") || j["format"] != formatName)
            throw Fault("not a replay (no \"format\": \"topple-replay\")");
        const long long version = integer(j, "version", 0, 1 << 30);
        // Tested before the digest, so a file of another format version is reported as that and
        // not as an edited file.
        if (version != formatVersion)
            throw Fault("format version " + std::to_string(version) + " is not the one this build reads (" +
                        std::to_string(formatVersion) + ")");
        json body = j;
        const std::uint64_t stated = hexValue(j, "digest");
        body.erase("digest");
        if (digest(body) != stated)
            throw Fault("its content does not match its digest: the file was changed after it was recorded");

        Replay r;
        r.build = text(j, "build");
        r.recordedAt = text(j, "recordedAt");
        r.seed = hexValue(j, "seed");
        r.scene = text(j, "scene");
        r.game = field(j, "game");
        if (!r.game.is_object()) throw Fault("\"game\" must be an object");
        const json& size = field(j, "size");
        if (!size.is_array() || size.size() != 2) throw Fault("\"size\" must be [width, height]");
        // The element is wrapped in a one-key object so that integer can find it by name and use
        // that name in its error.
        r.width = static_cast<int>(integer(json{{"width", size[0]}}, "width", 64, 8192));
        r.height = static_cast<int>(integer(json{{"height", size[1]}}, "height", 64, 8192));
        // Calling field first also guarantees that the key exists for the j["development"] below.
        if (!field(j, "development").is_boolean()) throw Fault("\"development\" must be true or false");
        r.development = j["development"].get<bool>();

        const json& random = field(j, "random");
        r.random.seed = hexValue(random, "seed");
        const json& words = field(random, "words");
        if (!words.is_array() || words.size() != 4) throw Fault("\"random\".\"words\" must hold 4 words");
        for (std::size_t i = 0; i < 4; ++i) r.random.words[i] = hexValue(json{{"word", words[i]}}, "word");

        const json& clock = field(j, "clock");
        r.time.gameTime = number(clock, "gameTime");
        r.time.unscaledTime = number(clock, "unscaledTime");
        r.time.deltaTime = floatNumber(clock, "deltaTime");
        r.time.unscaledDeltaTime = floatNumber(clock, "unscaledDeltaTime");
        r.time.timeScale = floatNumber(clock, "timeScale");
        r.time.fixedAccumulator = number(clock, "fixedAccumulator");
        r.time.frameCount = static_cast<long>(integer(clock, "frameCount", 0, 1LL << 40));

        // The upper limit is checked before the resize below, so the file cannot ask for more than
        // maxFrames entries.
        const long long frames = integer(j, "frames", 0, maxFrames);
        if (!field(j, "fixedFrames").is_boolean()) throw Fault("\"fixedFrames\" must be true or false");
        r.fixedFrames = j["fixedFrames"].get<bool>();
        // Must precede the lengths and events, which are stored by index into these frames.
        r.input.frames.resize(static_cast<std::size_t>(frames));
        if (!r.fixedFrames) {
            const json& seconds = field(j, "frameSeconds");
            if (!seconds.is_array() || seconds.size() != static_cast<std::size_t>(frames))
                throw Fault("\"frameSeconds\" must give the length of each of the " + std::to_string(frames) +
                            " frames");
            for (std::size_t f = 0; f < seconds.size(); ++f) {
                // Written as !(x >= 0) so that a NaN, for which each comparison is false, is
                // refused too.
                if (!seconds[f].is_number() || !(seconds[f].get<double>() >= 0) ||
                    seconds[f].get<double>() > 1)
                    throw Fault("\"frameSeconds\" must hold lengths from 0 to 1 second");
                r.input.frames[f].realSeconds = seconds[f].get<float>();
            }
        }
        const json& initial = field(j, "initialInput");
        if (!initial.is_array()) throw Fault("\"initialInput\" must be a list of input events");
        for (const auto& e : initial) r.input.initial.push_back(eventFromJson(e));
        const json& events = field(j, "events");
        if (!events.is_array()) throw Fault("\"events\" must be a list of [frame, event...]");
        // Starting at 1 refuses frame 0, which keeps the index frame - 1 from going below zero.
        // Repeats are allowed and keep their order within the frame: 1, 3, 3 passes and 3, 2 does
        // not. With no frames, any event is refused.
        long long last = 1;
        for (const auto& e : events) {
            if (!e.is_array() || e.empty() || !e[0].is_number_integer())
                throw Fault("each of \"events\" must begin with its frame number");
            const long long frame = e[0].get<long long>();
            if (frame < last || frame > frames)
                throw Fault("\"events\" must be in frame order, within the recorded frames");
            last = frame;
            // Drops the frame number and passes on the rest: [3, "k", "W", true] puts ["k", "W",
            // true] into frames[2].
            r.input.frames[static_cast<std::size_t>(frame - 1)].events.push_back(
                eventFromJson(json(std::vector<json>(e.begin() + 1, e.end()))));
        }
        r.worldHash = hexValue(j, "worldHash");
        return r;
    } catch (const Fault& f) {
        error = f.what();
    } catch (const json::exception& e) {
        // Catches what the library itself throws, such as a type mismatch, so that it reaches the
        // caller as an error text too.
        error = std::string("malformed: ") + e.what();
    }
    return std::nullopt;
}

bool Replay::save(const std::filesystem::path& file, std::string& error) const {
    // The temporary file lies beside the target ("run.json.part" for "run.json"), because a rename
    // does not work across file systems. The folder must already exist, as opening a stream does
    // not create it.
    const std::filesystem::path temporary = file.string() + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << JsonText::of(toJson()) << "\n";
        // Pushes out buffered bytes so that a full disk shows in the test below; the destructor
        // would swallow that failure. The inner block then closes the file before the rename.
        out.flush();
        if (!out) {
            error = "cannot write " + temporary.string();
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code ec;
    // Replaces an existing file in one step; until then, the earlier replay stays as it was.
    std::filesystem::rename(temporary, file, ec);
    if (ec) {
        error = "cannot write " + file.string() + ": " + ec.message();
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return true;
}

// Unlike those of save, the error texts leave out the path, so a caller that wants it shown must
// add it.
std::optional<Replay> Replay::load(const std::filesystem::path& file, std::string& error) {
    std::error_code ec;
    // Only a plain file is opened: a FIFO would wait for a writer, a device never end.
    const auto status = std::filesystem::status(file, ec);
    if (status.type() != std::filesystem::file_type::regular) {
        error = describeNonFile(status.type(), ec);
        return std::nullopt;
    }
    const auto size = std::filesystem::file_size(file, ec);
    // Checked before any content is read; the limit is 32 * 1048576 = 33554432 bytes.
    if (ec || size > maxFileBytes) {
        error = ec ? "cannot be read: " + ec.message()
                   : "is " + std::to_string(size) + " bytes, more than a replay can be (" +
                         std::to_string(maxFileBytes) + ")";
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    // Catches a file that could not be opened, for instance for lack of permission.
    if (!in) {
        error = "cannot be read";
        return std::nullopt;
    }
    // With exceptions off, bad JSON gives a discarded value instead of a throw; an empty file ends
    // up there as well.
    const json j = json::parse(content.str(), nullptr, /*allow_exceptions=*/false);
    if (j.is_discarded()) {
        error = "not a replay (not valid JSON)";
        return std::nullopt;
    }
    return fromJson(j, error);
}

}  // namespace platform
