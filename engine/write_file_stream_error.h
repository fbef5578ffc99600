// The exception of every failed write to a destination file of the engine:
// it carries the Windows error code, so that the workers can tell a full disk
// (112) from other write failures.
#pragma once

#include <string>

#include "foundation/exceptions.h"

namespace sv {

class EWriteFileStreamError : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace sv
