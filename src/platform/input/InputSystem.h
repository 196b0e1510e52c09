// The input of the frame: events fed by the window (or tests) and by a scripted input file,
// applied in order at the start of each frame.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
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
    Vector2 stick{0.0f};  // a controller's left stick, -1..1 each way, y up
    Input::Device device = Input::Device::Pointer;
    // Text typed and files dropped on the window during this frame (menus read them; a replay
    // neither records nor plays them: no play depends on them).
    std::string typed;
    std::vector<std::string> dropped;
};

// One change of the input as a frame applies it: what a replay records and plays back.
struct InputEvent {
    enum class Kind { Pointer, Button, Key, Scroll, Stick } kind = Kind::Pointer;
    Vector2 value{0.0f};  // pointer position, scroll amount or stick
    int index = 0;        // button or key
    bool down = false;
    // Made by the game for the keys or the pad (their aim moves the pointer): it leaves the
    // device the player uses as it was.
    bool byGame = false;
    bool operator==(const InputEvent&) const = default;
};

// The input of a stretch of frames, frame by frame: the events each applied, and the real length
// of each frame (window runs measure it; headless frames all last the application's fixed length).
struct InputRecording {
    struct Frame {
        float realSeconds = 0;
        std::vector<InputEvent> events;
    };
    std::vector<InputEvent> initial;  // the pointer and what was held when the recording began
    std::vector<Frame> frames;
};

// Where a script's "aim" and "click" entries put the pointer. The layers above input answer (the
// main camera, the interface), so that input knows neither: each gives a screen point, or nothing
// with the reason in error; click may leave a note (another control lies on top there).
struct ScriptPointer {
    std::function<std::optional<Vector2>(const Vector3& world, std::string& error)> aim;
    std::function<std::optional<Vector2>(const std::string& path, std::string& error, std::string& note)>
        click;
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
    // The pointer and button as the keys' or the pad's aim moves and presses them.
    void pushGamePointer(float x, float y);
    void pushGameButton(bool down);
    // A controller's left stick, each axis -1..1 (y up); a stick inside the dead zone reads 0.
    void pushStick(float x, float y);
    // Text as the keyboard's layout makes it (UTF-8), and a file dropped on the window.
    void pushText(std::string_view utf8);
    void pushDrop(std::string path);

    // Reads a scripted input file; on a malformed file, one error line (file, line, fault) and
    // the run goes on without it. Each entry plays once it is due;
    // due entries play in file order, and entries of several files side by side.
    bool loadScript(const std::filesystem::path& file);
    // Script entries not yet played.
    std::size_t pendingScriptEntries() const;
    // How "aim" and "click" entries find their screen point (ScriptTargets::connect sets the usual
    // one); without it they are error lines.
    void setScriptPointer(ScriptPointer pointer) { scriptPointer_ = std::move(pointer); }

    // Records, from the next frame on, every event each frame applies and the frame's real length.
    void startRecording();
    bool recording() const { return recording_; }
    // What was recorded since startRecording(); recording stops.
    InputRecording stopRecording();
    // What was recorded so far; recording goes on.
    const InputRecording& recordedSoFar() const { return recorded_; }
    // Plays a recording back from the next frame on: frame n applies the events of the recording's
    // frame n, and the live feed and scripts are set aside (the live keys stay readable through
    // takeViewerKeys(), for whoever watches the playback). Past its last frame, nothing is applied.
    void playBack(InputRecording recording);
    bool playingBack() const { return playback_.has_value(); }
    // Ends a playback where it stands: from the next frame the live feed drives the run again,
    // from a clean state (no button or key held over from the recording).
    void endPlayback();
    // Keys that went down in the live feed while playing back, since the last call.
    std::vector<Key> takeViewerKeys();
    std::size_t playbackFramesLeft() const {
        return playback_ && playbackFrame_ < playback_->frames.size()
                   ? playback_->frames.size() - playbackFrame_
                   : 0;
    }

    const InputState& state() const { return state_; }
    // The running application's input system, or null.
    static InputSystem* current();

  private:
    using Event = InputEvent;
    void apply(const Event& e);
    void playDueEntries();
    void play(const InputScript::Entry& entry, const std::string& source);

    InputState state_;
    std::vector<Event> queue_;
    std::string queuedText_;
    std::vector<std::string> queuedDrops_;
    std::vector<Key> tappedKeys_;  // scripted key presses, released at the next frame start
    struct Loaded {
        std::string source;
        std::vector<InputScript::Entry> entries;
        std::vector<bool> played;
    };
    std::vector<Loaded> scripts_;
    ScriptPointer scriptPointer_;

    bool recording_ = false;
    InputRecording recorded_;
    std::optional<InputRecording> playback_;
    std::size_t playbackFrame_ = 0;
    std::vector<Key> viewerKeys_;
};

}  // namespace platform
