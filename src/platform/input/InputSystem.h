// The input of the frame: events fed by the window (or tests) and by a scripted input file,
// applied in order at the start of each frame.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/core/Math.h"
#include "platform/input/Input.h"
#include "platform/input/InputScript.h"
#include "platform/input/Key.h"

namespace platform {

// The pointer and keys as the frame sees them.
struct InputState {
    Vector2 pointer{0.0f};
    std::array<bool, Input::buttonCount> held{}, down{}, up{};
    Vector2 scroll{0.0f};
    std::array<bool, keyCount> keyHeld{}, keyDown{}, keyUp{};
};

class InputSystem : public EngineSystem {
  public:
    InputSystem();
    ~InputSystem() override;
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;
    const char* name() const override { return "input"; }

    // Clears the last frame's went-down/went-up flags, then applies the queued events and the
    // script entries that are due, in order.
    void beginFrame() override;

    // The event feed (the window's SDL events, tests): queued and applied at the next frame start.
    // Pointer positions are screen pixels with the origin bottom left (SDL's y runs down: flip it).
    void pushPointer(float x, float y);
    void pushButton(bool down, int button = 0);
    // Unknown key names are ignored: the window reports every key, the game knows some.
    void pushKey(std::string_view name, bool down);
    void pushKey(Key key, bool down);
    void pushScroll(float dx, float dy);

    // Reads a scripted input file; on a malformed file, one error line (file, line, fault) and
    // the run goes on without it. Each entry plays once it is due;
    // due entries play in file order, and entries of several files side by side.
    bool loadScript(const std::filesystem::path& file);
    // Script entries not yet played.
    std::size_t pendingScriptEntries() const;

    const InputState& state() const { return state_; }
    // The running application's input system, or null.
    static InputSystem* current();

  private:
    struct Event {
        enum class Kind { Pointer, Button, Key, Scroll } kind;
        Vector2 value{0.0f};
        int index = 0;  // button or key
        bool down = false;
    };
    void apply(const Event& e);
    void playDueEntries();
    void play(const InputScript::Entry& entry, const std::string& source);

    InputState state_;
    std::vector<Event> queue_;
    std::vector<Key> tappedKeys_;  // scripted key presses, released at the next frame start
    struct Loaded {
        std::string source;
        std::vector<InputScript::Entry> entries;
        std::vector<bool> played;
    };
    std::vector<Loaded> scripts_;
};

}  // namespace platform
