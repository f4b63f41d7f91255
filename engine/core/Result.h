#pragma once
// A value or the text of why there is none: what routines and operations hand back.
//
//   RoutineOf<Result<std::string>> Fetch(std::string url) {
//       ...
//       if (failed) co_return Failure{url + ": " + reason};
//       co_return body;
//   }
//   Result<std::string> body = co_await Fetch(url);
//   if (!body) Log::Error(body.Error());
//
// A result made from a Failure is never a success, even when its text is empty.
#include <optional>
#include <string>
#include <utility>

namespace dh::engine {

// Why something failed; converts to a failed Result of any type.
struct Failure {
    std::string error;
};

template <class T>
class [[nodiscard]] Result {
  public:
    Result(T value) : value_(std::move(value)) {}
    Result(Failure failure) : error_(std::move(failure.error)) {}

    bool Ok() const { return value_.has_value(); }
    explicit operator bool() const { return Ok(); }
    // Only on success (throws std::bad_optional_access otherwise).
    const T& Value() const& { return value_.value(); }
    T& Value() & { return value_.value(); }
    T&& Value() && { return std::move(value_.value()); }
    // Empty on success.
    const std::string& Error() const { return error_; }

  private:
    std::optional<T> value_;
    std::string error_;
};

template <>
class [[nodiscard]] Result<void> {
  public:
    Result() = default;
    Result(Failure failure) : failed_(true), error_(std::move(failure.error)) {}

    bool Ok() const { return !failed_; }
    explicit operator bool() const { return Ok(); }
    const std::string& Error() const { return error_; }

  private:
    bool failed_ = false;
    std::string error_;
};

}  // namespace dh::engine
