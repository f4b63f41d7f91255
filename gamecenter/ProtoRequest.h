#pragma once
// One game-center request, owned by its sending routine until its callbacks have run.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gamecenter/ProtoResponseParse.h"

namespace dh {

class ProtoRequest {
  public:
    using Callback = std::function<void()>;
    using ResponseHandler = std::function<void(ProtoRequest&, ProtoResponseParse&)>;
    using DataHandler = std::function<void(ProtoResponseParse&)>;

    std::string Method = "POST";  // "GET", anything else is a POST
    std::string Sign;             // "<id>_<func>"; empty: no identity, never deduplicated
    std::string Route;
    std::string BodyBytes;
    float StartTime = 0;
    Callback OnSuccess;
    Callback OnFailed;
    ResponseHandler OnResponse;
    DataHandler OnData;
    std::vector<std::string> Args;

    // "Method:<m> Sign:<s> Route:<r> Args:<a,b>" with the SDK login's entity and signature
    // masked.
    std::string ToString() const;
};

using ProtoRequestPtr = std::shared_ptr<ProtoRequest>;

}  // namespace dh
