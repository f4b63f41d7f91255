/*
 * Moves file blocks between receiving threads and one writer thread through a queue guarded by a
 * single mutex. File::Write fills a block and passes it to Queue, Run takes blocks from the front,
 * and Recycle keeps emptied buffers for TakeBlock. Disk writes happen with the mutex released, so
 * two threads may write different blocks of one file at once; pwrite with explicit offsets makes
 * that work. A file is used in the order Open, Begin, Write, Close, and Close must detach it from
 * queue and thread before it goes.
 */
#include "engine/net/DownloadWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace dh::engine {

// The thread may enter Run at once; thread_ is declared last, so the mutex, conditions and queue
// it uses already exist.
DownloadWriter::DownloadWriter() : thread_([this] { Run(); }) {}

DownloadWriter::~DownloadWriter() {
    {
        // Set under the lock, or Run could test the flag, miss the change and then sleep through
        // the notification.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    queued_.notify_one();
    thread_.join();
}

std::unique_ptr<DownloadWriter::File> DownloadWriter::Open(std::string path) {
    return std::unique_ptr<File>(new File(shared_from_this(), std::move(path)));
}

DownloadWriter::Block DownloadWriter::TakeBlock() {
    {
        std::lock_guard lock(mutex_);
        if (!idle_.empty()) {
            Block block = std::move(idle_.back());
            idle_.pop_back();
            return block;
        }
    }
    // Allocated outside the lock and left uninitialised, since only the first size bytes are ever
    // written out.
    return Block{std::make_unique_for_overwrite<char[]>(kBlockBytes)};
}

void DownloadWriter::Recycle(Block block) {
    block.size = 0;
    block.file = nullptr;
    // At most 8 buffers of 64 KiB, 512 KiB in all, stay idle; further ones are freed with the
    // block.
    if (idle_.size() < kIdleBlocks) idle_.push_back(std::move(block));
}

std::optional<DownloadWriter::Block> DownloadWriter::Queue(Block block) {
    std::unique_lock lock(mutex_);
    std::optional<Block> behind;
    const auto waiting = std::find_if(queue_.begin(), queue_.end(),
                                      [&](const Block& b) { return b.file == block.file; });
    if (waiting != queue_.end()) {
        // The older block leaves as the newer one joins, under one lock, so the writer cannot take
        // it as well.
        behind = std::move(*waiting);
        queue_.erase(waiting);
    }
    queue_.push_back(std::move(block));
    lock.unlock();
    queued_.notify_one();
    return behind;
}

void DownloadWriter::Return(Block block) {
    std::lock_guard lock(mutex_);
    Recycle(std::move(block));
}

std::vector<DownloadWriter::Block> DownloadWriter::Steal(const File& file) {
    std::vector<Block> taken;
    std::lock_guard lock(mutex_);
    for (auto it = queue_.begin(); it != queue_.end();) {
        if (it->file != &file) {
            ++it;
            continue;
        }
        taken.push_back(std::move(*it));
        it = queue_.erase(it);
    }
    return taken;
}

void DownloadWriter::WaitIdle(const File& file, std::vector<Block> done) {
    std::unique_lock lock(mutex_);
    for (Block& block : done) Recycle(std::move(block));
    // Callers run Steal first, so once writing_ differs the thread holds no pointer to this file.
    written_.wait(lock, [&] { return writing_ != &file; });
}

void DownloadWriter::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        queued_.wait(lock, [&] { return !queue_.empty() || stopping_; });
        // Stopping ends the loop only when the queue is empty; blocks still queued are written
        // first.
        if (queue_.empty()) return;
        Block block = std::move(queue_.front());
        queue_.pop_front();
        File& file = *block.file;
        writing_ = &file;
        lock.unlock();
        if (!file.failed_) file.Put(block);
        lock.lock();
        writing_ = nullptr;
        Recycle(std::move(block));
        written_.notify_all();
    }
}

// --- one file

DownloadWriter::File::File(std::shared_ptr<DownloadWriter> writer, std::string path)
    : writer_(std::move(writer)), path_(std::move(path)) {
    // O_EXCL makes success proof that the file is new, which later decides whether Close may
    // remove it.
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    created_ = fd_ >= 0;
    if (fd_ < 0 && errno == EEXIST) fd_ = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd_ < 0) error_ = std::strerror(errno);
}

DownloadWriter::File::~File() {
    Close();
}

bool DownloadWriter::File::Begin(uint64_t offset) {
    if (fd_ < 0) return false;
    // A file made by Open is empty: only a file that was there may need cutting.
    if (!created_ || offset > 0) {
        struct stat st {};
        // Resuming at 400 in a file of 1000 bytes cuts it to 400; a length that already matches is
        // left alone.
        if (::fstat(fd_, &st) != 0 || (static_cast<uint64_t>(st.st_size) != offset &&
                                       ::ftruncate(fd_, static_cast<off_t>(offset)) != 0)) {
            error_ = std::strerror(errno);
            return false;
        }
    }
    begun_ = true;
    nextOffset_ = offset;
    return true;
}

bool DownloadWriter::File::Write(const char* data, size_t size) {
    while (size > 0 && !failed_) {
        if (!block_.bytes) {
            block_ = writer_->TakeBlock();
            block_.offset = nextOffset_;
            block_.file = this;
        }
        // From an empty block, 100000 bytes fill one block of 65536, which is queued, and leave
        // 34464 in the next.
        const size_t n = std::min(size, kBlockBytes - block_.size);
        std::memcpy(block_.bytes.get() + block_.size, data, n);
        block_.size += n;
        nextOffset_ += n;
        data += n;
        size -= n;
        if (block_.size < kBlockBytes) continue;
        if (std::optional<Block> behind = writer_->Queue(std::exchange(block_, Block{}))) {
            if (!failed_) Put(*behind);
            writer_->Return(std::move(*behind));
        }
    }
    return !failed_;
}

std::string DownloadWriter::File::Close() {
    if (closed_) return begun_ ? error_ : std::string();
    closed_ = true;
    if (begun_) {
        // What the writer has not started on is written here, while it finishes its block.
        std::vector<Block> rest = writer_->Steal(*this);
        if (block_.size > 0) rest.push_back(std::move(block_));
        for (const Block& block : rest)
            if (failed_ || !Put(block)) break;
        // Must come before close: the writer may still be using fd_ for its block.
        writer_->WaitIdle(*this, std::move(rest));
    }
    if (fd_ >= 0 && ::close(fd_) != 0 && begun_) Fail(std::strerror(errno));
    fd_ = -1;
    if (created_ && !begun_) ::unlink(path_.c_str());
    return begun_ ? error_ : std::string();
}

bool DownloadWriter::File::Put(const Block& block) {
    size_t done = 0;
    while (done < block.size) {
        const ssize_t n = ::pwrite(fd_, block.bytes.get() + done, block.size - done,
                                   static_cast<off_t>(block.offset + done));
        // An interrupted call is repeated, and a short write continues from done.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            Fail(n < 0 ? std::strerror(errno) : "nothing written");
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

void DownloadWriter::File::Fail(std::string error) {
    // Takes the writer's mutex, so it must not be called with that lock held; Run unlocks before
    // Put for this reason.
    std::lock_guard lock(writer_->mutex_);
    if (error_.empty()) error_ = std::move(error);
    failed_ = true;
}

}  // namespace dh::engine
