// Frame input: queued events and due script entries, applied at the start of the frame.
#include "platform/input/InputSystem.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/core/Application.h"
#include "platform/core/Instance.h"
#include "platform/core/Log.h"

namespace platform {
namespace {
// The running application's, published the way components publish themselves.
const Instance<InputSystem> running;
}  // namespace

// Gathers input between frames and turns it into one InputState per frame. The push functions only
// queue; beginFrame() clears the per-frame flags, then sends the queued events and the due script
// entries through apply(), which updates pointer, buttons, keys, stick and scroll and also feeds a
// recording. During playback the recorded events go through the same apply() in place of the live
// queue and the scripts. The constructor publishes the object for current() to find, and the
// destructor withdraws it.
InputSystem::InputSystem() {
    running.publish(*this);
}

InputSystem::~InputSystem() {
    running.withdraw(*this);
}

InputSystem* InputSystem::current() {
    return running.get();
}

void InputSystem::pushPointer(float x, float y) {
    queue_.push_back({Event::Kind::Pointer, {x, y}, 0, false});
}

void InputSystem::pushButton(bool down, int button) {
    // apply() uses the index on the button arrays without a check of its own, so bad buttons have
    // to be stopped here.
    if (button < 0 || button >= Input::buttonCount) return;
    queue_.push_back({Event::Kind::Button, {}, button, down});
}

void InputSystem::pushKey(std::string_view name, bool down) {
    if (auto key = keyFromName(name)) pushKey(*key, down);
}

// During playback live keys never reach the queue: key-downs are kept for takeViewerKeys() and
// key-ups are dropped.
void InputSystem::pushKey(Key key, bool down) {
    if (key == Key::Count) return;
    if (playback_) {
        if (down) viewerKeys_.push_back(key);  // the player watching, not the play
        return;
    }
    queue_.push_back({Event::Kind::Key, {}, static_cast<int>(key), down});
}

// The last field sets byGame, so apply() moves the pointer without making it the device the player
// used last.
void InputSystem::pushGamePointer(float x, float y) {
    queue_.push_back({Event::Kind::Pointer, {x, y}, 0, false, true});
}

void InputSystem::pushGameButton(bool down) {
    queue_.push_back({Event::Kind::Button, {}, 0, down, true});
}

void InputSystem::pushStick(float x, float y) {
    queue_.push_back({Event::Kind::Stick, {x, y}, 0, false});
}

void InputSystem::pushText(std::string_view utf8) {
    if (!playback_) queuedText_ += utf8;
}

void InputSystem::pushDrop(std::string path) {
    if (!playback_) queuedDrops_.push_back(std::move(path));
}

void InputSystem::pushScroll(float dx, float dy) {
    queue_.push_back({Event::Kind::Scroll, {dx, dy}, 0, false});
}

// The played flags run parallel to the entries and must keep the same length. Each call adds
// another script beside those already loaded; an empty file loads as a script with no entries and
// still returns true.
bool InputSystem::loadScript(const std::filesystem::path& file) {
    auto entries = InputScript::load(file);
    if (!entries) return false;
    Loaded loaded{file.string(), std::move(*entries), {}};
    loaded.played.assign(loaded.entries.size(), false);
    Log::info("input file " + loaded.source + ": " + std::to_string(loaded.entries.size()) + " entries");
    scripts_.push_back(std::move(loaded));
    return true;
}

// An entry that was due but failed, such as a "click" that found no control, counts as played.
std::size_t InputSystem::pendingScriptEntries() const {
    std::size_t n = 0;
    for (const auto& s : scripts_)
        for (bool p : s.played) n += p ? 0 : 1;
    return n;
}

void InputSystem::beginFrame() {
    // Only the went-down and went-up flags and the scroll are reset. The held arrays carry over,
    // because apply() compares against them to tell a real change from a repeat.
    state_.down.fill(false);
    state_.up.fill(false);
    state_.keyDown.fill(false);
    state_.keyUp.fill(false);
    state_.scroll = {0, 0};
    state_.typed = std::exchange(queuedText_, {});
    state_.dropped = std::exchange(queuedDrops_, {});

    std::vector<Event> events;
    // Taking the queue out empties it in every mode, so live events that arrive during playback
    // are dropped here and do not burst in once it ends.
    events.swap(queue_);
    if (playback_) {
        // The recorded frame replaces the live feed.
        if (playbackFrame_ < playback_->frames.size())
            for (const auto& e : playback_->frames[playbackFrame_].events) apply(e);
        // Counts on past the last recorded frame; the size check above then applies nothing, and
        // held buttons and keys stay as they were.
        ++playbackFrame_;
        return;
    }
    if (recording_) {
        const float real =
            Application::exists() ? Application::current().timeState().unscaledDeltaTime : 0.0f;
        // The frame must be added before any event is applied, since apply() appends to the last
        // recorded frame. The scripted key releases below are therefore recorded too.
        recorded_.frames.push_back({real, {}});
    }

    // Scripted key taps last one frame.
    for (Key k : tappedKeys_) apply({Event::Kind::Key, {}, static_cast<int>(k), false});
    // Emptied before playDueEntries() runs, which adds this frame's taps for release at the next
    // frame start.
    tappedKeys_.clear();

    for (const auto& e : events) apply(e);
    // Scripts come after the live events, so a scripted pointer position wins over a live one in
    // the same frame.
    playDueEntries();
}

// Stores the pointer and whatever is held as initial events, so that a playback starts with the
// same buttons and keys down. No frame exists until the next beginFrame(), and apply() records
// nothing until then.
void InputSystem::startRecording() {
    recorded_ = {};
    recorded_.initial.push_back({Event::Kind::Pointer, state_.pointer, 0, false});
    for (int b = 0; b < Input::buttonCount; ++b)
        if (state_.held[static_cast<std::size_t>(b)])
            recorded_.initial.push_back({Event::Kind::Button, {}, b, true});
    for (int k = 0; k < keyCount; ++k)
        if (state_.keyHeld[static_cast<std::size_t>(k)])
            recorded_.initial.push_back({Event::Kind::Key, {}, k, true});
    recording_ = true;
}

InputRecording InputSystem::stopRecording() {
    recording_ = false;
    return std::exchange(recorded_, {});
}

void InputSystem::playBack(InputRecording recording) {
    playback_ = std::move(recording);
    playbackFrame_ = 0;
    // Without this, a key tapped by a script just before would still be waiting for its release
    // when the playback ends.
    tappedKeys_.clear();
    // Recording has to stop before the initial events are applied below.
    recording_ = false;
    state_ = {};
    for (const auto& e : playback_->initial) apply(e);
    // Applying the initial events marks held buttons and keys as just pressed. They were already
    // down when the recording began, so those flags are cleared again.
    state_.down.fill(false);
    state_.keyDown.fill(false);
}

void InputSystem::endPlayback() {
    if (!playback_) return;
    playback_.reset();
    // The pointer is kept so that it does not jump to the origin before the next live movement.
    const Vector2 pointer = state_.pointer;
    state_ = {};
    state_.pointer = pointer;
}

std::vector<Key> InputSystem::takeViewerKeys() {
    return std::exchange(viewerKeys_, {});
}

void InputSystem::apply(const Event& e) {
    if (recording_ && !recorded_.frames.empty()) recorded_.frames.back().events.push_back(e);
    switch (e.kind) {
        case Event::Kind::Pointer:
            // A position equal to the current one does not count as use, so a pointer at rest
            // never takes the device over from keys or pad.
            if (!e.byGame && e.value != state_.pointer) state_.device = Input::Device::Pointer;
            state_.pointer = e.value;
            break;
        case Event::Kind::Stick: {
            // A resting stick drifts a little: inside this it reads as let go.
            constexpr float deadZone = 0.2f;
            const Vector2 v{std::clamp(e.value.x, -1.0f, 1.0f), std::clamp(e.value.y, -1.0f, 1.0f)};
            // Each axis is tested on its own and values outside the zone are not rescaled: (0.1,
            // 0.9) becomes (0, 0.9), and 0.25 stays 0.25.
            state_.stick = {std::abs(v.x) < deadZone ? 0.0f : v.x, std::abs(v.y) < deadZone ? 0.0f : v.y};
            if (state_.stick != Vector2(0.0f)) state_.device = Input::Device::Pad;
            break;
        }
        case Event::Kind::Button: {
            const auto i = static_cast<std::size_t>(e.index);
            if (!e.byGame && e.down) state_.device = Input::Device::Pointer;
            // Only a change of state counts: a second press while held goes nowhere.
            if (e.down && !state_.held[i]) state_.down[i] = true;
            // Down and up are separate flags, so a press and release in one frame leave both set
            // and held false.
            if (!e.down && state_.held[i]) state_.up[i] = true;
            state_.held[i] = e.down;
            break;
        }
        case Event::Kind::Key: {
            const auto i = static_cast<std::size_t>(e.index);
            if (e.down)
                state_.device =
                    isPadKey(static_cast<Key>(e.index)) ? Input::Device::Pad : Input::Device::Keys;
            if (e.down && !state_.keyHeld[i]) state_.keyDown[i] = true;
            if (!e.down && state_.keyHeld[i]) state_.keyUp[i] = true;
            state_.keyHeld[i] = e.down;
            break;
        }
        case Event::Kind::Scroll:
            // Added up, because several wheel events can fall into one frame: 1 and then 2 read as
            // 3.
            state_.scroll += e.value;
            break;
    }
}

// Entries are checked in file order but need not be sorted by time. One whose time has passed
// plays at the next chance: a script loaded at frame 10 plays its "frame": 3 entry in the next
// beginFrame() that reaches this. Entries that fall due during a playback wait for its end in the
// same way.
void InputSystem::playDueEntries() {
    if (scripts_.empty() || !Application::exists()) return;
    const TimeState& time = Application::current().timeState();
    for (auto& s : scripts_) {
        for (std::size_t i = 0; i < s.entries.size(); ++i) {
            if (s.played[i]) continue;
            const auto& e = s.entries[i];
            // Real time is compared with a little slack so that "t": 0.5 lands on the frame that
            // reaches 0.5 s despite float sums of 1/60.
            const bool due = e.frame ? *e.frame <= time.frameCount : time.unscaledTime + 1e-6 >= *e.t;
            if (!due) continue;
            // Marked before it plays, so an entry that fails logs its error once and is not tried
            // again each frame.
            s.played[i] = true;
            play(e, s.source);
        }
    }
}

void InputSystem::play(const InputScript::Entry& e, const std::string& source) {
    const std::string where = "input file " + source + " line " + std::to_string(e.line) + ": ";
    switch (e.action) {
        case InputScript::Action::Pointer:
            apply({Event::Kind::Pointer, {e.value.x, e.value.y}, 0, false});
            break;
        case InputScript::Action::Press:
            apply({Event::Kind::Button, {}, 0, true});
            break;
        case InputScript::Action::Release:
            // Has to look at held before apply() changes it.
            if (!state_.held[0]) Log::info(where + "release while the button is up does nothing");
            apply({Event::Kind::Button, {}, 0, false});
            break;
        case InputScript::Action::Aim: {
            // The text stands when no aim function is set; a function that is set can replace it
            // with its own reason.
            std::string error = "nothing in this run turns world points into screen points";
            const std::optional<Vector2> s =
                scriptPointer_.aim ? scriptPointer_.aim(e.value, error) : std::nullopt;
            if (!s) {
                Log::error(where + "aim: " + error);
                break;
            }
            apply({Event::Kind::Pointer, *s, 0, false});
            break;
        }
        case InputScript::Action::Click: {
            std::string error = "nothing in this run finds controls by path", note;
            const std::optional<Vector2> c =
                scriptPointer_.click ? scriptPointer_.click(e.path, error, note) : std::nullopt;
            if (!c) {
                Log::error(where + "click: " + error);
                break;
            }
            if (!note.empty()) Log::info(where + "click: " + note);
            // As a finger would: over the centre, down and up there. The interface pass turns it
            // into a click of whatever is top-most there; the game sees a release as well.
            apply({Event::Kind::Pointer, *c, 0, false});
            apply({Event::Kind::Button, {}, 0, true});
            apply({Event::Kind::Button, {}, 0, false});
            break;
        }
        case InputScript::Action::Key:
            apply({Event::Kind::Key, {}, static_cast<int>(e.key), true});
            // Only the press happens now; beginFrame() applies the release next frame, so the key
            // reads as held for this one frame.
            tappedKeys_.push_back(e.key);
            break;
        case InputScript::Action::Stick:
            apply({Event::Kind::Stick, {e.value.x, e.value.y}, 0, false});
            break;
        case InputScript::Action::Text:
            // Written straight into the state and not through apply(), so scripted text and drops
            // are not recorded. They add to what beginFrame() already took from the live feed.
            state_.typed += e.path;
            break;
        case InputScript::Action::Drop:
            state_.dropped.push_back(e.path);
            break;
    }
}

}  // namespace platform
