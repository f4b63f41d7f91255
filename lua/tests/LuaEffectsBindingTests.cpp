// The capture and QR classes as scripts see them: textures as values, resizing with the
// filters, QR codes of script texts, and a scan on a device without cameras.
#include <gtest/gtest.h>

#include "engine/testsupport/EngineFixture.h"
#include "lua/LuaEnv.h"
#include "lua/bind/Bindings.h"
#include "lua/tests/LuaTestSupport.h"

namespace dh::test {
namespace {

class LuaEffectsBindingTest : public EngineFixture {
  protected:
    LuaEffectsBindingTest() { lua::SetUpScriptEnvironment(env); }
    lua::LuaEnv env;
};

TEST_F(LuaEffectsBindingTest, ScriptsMakeQRCodesAndResizeThem) {
    ASSERT_TRUE(RunLua(env, R"(
        local code = QRCodeUtils.GenerateQRImageWithColor('open-id-1', 200, 200, {r = 0, g = 0, b = 0.5})
        assert(code.width == code.height and code.width >= 200, code.width)
        assert(code.format == 'RGBA32')
        local capture = CapturePng.Get(GameObject.New('Capture'))
        local small = capture:ResizeTexture(code, ImageFilterMode.Nearest, 0.5)
        assert(small.width == code.width // 2)
        local plain = capture:ResizeTexture(code, 0.25)
        assert(plain.width == math.floor(code.width * 0.25))
        assert(capture:ResizeTexture(code, ImageFilterMode.Average, 0) == nil)
        local icon = QRCodeUtils.GenerateQRImage1('i', 32, 32)
        local withIcon = QRCodeUtils.GenerateQRImageWithColorAndIcon('open-id-1', 200, 200, {r = 1}, icon)
        local c = withIcon.width // 2
        assert(withIcon:GetPixel(c, c) == icon:GetPixel(16, 16))
        assert(QRCodeUtils.GenerateQRImage1(string.rep('x', 8000), 64, 64) == nil)
        local qr = CreateQR.Get(GameObject.New('QR'))
        assert(qr:GenerateQRCode('hello').width == 256 and qr.EncodeText == 'hello')
        assert(qr.m_QRCode == nil)
    )"));
}

TEST_F(LuaEffectsBindingTest, AScanWithoutCamerasCallsBackWithTheEmptyString) {
    ASSERT_TRUE(RunLua(env, R"(
        QRCodeScan.Instance:StartScan(nil, function(text) scanned = text end)
        assert(QRCodeScan.isScanning)
    )"));
    StepFrames(300);
    ASSERT_TRUE(RunLua(env, "assert(scanned == '' and not QRCodeScan.isScanning)"));
}

}  // namespace
}  // namespace dh::test
