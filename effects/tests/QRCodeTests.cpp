// QR codes made here are read back by an independent decoder (zbarimg); codes made by another
// tool (qrencode) are read by the scanner through the device-camera stand-in.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "effects/CreateQR.h"
#include "effects/QRCodeScan.h"
#include "effects/QRCodeUtils.h"
#include "engine/testsupport/EngineFixture.h"
#include "engine/ui/UiRenderer.h"

namespace dh::test {
namespace {

namespace fs = std::filesystem;

// Runs a shell command; its standard output, or nullopt when it failed.
std::optional<std::string> RunCommand(const std::string& command) {
    // The command goes through the shell and only its standard output is captured, so callers
    // redirect the error stream themselves when they want it quiet.
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string out;
    char buffer[256];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    // The status is nonzero when the command exits with an error, which includes a tool that is
    // not installed, so that case also gives nullopt and not an empty string.
    if (pclose(pipe) != 0) return std::nullopt;
    return out;
}

// Mixes ASCII with multi-byte characters, so a round trip succeeds only if the encoder and the
// decoder agree on the text encoding.
constexpr const char* kText = "deckhand://player/open-id-7F3A · 玩家";

class QRCodeTest : public EngineFixture {
  protected:
    // What zbarimg reads in the texture, written as a PNG.
    std::optional<std::string> ZbarRead(const engine::Texture2D& tex, const std::string& name) {
        // The name keeps the images of one test apart, as they all land in the same temporary
        // directory.
        const fs::path png = TempDir() / (name + ".png");
        std::string error;
        if (!engine::UiRenderer::WritePng(tex, png.string(), error)) return std::nullopt;
        // The single quotes let the path contain spaces; a path holding a single quote would end
        // the quoting early.
        auto out = RunCommand("zbarimg --quiet --raw '" + png.string() + "' 2>/dev/null");
        // In raw mode zbarimg ends the text with a newline. Only that one is removed, so the rest
        // compares byte for byte.
        if (out && !out->empty() && out->back() == '\n') out->pop_back();
        return out;
    }
    // A camera whose frames are the given files.
    void OneCamera(std::vector<std::string> frames) {
        engine::WebCamTexture::SetDevices({{"back", std::move(frames), 30}});
    }
};

TEST_F(QRCodeTest, PlainColouredAndIconCodesAreReadByZbar) {
    auto plain = QRCodeUtils::GenerateQRImage1(kText, 256, 256);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->Width(), 256);
    EXPECT_EQ(ZbarRead(*plain, "plain"), kText);

    const glm::vec4 navy{0.1f, 0.15f, 0.45f, 1};
    // Filled in by the call below. The coloured texture takes its size from this matrix, so the
    // checks compare against it and not against the requested 200.
    ZXing::BitMatrix matrix;
    auto coloured = QRCodeUtils::GenerateQRImageWithColor(kText, 200, 200, navy, matrix);
    ASSERT_TRUE(coloured);
    EXPECT_EQ(coloured->Width(), matrix.width());  // as large as the library's matrix
    EXPECT_EQ(coloured->Height(), matrix.height());
    EXPECT_EQ(ZbarRead(*coloured, "coloured"), kText);

    engine::Texture2D icon(30, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) icon.SetPixel(x, y, 0xE04040FFu);
    auto withIcon = QRCodeUtils::GenerateQRImageWithColorAndIcon(kText, 200, 200, navy, icon);
    ASSERT_TRUE(withIcon);
    // The icon is centred by whole pixels: 30 wide, it covers cx - 15 to cx + 14, so the second
    // check below reads its corner and would catch an offset or a shrunken icon.
    const int cx = withIcon->Width() / 2, cy = withIcon->Height() / 2;
    EXPECT_EQ(withIcon->GetPixel(cx, cy), 0xE04040FFu);
    EXPECT_EQ(withIcon->GetPixel(cx - 15, cy - 15), 0xE04040FFu);
    // The icon hides some modules in the middle; the code stays readable only while the error
    // correction can make up for them.
    EXPECT_EQ(ZbarRead(*withIcon, "icon"), kText);
}

TEST_F(QRCodeTest, CreateQRMakesA256CodeAndShowsItInItsRawImage) {
    auto* go = Engine().CreateGameObject("QR");
    auto* raw = go->AddComponent<engine::RawImage>();
    auto* qr = go->AddComponent<CreateQR>();
    qr->m_QRCode = raw;
    auto tex = qr->GenerateQRCode("open-id-42");
    ASSERT_TRUE(tex);
    EXPECT_EQ(qr->EncodeText(), "open-id-42");
    EXPECT_EQ(tex->Width(), 256);
    EXPECT_EQ(tex->Height(), 256);
    EXPECT_EQ(raw->GetTexture(), tex);
    EXPECT_EQ(ZbarRead(*tex, "create"), "open-id-42");
}

TEST_F(QRCodeTest, ATextOverTheCapacityIsLoggedAndMakesNothing) {
    auto* go = Engine().CreateGameObject("QR");
    auto* raw = go->AddComponent<engine::RawImage>();
    auto* qr = go->AddComponent<CreateQR>();
    qr->m_QRCode = raw;
    // Far above the largest QR code, which holds just under 3000 bytes. Lowercase letters rule out
    // the denser alphanumeric mode.
    const std::string tooLong(8000, 'x');
    EXPECT_FALSE(QRCodeUtils::GenerateQRImage1(tooLong, 256, 256));
    EXPECT_FALSE(QRCodeUtils::GenerateQRImageWithColor(tooLong, 256, 256, {0, 0, 0, 1}));
    EXPECT_FALSE(qr->GenerateQRCode(tooLong));
    EXPECT_EQ(raw->GetTexture(), nullptr);
    // Three attempts, three errors: the component's call adds one message like the direct ones and
    // does not log it a second time.
    EXPECT_EQ(log.CountPrefix(engine::LogLevel::Error, "QR code of 8000 bytes cannot be made: "),
              3u);
}

TEST_F(QRCodeTest, ScanReadsACodeMadeByQrencodeEveryTenthOfASecond) {
    const fs::path png = TempDir() / "qrencode.png";
    // Only a failed command gives nullopt, so the empty output of a successful run still passes.
    // The options ask for 6 pixels per module and a margin of 4 modules.
    ASSERT_TRUE(RunCommand("qrencode -s 6 -m 4 -o '" + png.string() + "' 'scan me: 12345'"));
    OneCamera({png.string()});
    auto* raw = Engine().CreateGameObject("View")->AddComponent<engine::RawImage>();
    std::vector<std::string> texts;
    // The callback refers to the local vector, so the scan must be over before the test returns;
    // here a successful read ends it.
    QRCodeScan::Instance().StartScan(raw, [&](const std::string& t) { texts.push_back(t); });
    StepFrames(5, 0.02);  // 0.1 s: the first decode attempt is due on the 6th frame
    EXPECT_TRUE(texts.empty());
    EXPECT_NE(raw->GetTexture(), nullptr);  // the camera is shown
    Step(0.02);
    ASSERT_EQ(texts, std::vector<std::string>{"scan me: 12345"});
    EXPECT_FALSE(QRCodeScan::Instance().isScanning);
    EXPECT_EQ(QRCodeScan::Instance().webCamTexture, nullptr);
    // Another 0.2 s would have room for further attempts, so a second entry would show that the
    // scan had not really stopped.
    StepFrames(10, 0.02);
    EXPECT_EQ(texts.size(), 1u);
}

TEST_F(QRCodeTest, WithoutACameraTheScanReportsTheEmptyStringAfter300Frames) {
    std::vector<std::string> texts;
    // A null image is accepted: the scan runs without showing the camera anywhere.
    QRCodeScan::Instance().StartScan(nullptr, [&](const std::string& t) { texts.push_back(t); });
    // Stops one frame short of the limit, so that the single step below pins the report to the
    // exact frame.
    StepFrames(QRCodeScan::kCameraWaitFrames - 1);
    EXPECT_TRUE(texts.empty());
    Step();
    EXPECT_EQ(texts, std::vector<std::string>{""});
    EXPECT_FALSE(QRCodeScan::Instance().isScanning);
}

TEST_F(QRCodeTest, ACameraFrameThatIsNotAnImageIsLoggedAndTheScanGoesOn) {
    const fs::path bad = TempDir() / "frame.png";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the scanner opens it.
    std::ofstream(bad) << "garbage";
    OneCamera({bad.string()});
    std::vector<std::string> texts;
    QRCodeScan::Instance().StartScan(nullptr, [&](const std::string& t) { texts.push_back(t); });
    // These 0.6 s cover several decode attempts on the same bad frame, yet only one error may be
    // logged.
    StepFrames(30, 0.02);
    EXPECT_TRUE(texts.empty());
    EXPECT_TRUE(QRCodeScan::Instance().isScanning);
    EXPECT_EQ(log.CountPrefix(engine::LogLevel::Error, "camera frame " + bad.string() + ": "), 1u);
    // A bad frame does not end the scan, so it is stopped by hand; the shared scanner would
    // otherwise keep a callback into this test's local vector.
    QRCodeScan::Instance().StopScan();
    EXPECT_FALSE(QRCodeScan::Instance().isScanning);
}

}  // namespace
}  // namespace dh::test
