// A cube that a ball entering it replaces with a grid of small cubes thrown apart by an explosion.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace topple {

class CubeIntoPieces : public platform::Cloneable<CubeIntoPieces> {
  public:
    float cubeSize = 0.2f;  // mass of each small cube, and the grid cell used for the pivot
    int cubesInRow = 5;
    platform::Vector3 cubesPivot{0.0f};
    float explosionForce = 50.0f;
    float explosionRadius = 4.0f;
    float explosionUpward = 0.4f;

    CubeIntoPieces();
    void start() override;
    void onTriggerEnter(platform::Collider& other) override;
    void explode();

  private:
    void createPiece(int x, int y, int z);
};

}  // namespace topple
