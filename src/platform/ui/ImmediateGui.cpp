// The frame's immediate-mode draws; only the main thread records them.
#include "platform/ui/ImmediateGui.h"

namespace platform {
namespace {
struct State {
    Color tint = colors::white;
    std::vector<ImmediateDraw> draws;
};
State& state() {
    static State s;
    return s;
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
