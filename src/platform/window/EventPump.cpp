// SDL events to the input feed and to the window.
#include "platform/window/EventPump.h"

#include <SDL2/SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>

#include "platform/input/InputSystem.h"

namespace platform {
namespace {
// Turns queued SDL events into calls on the input feed and on the window's callbacks, in the order
// they came. Positions go from window units with a top-left origin to drawable pixels with a
// bottom-left one, and pad buttons become key names, so they take the same path as the keyboard.
// The stick's two axes outlive a single call, because each axis event carries only one of them.
const char* padKeyName(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            return "PadA";
        case SDL_CONTROLLER_BUTTON_B:
            return "PadB";
        case SDL_CONTROLLER_BUTTON_X:
            return "PadX";
        case SDL_CONTROLLER_BUTTON_Y:
            return "PadY";
        case SDL_CONTROLLER_BUTTON_START:
            return "PadStart";
        case SDL_CONTROLLER_BUTTON_BACK:
            return "PadBack";
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return "PadUp";
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return "PadDown";
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return "PadLeft";
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return "PadRight";
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return "PadLeftShoulder";
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return "PadRightShoulder";
        default:
            return "";
    }
}
// The left stick as the last axis events left it (SDL sends one axis at a time; its y runs down).
float stickX = 0, stickY = 0;
}  // namespace

// Returns once the queue is empty. pixelRatio and exposed may be left unset; the other callbacks
// are called without a check, so the caller must fill them in.
void EventPump::pump(InputSystem* input, bool imgui, const WindowEvents& window) {
    const bool overlay = window.overlayVisible();
    // The lambdas below capture this by reference, so a value renewed by a resize also converts
    // the events behind it.
    float ratio = window.pixelRatio ? window.pixelRatio() : 1.0f;
    const auto x = [&](int at) { return static_cast<float>(at) * ratio; };
    // With 1200 drawable rows and a ratio of 2, an event at 100 from the top becomes 1200 - 200 =
    // 1000 from the bottom. The height is asked for on each call, so it follows a resize too.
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
                    // Read after resized(), because the window's callback may work the ratio out
                    // from the drawable size that resized() stores.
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
                    // The position goes first, so the press or release counts where it happened
                    // even if no motion event led there.
                    input->pushPointer(x(e.button.x), y(e.button.y));
                    // Left is 0, right is 1; the middle button and any extra ones share 2.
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
                // Auto-repeat is dropped, so a held key arrives as one press and one release. F11
                // and F1 are passed on as well.
                if (input && !e.key.repeat) input->pushKey(SDL_GetKeyName(e.key.keysym.sym), down);
                break;
            }
            case SDL_TEXTINPUT:
                // The overlay's own fields keep what is typed into them.
                if (input && !(overlay && imgui && ImGui::GetIO().WantTextInput))
                    input->pushText(e.text.text);
                break;
            case SDL_DROPFILE:
                if (e.drop.file) {
                    if (input) input->pushDrop(e.drop.file);
                    // SDL hands the path's memory to the receiver, so it is freed even without an
                    // input feed, and only after the push has read it.
                    SDL_free(e.drop.file);
                }
                break;
            // Here `which` is a device index, but in the removal event it is an instance id. The
            // lookup converts it, so a pad already open is not opened again.
            case SDL_CONTROLLERDEVICEADDED:
                // Plugged in while the game runs, or there at the start: either way it plays.
                if (!SDL_GameControllerFromInstanceID(SDL_JoystickGetDeviceInstanceID(e.cdevice.which)))
                    SDL_GameControllerOpen(e.cdevice.which);
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                if (SDL_GameController* pad = SDL_GameControllerFromInstanceID(e.cdevice.which))
                    SDL_GameControllerClose(pad);
                // The remembered axes would otherwise keep a stick that was tilted when its pad
                // was unplugged.
                stickX = stickY = 0;
                if (input) input->pushStick(0, 0);
                break;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
                if (input) input->pushKey(padKeyName(e.cbutton.button), e.type == SDL_CONTROLLERBUTTONDOWN);
                break;
            case SDL_CONTROLLERAXISMOTION:
                if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX || e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
                    const float v = static_cast<float>(e.caxis.value) / 32767.0f;
                    (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX ? stickX : stickY) = v;
                    // SDL reports a stick pushed fully up as about -32767, so stickY is -1 and the
                    // feed gets +1. Both axes are sent, the unchanged one from memory.
                    if (input) input->pushStick(stickX, -stickY);
                }
                break;
            default:
                break;
        }
    }
}

}  // namespace platform
