// One building of the level catalogue: its template number and the shots and star limits it brings.
#pragma once

#include <string>

namespace topple {

class BatimentModel {
  public:
    // Argument order (name, three-star limit, two-star limit, shots) is the catalogue's, not the fields'.
    BatimentModel(std::string nameBatiment, int treeStars, int twoStars, int bulletNumber);

    std::string nameBatiment;  // "0" to "53": the template Buildings/<nameBatiment>
    int bulletNumber;
    int treeStars;
    int twoStars;
};

}  // namespace topple
