// VersionInfo: a read-only copy of a manifest. A later download replaces the manager's record
// with a new one, so a copy a script holds keeps the values it was read with.
#include "content/VersionInfo.h"

#include "lua/ValueType.h"
#include "lua/bind/content/ContentBindings.h"

namespace dh::lua {

void BindVersionInfo(lua_State* L) {
    ValueType<VersionInfo>(L, "VersionInfo", "The version manifest (read-only)")
        .Field<&VersionInfo::luaBundleName>("luaBundleName")
        .Field<&VersionInfo::isTovask>("isTovask")
        .Field<&VersionInfo::appIdPellin>("appIdPellin")
        .Field<&VersionInfo::WXAppIDPellin>("WXAppIDPellin")
        .Field<&VersionInfo::UrlPellin>("UrlPellin")
        .Field<&VersionInfo::appNamePellin>("appNamePellin")
        .Field<&VersionInfo::appIdTovask>("appIdTovask")
        .Field<&VersionInfo::WXAppIDTovask>("WXAppIDTovask")
        .Field<&VersionInfo::UrlTovask>("UrlTovask")
        .Field<&VersionInfo::appNameTovask>("appNameTovask")
        .Field<&VersionInfo::isTest>("isTest")
        .Field<&VersionInfo::isSDKLogin>("isSDKLogin")
        .Field<&VersionInfo::isApp>("isApp")
        .Field<&VersionInfo::version>("version")
        .Field<&VersionInfo::ABCDN>("ABCDN")
        .ReadOnlyReason("the manifest is read-only");
}

}  // namespace dh::lua
