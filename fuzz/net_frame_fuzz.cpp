// Reads arbitrary received card-mode frames: the id and payload come from the fixed offsets,
// a frame built from them reads back the same, and the log preview stays short.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "session/NetFrame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const dh::NetFrame frame = dh::NetFrame::Read(bytes);
    const size_t expectedPayload =
        size > dh::NetFrame::kHeaderSize ? size - dh::NetFrame::kHeaderSize : 0;
    if (frame.payload.size() != expectedPayload) std::abort();
    if (size < 10 && frame.msgID != 0) std::abort();
    const dh::NetFrame again = dh::NetFrame::Read(dh::NetFrame::Build(frame.msgID, frame.payload));
    if (again.msgID != frame.msgID || again.payload != frame.payload) std::abort();
    if (dh::NetFrame::HexPreview(bytes).size() > 32 * 3 + 4) std::abort();
    return 0;
}
