// Strict reading of the game's JSON files: the first fault found is the one error, naming the
// field ("pieces[3].mass: expected a positive number"), and every later check is skipped, so a
// broken file is fixed in one look rather than discovered in play. The caller names the file.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

#include <nlohmann/json.hpp>

namespace platform {

class JsonReader {
  public:
    using json = nlohmann::json;

    std::string error;  // "field: what is wrong", or empty
    bool ok() const { return error.empty(); }

    // Keeps the first fault only; false, so a check can return it.
    bool fail(const std::string& field, const std::string& what);

    // "path.key" ("key" at the root); "path[i]" and "path[i].key".
    static std::string join(const std::string& path, const char* key);
    static std::string at(const std::string& path, std::size_t i, const char* key = nullptr);

    // The object's keys must all be known; a typo in a field name is a fault, not a default.
    bool onlyKeys(const json& obj, const std::string& path, std::initializer_list<const char*> keys);

    // The fields below are `key` of the object at `path`. A field that is not required may be
    // absent: the check then holds and `out` keeps its value.
    const json* field(const json& obj, const std::string& path, const char* key, bool required = true);
    bool string(const json& obj, const std::string& path, const char* key, std::string& out,
                bool required = true);
    // Text of minLength to maxLength bytes with no control character.
    bool text(const json& obj, const std::string& path, const char* key, std::string& out, bool required,
              std::size_t minLength, std::size_t maxLength);
    bool integer(const json& obj, const std::string& path, const char* key, long long lo, long long hi,
                 long long& out, bool required = true);
    bool number(const json& obj, const std::string& path, const char* key, double lo, double hi, float& out,
                bool required = true);
    bool positive(const json& obj, const std::string& path, const char* key, float& out);
    bool boolean(const json& obj, const std::string& path, const char* key, bool& out, bool required = true);
    bool hex64(const json& obj, const std::string& path, const char* key, std::uint64_t& out);
    // An index into a list of `count`, the value at `path` itself.
    bool index(const json& v, const std::string& path, std::size_t count, int& out);

    // N numbers from lo to hi (above lo when openLo), or the fault `expected`.
    template <std::size_t N>
    bool numbers(const json& obj, const std::string& path, const char* key, std::array<float, N>& out,
                 const char* expected, double lo, double hi, bool openLo = false) {
        const json* v = field(obj, path, key);
        if (!v) return false;
        return numbersIn(*v, join(path, key), out, expected, lo, hi, openLo);
    }
    // The same of the value at `path` itself.
    template <std::size_t N>
    bool numbersIn(const json& v, const std::string& path, std::array<float, N>& out, const char* expected,
                   double lo, double hi, bool openLo = false) {
        if (!ok()) return false;
        if (!v.is_array() || v.size() != N) return fail(path, expected);
        for (std::size_t i = 0; i < N; ++i) {
            if (!v[i].is_number()) return fail(path, expected);
            const double d = v[i].get<double>();
            if (!std::isfinite(d) || d < lo || d > hi || (openLo && d <= lo)) return fail(path, expected);
            out[i] = static_cast<float>(d);
        }
        return true;
    }
};

}  // namespace platform
