// Result and Status: a value or a CommandError, so failures are values and nothing throws across a
// command.
#pragma once

#include <utility>
#include <variant>

#include "core/base/command_error.h"

namespace ovelle {

/// The value of an operation that can fail with a CommandError. Errors are values: nothing
/// throws across the command boundary.
template <class T>
class Result {
 public:
  Result(T value) : v_(std::move(value)) {}
  Result(CommandError error) : v_(std::move(error)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() { return std::get<0>(v_); }
  const T& value() const { return std::get<0>(v_); }
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  const CommandError& error() const { return std::get<1>(v_); }

 private:
  std::variant<T, CommandError> v_;
};

/// For operations that only succeed or fail.
struct Unit {};
using Status = Result<Unit>;
inline Status success() { return Unit{}; }

}  // namespace ovelle
