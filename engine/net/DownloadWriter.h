#pragma once
// Writes download files on one long-lived thread of the HTTP client, so that receiving does not
// wait for the disk and no download starts a thread of its own. The receiving thread gathers
// the body into 64 KiB blocks and queues them; the writer puts each at its offset. Should the
// writer fall behind (on a loaded machine it may not be scheduled for a while), the receiving
// thread writes the older waiting block itself, so at most one block of a file waits. Closing a
// file writes what is still queued on the closing thread (no wake-up of the writer) and waits
// only for a block the writer is in the middle of.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace dh::engine {

class DownloadWriter : public std::enable_shared_from_this<DownloadWriter> {
  public:
    class File;

    DownloadWriter();
    ~DownloadWriter();  // after every file is closed (each keeps its writer)
    DownloadWriter(const DownloadWriter&) = delete;
    DownloadWriter& operator=(const DownloadWriter&) = delete;

    // Opens `path` for writing, creating it when missing; nothing is written or cut off until
    // File::Begin. A file that cannot be opened reports why from Begin.
    std::unique_ptr<File> Open(std::string path);

  private:
    static constexpr size_t kBlockBytes = 64 << 10;
    static constexpr size_t kIdleBlocks = 8;

    struct Block {
        std::unique_ptr<char[]> bytes;
        size_t size = 0;
        uint64_t offset = 0;
        File* file = nullptr;
    };

    Block TakeBlock();
    void Recycle(Block block);  // under the lock
    // Queues a full block; hands back the block of the same file still waiting, if any, for the
    // caller to write.
    std::optional<Block> Queue(Block block);
    void Return(Block block);  // a block the caller wrote, for reuse
    // Takes this file's blocks the writer has not started on off the queue.
    std::vector<Block> Steal(const File& file);
    // Recycles the blocks written by the caller and waits until the writer has no block of this
    // file in hand.
    void WaitIdle(const File& file, std::vector<Block> done);
    void Run();

    std::mutex mutex_;
    std::condition_variable queued_, written_;
    std::deque<Block> queue_;
    std::vector<Block> idle_;
    const File* writing_ = nullptr;  // the file of the block the writer has in hand
    bool stopping_ = false;
    std::thread thread_;
};

// One download file. Used by the receiving thread only.
class DownloadWriter::File {
  public:
    ~File();  // closes the file; removes it when it was made here and never begun
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // The body starts at `offset`: the file is cut to that length first. False, with the
    // reason in Error(), when the file could not be opened or cut.
    bool Begin(uint64_t offset);
    // Appends bytes to the body; false once a write has failed (the reason comes with Close).
    bool Write(const char* data, size_t size);
    // Writes everything still pending and closes the file: the first error (empty: none).
    std::string Close();
    const std::string& Error() const { return error_; }

  private:
    friend class DownloadWriter;
    File(std::shared_ptr<DownloadWriter> writer, std::string path);
    // Writes one block at its offset: false, with the error recorded, when it fails.
    bool Put(const Block& block);
    void Fail(std::string error);

    std::shared_ptr<DownloadWriter> writer_;
    std::string path_;
    int fd_ = -1;
    bool created_ = false;  // made by Open: removed again when no body ever came
    bool begun_ = false;
    bool closed_ = false;
    Block block_;  // the block being filled
    uint64_t nextOffset_ = 0;
    std::string error_;  // the first failure; under the writer's mutex once begun
    std::atomic<bool> failed_ = false;
};

}  // namespace dh::engine
