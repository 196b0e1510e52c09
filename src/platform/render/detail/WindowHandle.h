// The SDL window and GL context shared by the window runner and the GL renderer, whichever
// of the two goes first.
#pragma once

#include <SDL2/SDL.h>

namespace platform {
class GLRenderer;
}

namespace platform::detail {

struct WindowHandle {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool imgui = false;              // the ImGui context and its SDL/OpenGL3 backends are up
    GLRenderer* renderer = nullptr;  // while it lives
};

}  // namespace platform::detail
