// Strict reading of building templates: the first fault found is the one error line, naming the
// file and the field, so a broken asset is fixed in one look rather than discovered in play.
#include "platform/fracture/BuildingTemplate.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/core/JsonReader.h"
#include "platform/core/JsonText.h"
#include "platform/core/Log.h"
#include "platform/fracture/PieceShape.h"

namespace platform {
namespace {
using nlohmann::json;

constexpr std::size_t maxHullPoints = 64;

using Reader = JsonReader;

// The range is a little wider than 1 so that rounded components pass; the length decides. [0, 0,
// 0.7071, 0.7071] has length 0.99999 and is accepted, [0, 0, 0.7, 0.7] has 0.98995 and is refused.
// The values stay as written and are not normalized here.
bool rotation(Reader& r, const json& obj, const std::string& path, const char* key,
              std::array<float, 4>& out) {
    if (!r.numbers(obj, path, key, out, "expected a unit quaternion [x, y, z, w]", -1.0001, 1.0001))
        return false;
    const double len = std::sqrt(double(out[0]) * out[0] + double(out[1]) * out[1] + double(out[2]) * out[2] +
                                 double(out[3]) * out[3]);
    if (std::abs(len - 1) > 1e-3)
        return r.fail(Reader::join(path, key), "expected a unit quaternion [x, y, z, w]");
    return true;
}

// After the object check the fields are read without looking at each result: faults gather in the
// reader, and the caller asks r.ok() before it goes on to the next material.
void readMaterial(Reader& r, const json& m, const std::string& path, BuildingMaterial& out) {
    if (!m.is_object()) {
        r.fail(path, "expected an object");
        return;
    }
    r.onlyKeys(m, path, {"name", "color", "density"});
    r.string(m, path, "name", out.name);
    r.numbers(m, path, "color", out.color, "expected 3 numbers from 0 to 1", 0, 1);
    r.positive(m, path, "density", out.density);
}

// Takes the number of materials already read as the bound for the piece's material index. It
// returns early where later checks would have nothing to work on; otherwise it reads on and leaves
// the verdict to r.ok().
void readPiece(Reader& r, const json& p, const std::string& path, std::size_t materials, BuildingPiece& out) {
    if (!p.is_object()) {
        r.fail(path, "expected an object");
        return;
    }
    r.onlyKeys(p, path,
               {"name", "shape", "size", "points", "position", "rotation", "material", "mass", "ground"});
    r.string(p, path, "name", out.name);
    std::string shape;
    // Without a shape there is no telling whether size or points is the field to demand.
    if (!r.string(p, path, "shape", shape)) return;
    if (shape == "box") {
        out.shape = PieceShapeKind::Box;
        // The key list above covers both shapes, so the field that belongs to the other shape has
        // to be refused separately in each branch.
        if (p.contains("points")) r.fail(path + ".points", "not allowed on a box");
        r.numbers(p, path, "size", out.size, "expected 3 positive numbers", 0, 1e6, true);
    } else if (shape == "convex") {
        out.shape = PieceShapeKind::Convex;
        if (p.contains("size")) r.fail(path + ".size", "not allowed on a convex piece");
        const json* pts = r.field(p, path, "points");
        if (!pts) return;
        // Four points are the fewest that can enclose a volume.
        if (!pts->is_array() || pts->size() < 4) {
            r.fail(path + ".points", "expected at least 4 points");
            return;
        }
        // Hulls are found by brute force; a cap keeps a hostile file from stalling the load.
        if (pts->size() > maxHullPoints) {
            r.fail(path + ".points", "expected at most " + std::to_string(maxHullPoints) + " points");
            return;
        }
        // Sized up front because each point is read straight into its slot.
        out.points.resize(pts->size());
        for (std::size_t i = 0; i < pts->size(); ++i)
            r.numbersIn((*pts)[i], Reader::at(path + ".points", i), out.points[i], "expected 3 numbers", -1e6,
                        1e6, false);
    } else {
        r.fail(path + ".shape", "expected \"box\" or \"convex\"");
        return;
    }
    r.numbers(p, path, "position", out.position, "expected 3 numbers", -1e6, 1e6);
    rotation(r, p, path, "rotation", out.rotation);
    if (const json* m = r.field(p, path, "material"))
        r.index(*m, path + ".material", materials, out.material);
    r.positive(p, path, "mass", out.mass);
    if (const json* g = r.field(p, path, "ground")) {
        if (!g->is_boolean())
            r.fail(path + ".ground", "expected true or false");
        else
            out.ground = g->get<bool>();
    }
    // Runs last and only on a piece without faults, since the hull needs its complete points. The
    // count check cannot tell a tetrahedron from four points in one plane; this one looks at the
    // shape itself.
    if (r.ok() && out.shape == PieceShapeKind::Convex && !PieceShape::of(out))
        r.fail(path + ".points", "do not enclose a volume");
}

// Copies n floats, which v must really hold, into a JSON array. They are widened to double there,
// so 0.1f is kept as about 0.100000001; toText goes through num instead to get short decimals.
json vec(const float* v, std::size_t n) {
    json a = json::array();
    for (std::size_t i = 0; i < n; ++i) a.push_back(v[i]);
    return a;
}

// The shortest text with at most 4 decimals that reads back as the same float (4 decimals
// when none does), never "-0": reading a file and writing it again gives the same bytes.
std::string num(float v) {
    // JSON has no way to write infinity or NaN, so they become 0, as does negative zero.
    if (v == 0 || !std::isfinite(v)) return "0";
    char buf[64];
    // For 0.25 the tries are "0", "0.2" and "0.25", and the third reads back equal. One third
    // never does, so the loop runs out and leaves "0.3333". Even the largest float, 39 digits
    // before the point, fits the buffer.
    for (int decimals = 0; decimals <= 4; ++decimals) {
        std::snprintf(buf, sizeof buf, "%.*f", decimals, static_cast<double>(v));
        if (std::strtof(buf, nullptr) == v) break;
    }
    std::string s = buf;
    // Zeros can trail when no try matched: 0.50001 leaves "0.5000", which becomes "0.5". The test
    // for a point keeps "100" from being cut to "1".
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    // A tiny negative such as -0.00001 arrives here as "-0.0000" trimmed to "-0".
    if (s == "-0") s = "0";
    return s;
}

template <std::size_t N>
std::string arr(const std::array<float, N>& a) {
    std::string s = "[";
    for (std::size_t i = 0; i < N; ++i) s += (i ? ", " : "") + num(a[i]);
    return s + "]";
}

// toText puts no quotes around the result, so the quoting and escaping must come from the JSON
// writer.
std::string str(const std::string& s) {
    return JsonText::of(json(s));
}
}  // namespace

// Reads the sections in order of dependence: pieces need the count of materials to check their
// material index, and bonds need the count of pieces. Faults collect in r while t fills up, and
// the single test at the end either logs and drops the half-filled template or returns it.
std::optional<BuildingTemplate> BuildingTemplate::parse(const nlohmann::json& j, std::string_view fileName) {
    Reader r;
    BuildingTemplate t;
    try {
        if (!j.is_object()) {
            r.fail("(root)", "expected an object");
        } else {
            std::string format;
            if (r.string(j, "", "format", format) && format != formatName)
                r.fail("format", "expected \"" + std::string(formatName) + "\"");
            // The kind is tested before the value is taken, so a version written with a decimal
            // point is refused even when its value matches.
            if (const json* v = r.field(j, "", "version");
                v && (!v->is_number_integer() || v->get<std::int64_t>() != formatVersion))
                r.fail("version", "expected " + std::to_string(formatVersion));
            r.onlyKeys(j, "",
                       {"format", "version", "name", "style", "seed", "strength", "placement", "materials",
                        "pieces", "bonds"});
            r.string(j, "", "name", t.name);
            r.string(j, "", "style", t.style);
            if (const json* v = r.field(j, "", "seed")) {
                // The JSON parser stores integers without a minus sign as unsigned, so -1 and 1.5
                // both fail here while the full 64-bit range remains usable.
                if (!v->is_number_unsigned())
                    r.fail("seed", "expected a non-negative integer");
                else
                    t.seed = v->get<std::uint64_t>();
            }
            r.positive(j, "", "strength", t.strength);
            if (const json* pl = r.field(j, "", "placement")) {
                if (!pl->is_object()) {
                    r.fail("placement", "expected an object");
                } else {
                    r.onlyKeys(*pl, "placement", {"position", "rotation", "scale"});
                    r.numbers(*pl, "placement", "position", t.placement.position, "expected 3 numbers", -1e6,
                              1e6);
                    rotation(r, *pl, "placement", "rotation", t.placement.rotation);
                    r.numbers(*pl, "placement", "scale", t.placement.scale, "expected 3 positive numbers", 0,
                              1e6, true);
                }
            }
            if (const json* ms = r.field(j, "", "materials")) {
                // The cap is checked before the resize, so an oversized list is refused without
                // allocating its entries.
                if (!ms->is_array() || ms->empty())
                    r.fail("materials", "expected a non-empty array");
                else if (ms->size() > maxMaterials)
                    r.fail("materials", "expected at most " + std::to_string(maxMaterials) + " materials");
                else {
                    t.materials.resize(ms->size());
                    // Stops after the first faulty material; the rest keep their defaults, which
                    // is harmless because parse then returns nothing.
                    for (std::size_t i = 0; i < ms->size() && r.ok(); ++i)
                        readMaterial(r, (*ms)[i], Reader::at("materials", i), t.materials[i]);
                }
            }
            if (const json* ps = r.field(j, "", "pieces")) {
                if (!ps->is_array() || ps->empty())
                    r.fail("pieces", "expected a non-empty array");
                else if (ps->size() > maxPieces)
                    r.fail("pieces", "expected at most " + std::to_string(maxPieces) + " pieces");
                else {
                    t.pieces.resize(ps->size());
                    // t.materials must already be filled here, as its size limits the index each
                    // piece may name.
                    for (std::size_t i = 0; i < ps->size() && r.ok(); ++i)
                        readPiece(r, (*ps)[i], Reader::at("pieces", i), t.materials.size(), t.pieces[i]);
                }
            }
            if (const json* bs = r.field(j, "", "bonds")) {
                if (!bs->is_array())
                    r.fail("bonds", "expected an array");
                else if (bs->size() > maxBonds)
                    r.fail("bonds", "expected at most " + std::to_string(maxBonds) + " bonds");
                // Bonds have no direction, so each is stored with the smaller index first: [5, 2]
                // after [2, 5] gives the same pair (2, 5) and is refused as a repeat.
                std::set<std::pair<int, int>> seen;
                for (std::size_t i = 0; r.ok() && i < bs->size(); ++i) {
                    const json& b = (*bs)[i];
                    const std::string path = Reader::at("bonds", i);
                    if (!b.is_array() || b.size() != 2) {
                        r.fail(path, "expected a pair of piece indices");
                        break;
                    }
                    std::array<int, 2> bond{};
                    r.index(b[0], path, t.pieces.size(), bond[0]);
                    r.index(b[1], path, t.pieces.size(), bond[1]);
                    // Leaves before the comparison, so a refused index is not also judged as a
                    // self-bond or a repeat.
                    if (!r.ok()) break;
                    if (bond[0] == bond[1])
                        r.fail(path, "bonds a piece to itself");
                    else if (!seen.insert({std::min(bond[0], bond[1]), std::max(bond[0], bond[1])}).second)
                        r.fail(path, "repeats an earlier bond");
                    t.bonds.push_back(bond);
                }
            }
        }
    } catch (const std::exception& e) {
        // An exception thrown while reading becomes an ordinary fault, so callers still get one
        // error line and an empty result.
        r.fail("(root)", e.what());
    }
    if (!r.ok()) {
        Log::error(std::string(fileName) + ": " + r.error);
        return std::nullopt;
    }
    return t;
}

// Opening, size and syntax each have their own error line and empty result; what passes goes to
// parse, with the path as the name its error line shows.
std::optional<BuildingTemplate> BuildingTemplate::load(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::error(path.string() + ": cannot be opened");
        return std::nullopt;
    }
    std::error_code ec;
    // Asked before reading, so an oversized file is not pulled into memory. If the size cannot be
    // found out, the file is read anyway.
    if (const auto size = std::filesystem::file_size(path, ec); !ec && size > maxFileBytes) {
        Log::error(path.string() + ": " + std::to_string(size) +
                   " bytes, more than a building file may hold (" + std::to_string(maxFileBytes) + ")");
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    // The last argument turns exceptions off; a syntax error then yields a discarded value, tested
    // next.
    json j = json::parse(text.str(), nullptr, false);
    if (j.is_discarded()) {
        Log::error(path.string() + ": not valid JSON");
        return std::nullopt;
    }
    return parse(j, path.string());
}

// Uses the same keys that parse accepts. A key added here must also be added to the matching
// onlyKeys list, or the result is refused when read back.
nlohmann::json BuildingTemplate::toJson() const {
    json j;
    j["format"] = formatName;
    j["version"] = formatVersion;
    j["name"] = name;
    j["style"] = style;
    j["seed"] = seed;
    j["strength"] = strength;
    j["placement"] = {{"position", vec(placement.position.data(), 3)},
                      {"rotation", vec(placement.rotation.data(), 4)},
                      {"scale", vec(placement.scale.data(), 3)}};
    j["materials"] = json::array();
    for (const auto& m : materials)
        j["materials"].push_back(
            {{"name", m.name}, {"color", vec(m.color.data(), 3)}, {"density", m.density}});
    j["pieces"] = json::array();
    for (const auto& p : pieces) {
        json o = {{"name", p.name}, {"shape", p.shape == PieceShapeKind::Box ? "box" : "convex"}};
        // Writes one of size and points, as parse refuses a piece that carries the other shape's
        // field.
        if (p.shape == PieceShapeKind::Box) {
            o["size"] = vec(p.size.data(), 3);
        } else {
            o["points"] = json::array();
            for (const auto& q : p.points) o["points"].push_back(vec(q.data(), 3));
        }
        o["position"] = vec(p.position.data(), 3);
        o["rotation"] = vec(p.rotation.data(), 4);
        o["material"] = p.material;
        o["mass"] = p.mass;
        o["ground"] = p.ground;
        j["pieces"].push_back(o);
    }
    j["bonds"] = json::array();
    for (const auto& b : bonds) j["bonds"].push_back({b[0], b[1]});
    return j;
}

// Laid out by hand to keep a fixed key order and one material or piece per line. Numbers go
// through num, so a value that needs more than four decimals is rounded: 0.33333 is written as
// 0.3333. A field added to toJson has to be added here as well.
std::string BuildingTemplate::toText() const {
    std::string s = "{\n";
    s += "  \"format\": " + str(formatName) + ",\n";
    s += "  \"version\": " + std::to_string(formatVersion) + ",\n";
    s += "  \"name\": " + str(name) + ",\n";
    s += "  \"style\": " + str(style) + ",\n";
    s += "  \"seed\": " + std::to_string(seed) + ",\n";
    s += "  \"strength\": " + num(strength) + ",\n";
    s += "  \"placement\": {\"position\": " + arr(placement.position) +
         ", \"rotation\": " + arr(placement.rotation) + ", \"scale\": " + arr(placement.scale) + "},\n";
    s += "  \"materials\": [\n";
    for (std::size_t i = 0; i < materials.size(); ++i) {
        const auto& m = materials[i];
        s += "    {\"name\": " + str(m.name) + ", \"color\": " + arr(m.color) +
             ", \"density\": " + num(m.density) + "}";
        // JSON allows no comma after the last element, so the last line gets only its line break.
        s += i + 1 < materials.size() ? ",\n" : "\n";
    }
    s += "  ],\n  \"pieces\": [\n";
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const auto& p = pieces[i];
        s += "    {\"name\": " + str(p.name) + ", \"shape\": ";
        if (p.shape == PieceShapeKind::Box) {
            s += "\"box\", \"size\": " + arr(p.size);
        } else {
            s += "\"convex\", \"points\": [";
            for (std::size_t k = 0; k < p.points.size(); ++k) s += (k ? ", " : "") + arr(p.points[k]);
            s += "]";
        }
        s += ", \"position\": " + arr(p.position) + ", \"rotation\": " + arr(p.rotation) +
             ", \"material\": " + std::to_string(p.material) + ", \"mass\": " + num(p.mass) +
             ", \"ground\": " + (p.ground ? "true" : "false") + "}";
        s += i + 1 < pieces.size() ? ",\n" : "\n";
    }
    s += "  ],\n  \"bonds\": [";
    for (std::size_t i = 0; i < bonds.size(); ++i) {
        // Twelve bonds to a line: numbers 0, 12 and 24 start a new one, the others follow after a
        // space.
        s += i % 12 == 0 ? "\n    " : " ";
        s += "[" + std::to_string(bonds[i][0]) + ", " + std::to_string(bonds[i][1]) + "]";
        if (i + 1 < bonds.size()) s += ",";
    }
    // With no bonds the list closes on the same line as "[]"; otherwise the bracket gets a line of
    // its own.
    s += bonds.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return s;
}

// Tells for each piece, by index, whether a chain of bonds joins it to a ground piece; ground
// pieces count themselves. With three pieces, piece 0 on the ground and the one bond [0, 1], the
// answer is true, true, false.
std::vector<bool> BuildingTemplate::supported() const {
    std::vector<std::vector<int>> next(pieces.size());
    for (const auto& b : bonds) {
        // A bond naming a piece that does not exist is passed over, because its index would reach
        // outside next. The indices are signed, hence the test below zero.
        if (b[0] < 0 || b[1] < 0 || b[0] >= int(pieces.size()) || b[1] >= int(pieces.size())) continue;
        next[b[0]].push_back(b[1]);
        // Entered at both ends, so support spreads along a bond whichever way round it was
        // written.
        next[b[1]].push_back(b[0]);
    }
    std::vector<bool> reached(pieces.size(), false);
    std::vector<int> todo;
    for (std::size_t i = 0; i < pieces.size(); ++i)
        if (pieces[i].ground) {
            reached[i] = true;
            todo.push_back(static_cast<int>(i));
        }
    // The list is used as a stack; the order of visits does not change which pieces are reached.
    while (!todo.empty()) {
        const int i = todo.back();
        todo.pop_back();
        for (int k : next[i])
            if (!reached[k]) {
                reached[k] = true;
                todo.push_back(k);
            }
    }
    return reached;
}

}  // namespace platform
