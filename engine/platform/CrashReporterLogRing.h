#pragma once
// The last log lines, kept for crash reports: a fixed ring of slots, each holding one line
// ("[level] message") already encoded as a JSON string literal, so that a signal handler can
// write them out as they are. Pushing is called from the log's sinks (one at a time);
// reading allocates nothing and is async-signal-safe.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/Log.h"

namespace dh::engine {

// Writes `text` as a JSON string literal (quotes included) into `out` and returns its length.
// Text that does not fit is cut at a character boundary; invalid UTF-8 becomes U+FFFD.
// Allocates nothing: safe inside a signal handler. `capacity` must be at least 2.
size_t EncodeJsonString(std::string_view text, char* out, size_t capacity);

class CrashReporterLogRing {
  public:
    static constexpr size_t kCapacity = 200;
    static constexpr size_t kLineBytes = 1024;  // one encoded line, quotes included

    void Push(LogLevel level, std::string_view message);
    // Lines held (at most kCapacity).
    size_t Size() const;
    // The i-th oldest line held, as a JSON string literal.
    std::string_view Encoded(size_t i) const;

  private:
    struct Slot {
        std::atomic<uint32_t> length{0};
        char text[kLineBytes];
    };
    std::array<Slot, kCapacity> slots_;
    std::atomic<uint64_t> pushed_{0};
};

}  // namespace dh::engine
