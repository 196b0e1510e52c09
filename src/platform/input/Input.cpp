// Static reads over the running input system's frame state.
#include "platform/input/Input.h"

#include <set>
#include <string>

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/input/InputSystem.h"

namespace platform {
namespace {
// Answers game code's questions about the pointer, keys, pad and text of the current frame. Every
// read goes through state(), which gives the running InputSystem's state or a static default one
// when there is none, so callers need no null check. Nothing here changes that state;
// InputSystem::beginFrame() does. Reads by name first turn the name into a Key through lookup(),
// then use the Key overloads.
const InputState& state() {
    static const InputState untouched;
    const InputSystem* s = InputSystem::current();
    return s ? s->state() : untouched;
}

// Callers test this left of &&, so a button such as 3 reads false and never indexes the
// three-element arrays.
bool validButton(int button) {
    return button >= 0 && button < Input::buttonCount;
}

std::size_t index(Key key) {
    return static_cast<std::size_t>(key);
}
// Key::Count is the number of keys rather than a key, so it reads as not pressed.
bool validKey(Key key) {
    return static_cast<int>(key) >= 0 && key != Key::Count;
}

// Game code asks every frame; a misspelt name is reported once, not sixty times a second.
std::optional<Key> lookup(std::string_view name) {
    auto key = keyFromName(name);
    if (!key) {
        // Once per run: the next run reports its own misspellings.
        struct Reported {
            std::set<std::string, std::less<>> names;
        };
        auto& reported = Application::running("the input").values().get<Reported>().names;
        // insert() reports whether the name was new, which is what limits the log to one line per
        // name.
        if (reported.insert(std::string(name)).second)
            Log::error("Input: unknown key name '" + std::string(name) + "'");
    }
    return key;
}
}  // namespace

Input::Device Input::lastDevice() {
    return state().device;
}

Vector2 Input::padStick() {
    return state().stick;
}

const std::string& Input::typedText() {
    return state().typed;
}

const std::vector<std::string>& Input::droppedFiles() {
    return state().dropped;
}

Vector2 Input::mousePosition() {
    return state().pointer;
}
bool Input::getMouseButton(int button) {
    return validButton(button) && state().held[static_cast<std::size_t>(button)];
}
bool Input::getMouseButtonDown(int button) {
    return validButton(button) && state().down[static_cast<std::size_t>(button)];
}
bool Input::getMouseButtonUp(int button) {
    return validButton(button) && state().up[static_cast<std::size_t>(button)];
}
Vector2 Input::mouseScrollDelta() {
    return state().scroll;
}

bool Input::getKey(Key key) {
    return validKey(key) && state().keyHeld[index(key)];
}
bool Input::getKeyDown(Key key) {
    return validKey(key) && state().keyDown[index(key)];
}
bool Input::getKeyUp(Key key) {
    return validKey(key) && state().keyUp[index(key)];
}

bool Input::getKey(std::string_view name) {
    auto key = lookup(name);
    return key && getKey(*key);
}

bool Input::getKeyDown(std::string_view name) {
    auto key = lookup(name);
    return key && getKeyDown(*key);
}

// Pad buttons count too, because they are stored as keys; mouse buttons and the stick do not.
bool Input::anyKeyDown() {
    for (bool d : state().keyDown)
        if (d) return true;
    return false;
}

}  // namespace platform
