#pragma once
// A tiny tagged value: an int32, a float, a bool or a string, with the tag saying which.
#include <cstdint>
#include <string>
#include <utility>

namespace dh {

class UtilValueType {
  public:
    enum ValueType : int32_t { INT = 0, FLOAT = 1, BOOL = 2, STRING = 3 };

    explicit UtilValueType(ValueType type) : VT(type) {}
    explicit UtilValueType(int32_t value) : VT(INT), intValue(value) {}
    explicit UtilValueType(float value) : VT(FLOAT), floatValue(value) {}
    explicit UtilValueType(bool value) : VT(BOOL), boolValue(value) {}
    explicit UtilValueType(std::string value) : VT(STRING), strValue(std::move(value)) {}
    explicit UtilValueType(const char* value) : UtilValueType(std::string(value ? value : "")) {}

    // Set the value of one kind; the tag stays as it is.
    void SetValue(int32_t value) { intValue = value; }
    void SetValue(float value) { floatValue = value; }
    void SetValue(bool value) { boolValue = value; }
    void SetValue(std::string value) { strValue = std::move(value); }
    void SetValue(const char* value) { strValue = value ? value : ""; }

    // The stored value when the tag matches, else 0, 0, false or "".
    int32_t GetInt() const { return VT == INT ? intValue : 0; }
    float GetFloat() const { return VT == FLOAT ? floatValue : 0.0f; }
    bool GetBool() const { return VT == BOOL ? boolValue : false; }
    std::string GetString() const { return VT == STRING ? strValue : std::string(); }

    ValueType VT;
    int32_t intValue = 0;
    float floatValue = 0.0f;
    bool boolValue = false;
    std::string strValue;
};

}  // namespace dh
