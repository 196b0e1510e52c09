// Counting landings in the cup.
#include "extras/CupLanding.h"

#include <string>

#include "extras/Ball.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics2d/Collider2D.h"
#include "platform/physics2d/Rigidbody2D.h"
#include "platform/ui/Text.h"

namespace topple {

CupLanding::CupLanding() {
    registerMethod("hideBanner", &CupLanding::hideBanner);
}

void CupLanding::onTriggerEnter2D(platform::Collider2D& other) {
    if (!other.gameObject().getComponent<Ball>()) return;
    // Only a ball coming down counts: one launched from inside the cup meets the trigger again
    // on its way up and out.
    if (const auto* rb = other.attachedRigidbody(); rb && rb->velocity().y > 0) return;
    ++landings;
    platform::Log::info("ball in the cup (" + std::to_string(landings) + ")");
    if (score) score->text = "In the cup: " + std::to_string(landings);
    if (banner) {
        banner->setActive(true);
        cancelInvoke();
        invoke("hideBanner", shownFor);
    }
}

void CupLanding::hideBanner() {
    if (banner) banner->setActive(false);
}

}  // namespace topple
