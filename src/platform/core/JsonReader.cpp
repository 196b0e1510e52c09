// The checks every file reader shares; each names the field it found wrong and what it expected.
#include "platform/core/JsonReader.h"

#include <charconv>
#include <sstream>
#include <system_error>

namespace platform {

bool JsonReader::fail(const std::string& field, const std::string& what) {
    // The ": " keeps error non-empty even when field is the empty root path, so ok() is false
    // after any fault.
    if (ok()) error = field + ": " + what;
    return false;
}

std::string JsonReader::join(const std::string& path, const char* key) {
    return path.empty() ? key : path + "." + key;
}

std::string JsonReader::at(const std::string& path, std::size_t i, const char* key) {
    std::string s = path + "[" + std::to_string(i) + "]";
    if (key) s += std::string(".") + key;
    return s;
}

// obj must be a JSON object, since key() throws on an array's iterator. Keys come in sorted order,
// so of two unknown ones the alphabetically first is reported.
bool JsonReader::onlyKeys(const json& obj, const std::string& path, std::initializer_list<const char*> keys) {
    if (!ok()) return false;
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        bool known = false;
        for (const char* k : keys) known = known || it.key() == k;
        if (!known) return fail(join(path, it.key().c_str()), "unknown field");
    }
    return true;
}

// Null means absent or already failed, and ok() tells a caller which. The pointer leads into obj,
// so it lasts only while obj is left unchanged. On a value that is not an object find gives end(),
// so the key counts as absent.
const JsonReader::json* JsonReader::field(const json& obj, const std::string& path, const char* key,
                                          bool required) {
    if (!ok()) return nullptr;
    const auto it = obj.find(key);
    if (it == obj.end()) {
        if (required) fail(join(path, key), "missing");
        return nullptr;
    }
    return &*it;
}

bool JsonReader::string(const json& obj, const std::string& path, const char* key, std::string& out,
                        bool required) {
    const json* v = field(obj, path, key, required);
    if (!v) return !required && ok();
    if (!v->is_string()) return fail(join(path, key), "expected a string");
    out = v->get<std::string>();
    return true;
}

bool JsonReader::text(const json& obj, const std::string& path, const char* key, std::string& out,
                      bool required, std::size_t minLength, std::size_t maxLength) {
    const json* v = field(obj, path, key, required);
    // A missing required field has set error by now, so ok() is true here only for an absent
    // optional one.
    if (!v) return ok();
    if (!v->is_string()) return fail(join(path, key), "expected a string");
    const std::string s = v->get<std::string>();
    if (s.size() < minLength || s.size() > maxLength)
        return fail(join(path, key), "expected " + std::to_string(minLength) + " to " +
                                         std::to_string(maxLength) + " bytes of text");
    // Read as unsigned, the bytes of UTF-8 letters are 0x80 and up and pass. As signed chars they
    // would be negative and fall under 0x20.
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7f) return fail(join(path, key), "holds a control character");
    out = s;
    return true;
}

// 1.0 is refused, being stored as a float. Unsigned values above 2^62 are refused before the
// signed reads, where 18446744073709551615 would turn into -1 and could fall within lo to hi.
bool JsonReader::integer(const json& obj, const std::string& path, const char* key, long long lo,
                         long long hi, long long& out, bool required) {
    const json* v = field(obj, path, key, required);
    if (!v) return ok();
    // Compared wide before narrowing: 4294967297 is not 1.
    if (!v->is_number_integer() || (v->is_number_unsigned() && v->get<std::uint64_t>() > 1ull << 62) ||
        v->get<long long>() < lo || v->get<long long>() > hi)
        return fail(join(path, key),
                    "expected a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
    out = v->get<long long>();
    return true;
}

bool JsonReader::number(const json& obj, const std::string& path, const char* key, double lo, double hi,
                        float& out, bool required) {
    const json* v = field(obj, path, key, required);
    if (!v) return ok();
    if (!v->is_number() || !std::isfinite(v->get<double>()) || v->get<double>() < lo ||
        v->get<double>() > hi) {
        // A stream prints 0.5 as "0.5", where std::to_string would give "0.500000".
        std::ostringstream range;
        range << "expected a number from " << lo << " to " << hi;
        return fail(join(path, key), range.str());
    }
    out = v->get<float>();
    return true;
}

bool JsonReader::positive(const json& obj, const std::string& path, const char* key, float& out) {
    const json* v = field(obj, path, key);
    if (!v) return false;
    if (!v->is_number() || !std::isfinite(v->get<double>()) || v->get<double>() <= 0)
        return fail(join(path, key), "expected a positive number");
    out = v->get<float>();
    // A finite double need not fit a float: 1e39 passes the check above but is beyond the float
    // maximum of about 3.4e38.
    if (!std::isfinite(out)) return fail(join(path, key), "number out of range");
    return true;
}

bool JsonReader::boolean(const json& obj, const std::string& path, const char* key, bool& out,
                         bool required) {
    const json* v = field(obj, path, key, required);
    if (!v) return ok();
    // Numbers and strings are not converted, so 1 and "true" are both faults.
    if (!v->is_boolean()) return fail(join(path, key), "expected true or false");
    out = v->get<bool>();
    return true;
}

// A value that is not a string is read as empty and fails the length test. from_chars stops at the
// first character that is no hex digit, so end must reach the string's end. It may have stored a
// leading part by then ("12zz" stores 0x12), so out counts only when this returns true.
bool JsonReader::hex64(const json& obj, const std::string& path, const char* key, std::uint64_t& out) {
    const json* v = field(obj, path, key);
    if (!v) return false;
    const std::string s = v->is_string() ? v->get<std::string>() : std::string();
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out, 16);
    if (s.size() != 16 || ec != std::errc() || end != s.data() + s.size())
        return fail(join(path, key), "expected sixteen hex digits");
    return true;
}

// With a count of 3 this takes 0, 1 and 2; with 0 it refuses everything. The path is reported as
// given, because v is the value itself and not the object holding it.
bool JsonReader::index(const json& v, const std::string& path, std::size_t count, int& out) {
    if (!ok()) return false;
    if (!v.is_number_integer() || v.get<std::int64_t>() < 0 ||
        v.get<std::int64_t>() >= static_cast<std::int64_t>(count))
        return fail(path, "expected an index below " + std::to_string(count));
    out = v.get<int>();
    return true;
}

}  // namespace platform
