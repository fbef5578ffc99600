// TRestoreTarget: a restore writes into a temporary file beside its target
// and renames it over the target only once the data checked out (CRC, size,
// authentication code). A restore that fails therefore leaves the existing
// file as it was; the temporary file is removed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/write_file_stream.h"

namespace sv {

class TRestoreTarget {
 public:
  TRestoreTarget() = default;
  // Removes the temporary file unless Commit succeeded.
  ~TRestoreTarget();
  TRestoreTarget(const TRestoreTarget&) = delete;
  TRestoreTarget& operator=(const TRestoreTarget&) = delete;

  // Creates the temporary file for `target` in the same folder (exclusive,
  // never an existing name). Without overwrite an existing target is refused
  // at once with Windows error 80. 0, or 257 with the message in `message`.
  int Create(const std::string& target, bool overwrite, uint32_t write_mode,
             std::unique_ptr<TExtFileStream>& stream, std::string& message);
  // Moves the (closed) temporary file over the target. 0 or a Windows code.
  int Commit();
  const std::string& TempName() const { return temp_; }
  // The target existed when Create was called.
  bool Replaces() const { return replaces_; }

 private:
  std::string target_;
  std::string temp_;
  bool committed_ = false;
  bool replaces_ = false;
};

}  // namespace sv
