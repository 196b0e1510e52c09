// Key names: the canonical ones and the spellings SDL reports.
#include "platform/input/Key.h"

#include <array>
#include <cctype>
#include <string>
#include <utility>

namespace platform {
namespace {
// Turns key names into Key values and back through one table indexed by the enum's value, so its
// entries must stay in the order of Key: index 0 is A, 26 is "0", 36 is Space. Both lookups by
// name fold the asked name and the table's entries to one form, compare them, and then try the
// extra spellings. The way back, from key to name, is a plain index with a range check. A
// forgotten entry still compiles: the names after it move up by one and the last slot is left
// empty.
constexpr std::array<std::string_view, keyCount> names = {"A",
                                                          "B",
                                                          "C",
                                                          "D",
                                                          "E",
                                                          "F",
                                                          "G",
                                                          "H",
                                                          "I",
                                                          "J",
                                                          "K",
                                                          "L",
                                                          "M",
                                                          "N",
                                                          "O",
                                                          "P",
                                                          "Q",
                                                          "R",
                                                          "S",
                                                          "T",
                                                          "U",
                                                          "V",
                                                          "W",
                                                          "X",
                                                          "Y",
                                                          "Z",
                                                          "0",
                                                          "1",
                                                          "2",
                                                          "3",
                                                          "4",
                                                          "5",
                                                          "6",
                                                          "7",
                                                          "8",
                                                          "9",
                                                          "Space",
                                                          "Escape",
                                                          "Return",
                                                          "Backspace",
                                                          "Tab",
                                                          "Delete",
                                                          "Left",
                                                          "Right",
                                                          "Up",
                                                          "Down",
                                                          "LeftShift",
                                                          "RightShift",
                                                          "LeftControl",
                                                          "RightControl",
                                                          "LeftAlt",
                                                          "RightAlt",
                                                          "F1",
                                                          "F2",
                                                          "F3",
                                                          "F4",
                                                          "F5",
                                                          "F6",
                                                          "F7",
                                                          "F8",
                                                          "F9",
                                                          "F10",
                                                          "F11",
                                                          "F12",
                                                          "Home",
                                                          "End",
                                                          "PageUp",
                                                          "PageDown",
                                                          "PadA",
                                                          "PadB",
                                                          "PadX",
                                                          "PadY",
                                                          "PadStart",
                                                          "PadBack",
                                                          "PadUp",
                                                          "PadDown",
                                                          "PadLeft",
                                                          "PadRight",
                                                          "PadLeftShoulder",
                                                          "PadRightShoulder"};

// Other spellings, after folding case and dropping spaces.
constexpr std::pair<std::string_view, Key> aliases[] = {
    {"esc", Key::Escape},           {"enter", Key::Return},
    {"leftctrl", Key::LeftControl}, {"rightctrl", Key::RightControl},
    {"leftarrow", Key::LeftArrow},  {"rightarrow", Key::RightArrow},
    {"uparrow", Key::UpArrow},      {"downarrow", Key::DownArrow},
    {"alpha0", Key::Alpha0},        {"alpha1", Key::Alpha1},
    {"alpha2", Key::Alpha2},        {"alpha3", Key::Alpha3},
    {"alpha4", Key::Alpha4},        {"alpha5", Key::Alpha5},
    {"alpha6", Key::Alpha6},        {"alpha7", Key::Alpha7},
    {"alpha8", Key::Alpha8},        {"alpha9", Key::Alpha9},
    {"pgup", Key::PageUp},          {"pgdn", Key::PageDown},
};

// Brings a spelling to the form both lookups compare: "Left Shift" and "LEFTSHIFT" both become
// "leftshift". Spaces are the one character dropped; a hyphen, underscore or tab stays and
// prevents a match. The cast to unsigned char is needed because std::tolower is undefined for
// negative values, which a plain char can hold for bytes above 127.
std::string fold(std::string_view s) {
    std::string out;
    for (char c : s)
        if (c != ' ') out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return out;
}
}  // namespace

// Searches the canonical names first and the aliases second. "Page Up" folds to "pageup" and is
// found in the table, while "PgUp" folds to "pgup" and is found among the aliases. Pad keys are
// found here too, but under their full names, such as "PadStart".
std::optional<Key> keyFromName(std::string_view name) {
    const std::string f = fold(name);
    // A name that is empty or just spaces names no key; without this test it would match a table
    // slot left empty.
    if (f.empty()) return std::nullopt;
    // The matching position is itself the enum value: "w" matches index 22, which is Key::W.
    for (int i = 0; i < keyCount; ++i)
        if (fold(names[static_cast<std::size_t>(i)]) == f) return static_cast<Key>(i);
    // Aliases are compared as they stand, without folding, so a new one must be written in lower
    // case without spaces or it can never match.
    for (const auto& [alias, key] : aliases)
        if (alias == f) return key;
    return std::nullopt;
}

// Matches against the table's pad names without their "Pad", so "Start" gives PadStart. "A" gives
// PadA here, but the letter key A in keyFromName, so the two lookups cannot stand in for each
// other.
std::optional<Key> padButtonFromName(std::string_view name) {
    std::string f = fold(name);
    // Tests for a leading "dpad" and cuts it off: "DPadUp" folds to "dpadup", is cut to "up" and
    // then matches PadUp.
    if (f.rfind("dpad", 0) == 0) f = f.substr(4);
    // Runs from PadA to the end of the table, which relies on the pad keys being the last in the
    // enum. Each name in this range must begin with the three letters "Pad", since substr(3)
    // removes them unseen and throws for a name shorter than that.
    for (int i = static_cast<int>(Key::PadA); i < keyCount; ++i)
        if (fold(names[static_cast<std::size_t>(i)].substr(3)) == f) return static_cast<Key>(i);
    // The table has no "select", "lb" or "rb", so those spellings are mapped by hand here and in
    // the two lines below.
    if (f == "select" || f == "back") return Key::PadBack;
    if (f == "leftshoulder" || f == "lb") return Key::PadLeftShoulder;
    if (f == "rightshoulder" || f == "rb") return Key::PadRightShoulder;
    return std::nullopt;
}

// The names come out so that keyFromName reads them back to the same key, which the replay file
// depends on for its key events. The view points at a string literal and stays valid for the whole
// run.
std::string_view keyName(Key key) {
    const int i = static_cast<int>(key);
    // A value outside the enum, Key::Count included, gives "?", which keyFromName does not accept.
    return i >= 0 && i < keyCount ? names[static_cast<std::size_t>(i)] : std::string_view("?");
}

}  // namespace platform
