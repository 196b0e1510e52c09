// Parsing and checking of scripted input files; every fault names its line.
#include "platform/input/InputScript.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/input/detail/JsonFloat.h"

namespace platform {
namespace {
using nlohmann::json;

// Turns the text of a scripted input file into entries, one JSON object per line. load() checks
// the file and its size and hands the text to parse(), which goes line by line and has readEntry()
// check and fill one entry. Faults travel upwards as strings: readEntry() says what is wrong,
// parse() puts the line number in front, and load() adds the file name and logs it. The first
// fault drops the whole script, so a caller never gets part of one.
constexpr std::string_view actionNames[] = {"pointer", "press", "release", "aim",  "click",
                                            "key",     "pad",   "stick",   "text", "drop"};

// The type test has to come first, since get<double>() throws on a value that is not a number.
// Whole numbers pass as well as fractions.
bool finiteNumber(const json& v) {
    return v.is_number() && std::isfinite(v.get<double>());
}

// Fills `out` from one parsed line; returns what is wrong, or an empty string.
std::string readEntry(const json& j, InputScript::Entry& out) {
    if (!j.is_object()) return "expected a JSON object";
    for (const auto& [key, value] : j.items()) {
        // Unknown fields are refused before anything else is checked, so {"frame": 1, "pres":
        // true} is reported as unknown field 'pres' and not as a missing action.
        bool known = key == "frame" || key == "t";
        for (auto a : actionNames) known = known || key == a;
        if (!known) return "unknown field '" + key + "'";
    }
    const bool hasFrame = j.contains("frame"), hasT = j.contains("t");
    // Equal flags mean both or neither were given. Past this point exactly one of out.frame and
    // out.t gets set, which playback relies on when it reads t without checking it.
    if (hasFrame == hasT) return "needs exactly one of \"frame\" and \"t\"";
    if (hasFrame) {
        const json& f = j["frame"];
        // The JSON type decides, not the value: 3 is accepted, while 3.0 is stored as a
        // floating-point number and refused.
        if (!f.is_number_integer() || f.get<long long>() < 0) return "\"frame\" must be a whole number >= 0";
        out.frame = static_cast<long>(f.get<long long>());
    } else {
        const json& t = j["t"];
        if (!finiteNumber(t) || t.get<double>() < 0) return "\"t\" must be a number of seconds >= 0";
        out.t = t.get<double>();
    }
    int actions = 0;
    for (auto a : actionNames) actions += j.contains(a) ? 1 : 0;
    // After this check exactly one action is present, so the order of the branches below does not
    // matter and the last one can assume "key".
    if (actions != 1)
        return "needs exactly one action (pointer, press, release, aim, click, key, pad, stick, text or "
               "drop)";

    // Copies n numbers into out.value and returns the fault, empty when all is well. The field
    // must exist, because operator[] on a const json may not be used with a missing key; each
    // caller checks contains() first. A fault halfway leaves out.value partly filled, which is
    // harmless as parse() then drops the entry.
    auto vector = [&](const char* name, std::size_t n) -> std::string {
        const json& v = j[name];
        if (!v.is_array() || v.size() != n)
            return std::string("\"") + name + "\" must be an array of " + std::to_string(n) + " numbers";
        for (std::size_t i = 0; i < n; ++i) {
            const auto f = detail::jsonFloat(v[i]);
            if (!f)
                return std::string("\"") + name + "\" must be an array of " + std::to_string(n) + " numbers";
            out.value[static_cast<int>(i)] = *f;
        }
        return {};
    };
    if (j.contains("pointer")) {
        out.action = InputScript::Action::Pointer;
        return vector("pointer", 2);
    }
    if (j.contains("stick")) {
        out.action = InputScript::Action::Stick;
        const std::string fault = vector("stick", 2);
        // The range is checked only once both numbers were read. The ends count as valid: [1, -1]
        // passes, [1.5, 0] is refused.
        if (fault.empty() && (std::abs(out.value.x) > 1 || std::abs(out.value.y) > 1))
            return "\"stick\" must be two numbers from -1 to 1";
        return fault;
    }
    if (j.contains("pad")) {
        // A pad button becomes an ordinary Key entry, so playback taps it just like a keyboard
        // key.
        out.action = InputScript::Action::Key;
        if (!j["pad"].is_string()) return "\"pad\" must be a button name such as \"A\"";
        const auto button = padButtonFromName(j["pad"].get<std::string>());
        if (!button) return "unknown pad button '" + j["pad"].get<std::string>() + "'";
        out.key = *button;
        return {};
    }
    if (j.contains("aim")) {
        out.action = InputScript::Action::Aim;
        return vector("aim", 3);
    }
    if (j.contains("press") || j.contains("release")) {
        const bool press = j.contains("press");
        out.action = press ? InputScript::Action::Press : InputScript::Action::Release;
        // Only the JSON value true matches; 1, "true" and false are all refused, so "press": false
        // is not another way to write a release.
        if (j[press ? "press" : "release"] != true)
            return press ? "\"press\" must be true" : "\"release\" must be true";
        return {};
    }
    if (j.contains("text")) {
        out.action = InputScript::Action::Text;
        // Unlike "drop" and "click", an empty string is accepted here and types nothing.
        if (!j["text"].is_string()) return "\"text\" must be a string of what is typed";
        out.path = j["text"].get<std::string>();
        return {};
    }
    if (j.contains("drop")) {
        out.action = InputScript::Action::Drop;
        if (!j["drop"].is_string() || j["drop"].get<std::string>().empty())
            return "\"drop\" must be the path of the file dropped on the window";
        out.path = j["drop"].get<std::string>();
        return {};
    }
    if (j.contains("click")) {
        out.action = InputScript::Action::Click;
        if (!j["click"].is_string() || j["click"].get<std::string>().empty())
            return "\"click\" must be an object path such as \"Canvas/Panel/Button\"";
        out.path = j["click"].get<std::string>();
        return {};
    }
    out.action = InputScript::Action::Key;
    if (!j["key"].is_string()) return "\"key\" must be a key name such as \"W\"";
    const auto key = keyFromName(j["key"].get<std::string>());
    if (!key) return "unknown key '" + j["key"].get<std::string>() + "'";
    out.key = *key;
    return {};
}
}  // namespace

// Empty text, or text of blank lines only, gives an empty list and not nothing; nothing means a
// fault. On success `error` is left as it was.
std::optional<std::vector<InputScript::Entry>> InputScript::parse(std::string_view text, std::string& error) {
    std::vector<Entry> entries;
    std::istringstream in{std::string(text)};
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Counted before blank lines are skipped, so the number in a message matches the line in
        // an editor.
        ++number;
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        // With exceptions off, bad JSON comes back as a discarded value, which the next line turns
        // into a fault like the others.
        const json j = json::parse(line, nullptr, /*allow_exceptions=*/false);
        std::string fault = j.is_discarded() ? "not valid JSON" : "";
        Entry e;
        e.line = number;
        if (fault.empty()) fault = readEntry(j, e);
        if (!fault.empty()) {
            error = "line " + std::to_string(number) + ": " + fault;
            return std::nullopt;
        }
        entries.push_back(std::move(e));
    }
    return entries;
}

std::optional<std::vector<InputScript::Entry>> InputScript::load(const std::filesystem::path& file) {
    std::error_code ec;
    std::ifstream in;
    // The error_code overload keeps a failing file query from throwing; the stream then stays
    // closed and the check below reports it.
    if (std::filesystem::is_regular_file(file, ec)) in.open(file, std::ios::binary);
    if (!in.is_open()) {
        Log::error("input file " + file.string() + ": cannot be read; running without it");
        return std::nullopt;
    }
    // If the size cannot be found, ec is set and the limit is not applied. A file of exactly
    // maxFileBytes still loads.
    if (const auto size = std::filesystem::file_size(file, ec); !ec && size > maxFileBytes) {
        Log::error("input file " + file.string() + ": " + std::to_string(size) +
                   " bytes, more than a script may hold (" + std::to_string(maxFileBytes) +
                   "); running without it");
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    auto entries = parse(text.str(), error);
    if (!entries) Log::error("input file " + file.string() + ": " + error + "; running without it");
    return entries;
}

}  // namespace platform
