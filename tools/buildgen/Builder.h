// Puts a building together from architectural parts (walls with windows, slabs, columns, roofs,
// domes) cut into pieces of at most a few metres, then derives masses, ground flags and bonds.
#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/fracture/BuildingTemplate.h"

namespace buildgen {

// Material names of the shared palette; a building lists only the ones it uses.
enum class Mat {
    Concrete,
    Brick,
    Glass,
    Wood,
    RoofTile,
    Steel,
    Stone,
    Plaster,
    Copper,
    Lacquer,
    Gold,
    Slate
};

// Roof profile over a rectangle: slopes along x and/or z rise from the eaves to a top of
// half-size (topX, topZ); no slope on an axis gives a gable along it.
struct RoofShape {
    bool slopeX = true, slopeZ = true;
    double topX = 0, topZ = 0;
};

class Builder {
  public:
    static constexpr double maxSide = 4.0;
    static constexpr double minSide = 0.8;

    explicit Builder(std::string name, std::string style);

    static glm::dvec3 paletteColor(Mat m);
    // Tints the palette colour of a material for this building (shared by all its pieces).
    void tint(Mat m, glm::dvec3 color);
    int material(Mat m);
    // Gives a material its own colour in this building, whenever its pieces were made: the pieces,
    // their masses and the random draws stay as they were.
    void repaint(Mat m, glm::dvec3 color);

    // One box piece between two corners.
    void box(const std::string& part, glm::dvec3 lo, glm::dvec3 hi, Mat m);
    // A box cut evenly into pieces no longer than maxSide along any axis.
    void block(const std::string& part, glm::dvec3 lo, glm::dvec3 hi, Mat m, double side = maxSide);
    // A convex piece from world points.
    void convex(const std::string& part, const std::vector<glm::dvec3>& points, Mat m);

    // Wall from a to b along x (alongX) or z, thickness from t0 to t1 on the other axis, from y0 to y1,
    // with `windows` evenly spaced openings of the given width; door: the middle opening reaches the floor.
    struct Openings {
        int windows = 0;
        double width = 1.2;
        double sill = 0.9;
        double height = 1.4;
        bool door = false;
        bool glass = false;
        bool fullHeight = false;  // glass bays from floor to ceiling (curtain walls)
        bool toTop = false;       // openings run up to the slab above: ribbon windows, no lintel
    };
    void wall(const std::string& part, bool alongX, double a, double b, double t0, double t1, double y0,
              double y1, Mat m, const Openings& o);

    // Roof solid over [x0,x1]×[z0,z1] from y0 up by height, cut into cells of at most maxSide.
    void roof(const std::string& part, double x0, double x1, double z0, double z1, double y0, double height,
              const RoofShape& shape, Mat m);
    // Hemispherical shell dome of outer radius r centred at (cx, y0, cz), thickness t.
    void dome(const std::string& part, double cx, double y0, double cz, double r, double t, Mat m);
    // Battlements along the top of a wall: merlons of width w with gaps of width w.
    void merlons(const std::string& part, bool alongX, double a, double b, double t0, double t1, double y0,
                 double h, Mat m);

    // Rounds every number, computes masses and ground flags and finds the bonds.
    platform::BuildingTemplate finish(std::uint64_t seed, float strength);

  private:
    void roofLayer(const std::string& part, double cx, double cz, double ax, double az, double y0,
                   double height, const RoofShape& shape, Mat m);
    struct Raw {
        std::string name;
        bool isBox;
        glm::dvec3 lo, hi;
        std::vector<glm::dvec3> points;
        int material;
    };
    std::string nextName(const std::string& part);

    platform::BuildingTemplate t_;
    std::vector<Raw> raw_;
    std::vector<Mat> used_;
    std::vector<std::pair<Mat, glm::dvec3>> tints_;
};

}  // namespace buildgen
