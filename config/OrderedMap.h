#pragma once
// A map that enumerates its entries in the order they were added (the tables' file order).
// Entries live in one vector; an open-addressing index of entry positions finds them by key.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace dh {

template <class K, class V>
class OrderedMap {
  public:
    using Entry = std::pair<K, V>;

    // False when the key is already present: nothing is added and `key` is left as it was.
    template <class KeyArg>
    bool Add(KeyArg&& key, V value) {
        if (TooFull(entries_.size() + 1, slots_.size()))
            Rehash(slots_.empty() ? 16 : slots_.size() * 2);
        size_t pos = Probe(key);
        if (slots_[pos] != 0) return false;
        slots_[pos] = static_cast<uint32_t>(entries_.size() + 1);
        entries_.emplace_back(std::forward<KeyArg>(key), std::move(value));
        return true;
    }
    V* Find(const K& key) {
        const Entry* e = std::as_const(*this).FindEntry(key);
        return e ? const_cast<V*>(&e->second) : nullptr;
    }
    const V* Find(const K& key) const {
        const Entry* e = FindEntry(key);
        return e ? &e->second : nullptr;
    }
    bool Contains(const K& key) const { return FindEntry(key) != nullptr; }
    void reserve(size_t n) {
        entries_.reserve(n);
        size_t slots = 16;
        while (TooFull(n, slots)) slots *= 2;
        if (slots > slots_.size()) Rehash(slots);
    }
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    void clear() {
        entries_.clear();
        slots_.clear();
    }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

  private:
    // At most three quarters of the slots are used: probes stay short and the index small.
    static bool TooFull(size_t entries, size_t slots) { return entries * 4 > slots * 3; }
    size_t Home(const K& key) const {
        return static_cast<size_t>((std::hash<K>{}(key)*0x9E3779B97F4A7C15ull) >> shift_);
    }
    // The slot holding `key`, or the empty slot where it would go.
    size_t Probe(const K& key) const {
        const size_t mask = slots_.size() - 1;
        size_t pos = Home(key);
        while (slots_[pos] != 0 && !(entries_[slots_[pos] - 1].first == key))
            pos = (pos + 1) & mask;
        return pos;
    }
    const Entry* FindEntry(const K& key) const {
        if (slots_.empty()) return nullptr;
        const uint32_t slot = slots_[Probe(key)];
        return slot ? &entries_[slot - 1] : nullptr;
    }
    void Rehash(size_t slotCount) {  // slotCount is a power of two
        slots_.assign(slotCount, 0);
        shift_ = 64;
        for (size_t n = slotCount; n > 1; n >>= 1) --shift_;
        for (size_t i = 0; i < entries_.size(); ++i)
            slots_[Probe(entries_[i].first)] = static_cast<uint32_t>(i + 1);
    }

    std::vector<Entry> entries_;
    std::vector<uint32_t> slots_;  // 0: empty; else the entry's position + 1
    int shift_ = 64;
};

}  // namespace dh
