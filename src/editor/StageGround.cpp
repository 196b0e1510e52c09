// Footprints are taken from the templates themselves, so a rebuilt building keeps its true size.
#include "editor/StageGround.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "platform/core/Resources.h"
#include "platform/fracture/BuildingTemplate.h"

namespace topple {

// The slack shrinks the test: areas overlap only when they share more than s on both axes. With s
// = 0.05, x ranges -5..5 and 4.96..10 share 0.04 and pass as apart.
bool StageGround::Area::overlaps(const Area& o, float s) const {
    return minX < o.maxX - s && o.minX < maxX - s && minZ < o.maxZ - s && o.minZ < maxZ - s;
}

// Here the slack loosens the test instead, widening the outer area by s on each side.
bool StageGround::Area::inside(const Area& o, float s) const {
    return minX >= o.minX - s && maxX <= o.maxX + s && minZ >= o.minZ - s && maxZ <= o.maxZ + s;
}

// One unreadable template fails the whole set, so a ground never holds a footprint left at zero
// for want of its file.
std::optional<StageGround> StageGround::fromTemplates(const std::filesystem::path& buildingsDir) {
    std::array<Footprint, buildingCount> prints{};
    for (int n = 0; n < buildingCount; ++n) {
        const auto building = platform::BuildingTemplate::load(buildingsDir / (std::to_string(n) + ".json"));
        if (!building) return std::nullopt;
        // Extents are measured from the origin, not between the extremes, because area() spreads
        // them evenly about the building's place: points from x = -2 to 5 give a half of 5, not
        // 3.5.
        float half[2] = {0, 0}, top = 0;
        const auto& place = building->placement;
        // The template keeps w last, while glm's constructor takes it first.
        const glm::quat root(place.rotation[3], place.rotation[0], place.rotation[1], place.rotation[2]);
        const glm::vec3 scale(place.scale[0], place.scale[1], place.scale[2]);
        const glm::vec3 offset(place.position[0], place.position[1], place.position[2]);
        auto take = [&](const glm::vec3& local) {
            const glm::vec3 p = root * (local * scale) + offset;
            half[0] = std::max(half[0], std::abs(p.x));
            half[1] = std::max(half[1], std::abs(p.z));
            top = std::max(top, p.y);
        };
        for (const auto& piece : building->pieces) {
            const glm::quat turn(piece.rotation[3], piece.rotation[0], piece.rotation[1], piece.rotation[2]);
            const glm::vec3 at(piece.position[0], piece.position[1], piece.position[2]);
            if (piece.shape == platform::PieceShapeKind::Box) {
                const glm::vec3 h(piece.size[0] * 0.5f, piece.size[1] * 0.5f, piece.size[2] * 0.5f);
                // Each bit of c picks the sign on one axis: c = 5 is +x, -y, +z.
                for (int c = 0; c < 8; ++c)
                    take(at + turn * glm::vec3(c & 1 ? h.x : -h.x, c & 2 ? h.y : -h.y, c & 4 ? h.z : -h.z));
            } else {
                for (const auto& q : piece.points) take(at + turn * glm::vec3(q[0], q[1], q[2]));
            }
        }
        prints[static_cast<size_t>(n)] = {half[0], half[1], top};
    }
    return StageGround(prints);
}

const StageGround* StageGround::standard() {
    // Read on the first call only; a failure is kept too, so later calls return null without
    // trying again.
    static const std::optional<StageGround> ground = fromTemplates(platform::Resources::root() / "Buildings");
    return ground ? &*ground : nullptr;
}

StageGround::Area StageGround::area(const CustomStage::Building& b) const {
    const Footprint& f = footprint(b.number);
    // The turned rectangle's bounds: conservative for odd turns, exact for quarter turns.
    const float a = b.turn * 3.14159265f / 180.0f;
    // Absolute values keep the halves positive at any turn: halves 3 and 1 turned by 90 degrees
    // become 1 and 3.
    const float c = std::abs(std::cos(a)), s = std::abs(std::sin(a));
    const float hx = f.halfX * c + f.halfZ * s, hz = f.halfX * s + f.halfZ * c;
    return {b.x - hx, b.x + hx, b.z - hz, b.z + hz};
}

std::vector<float> StageGround::anchors(int count) {
    switch (count) {
        case 1:
            return {12};
        case 2:
            return {2, 26};
        case 3:
            return {-6, 14, 34};
        // Any count other than 1 to 3, zero included, gets four anchors.
        default:
            return {-12, 6, 24, 42};
    }
}

std::string StageGround::fault(const std::vector<CustomStage::Building>& buildings, std::size_t index) const {
    const Area here = area(buildings[index]);
    // Tested before the reach, since whatever overlaps the cannon's space is also out of reach and
    // would get the vaguer message.
    if (here.overlaps(cannonSpace, 0)) return "stands on the cannon's place";
    if (!here.inside(reach, slack)) return "stands out of the cannon's reach";
    // Only earlier buildings are compared, so an overlapping pair is reported once, at its later
    // index; checking a whole stage takes a call for each index.
    for (std::size_t k = 0; k < index; ++k)
        if (here.overlaps(area(buildings[k]), slack)) return "overlaps building " + std::to_string(k);
    return {};
}

}  // namespace topple
