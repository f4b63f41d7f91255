#pragma once
// Storage for the records of one table: records are built in a few large blocks instead of one
// heap allocation each. The arena owns the memory, the handle it gives out (RecordArena::Ptr)
// owns the record: destroying the handle runs the record's destructor and leaves its slot
// unused until the arena is cleared (or given back, see GiveBack). Every handle must be gone before
// Clear() or the arena's destruction.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <vector>

namespace dh {

template <class T>
class RecordArena {
  public:
    struct Destroy {
        void operator()(T* record) const noexcept { record->~T(); }
    };
    using Ptr = std::unique_ptr<T, Destroy>;

    RecordArena() = default;
    RecordArena(const RecordArena&) = delete;
    RecordArena& operator=(const RecordArena&) = delete;
    ~RecordArena() { Clear(); }

    // A default-initialised record: record types give every scalar member an initialiser, and
    // the members are set one by one (value-initialising zeroed the whole record first, a
    // `rep stos` that cost about a twentieth of a table load). A new block holds at least
    // `expected` records (the caller's estimate of how many are still to come), and at least as
    // many as the blocks before it.
    Ptr New(size_t expected) {
        if (blocks_.empty() || blocks_.back().used == blocks_.back().capacity)
            AddBlock(std::max({expected, capacity_, MinBlock}));
        Block& block = blocks_.back();
        T* record = ::new (static_cast<void*>(block.records + block.used)) T;
        ++block.used;
        return Ptr(record);
    }

    // Takes back the slot of `destroyed`, a record whose handle is already gone, when it is the
    // newest record: a row refused right after its record was made leaves no hole.
    void GiveBack(const T* destroyed) {
        if (blocks_.empty()) return;
        Block& block = blocks_.back();
        if (block.used > 0 && destroyed == block.records + block.used - 1) --block.used;
    }

    // Frees every block.
    void Clear() {
        std::allocator<T> alloc;
        for (const Block& block : blocks_) alloc.deallocate(block.records, block.capacity);
        blocks_.clear();
        capacity_ = 0;
    }

  private:
    struct Block {
        T* records = nullptr;
        size_t capacity = 0;
        size_t used = 0;
    };
    static constexpr size_t MinBlock = 16;

    void AddBlock(size_t capacity) {
        blocks_.reserve(blocks_.size() + 1);  // so that the push below cannot throw and leak
        blocks_.push_back(Block{std::allocator<T>().allocate(capacity), capacity, 0});
        capacity_ += capacity;
    }

    std::vector<Block> blocks_;
    size_t capacity_ = 0;  // records all blocks hold
};

}  // namespace dh
