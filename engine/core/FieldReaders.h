#pragma once
// Readers of component fields from an object template's JSON, shared by the component types of
// the engine and the system. Each leaves `out` alone when the field is absent and returns false
// with `error` set when it is malformed.
#include <array>
#include <cstdint>
#include <glm/vec4.hpp>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace dh::engine::fields {

inline bool ReadNumber(const nlohmann::json& fields, const char* key, float& out,
                       std::string& error) {
    if (!fields.contains(key)) return true;
    if (!fields[key].is_number()) {
        error = std::string(key) + " must be a number";
        return false;
    }
    out = fields[key].get<float>();
    return true;
}

inline bool ReadInt(const nlohmann::json& fields, const char* key, int& out, std::string& error) {
    if (!fields.contains(key)) return true;
    if (!fields[key].is_number_integer()) {
        error = std::string(key) + " must be an integer";
        return false;
    }
    out = fields[key].get<int>();
    return true;
}

inline bool ReadBool(const nlohmann::json& fields, const char* key, bool& out, std::string& error) {
    if (!fields.contains(key)) return true;
    if (!fields[key].is_boolean()) {
        error = std::string(key) + " must be true or false";
        return false;
    }
    out = fields[key].get<bool>();
    return true;
}

template <size_t N>
inline bool ReadFloats(const nlohmann::json& fields, const char* key, std::array<float, N>& out,
                       std::string& error) {
    if (!fields.contains(key)) return true;
    const auto& v = fields[key];
    bool ok = v.is_array() && v.size() == N;
    for (size_t i = 0; ok && i < N; ++i) ok = v[i].is_number();
    if (!ok) {
        error = std::string(key) + " must be " + std::to_string(N) + " numbers";
        return false;
    }
    for (size_t i = 0; i < N; ++i) out[i] = v[i].get<float>();
    return true;
}

// A 4-vector (a colour, a rectangle, a tiling and offset) written as four numbers.
inline bool ReadVec4(const nlohmann::json& fields, const char* key, glm::vec4& out,
                     std::string& error) {
    std::array<float, 4> v{out.x, out.y, out.z, out.w};
    if (!ReadFloats(fields, key, v, error)) return false;
    out = {v[0], v[1], v[2], v[3]};
    return true;
}

inline bool ReadString(const nlohmann::json& fields, const char* key, std::string& out,
                       std::string& error) {
    if (!fields.contains(key)) return true;
    if (!fields[key].is_string()) {
        error = std::string(key) + " must be a text";
        return false;
    }
    out = fields[key].get<std::string>();
    return true;
}

inline bool ReadStrings(const nlohmann::json& fields, const char* key,
                        std::vector<std::string>& out, std::string& error) {
    if (!fields.contains(key)) return true;
    const nlohmann::json& list = fields[key];
    bool ok = list.is_array();
    for (size_t i = 0; ok && i < list.size(); ++i) ok = list[i].is_string();
    if (!ok) {
        error = std::string(key) + " must be an array of texts";
        return false;
    }
    out.clear();
    for (const nlohmann::json& text : list) out.push_back(text.get<std::string>());
    return true;
}

// An array of objects, each read by `readOne(element, item, error)` into a T; the error names
// the element.
template <class T, class F>
bool ReadList(const nlohmann::json& fields, const char* key, std::vector<T>& out,
              std::string& error, F readOne) {
    if (!fields.contains(key)) return true;
    const nlohmann::json& list = fields[key];
    if (!list.is_array()) {
        error = std::string(key) + " must be an array";
        return false;
    }
    std::vector<T> items;
    for (size_t i = 0; i < list.size(); ++i) {
        T item{};
        std::string why;
        if (!list[i].is_object() || !readOne(list[i], item, why)) {
            error = std::string(key) + "[" + std::to_string(i) +
                    "]: " + (why.empty() ? "must be an object" : why);
            return false;
        }
        items.push_back(std::move(item));
    }
    out = std::move(items);
    return true;
}

// An enumeration written as the name of one of its values or as its number.
template <class E, size_t N>
inline bool ReadEnum(const nlohmann::json& fields, const char* key,
                     const std::array<const char*, N>& names, E& out, std::string& error) {
    if (!fields.contains(key)) return true;
    const nlohmann::json& v = fields[key];
    for (size_t i = 0; i < N; ++i)
        if ((v.is_string() && v.get<std::string>() == names[i]) ||
            (v.is_number_integer() && v.get<int64_t>() == static_cast<int64_t>(i))) {
            out = static_cast<E>(i);
            return true;
        }
    error = std::string(key) + " must be one of";
    for (const char* n : names) error += std::string(" ") + n;
    return false;
}

}  // namespace dh::engine::fields
