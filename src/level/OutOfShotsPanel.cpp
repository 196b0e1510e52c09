// The panel is laid out with the offer's row; without it the rows close up round the middle.
#include "level/OutOfShotsPanel.h"

#include <algorithm>

#include "level/manager.h"
#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace topple {

void OutOfShotsPanel::update() {
    follow();
}

void OutOfShotsPanel::follow() {
    if (!level || !panel) return;
    // The layout is taken once, before the first shift. Each later call works from these
    // positions, so shifts never add up from frame to frame.
    if (placed_.empty()) {
        fullHeight_ = panel->sizeDelta.y;
        for (auto* r : above) placed_.push_back({r, r->anchoredPosition});
        for (auto* r : below) placed_.push_back({r, r->anchoredPosition});
    }
    const manager::VideoOffer offer = level->videoOffer();
    const bool video = offer == manager::VideoOffer::Ready;
    if (hint)
        hint->text = offer == manager::VideoOffer::Ready    ? "Try again, or watch a video for 5 more shots"
                     : offer == manager::VideoOffer::Coming ? "A new video for 5 more shots is on its way"
                                                            : "No video to be had now: try again";
    // Half the row comes off each side of the middle. With videoRow 85 and no video, the shift is
    // 42.5: the panel loses 85 of height, rows above move down 42.5 and rows below move up 42.5.
    // With a video ready it is 0, which restores the stored layout.
    const float shift = video ? 0.0f : videoRow * 0.5f;
    panel->sizeDelta.y = fullHeight_ - 2 * shift;
    for (const Placed& p : placed_) {
        const bool isAbove = std::find(above.begin(), above.end(), p.rect) != above.end();
        p.rect->anchoredPosition = p.at + platform::Vector2(0, isAbove ? -shift : shift);
    }
}

}  // namespace topple
