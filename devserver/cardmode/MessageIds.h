#pragma once
// The card-mode message-id table, read from the served content's CardMode/message_ids.csv
// ("id,message" with the message's full name, e.g. "1001,quorvo.req_login"): the one place
// that pairs ids with messages, for the server and the scripts alike.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace dh::devserver {

class MessageIds {
  public:
    // False (with `error`) when the file cannot be read, a row is malformed, an id or a name
    // repeats, or a message the server speaks is missing.
    bool Load(const std::filesystem::path& file, std::string& error);
    bool Parse(const std::string& text, std::string& error);
    // The id of a full message name; 0 when the table lacks it.
    uint16_t Id(const std::string& message) const;
    // The full message name of an id; "" when unknown.
    std::string Name(uint16_t id) const;

  private:
    std::map<std::string, uint16_t> ids_;
    std::map<uint16_t, std::string> names_;
};

}  // namespace dh::devserver
