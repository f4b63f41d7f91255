#pragma once
// The ordinary text of a value, as log and format helpers show it: strings as they are, booleans
// as "True"/"False", numbers in their shortest round-trip form, null pointers as nothing.
#include <fmt/format.h>

#include <string>
#include <string_view>
#include <type_traits>

namespace dh {

template <class T>
void AppendTextOf(std::string& out, const T& value) {
    using V = std::decay_t<T>;
    if constexpr (std::is_array_v<std::remove_reference_t<T>>) {
        out += std::string_view(value);
    } else if constexpr (std::is_same_v<V, bool>) {
        out += value ? "True" : "False";
    } else if constexpr (std::is_same_v<V, std::nullptr_t>) {
    } else if constexpr (std::is_same_v<V, const char*> || std::is_same_v<V, char*>) {
        if (value) out += value;
    } else if constexpr (std::is_convertible_v<const V&, std::string_view>) {
        out += std::string_view(value);
    } else if constexpr (std::is_same_v<V, char>) {
        out += value;
    } else if constexpr (std::is_arithmetic_v<V> || std::is_enum_v<V>) {
        if constexpr (std::is_enum_v<V>)
            fmt::format_to(std::back_inserter(out), "{}",
                           static_cast<std::underlying_type_t<V>>(value));
        else
            fmt::format_to(std::back_inserter(out), "{}", value);
    } else if constexpr (std::is_pointer_v<V>) {
        if (value) AppendTextOf(out, *value);
    } else {
        fmt::format_to(std::back_inserter(out), "{}", value);
    }
}

template <class T>
std::string TextOf(const T& value) {
    std::string s;
    AppendTextOf(s, value);
    return s;
}

}  // namespace dh
