/*
 * Cuts a text at separators and copies the pieces into a reusable vector of strings. Each public
 * overload picks a finder and calls SplitWith, which asks it for the next match, hands the text
 * before the match to Store, and resumes after it. Store drops empty pieces on request and, when
 * the buffer is full, either grows it or refuses.
 */
#include "core/StringSplitter.h"

#include <cstring>
#include <string>

#include "engine/core/Log.h"

namespace dh {
namespace {

// Each finder returns the position of the next separator at or after `from` and its length,
// or npos when there is none.
struct Match {
    // An index into the whole value, not relative to from.
    size_t pos;
    size_t length;
};

struct CharFinder {
    char separator;
    Match operator()(std::string_view v, size_t from) const {
        // After a separator at the very end, from equals v.size() and there is nothing left to
        // search.
        const void* hit =
            from < v.size() ? std::memchr(v.data() + from, separator, v.size() - from) : nullptr;
        if (!hit) return {std::string_view::npos, 1};
        return {static_cast<size_t>(static_cast<const char*>(hit) - v.data()), 1};
    }
};

// With an empty separator, find would return from itself with length 0 and SplitWith would never
// advance, hence the early return.
struct StringFinder {
    std::string_view separator;
    Match operator()(std::string_view v, size_t from) const {
        // An empty separator never matches: the whole value is one piece.
        if (separator.empty()) return {std::string_view::npos, 0};
        return {v.find(separator, from), separator.size()};
    }
};

struct SetFinder {
    const std::vector<char>& separators;
    Match operator()(std::string_view v, size_t from) const {
        if (separators.empty()) return {std::string_view::npos, 1};
        return {v.find_first_of(std::string_view(separators.data(), separators.size()), from), 1};
    }
};

}  // namespace

// Capacity() reads buffer, so buffer must stay declared before initialCapacity_ in the class.
StringSplitter::StringSplitter(int32_t capacity)
    : buffer(capacity < 1 ? 1 : capacity), initialCapacity_(Capacity()) {}

void StringSplitter::ShrinkToInitialCapacity() {
    if (Capacity() == initialCapacity_) return;
    // Destroys the entries past the initial capacity, so pieces of a grown split must be read
    // before this.
    buffer.resize(static_cast<size_t>(initialCapacity_));
    buffer.shrink_to_fit();
}

// Returns false only when the buffer is full and may not grow. Empty pieces are tested first, so a
// dropped one needs no room. The constructor's minimum of 1 lets doubling work: 1, 2, 4.
bool StringSplitter::Store(int32_t& count, std::string_view piece, StringSplitOptions options,
                           bool grow) {
    if (options == StringSplitOptions::RemoveEmptyEntries && piece.empty()) return true;
    if (count == Capacity()) {
        if (!grow) return false;
        buffer.resize(buffer.size() * 2);
    }
    buffer[count++].assign(piece.data(), piece.size());  // keeps the entry's capacity
    return true;
}

// value must not view this splitter's own entries, because Store overwrites them while value is
// still being read.
template <class Find>
int32_t StringSplitter::SplitWith(std::string_view value, Find find, StringSplitOptions options,
                                  bool grow) {
    int32_t count = 0;
    size_t start = 0;
    for (Match m = find(value, 0); m.pos != std::string_view::npos; m = find(value, start)) {
        if (!Store(count, value.substr(start, m.pos - start), options, grow)) return Overflow();
        start = m.pos + m.length;
    }
    // The text after the last separator counts as a piece even when empty: "a,b," split at ','
    // gives "a", "b" and "", so 3, or 2 with RemoveEmptyEntries.
    if (!Store(count, value.substr(start), options, grow)) return Overflow();
    return count;
}

int32_t StringSplitter::Overflow() const {
    engine::Log::Error("StringSplitter.Split: more pieces than the buffer holds (capacity " +
                       std::to_string(Capacity()) + ")");
    return OutOfRange;
}

int32_t StringSplitter::Split(std::string_view value, char separator) {
    return SplitWith(value, CharFinder{separator}, StringSplitOptions::None, false);
}
int32_t StringSplitter::Split(std::string_view value, std::string_view separator) {
    return SplitWith(value, StringFinder{separator}, StringSplitOptions::None, false);
}
int32_t StringSplitter::Split(std::string_view value, const std::vector<char>& separators) {
    return SplitWith(value, SetFinder{separators}, StringSplitOptions::None, false);
}
int32_t StringSplitter::Split(std::string_view value, char separator, StringSplitOptions options) {
    return SplitWith(value, CharFinder{separator}, options, false);
}
int32_t StringSplitter::Split(std::string_view value, std::string_view separator,
                              StringSplitOptions options) {
    return SplitWith(value, StringFinder{separator}, options, false);
}
int32_t StringSplitter::Split(std::string_view value, const std::vector<char>& separators,
                              StringSplitOptions options) {
    return SplitWith(value, SetFinder{separators}, options, false);
}

// With grow set, Store never refuses, so the SafeSplit overloads do not return OutOfRange. Growing
// can move the strings, which invalidates references to entries taken earlier.
int32_t StringSplitter::SafeSplit(std::string_view value, char separator) {
    return SplitWith(value, CharFinder{separator}, StringSplitOptions::None, true);
}
int32_t StringSplitter::SafeSplit(std::string_view value, std::string_view separator) {
    return SplitWith(value, StringFinder{separator}, StringSplitOptions::None, true);
}
int32_t StringSplitter::SafeSplit(std::string_view value, const std::vector<char>& separators) {
    return SplitWith(value, SetFinder{separators}, StringSplitOptions::None, true);
}
int32_t StringSplitter::SafeSplit(std::string_view value, char separator,
                                  StringSplitOptions options) {
    return SplitWith(value, CharFinder{separator}, options, true);
}
int32_t StringSplitter::SafeSplit(std::string_view value, std::string_view separator,
                                  StringSplitOptions options) {
    return SplitWith(value, StringFinder{separator}, options, true);
}
int32_t StringSplitter::SafeSplit(std::string_view value, const std::vector<char>& separators,
                                  StringSplitOptions options) {
    return SplitWith(value, SetFinder{separators}, options, true);
}

}  // namespace dh
