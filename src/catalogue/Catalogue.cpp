// Builds the level catalogue from the level-design table.
#include "catalogue/Catalogue.h"

#include <string>
#include <utility>

#include "catalogue/CatalogueTable.h"

namespace topple {
namespace {

namespace table = catalogue_table;

// Turns the constant design tables into linked building and stage records. The checks here run at
// compile time, so the constructor can index the tables and follow shared entries without testing
// anything at run time. It makes the buildings first, because stage records point into that array,
// then walks the stage indices upward, giving each index either a new record or the one an earlier
// index already holds.
static_assert(table::buildingRows.size() == Catalogue::buildingCount);
static_assert(table::stageRows.size() == Catalogue::stageCount);

constexpr bool isBuilding(int number) {
    return number >= 0 && number < Catalogue::buildingCount;
}

// Every stage names a first building, and its places fill front to back with real building numbers.
constexpr bool stageRowsWellFormed() {
    for (const table::StageRow& row : table::stageRows) {
        const int places[] = {row.first, row.second, row.third, row.fourth};
        // Once an empty place is seen, a later number is a gap: {3, 5, -1, -1} passes, while {3,
        // -1, 5, -1} fails at the 5.
        bool ended = false;
        for (int number : places) {
            if (number == -1) {
                ended = true;
            } else if (ended || !isBuilding(number)) {
                return false;
            }
        }
        // A row of four -1 gets through the loop above, so the first place needs its own test.
        if (!isBuilding(row.first)) return false;
    }
    return true;
}
static_assert(stageRowsWellFormed(), "a stage row has no first building, a gap or an unknown building");

// A shared index must point back to an earlier, unshared index with the same buildings.
constexpr int sharedRecordOf(int index) {
    for (const table::SharedRecord& shared : table::sharedRecords)
        if (shared.index == index) return shared.recordOf;
    // -1 cannot be mistaken for a target, since real targets are 0 or more.
    return -1;
}
constexpr bool sharedRecordsWellFormed() {
    for (const table::SharedRecord& shared : table::sharedRecords) {
        // The target must be strictly earlier because the constructor copies its slot from
        // stages_, which is filled in index order.
        if (shared.recordOf < 0 || shared.recordOf >= shared.index || shared.index >= Catalogue::stageCount)
            return false;
        // No chains: the target owns its record, so one lookup gives the record's lowest index.
        if (sharedRecordOf(shared.recordOf) != -1) return false;
        const table::StageRow& a = table::stageRows[static_cast<std::size_t>(shared.index)];
        const table::StageRow& b = table::stageRows[static_cast<std::size_t>(shared.recordOf)];
        if (a.first != b.first || a.second != b.second || a.third != b.third || a.fourth != b.fourth)
            return false;
    }
    return true;
}
static_assert(sharedRecordsWellFormed(),
              "a shared stage index must reuse an earlier stage with the same buildings");

// BatimentModel has no default constructor, so the array is built in one expression; each N is
// both the row read and the name, so row 7 becomes "7".
template <std::size_t... N>
std::array<BatimentModel, sizeof...(N)> makeBuildings(std::index_sequence<N...>) {
    return {BatimentModel(std::to_string(N), table::buildingRows[N].treeStars,
                          table::buildingRows[N].twoStars, table::buildingRows[N].bulletNumber)...};
}

}  // namespace

Catalogue::Catalogue() : buildings_(makeBuildings(std::make_index_sequence<buildingCount>{})) {
    auto at = [this](int number) -> const BatimentModel* {
        return number == -1 ? nullptr : &buildings_[static_cast<std::size_t>(number)];
    };

    // The reserve must cover all records made below: a reallocation would leave the pointers
    // already in stages_ dangling.
    records_.reserve(stageCount - table::sharedRecords.size());
    for (int index = 0; index < stageCount; ++index) {
        const auto slot = static_cast<std::size_t>(index);
        const int shared = sharedRecordOf(index);
        // A shared index builds no StageModel and so makes no background draw; it shows the
        // earlier stage's background.
        if (shared != -1) {
            stages_[slot] = stages_[static_cast<std::size_t>(shared)];
            recordIndex_[slot] = shared;
            continue;
        }
        const table::StageRow& row = table::stageRows[slot];
        if (row.fourth == -1)
            records_.emplace_back(at(row.first), at(row.second), at(row.third), 0);
        else
            records_.emplace_back(at(row.first), at(row.second), at(row.third), at(row.fourth), 0);
        stages_[slot] = &records_.back();
        recordIndex_[slot] = index;
    }
}

}  // namespace topple
