// Pieces are drawn by the render layer's MeshRenderer; builds made before that layer joins draw
// nothing here, which keeps the loader independent of it.
#include "platform/fracture/PieceLook.h"

#include "platform/core/GameObject.h"
#include "platform/fracture/BuildingTemplate.h"

namespace platform {

void addPieceLook(GameObject& /*object*/, const BuildingPiece& /*piece*/,
                  const BuildingMaterial& /*material*/) {}

}  // namespace platform
