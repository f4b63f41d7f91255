#pragma once
// Reads text files line by line for the table loader.
#include <string>
#include <string_view>
#include <vector>

namespace dh::engine {
class Services;
}

namespace dh {

class RecordToFile {
  public:
    static RecordToFile& Instance();

    // Every line of the file, without its line end ("\n", "\r" or "\r\n"). The text is UTF-8
    // unless a byte-order mark says UTF-16 or UTF-32 (the mark is dropped; malformed sequences
    // become U+FFFD). Logs "=====ReadStringFromFile path:" + path; on failure logs the error
    // "Get file err + " + the reason and returns no lines.
    std::vector<std::string> ReadStringFromFile(std::string_view path);

  private:
    friend class engine::Services;
    RecordToFile() = default;
};

}  // namespace dh
