// One building of the level catalogue.
#include "catalogue/BatimentModel.h"

#include <utility>

namespace topple {

BatimentModel::BatimentModel(std::string nameBatiment, int treeStars, int twoStars, int bulletNumber)
    : nameBatiment(std::move(nameBatiment)),
      bulletNumber(bulletNumber),
      treeStars(treeStars),
      twoStars(twoStars) {}

}  // namespace topple
