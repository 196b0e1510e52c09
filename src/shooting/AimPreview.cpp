// Dots are laid at even distances along the stepped flight, so a fast flat shot and a slow lob
// read alike; the marker takes the colour of a clear or a blocked path.
#include "shooting/AimPreview.h"

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/render/MeshRenderer.h"
#include "shooting/BallFire.h"

namespace topple {

using platform::Vector3;

namespace {
const platform::Vector4 clearColour{1.0f, 0.95f, 0.55f, 1.0f};
const platform::Vector4 blockedColour{1.0f, 0.45f, 0.1f, 1.0f};
// Past the one second the aim point takes, so a ball aimed at a surface meets it.
constexpr float lookAhead = 0.25f;
}  // namespace

void AimPreview::show(const Vector3& muzzle, const Vector3& velocity, const Vector3& aim) {
    const BallPath::Flight flight =
        BallPath::trace(reach, muzzle, velocity, BallFire::flightTime + lookAhead);
    // The path drawn: up to where the ball meets something, else its one second to the aim point.
    std::vector<Vector3> path = flight.points;
    if (!flight.contact) {
        const auto steps = static_cast<size_t>(BallFire::flightTime / platform::Time::fixedDeltaTime);
        if (path.size() > steps + 1) path.resize(steps + 1);
    }
    Drawn drawn;
    drawn.aim = aim;
    drawn.contact = flight.contact;
    drawn.blocked = flight.contact && glm::length(flight.contact->point - aim) > clearWithin;
    // Dots every dotSpacing metres along the path, the first one clear of the barrel.
    float along = 0, next = dotSpacing;
    for (size_t k = 1; k < path.size() && drawn.dots.size() < static_cast<size_t>(maxDots); ++k) {
        const Vector3 a = path[k - 1], b = path[k];
        const float segment = glm::length(b - a);
        while (segment > 0 && next <= along + segment && drawn.dots.size() < static_cast<size_t>(maxDots)) {
            drawn.dots.push_back(a + (b - a) * ((next - along) / segment));
            next += dotSpacing;
        }
        along += segment;
    }
    for (size_t k = 0; k < dots.size(); ++k) {
        platform::GameObject* dot = dots[k];
        if (!dot) continue;
        const bool used = k < drawn.dots.size();
        dot->setActive(used);
        if (used) dot->transform().setPosition(drawn.dots[k]);
    }
    if (endMarker) {
        endMarker->setActive(flight.contact.has_value());
        if (flight.contact) {
            endMarker->transform().setPosition(flight.contact->point);
            if (auto* mesh = endMarker->getComponent<platform::MeshRenderer>())
                mesh->material.colour = drawn.blocked ? blockedColour : clearColour;
        }
    }
    drawn_ = std::move(drawn);
    showing_ = true;
}

void AimPreview::hide() {
    if (!showing_) return;
    showing_ = false;
    for (platform::GameObject* dot : dots)
        if (dot) dot->setActive(false);
    if (endMarker) endMarker->setActive(false);
}

}  // namespace topple
