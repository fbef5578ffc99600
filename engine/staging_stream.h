// TStagingStream: where a worker parks intermediate data (decrypted data
// before it is inflated, restored data before a comparison, the entries of a
// split archive, already encrypted when the archive is; data on its way into
// an encrypted copy is never staged): memory for small data, else a named
// file (0600) in the worker's private temporary folder, created anew and
// removed when the object goes away, also after a failure; what a killed
// process left is removed by the next run (RemoveStaleStaging).
#pragma once

#include <memory>
#include <string>

#include "foundation/stream.h"

namespace sv {

// Above this much data a worker stages in a file (50 MiB).
constexpr int64_t kMemoryStagingLimit = 52428800;
// Decrypted data before it is inflated is kept in memory up to 1 MiB.
constexpr int64_t kDecryptStagingLimit = 1048576;

// A staging file name of this process: `name` + "." + pid + "-" + 8 random
// letters or digits, so that runs side by side never share one.
std::string UniqueStagingName(const std::string& name);
// Removes the staging files and folders in `dir` that processes no longer
// running left behind (a run that was killed). Returns the number removed.
int RemoveStaleStaging(const std::string& dir);

// A staging folder of this process (mode 0700) for data that needs names of
// its own, such as an archive with its numbered parts: made in temp_dir as
// UniqueStagingName(name), removed with everything in it when the object
// goes away or is released; what a killed process left is removed by
// RemoveStaleStaging like a staging file.
class TStagingFolder {
 public:
  TStagingFolder() = default;
  ~TStagingFolder();
  TStagingFolder(const TStagingFolder&) = delete;
  TStagingFolder& operator=(const TStagingFolder&) = delete;

  // 0 or the error of making the folder.
  int Create(const std::string& temp_dir, const std::string& name);
  // The folder with a trailing '/', empty when none was made.
  const std::string& Path() const { return dir_; }
  void Release();

 private:
  std::string dir_;
};

class TStagingStream {
 public:
  TStagingStream() = default;
  ~TStagingStream();
  TStagingStream(const TStagingStream&) = delete;
  TStagingStream& operator=(const TStagingStream&) = delete;

  // A memory stream when in_file is false; else a new file (mode 0600) in
  // temp_dir named UniqueStagingName(name). 0, or 257 with the message in
  // `message`.
  int Create(bool in_file, const std::string& temp_dir, const std::string& name,
             std::string& message);
  TStream& Stream() { return *stream_; }
  bool InFile() const { return !file_.empty(); }
  // Closes and deletes the staging file now (the destructor does it too).
  void Release();

 private:
  std::unique_ptr<TStream> stream_;
  std::string file_;
};

}  // namespace sv
