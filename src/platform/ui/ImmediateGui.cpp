// The frame's immediate-mode draws; only the main thread records them.
#include "platform/ui/ImmediateGui.h"

#include "platform/core/Application.h"

namespace platform {
namespace {
struct State {
    Color tint = colors::white;
    std::vector<ImmediateDraw> draws;
};
// The running application's: a run never sees the draws or the tint another left.
State& state() {
    return Application::running("the immediate-mode draws").values().get<State>();
}
}  // namespace

Color ImmediateGui::color() {
    return state().tint;
}
void ImmediateGui::setColor(const Color& tint) {
    state().tint = tint;
}

void ImmediateGui::drawTexture(const Rect& screen, std::string_view texture) {
    state().draws.push_back({screen, std::string(texture), state().tint});
}

const std::vector<ImmediateDraw>& ImmediateGui::drawList() {
    return state().draws;
}

void ImmediateGui::beginFrame() {
    state().draws.clear();
    state().tint = colors::white;
}

}  // namespace platform
