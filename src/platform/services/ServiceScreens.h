// The local services' own screens, laid out with the game's UI controls on a canvas above
// every scene canvas: a list with a close control, a short notice, and the rating dialogue.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

class GameObject;

class ServiceScreens {
  public:
    // One line of a list: a title, a detail under it, a status on the right and, when fill is
    // 0 to 1, a progress bar (gold when `done`).
    struct Row {
        std::string title;
        std::string detail;
        std::string status;
        float fill = -1;
        bool done = false;
        bool highlight = false;  // the player's own line, on a tinted ground
    };
    // Above everything the game shows, the ad service's banner and video included: a service's own
    // screen covers the whole app, as a store's or a games service's does on a phone.
    static constexpr int sortingOrder = 1100;

    // A full-screen list named `name` over the running scene; its "Panel/CloseButton" closes it.
    // Rows under 80 points high draw their texts smaller, so that a long list still fits.
    static GameObject& list(const std::string& name, const std::string& title, const std::vector<Row>& rows,
                            const std::string& emptyText, float rowHeight = 80);
    // A line of text at the top of the screen for `seconds`, kept across scene loads.
    static GameObject& notice(const std::string& text, float seconds);
    // "RatingDialogue": five stars ("Panel/Star1".."Panel/Star5"), empty and filling under the
    // pointer, and "Panel/NotNow"; with `rated` (1 to 5) it shows that rating, which a star
    // changes, and "Panel/CloseButton". A star tapped thanks the player, who closes it. `chosen`
    // gets the stars tapped, or 0 for "Not now"; `closed` runs once the dialogue is gone, however.
    static GameObject& ratingDialogue(std::function<void(int stars)> chosen, std::function<void()> closed,
                                      int rated = 0);
    // Local date and time of a unix time, as the screens show it.
    static std::string dateText(std::int64_t unixSeconds);

    ServiceScreens() = delete;
};

}  // namespace platform
