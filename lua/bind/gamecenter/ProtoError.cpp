// ProtoError: the game-center service's failure codes.
#include "gamecenter/Proto.h"
#include "lua/ClassBuilder.h"
#include "lua/bind/gamecenter/GameCenterBindings.h"

namespace dh::lua {

// Publishes the game-center failure codes to scripts as integer constants of one class table. Each
// row of the table pairs the name scripts use with the C++ enumerator, and the closing loop turns
// the rows into constants. The numbers themselves come from the enum, so changing a value there
// changes it for scripts as well. Everything happens once per binding call, and no function is
// left behind for scripts to call.
void BindProtoError(lua_State* L) {
    // The builder is a named variable, not a temporary, because the loop below keeps adding to it.
    ClassBuilder b(L, "ProtoError", "The game-center service's failure codes (200 is success)");
    // A new enumerator reaches scripts only once it has a row here. The string is the public name,
    // so renaming it breaks scripts that use it even when the enumerator is unchanged.
    static const std::pair<const char*, ProtoError> codes[] = {
        {"ProtoStatusParamErr", ProtoError::ProtoStatusParamErr},
        {"ProtoStatusUserNotFind", ProtoError::ProtoStatusUserNotFind},
        {"TipRelogin", ProtoError::TipRelogin},
        {"ProtoStatusOrdidWait", ProtoError::ProtoStatusOrdidWait},
        {"StatusPhoneCallRecently", ProtoError::StatusPhoneCallRecently},
        {"ProtoStatusCantFindRecord", ProtoError::ProtoStatusCantFindRecord},
        {"ProtoStatusGoldNotEnough", ProtoError::ProtoStatusGoldNotEnough},
        {"ProtoStatusGoldAlreadyBuy", ProtoError::ProtoStatusGoldAlreadyBuy},
        {"ProtoStatusOrderNotExist", ProtoError::ProtoStatusOrderNotExist},
        {"ProtoStatusAdTimeNot", ProtoError::ProtoStatusAdTimeNot},
        {"StatusUserAlrealyRegister", ProtoError::StatusUserAlrealyRegister},
        {"StatusUserAlrealyBind", ProtoError::StatusUserAlrealyBind},
        {"ErrorCodeCfgNotExistTip", ProtoError::ErrorCodeCfgNotExistTip},
        {"ErrorCodeActFlagErr", ProtoError::ErrorCodeActFlagErr},
        {"ErrorCodeRewardCodeErr", ProtoError::ErrorCodeRewardCodeErr},
        {"ErrorCodeAccountDisabled", ProtoError::ErrorCodeAccountDisabled},
        {"StatusDeviceSame", ProtoError::StatusDeviceSame},
        {"StatusShareNumNotEnough", ProtoError::StatusShareNumNotEnough},
        {"StatusUidNotFound", ProtoError::StatusUidNotFound},
        {"StatusIsShared", ProtoError::StatusIsShared},
        {"StatusQRUuidNotFound", ProtoError::StatusQRUuidNotFound},
        {"StatusQRUuidNotBinded", ProtoError::StatusQRUuidNotBinded},
        {"StatusQRUuidHasBinded", ProtoError::StatusQRUuidHasBinded},
        {"ErrorCodeWrongRewardCode", ProtoError::ErrorCodeWrongRewardCode},
        {"ErrorCodeRewardCodeUsed", ProtoError::ErrorCodeRewardCodeUsed},
        {"ErrorCodeRewardCodeExpired", ProtoError::ErrorCodeRewardCodeExpired},
        {"ErrorCodeRewardCodeReceived", ProtoError::ErrorCodeRewardCodeReceived},
        {"ErrorCodeRewardCodeBusy", ProtoError::ErrorCodeRewardCodeBusy},
        {"StatusRewardNotStart", ProtoError::StatusRewardNotStart},
        {"StatusChannelNotMatch", ProtoError::StatusChannelNotMatch},
        {"StatusRewardAreaError", ProtoError::StatusRewardAreaError},
        {"LocalValidFailed", ProtoError::LocalValidFailed},
    };
    // The cast hands the enumerator over as an ordinary Lua integer, which a script can compare
    // directly with a numeric code.
    for (const auto& [name, code] : codes) b.Constant(name, static_cast<lua_Integer>(code));
}

}  // namespace dh::lua
