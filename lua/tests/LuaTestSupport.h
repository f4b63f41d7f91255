#pragma once
// Helpers for the bridge tests: run Lua and fail the test with the Lua message on error.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "lua/LuaEnv.h"

namespace dh::test {

inline ::testing::AssertionResult RunLua(lua::LuaEnv& env, std::string_view code) {
    if (auto error = env.DoString(code, "=test"))
        return ::testing::AssertionFailure() << lua::FormatLuaError("", *error);
    return ::testing::AssertionSuccess();
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// deepEqual(a, b) → true | false, path of the first difference.
inline constexpr const char* kDeepEqual = R"(
function deepEqual(a, b, path)
  path = path or ""
  if type(a) ~= type(b) then return false, path .. ": " .. type(a) .. " vs " .. type(b) end
  if type(a) ~= "table" then
    if a == b and math.type(a) == math.type(b) then return true end
    return false, path .. ": " .. tostring(a) .. " vs " .. tostring(b)
  end
  for k, v in pairs(a) do
    local ok, where = deepEqual(v, b[k], path .. "." .. tostring(k))
    if not ok then return false, where end
  end
  for k in pairs(b) do
    if a[k] == nil then return false, path .. "." .. tostring(k) .. " missing on the left" end
  end
  return true
end
)";

}  // namespace dh::test
