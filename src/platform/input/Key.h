// Keyboard keys by enum and by name ("W", "Space", "Escape", "F11", "PageDown"; SDL's key names are accepted
// too).
#pragma once

#include <optional>
#include <string_view>

namespace platform {

enum class Key {
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    Space,
    Escape,
    Return,
    Backspace,
    Tab,
    Delete,
    LeftArrow,
    RightArrow,
    UpArrow,
    DownArrow,
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
    LeftAlt,
    RightAlt,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Home,
    End,
    PageUp,
    PageDown,
    // A game controller's buttons, heard as keys: a pad's press is scripted and replayed as one.
    PadA,
    PadB,
    PadX,
    PadY,
    PadStart,
    PadBack,
    PadUp,
    PadDown,
    PadLeft,
    PadRight,
    PadLeftShoulder,
    PadRightShoulder,
    Count  // not a key: the number of keys
};

inline constexpr int keyCount = static_cast<int>(Key::Count);

// The key of a name, ignoring case and spaces ("w", "Left Shift", "esc"); nothing for an unknown name.
std::optional<Key> keyFromName(std::string_view name);
// The key's canonical name ("W", "Space", "F11").
std::string_view keyName(Key key);
// A controller's button by its name ("A", "Start", "DPadUp", "Up"), as the pad key it is heard as.
std::optional<Key> padButtonFromName(std::string_view name);
inline bool isPadKey(Key key) {
    return key >= Key::PadA && key < Key::Count;
}

}  // namespace platform
