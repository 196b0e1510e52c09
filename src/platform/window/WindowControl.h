// What the game asks of its window while a run goes on (full screen, the frame cap) and hears
// back from it (the player's F11): an open window acts on each wish at once; without one the
// wish is only kept, so headless runs can be asked what the window would have done.
#pragma once

#include <functional>
#include <optional>

namespace platform {

class WindowControl {
  public:
    // The running application's.
    static WindowControl& current();

    void requestFullscreen(bool on);
    // Frames a second at most: -1 the display's refresh rate, 0 none.
    void requestFrameCap(int fps);
    // The last of each wish, or nothing when none was made.
    std::optional<bool> fullscreenWish() const { return fullscreenWish_; }
    std::optional<int> frameCapWish() const { return frameCapWish_; }

    // The window's side: it acts through these while it is open.
    void attach(std::function<void(bool)> setFullscreen, std::function<void(int)> setFrameCap);
    void detach();
    // The window changed its full screen by itself (F11): the listener hears of it.
    void fullscreenChanged(bool on);
    std::function<void(bool)> onFullscreenChanged;

  private:
    std::function<void(bool)> setFullscreen_;
    std::function<void(int)> setFrameCap_;
    std::optional<bool> fullscreenWish_;
    std::optional<int> frameCapWish_;
};

}  // namespace platform
