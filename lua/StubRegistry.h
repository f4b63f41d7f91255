#pragma once
// Records the bound API as bindings register it, and writes it as LuaLS annotations so script
// authors get completion and type checks.
#include <map>
#include <string>
#include <vector>

namespace dh::lua {

class StubRegistry {
  public:
    struct Member {
        std::string name;
        std::string type;  // a LuaLS type, e.g. "string" or "fun(text: string): string"
    };
    struct ClassInfo {
        std::string summary;
        std::vector<Member> members;
        bool global = true;  // false for value types scripts only receive (no global table)
    };

    static StubRegistry& Instance();

    // Starts (or restarts) the record of a class.
    void BeginClass(const std::string& name, const std::string& summary);
    // A type scripts get values of but that has no global table of its own. Values of a class
    // begun just before (its static members) add their members to that class's record.
    void BeginValueType(const std::string& name, const std::string& summary);
    void AddMember(const std::string& className, std::string member, std::string type);
    // A method called with a colon: `type` lists the parameters after self,
    // "fun(a: T): R" is recorded as "fun(self: Class, a: T): R".
    void AddMethod(const std::string& className, std::string member, std::string type);

    const std::map<std::string, ClassInfo>& Classes() const { return classes_; }
    // One "---@meta" file declaring every class, its members and its global table.
    std::string WriteAnnotations() const;

  private:
    std::map<std::string, ClassInfo> classes_;
};

}  // namespace dh::lua
