#pragma once
// Storage for the list cells of one table: every list (integers, texts viewing the table's text,
// small value records) is a run of one of a few large blocks, so a list cell costs no heap
// allocation of its own. A record holds its lists as CellList spans; they stay valid until the
// arena is cleared, which the table does together with its records and its text.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <span>
#include <type_traits>
#include <vector>

namespace dh {

// A list cell of a record: a read-only view of a run of its table's list storage.
template <class T>
class CellList {
  public:
    CellList() = default;
    // Implicit: a run the arena gave out is a list cell.
    CellList(std::span<const T> items) : items_(items) {}
    CellList(std::span<T> items) : items_(items) {}

    const T* begin() const { return items_.data(); }
    const T* end() const { return items_.data() + items_.size(); }
    size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    const T& operator[](size_t i) const { return items_[i]; }
    const T& front() const { return items_.front(); }
    const T& back() const { return items_.back(); }

    friend bool operator==(CellList a, CellList b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    friend bool operator==(CellList a, const std::vector<T>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

  private:
    std::span<const T> items_;
};

class CellArena {
  public:
    // `n` default-initialised elements that stay in place until Clear(). Only types without
    // destructors: the arena never runs one.
    template <class T>
    std::span<T> Allocate(size_t n) {
        static_assert(std::is_trivially_destructible_v<T> && std::is_trivially_copyable_v<T>);
        static_assert(alignof(T) <= alignof(std::max_align_t));
        if (n == 0) return {};
        const size_t bytes = n * sizeof(T);
        size_t at = (used_ + alignof(T) - 1) & ~(alignof(T) - 1);
        if (blocks_.empty() || at + bytes > capacity_) {
            AddBlock(bytes);
            at = 0;
        }
        used_ = at + bytes;
        T* first = reinterpret_cast<T*>(blocks_.back().get() + at);
        for (size_t i = 0; i < n; ++i) ::new (static_cast<void*>(first + i)) T();
        return std::span<T>(first, n);
    }

    // The size of the next block, when it is larger than what the blocks so far would give
    // (the table's estimate of the list storage a text needs).
    void ExpectBytes(size_t bytes) { nextBlock_ = std::max(nextBlock_, bytes); }

    // Frees every block.
    void Clear() {
        blocks_.clear();
        capacity_ = 0;
        used_ = 0;
        nextBlock_ = MinBlock;
    }

  private:
    static constexpr size_t MinBlock = 256;

    // A block for at least `bytes`; the blocks double so that a table needs only a few.
    void AddBlock(size_t bytes) {
        capacity_ = std::max(bytes, nextBlock_);
        nextBlock_ = capacity_ * 2;
        blocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(capacity_));
        used_ = 0;
    }

    std::vector<std::unique_ptr<std::byte[]>> blocks_;
    size_t capacity_ = 0;  // bytes of the newest block
    size_t used_ = 0;      // bytes of the newest block given out
    size_t nextBlock_ = MinBlock;
};

}  // namespace dh
