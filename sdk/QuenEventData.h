#pragma once
// One analytics event being composed: its id and its values in insertion order.
#include <string>
#include <utility>
#include <vector>

namespace dh {

class QuenEventData {
  public:
    explicit QuenEventData(std::string eventId) : _eventId(std::move(eventId)) {}

    const std::string& EventId() const { return _eventId; }
    void Clear() { data.clear(); }
    // A key already present logs an error and takes the new value.
    QuenEventData& AddData(const std::string& key, const std::string& value);
    // The compact JSON object of the values, with non-ASCII text written as itself.
    std::string ToJson() const;

    std::string _eventId;
    std::vector<std::pair<std::string, std::string>> data;
};

}  // namespace dh
