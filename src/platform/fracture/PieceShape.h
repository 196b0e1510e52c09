// The solid of one building piece in the template's frame, as a convex hull: its volume and
// whether it shares a face with another piece (which is what a bond stands for).
#pragma once

#include <array>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "platform/fracture/BuildingTemplate.h"

namespace platform {

class PieceShape {
  public:
    struct Face {
        glm::dvec3 normal;                // outward, unit
        double offset;                    // normal · p for points p on the face
        std::vector<glm::dvec3> polygon;  // corners in order around the face
    };

    // The hull of a piece; nothing when its points do not enclose a volume.
    static std::optional<PieceShape> of(const BuildingPiece& piece);
    // The hull of world-space points; nothing when they do not enclose a volume.
    static std::optional<PieceShape> ofPoints(const std::vector<glm::dvec3>& points);

    double volume() const { return volume_; }
    glm::dvec3 boundsMin() const { return min_; }
    glm::dvec3 boundsMax() const { return max_; }
    const std::vector<glm::dvec3>& vertices() const { return vertices_; }
    const std::vector<Face>& faces() const { return faces_; }

    // Relation of two solids: apart (a gap wider than tolerance), touching (the gap and the
    // overlap both within tolerance; area is the shared face area, 0 for edge or corner
    // contact) or overlapping (they interpenetrate deeper than tolerance).
    enum class Relation { Apart, Touching, Overlapping };
    struct Contact {
        Relation relation = Relation::Apart;
        double area = 0;
    };
    Contact contact(const PieceShape& other, double tolerance) const;

    // Pairs (i < j) of pieces whose faces touch over at least minArea square metres.
    static std::vector<std::array<int, 2>> touchingPairs(const std::vector<BuildingPiece>& pieces,
                                                         double tolerance = 0.01, double minArea = 0.04);

  private:
    std::vector<glm::dvec3> vertices_;
    std::vector<Face> faces_;
    double volume_ = 0;
    glm::dvec3 min_{0}, max_{0};
};

}  // namespace platform
