#pragma once
// A skeleton asset (JSON): its name and its animations in order, each with a duration in
// seconds and its events (name and time):
//   {"name": "card", "animations": [{"name": "idle01", "duration": 1.5,
//                                    "events": [{"name": "hit", "time": 0.2}]}]}
// Parsing needs no engine: only the JSON reader.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Result.h"

namespace dh::engine {

struct SkeletonEvent {
    std::string name;
    float time = 0;
};

struct SkeletonAnimation {
    std::string name;
    float duration = 0;
    std::vector<SkeletonEvent> events;  // by time
};

class SkeletonData {
  public:
    // Failure names what is wrong (not JSON, a missing or malformed field, a repeated name).
    static Result<std::shared_ptr<SkeletonData>> Parse(std::string_view json);

    const std::string& Name() const { return name_; }
    const std::vector<SkeletonAnimation>& Animations() const { return animations_; }
    // The animation of that name, or null.
    const SkeletonAnimation* FindAnimation(std::string_view name) const;

  private:
    std::string name_;
    std::vector<SkeletonAnimation> animations_;
};

}  // namespace dh::engine
