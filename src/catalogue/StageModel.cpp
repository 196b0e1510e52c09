// One stage: its buildings, its background draw and the sums of the buildings' shots and star limits.
#include "catalogue/StageModel.h"

#include <array>

#include "platform/core/Log.h"
#include "platform/core/Random.h"

namespace topple {
namespace {

using Places = std::array<const BatimentModel*, 4>;

// Buildings are read front to back and the count stops at the first empty place, so a gap would
// hide the buildings after it while their shots still counted. Close any gap instead, keeping order.
Places packed(Places given) {
    Places result{};
    std::size_t next = 0;
    bool gap = false;
    for (const BatimentModel* b : given) {
        if (b == nullptr) {
            gap = true;
            continue;
        }
        if (gap) {
            gap = false;
            if (next == 0)
                platform::Log::error("stage built without a first building; the next one takes its place");
            else
                platform::Log::error(
                    "stage built with an empty place between buildings; later buildings move up");
        }
        result[next++] = b;
    }
    if (next == 0) platform::Log::error("stage built without any building");
    return result;
}

}  // namespace

StageModel::StageModel(const BatimentModel* batiment1, const BatimentModel* batiment2,
                       const BatimentModel* batiment3, int backgroundNumber) {
    const Places places = packed({batiment1, batiment2, batiment3, nullptr});
    setTreeBatiment(places[0], places[1], places[2], backgroundNumber);
}

StageModel::StageModel(const BatimentModel* batiment1, const BatimentModel* batiment2,
                       const BatimentModel* batiment3, const BatimentModel* batiment4, int backgroundNumber) {
    const Places places = packed({batiment1, batiment2, batiment3, batiment4});
    setTreeBatiment(places[0], places[1], places[2], backgroundNumber);
    this->batiment4 = places[3];
    if (this->batiment4 != nullptr) {
        treeStars += this->batiment4->treeStars;
        twoStars += this->batiment4->twoStars;
        bulletNumber += this->batiment4->bulletNumber;
    }
}

void StageModel::setTreeBatiment(const BatimentModel* first, const BatimentModel* second,
                                 const BatimentModel* third, int background) {
    batiment1 = first;
    batiment2 = second;
    batiment3 = third;
    backgroundNumber = background;
    // The background is the record's own draw, whatever the caller passed: a stage keeps it for the
    // whole run and may show another one after a restart.
    backgroundNumber = platform::Random::range(0, 4);

    bulletNumber = twoStars = treeStars = 0;
    for (const BatimentModel* b : {first, second, third}) {
        if (b == nullptr) continue;
        bulletNumber += b->bulletNumber;
        twoStars += b->twoStars;
        treeStars += b->treeStars;
    }
}

int StageModel::buildingCount() const {
    if (batiment1 == nullptr) return 0;
    if (batiment2 == nullptr) return 1;
    if (batiment3 == nullptr) return 2;
    if (batiment4 == nullptr) return 3;
    return 4;
}

const BatimentModel* StageModel::building(int place) const {
    switch (place) {
        case 0:
            return batiment1;
        case 1:
            return batiment2;
        case 2:
            return batiment3;
        case 3:
            return batiment4;
        default:
            return nullptr;
    }
}

}  // namespace topple
