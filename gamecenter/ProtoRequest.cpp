#include "gamecenter/ProtoRequest.h"

#include "gamecenter/ProtoIds.h"

namespace dh {

std::string ProtoRequest::ToString() const {
    // The SDK login carries [entity, channel, device, signature]: the first and last are
    // credentials.
    const bool sdkLogin = Sign == GetProtoSign(ProtoLoginIds::Id, ProtoLoginIds::LoginSDK);
    std::string text = "Method:" + Method + " Sign:" + Sign + " Route:" + Route + " Args:";
    for (size_t i = 0; i < Args.size(); ++i) {
        if (i) text += ',';
        text += sdkLogin && (i == 0 || i == 3) ? "***" : Args[i];
    }
    return text;
}

}  // namespace dh
