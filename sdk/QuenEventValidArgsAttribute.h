/*
 * Tests a text against a list of permitted values by exact, case-sensitive match.
 */
#pragma once
// The allowed values of an analytics field.
#include <algorithm>
#include <string>
#include <vector>

namespace dh {

class QuenEventValidArgsAttribute {
  public:
    explicit QuenEventValidArgsAttribute(std::vector<std::string> args)
        : _validArgs(std::move(args)) {}
    bool IsValid(const std::string& value) const {
        // An empty list permits nothing, and an empty value is refused even when it is listed.
        return !_validArgs.empty() && !value.empty() &&
               std::find(_validArgs.begin(), _validArgs.end(), value) != _validArgs.end();
    }

    std::vector<std::string> _validArgs;
};

}  // namespace dh
