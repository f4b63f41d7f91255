/*
 * Names each game-center request by a module id and a function number, and lists the status codes
 * of the service. GetProtoSign joins the two numbers into the text that ProtoLogin stores in a
 * request's Sign. ProtoLogin gets its own numbers by inheriting ProtoLoginIds, while a user
 * message brings its id and function from the caller. The answer handlers compare the member `ret`
 * with kProtoSuccess and take any other value as failure.
 */
#pragma once
// Request identities: module ids and function numbers, and the sign "<id>_<func>" that names a
// request in flight (deduplication, logging and the validity test; it never leaves the client).
#include <cstdint>
#include <string>

namespace dh {

// The underscore keeps different pairs apart: id 1 with function 23 gives "1_23", id 12 with
// function 3 gives "12_3". Without it both would read "123".
inline std::string GetProtoSign(int32_t id, int32_t func) {
    return std::to_string(id) + "_" + std::to_string(func);
}

// Function numbers of the account module (id 1); ProtoLogin inherits them.
struct ProtoLoginIds {
    // ProtoLogin::NewRequest puts this id in the sign of every request it builds; Call_UserMessage
    // then writes the caller's own sign over it.
    static constexpr int32_t Id = 1;
    // The numbers have gaps (12, 28 and 33 are absent), so an entry's value cannot be counted from
    // its position.
    static constexpr int32_t LoginSDK = 1;
    static constexpr int32_t CheckSession = 2;
    static constexpr int32_t CheckOrdId = 3;
    static constexpr int32_t LoginSendSM = 4;
    static constexpr int32_t LoginCheckSM = 5;
    static constexpr int32_t LoginGameCenter = 6;
    static constexpr int32_t CheckApplePay = 7;
    static constexpr int32_t GmPayCheck = 8;
    static constexpr int32_t CheckName = 9;
    static constexpr int32_t ADEnd = 10;
    static constexpr int32_t GoldBuyDLC = 11;
    static constexpr int32_t BatGoldBuyTool = 13;
    static constexpr int32_t WarEndAddGold = 14;
    static constexpr int32_t ReceiveAchivement = 15;
    static constexpr int32_t LoginWeGame = 16;
    static constexpr int32_t BindUser = 17;
    static constexpr int32_t LoginSteam = 18;
    static constexpr int32_t GetSpecialList = 19;
    static constexpr int32_t AddSpecialExtra = 20;
    static constexpr int32_t LoginCheckSMOnly = 21;
    static constexpr int32_t PreDelUser = 22;
    static constexpr int32_t GetRewardCode = 23;
    static constexpr int32_t ShareWithMe = 24;
    static constexpr int32_t SpreadReward = 25;
    static constexpr int32_t ShardReward = 26;
    static constexpr int32_t GmCmd = 27;
    static constexpr int32_t FirstPayShow = 29;
    static constexpr int32_t FriendHelpExchange = 30;
    static constexpr int32_t FriendHelpReward = 31;
    static constexpr int32_t SetNick = 32;
    static constexpr int32_t LoginSendUUID = 34;
    static constexpr int32_t BindUUID = 35;
    static constexpr int32_t LoginByUUID = 36;
};

// The shop module.
struct ProtoPurchase {
    static constexpr int32_t Id = 20;
    static constexpr int32_t buyItemFormShop = 1;
};

// The service's failure codes (200 is success).
enum class ProtoError : int32_t {
    ProtoStatusParamErr = 10000,
    ProtoStatusUserNotFind = 10001,
    TipRelogin = 10002,
    ProtoStatusOrdidWait = 10003,
    StatusPhoneCallRecently = 10004,
    ProtoStatusCantFindRecord = 10005,
    ProtoStatusGoldNotEnough = 10006,
    ProtoStatusGoldAlreadyBuy = 10007,
    ProtoStatusOrderNotExist = 10008,
    ProtoStatusAdTimeNot = 10009,
    StatusUserAlrealyRegister = 10010,
    StatusUserAlrealyBind = 10011,
    ErrorCodeCfgNotExistTip = 10015,
    ErrorCodeActFlagErr = 10016,
    ErrorCodeRewardCodeErr = 10017,
    ErrorCodeAccountDisabled = 10018,
    StatusDeviceSame = 10022,
    StatusShareNumNotEnough = 10023,
    StatusUidNotFound = 10024,
    StatusIsShared = 10025,
    StatusQRUuidNotFound = 10033,
    StatusQRUuidNotBinded = 10034,
    StatusQRUuidHasBinded = 10035,
    ErrorCodeWrongRewardCode = 20001,
    ErrorCodeRewardCodeUsed = 20002,
    ErrorCodeRewardCodeExpired = 20003,
    ErrorCodeRewardCodeReceived = 20004,
    ErrorCodeRewardCodeBusy = 20005,
    StatusRewardNotStart = 20006,
    StatusChannelNotMatch = 20007,
    StatusRewardAreaError = 20008,
    LocalValidFailed = 90001,
};

// A plain int32_t outside the scoped enum, so handlers compare it with parse.GetInt("ret")
// directly; a ProtoError value would need a cast.
inline constexpr int32_t kProtoSuccess = 200;

}  // namespace dh
