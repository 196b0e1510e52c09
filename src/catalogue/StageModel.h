// One stage: one to four buildings, a background, and the sums of their shots and star limits.
#pragma once

#include "catalogue/BatimentModel.h"

namespace topple {

class StageModel {
  public:
    // One to three buildings; batiment2 and batiment3 may be null (a third implies a second). The
    // background argument is replaced by the record's own draw. A gap between buildings is closed,
    // with an error line, so that the count and the sums always agree.
    StageModel(const BatimentModel* batiment1, const BatimentModel* batiment2, const BatimentModel* batiment3,
               int backgroundNumber);
    // Four buildings.
    StageModel(const BatimentModel* batiment1, const BatimentModel* batiment2, const BatimentModel* batiment3,
               const BatimentModel* batiment4, int backgroundNumber);

    // 1 to 4, from which references are present, tested in order; 0 only for a record that was
    // given no building at all (the catalogue never builds one).
    int buildingCount() const;
    // The building at place 0..3, or null.
    const BatimentModel* building(int place) const;

    const BatimentModel* batiment1 = nullptr;
    const BatimentModel* batiment2 = nullptr;
    const BatimentModel* batiment3 = nullptr;
    const BatimentModel* batiment4 = nullptr;
    int backgroundNumber = 0;  // 0 to 3, drawn from the engine random source when the record is built
    int twoStars = 0;
    int treeStars = 0;
    int bulletNumber = 0;

  private:
    void setTreeBatiment(const BatimentModel* batiment1, const BatimentModel* batiment2,
                         const BatimentModel* batiment3, int backgroundNumber);
};

}  // namespace topple
