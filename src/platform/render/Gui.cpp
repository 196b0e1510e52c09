// Gui calls are recorded while a window renderer listens and dropped otherwise.
#include "platform/render/Gui.h"

#include <cmath>
#include <utility>

#include "platform/core/Application.h"
#include "platform/render/detail/GuiCommands.h"

namespace platform {
namespace {
using detail::GuiCommand;

// What the window's renderer sets while it lives: whether it listens, and how its fonts measure
// text. Set when the window opens and the renderer starts, cleared when they go.
struct WindowGui {
    bool recording = false;
    std::function<Vector2(std::string_view, float)> measure;
};
// Built on the first call and kept for the whole process, so the recording flag and the text
// measure outlive any single Application, unlike the tint and commands in run().
WindowGui& window() {
    static WindowGui w;
    return w;
}

// What a run draws: its tint and the commands of its frame.
struct RunGui {
    Vector4 tint{1.0f};
    std::vector<GuiCommand> commands;
};
// Lives among the running application's values, so a new application starts with a white tint and
// no commands. It needs a running application, which is why the detail functions check
// Application::exists() before calling it.
RunGui& run() {
    return Application::running("the immediate-mode GUI").values().get<RunGui>();
}

// Tests recording before touching run(), so a dropped call never creates or looks up the run's
// state.
void push(GuiCommand command) {
    if (window().recording) run().commands.push_back(std::move(command));
}
}  // namespace

namespace detail {
void setGuiRecording(bool on) {
    window().recording = on;
    // Commands recorded but not yet taken are dropped here, so they cannot turn up when recording
    // starts again. The tint is left as it is.
    if (!on && Application::exists()) run().commands.clear();
}

std::vector<GuiCommand> takeGuiCommands() {
    if (!Application::exists()) return {};
    // Hands the whole list over and leaves an empty one behind, so a command is taken only once.
    // If nobody takes the commands while recording is on, they pile up from frame to frame.
    return std::exchange(run().commands, {});
}

void setGuiTextMeasure(std::function<Vector2(std::string_view, float)> measure) {
    window().measure = std::move(measure);
}
}  // namespace detail

bool Gui::active() {
    return window().recording;
}

void Gui::line(Vector2 a, Vector2 b, Vector4 colour, float thickness) {
    polyline({a, b}, colour, thickness);
}

void Gui::polyline(const std::vector<Vector2>& points, Vector4 colour, float thickness) {
    // One point makes no segment, so such a list is dropped instead of leaving the renderer a
    // degenerate command.
    if (!active() || points.size() < 2) return;
    GuiCommand c;
    c.kind = GuiCommand::Kind::Polyline;
    c.points = points;
    c.colour = colour;
    c.thickness = thickness;
    push(std::move(c));
}

void Gui::rect(Vector2 min, Vector2 max, Vector4 colour, float thickness, float rounding) {
    if (!active()) return;
    GuiCommand c;
    c.kind = GuiCommand::Kind::Rect;
    c.points = {min, max};
    c.colour = colour;
    c.thickness = thickness;
    // The command's radius field is shared between kinds: corner rounding for rectangles, the
    // radius for circles, and the line height for text.
    c.radius = rounding;
    push(std::move(c));
}

void Gui::fillRect(Vector2 min, Vector2 max, Vector4 colour, float rounding) {
    if (!active()) return;
    GuiCommand c;
    c.kind = GuiCommand::Kind::FillRect;
    c.points = {min, max};
    c.colour = colour;
    c.radius = rounding;
    push(std::move(c));
}

void Gui::circle(Vector2 centre, float radius, Vector4 colour, float thickness) {
    if (!active()) return;
    GuiCommand c;
    c.kind = GuiCommand::Kind::Circle;
    c.points = {centre};
    c.colour = colour;
    c.thickness = thickness;
    c.radius = radius;
    push(std::move(c));
}

void Gui::fillCircle(Vector2 centre, float radius, Vector4 colour) {
    if (!active()) return;
    GuiCommand c;
    c.kind = GuiCommand::Kind::FillCircle;
    c.points = {centre};
    c.colour = colour;
    c.radius = radius;
    push(std::move(c));
}

// Builds the outline from ten corners that alternate between the outer and the inner radius, 36
// degrees apart. The filled form goes out as a Polygon and the outline as a Polyline, with closed
// set to join the last corner to the first.
void Gui::star(Vector2 centre, float radius, Vector4 colour, bool filled, float innerRatio) {
    if (!active()) return;
    GuiCommand c;
    c.kind = filled ? GuiCommand::Kind::Polygon : GuiCommand::Kind::Polyline;
    c.closed = true;
    c.colour = colour;
    // The outline grows with the star but stays at least one pixel wide: radius 50 gives 4, while
    // radius 10 would give 0.8 and is raised to 1.
    c.thickness = std::max(1.0f, radius * 0.08f);
    for (int i = 0; i < 10; ++i) {
        const float r = (i % 2 == 0) ? radius : radius * innerRatio;
        const float a = 1.5707963f + static_cast<float>(i) * 0.62831853f;  // first point straight up
        // With y pointing up, i = 0 lands at centre.y + radius. For radius 100 and ratio 0.45, i =
        // 1 lies 45 pixels from the centre at 126 degrees, up and to the left.
        c.points.emplace_back(centre.x + r * std::cos(a), centre.y + r * std::sin(a));
    }
    push(std::move(c));
}

void Gui::text(Vector2 position, std::string_view text, float size, Vector4 colour, TextAlign align) {
    if (!active() || text.empty()) return;
    GuiCommand c;
    c.kind = GuiCommand::Kind::Text;
    c.points = {position};
    c.colour = colour;
    c.radius = size;
    c.align = align;
    // The command is read after this call has returned, when the caller's view may be gone, so it
    // keeps its own copy.
    c.text = std::string(text);
    push(std::move(c));
}

void Gui::picture(Vector2 min, Vector2 max, std::string_view name) {
    if (!active() || name.empty()) return;
    GuiCommand c;
    c.kind = GuiCommand::Kind::Picture;
    c.points = {min, max};
    // The tint is fixed at the time of the call, so a later setColour changes only the pictures
    // that follow.
    c.colour = run().tint;
    c.text = std::string(name);
    push(std::move(c));
}

Vector4 Gui::colour() {
    return run().tint;
}
void Gui::setColour(Vector4 colour) {
    // Taking the frame's commands does not reset the tint, so a value that is not restored carries
    // on into the next frames.
    run().tint = colour;
}

Vector2 Gui::textSize(std::string_view text, float size) {
    if (window().measure) return window().measure(text, size);
    // Without a measure the estimate is 0.55 of the line height per byte of text: ten ASCII
    // characters at size 20 give 110 by 20.
    return {0.55f * size * static_cast<float>(text.size()), size};
}

}  // namespace platform
