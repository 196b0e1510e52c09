// How a building piece is drawn: the one place where the fracture layer meets the renderer.
#pragma once

namespace platform {

class GameObject;
struct BuildingMaterial;
struct BuildingPiece;

// Gives the piece object its visible mesh in the material's colour. Headless builds without a
// renderer leave the piece undrawn; physics and rules never depend on it.
void addPieceLook(GameObject& object, const BuildingPiece& piece, const BuildingMaterial& material);

}  // namespace platform
