// The out-of-shots panel's words and rows follow what the ads can offer: the five-more-shots
// control and its words only while a video is ready, and no empty row where it would be.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform {
class RectTransform;
class Text;
}  // namespace platform

namespace topple {

class manager;

class OutOfShotsPanel : public platform::Cloneable<OutOfShotsPanel> {
  public:
    manager* level = nullptr;
    platform::Text* hint = nullptr;
    platform::RectTransform* panel = nullptr;     // grows by `videoRow` while the offer shows
    std::vector<platform::RectTransform*> above;  // rows over the offer: move up with the panel's top
    std::vector<platform::RectTransform*> below;  // rows under it: move down with its bottom
    float videoRow = 85;                          // the offer's row, in canvas units

    void update() override;
    // Brings words and rows up to date now (the panel calls it as it opens, too).
    void follow();

  private:
    struct Placed {
        platform::RectTransform* rect;
        platform::Vector2 at;
    };
    std::vector<Placed> placed_;  // positions with the offer showing, taken at the first follow
    float fullHeight_ = 0;
};

}  // namespace topple
