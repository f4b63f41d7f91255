#pragma once
// Pooled builders of game-center request bodies.
//
// ProtoParam makes the JSON envelope {"Cmd":"<cmd>","Data":{<members>}} with the members in the
// order added and no whitespace; ProtoParamNew makes form-style text k=v&k=v. Instances cycle
// between a process-wide pool and one body build; member texts keep their buffers, so a warm
// builder does not allocate.
#include <memory>
#include <queue>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/JsonEscape.h"

namespace dh {

class ProtoParam {
  public:
    // A pooled (or new) builder with the command set and no members.
    static std::unique_ptr<ProtoParam> Create(std::string_view cmd);
    static void Recycle(std::unique_ptr<ProtoParam> pp);
    static size_t PoolSize() { return Pool().size(); }

    // isStr: the value is written as a JSON string; otherwise it is already JSON and written as is.
    void AddParam(std::string_view k, std::string_view v, bool isStr = true);
    std::string ToString() const;
    // Appends the envelope to `out` (no allocation once `out` has room).
    void AppendTo(std::string& out) const;

    std::string _cmd;

  private:
    static std::queue<std::unique_ptr<ProtoParam>>& Pool();
    std::vector<std::string> _params = std::vector<std::string>(8);
    size_t count_ = 0;  // members in use; the rest keep their buffers for the next build
};

class ProtoParamNew {
  public:
    static std::unique_ptr<ProtoParamNew> Create();
    static void Recycle(std::unique_ptr<ProtoParamNew> pp);

    void AddParam(std::string_view k, std::string_view v);
    // The members joined by "&".
    std::string ToString() const;

  private:
    static std::queue<std::unique_ptr<ProtoParamNew>>& Pool();
    std::vector<std::string> _params = std::vector<std::string>(8);
    size_t count_ = 0;
};

using engine::AppendJsonEscaped;

}  // namespace dh
