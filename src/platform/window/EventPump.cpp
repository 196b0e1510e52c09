// SDL events to the input feed and to the window.
#include "platform/window/EventPump.h"

#include <SDL2/SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>

#include "platform/input/InputSystem.h"

namespace platform {

void EventPump::pump(InputSystem* input, bool imgui, const WindowEvents& window) {
    const bool overlay = window.overlayVisible();
    float ratio = window.pixelRatio ? window.pixelRatio() : 1.0f;
    const auto x = [&](int at) { return static_cast<float>(at) * ratio; };
    const auto y = [&](int at) {
        return static_cast<float>(window.height()) - static_cast<float>(at) * ratio;
    };
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (imgui) ImGui_ImplSDL2_ProcessEvent(&e);
        // The overlay keeps the pointer while it is over one of its windows.
        const bool overlayHasPointer = overlay && imgui && ImGui::GetIO().WantCaptureMouse;
        switch (e.type) {
            case SDL_QUIT:
                window.closed();
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) window.closed();
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    window.resized();
                    ratio = window.pixelRatio ? window.pixelRatio() : 1.0f;
                }
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED && window.exposed) window.exposed();
                break;
            case SDL_MOUSEMOTION:
                if (input && !overlayHasPointer) input->pushPointer(x(e.motion.x), y(e.motion.y));
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (input && !overlayHasPointer) {
                    input->pushPointer(x(e.button.x), y(e.button.y));
                    const int button = e.button.button == SDL_BUTTON_LEFT    ? 0
                                       : e.button.button == SDL_BUTTON_RIGHT ? 1
                                                                             : 2;
                    input->pushButton(e.type == SDL_MOUSEBUTTONDOWN, button);
                }
                break;
            case SDL_MOUSEWHEEL:
                if (input && !overlayHasPointer)
                    input->pushScroll(static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y));
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                const bool down = e.type == SDL_KEYDOWN;
                if (down && !e.key.repeat && e.key.keysym.sym == SDLK_F11) window.toggleFullscreen();
                if (down && !e.key.repeat && e.key.keysym.sym == SDLK_F1) window.toggleOverlay();
                if (input && !e.key.repeat) input->pushKey(SDL_GetKeyName(e.key.keysym.sym), down);
                break;
            }
            default:
                break;
        }
    }
}

}  // namespace platform
