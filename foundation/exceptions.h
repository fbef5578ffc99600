// The exception classes of the stream, zip, INI, filter and process layers all
// derive from Exception, which carries the message and, where there is one,
// the Windows error code (0 when the failure has none).
#pragma once

#include <stdexcept>
#include <string>

namespace sv {

class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& msg, int code = 0)
      : std::runtime_error(msg), ErrorCode(code) {}
  std::string Message() const { return what(); }

  int ErrorCode;  // Windows error code, 0 when none
};

// Failures of the platform's input and output (open, read, write of a handle).
class EInOutError : public Exception {
 public:
  using Exception::Exception;
};

// Failures of a stream operation that asked for an exact count.
class EStreamError : public Exception {
 public:
  using Exception::Exception;
};
class EReadError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};
class EWriteError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};

// A value that cannot be converted (numbers, dates in text form).
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace sv
