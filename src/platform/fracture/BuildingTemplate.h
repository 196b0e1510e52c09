// A building template as read from assets/Buildings/N.json: pieces, materials and the bonds
// between touching pieces. Plain data, no engine objects; the fracture layer builds chunks from it.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {

struct BuildingMaterial {
    std::string name;
    std::array<float, 3> color{1, 1, 1};  // linear RGB, 0 to 1
    float density = 1;                    // kg per cubic metre of the piece's solid
};

enum class PieceShapeKind { Box, Convex };

struct BuildingPiece {
    std::string name;
    PieceShapeKind shape = PieceShapeKind::Box;
    std::array<float, 3> size{1, 1, 1};         // box: full edge lengths
    std::vector<std::array<float, 3>> points;   // convex: hull points, local to the piece
    std::array<float, 3> position{0, 0, 0};     // in the template's root frame
    std::array<float, 4> rotation{0, 0, 0, 1};  // quaternion x, y, z, w
    int material = 0;
    float mass = 1;  // kg
    bool ground = false;
};

struct BuildingPlacement {
    std::array<float, 3> position{0, 0, 0};
    std::array<float, 4> rotation{0, 0, 0, 1};
    std::array<float, 3> scale{1, 1, 1};
};

struct BuildingTemplate {
    static constexpr const char* formatName = "topple-building";
    static constexpr int formatVersion = 1;
    // Limits no real building comes near (the largest has a few hundred pieces); a file beyond
    // them is refused with its field named, instead of taking minutes and gigabytes to load.
    static constexpr std::size_t maxFileBytes = 4 * 1024 * 1024;
    static constexpr std::size_t maxMaterials = 64;
    static constexpr std::size_t maxPieces = 2048;
    static constexpr std::size_t maxBonds = 16384;

    std::string name;
    std::string style;
    std::uint64_t seed = 0;
    float strength = 1000;  // N·s: a stronger strike on an attached piece detaches it
    BuildingPlacement placement;
    std::vector<BuildingMaterial> materials;
    std::vector<BuildingPiece> pieces;
    std::vector<std::array<int, 2>> bonds;  // i < j, each pair once

    // Reads a template, checking every field. On the first fault logs one error line
    // "<fileName>: <field>: <what is wrong>" and returns nothing; never throws.
    static std::optional<BuildingTemplate> parse(const nlohmann::json& json, std::string_view fileName);
    // Reads and parses a file; a missing or malformed file is one error line and nothing.
    static std::optional<BuildingTemplate> load(const std::filesystem::path& path);

    // The same content as a JSON value; parse(toJson()) gives this template back.
    nlohmann::json toJson() const;
    // The canonical file text: fixed key order, one material, piece or bond row per line,
    // numbers rounded to 4 decimals. Equal templates give byte-identical text.
    std::string toText() const;

    // For every piece, whether a path of bonds leads from it to a ground piece.
    std::vector<bool> supported() const;
};

}  // namespace platform
