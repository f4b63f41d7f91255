// WebRequest: form and raw-bytes posts. The request is a value the script sends itself:
// `req:Send()` returns a Wait.
#include "gamecenter/WebRequest.h"

#include "lua/ClassBuilder.h"
#include "lua/LuaStack.h"
#include "lua/LuaWait.h"
#include "lua/ValueType.h"
#include "lua/bind/gamecenter/GameCenterBindings.h"

namespace dh::lua {
namespace {

// The requests' members join the record of the class WebRequest in the stubs.
using RequestValue = ValueType<engine::HttpRequest::Ptr>;

// Builds HTTP posts for scripts in two steps: Post or PostBytes returns a request value, and
// nothing goes out until the script calls Send on it. Send, IsDone, ResponseCode and GetData all
// take that same request at index 1.
int Send(lua_State* L) {
    engine::HttpRequest::Ptr& request = RequestValue::Check(L, 1);
    // A repeated Send skips the sending but still returns a Wait on the same request, so two calls
    // post once.
    if (!request->IsSent()) request->Send();
    PushWait(L, engine::Wait::For(engine::AsyncOperationPtr(request)));
    return 1;
}
int IsDone(lua_State* L) {
    Push(L, RequestValue::Check(L, 1)->IsDone());
    return 1;
}
int ResponseCode(lua_State* L) {
    Push(L, RequestValue::Check(L, 1)->ResponseCode());
    return 1;
}

int Post(lua_State* L) {
    std::string_view url = CheckString(L, 1);
    RequestValue::Push(L, WebRequest::Post(std::string(url), StringList(L, 2)));
    return 1;
}
int PostBytes(lua_State* L) {
    std::string_view url = CheckString(L, 1);
    std::string_view bytes = CheckString(L, 2);
    // The copy goes by the view's length, so a zero byte inside the view does not end it.
    RequestValue::Push(L, WebRequest::PostBytes(std::string(url), std::string(bytes)));
    return 1;
}
int GetData(lua_State* L) {
    Push(L, WebRequest::GetData(*RequestValue::Check(L, 1)));
    return 1;
}

}  // namespace

void BindWebRequest(lua_State* L) {
    ClassBuilder(L, "WebRequest", "Form and raw-bytes posts; the script sends them")
        .Function("Post", Post, "fun(url: string, values: string[]): WebRequest")
        .Function("PostBytes", PostBytes, "fun(url: string, bytes: string): WebRequest")
        .Function("GetData", GetData, "fun(request: WebRequest): string");
    // Uses the same name as the static functions above, so the WebRequest that Post is declared to
    // return is the type carrying these methods.
    RequestValue(L, "WebRequest", "A request built by Post or PostBytes")
        .Method("Send", Send, "fun(): Wait")
        .Method("IsDone", IsDone, "fun(): boolean")
        .Method("ResponseCode", ResponseCode, "fun(): integer");
}

}  // namespace dh::lua
