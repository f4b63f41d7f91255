#pragma once
// A reusable splitter: cuts a text into pieces stored in its own buffer of strings, so that once
// the buffer is warm a split allocates nothing per piece. Pieces are copies; the first n entries
// (n = the returned count) are the pieces of the last split, later entries keep older contents.
//
// Separators are matched byte by byte. A separator character is one byte, so it should be ASCII;
// string separators may be any UTF-8 text (UTF-8 never matches inside another character).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dh {

// The split options of the platform: 0 keeps empty pieces, 1 removes them.
enum class StringSplitOptions : int32_t { None = 0, RemoveEmptyEntries = 1 };

class StringSplitter {
  public:
    // Returned by Split when the pieces do not fit into the buffer.
    static constexpr int32_t OutOfRange = -1;

    // A capacity below 1 is raised to 1.
    explicit StringSplitter(int32_t capacity);

    // The capacity it was made with; SafeSplit may have grown it since.
    int32_t InitialCapacity() const { return initialCapacity_; }
    // Back to the capacity it was made with, dropping the pieces a SafeSplit grew it for.
    void ShrinkToInitialCapacity();

    const std::vector<std::string>& Results() const { return buffer; }
    std::vector<std::string>& Results() { return buffer; }
    int32_t Capacity() const { return static_cast<int32_t>(buffer.size()); }

    // Split: the caller chose a large enough capacity. When the pieces do not fit, the buffer is
    // filled up to its capacity, an error is logged and OutOfRange is returned.
    int32_t Split(std::string_view value, char separator);
    int32_t Split(std::string_view value, std::string_view separator);
    int32_t Split(std::string_view value, const std::vector<char>& separators);
    int32_t Split(std::string_view value, char separator, StringSplitOptions options);
    int32_t Split(std::string_view value, std::string_view separator, StringSplitOptions options);
    int32_t Split(std::string_view value, const std::vector<char>& separators,
                  StringSplitOptions options);

    // SafeSplit: doubles the buffer whenever it is full and a piece must be stored.
    int32_t SafeSplit(std::string_view value, char separator);
    int32_t SafeSplit(std::string_view value, std::string_view separator);
    int32_t SafeSplit(std::string_view value, const std::vector<char>& separators);
    int32_t SafeSplit(std::string_view value, char separator, StringSplitOptions options);
    int32_t SafeSplit(std::string_view value, std::string_view separator,
                      StringSplitOptions options);
    int32_t SafeSplit(std::string_view value, const std::vector<char>& separators,
                      StringSplitOptions options);

  private:
    template <class Find>
    int32_t SplitWith(std::string_view value, Find find, StringSplitOptions options, bool grow);
    int32_t Overflow() const;
    bool Store(int32_t& count, std::string_view piece, StringSplitOptions options, bool grow);

    std::vector<std::string> buffer;
    int32_t initialCapacity_;
};

}  // namespace dh
