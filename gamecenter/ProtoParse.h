#pragma once
// Typed getters over a parsed game-center answer object (which may be absent).
//
// Every scalar getter reads the value's text and parses it, the way the service's answers have
// always been read: numbers are held as doubles and their text is the general decimal form
// (15 significant digits, exponent form beyond), booleans read "True"/"False", strings are
// themselves. A present value whose text does not parse yields 0, not the default.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace dh {

// JSON values keep their members in the order received.
using Json = nlohmann::ordered_json;

class ProtoParse {
  public:
    static int32_t GetInt(const Json* json, std::string_view key, int32_t def = 0);
    static int64_t GetInt64(const Json* json, std::string_view key, int64_t def = 0);
    static float GetFloat(const Json* json, std::string_view key, float def = 0);
    static std::string GetString(const Json* json, std::string_view key, std::string_view def = {});
    static bool GetBool(const Json* json, std::string_view key, bool def = false);
    // The value when it is an array, else null.
    static const Json* GetArray(const Json* json, std::string_view key);
    static std::vector<std::string> GetStrings(const Json* json, std::string_view key);
    static std::vector<int32_t> GetInts(const Json* json, std::string_view key);
    static std::vector<int64_t> GetInt64s(const Json* json, std::string_view key);
    // The raw value, or null when absent.
    static const Json* GetObject(const Json* json, std::string_view key);

    // The text of a value as the getters see it. A JSON null reads as the empty text.
    static std::string ValueText(const Json& value);
    // The general decimal form of a double: 15 significant digits, exponent form ("1E+15")
    // when the exponent is below -5 or at least 15.
    static std::string FormatGeneral(double value);
    // Integer text: optional surrounding blanks and sign, decimal digits, in range; else nullopt.
    static bool ParseInt64(std::string_view text, int64_t& out);
    static bool ParseInt32(std::string_view text, int32_t& out);
    static bool ParseFloat(std::string_view text, float& out);
    // "True"/"False" in any letter case.
    static bool ParseBool(std::string_view text, bool& out);

  private:
    // The member, or null when the object or the member is absent (or the member is null).
    static const Json* Member(const Json* json, std::string_view key);
};

}  // namespace dh
