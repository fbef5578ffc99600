// Reads backup copies back through the engine's own restore workers, so that
// the end-to-end tests can compare every form (plain, .gz, .gze, .enc,
// one-entry .zip) with its source.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/aes_encryption.h"
#include "engine/enc_threads.h"
#include "engine/gz_threads.h"
#include "engine/one_entry_zip.h"
#include "tests/support/test_support.h"

namespace sv::test {

inline bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The plain data of `copy`, restored into `scratch` (a file name that is
// overwritten); `error` gets the worker's result word when it fails.
inline bool RestoreCopy(const std::string& copy, const std::string& scratch,
                        const std::string& password, std::string* data, int* error) {
  std::filesystem::remove(scratch);
  const bool packed = EndsWith(copy, ".gz") || EndsWith(copy, ".gze") || EndsWith(copy, ".enc") ||
                      EndsWith(copy, ".zip");
  if (!packed) {
    *data = ReadFile(copy);
    return true;
  }
  std::unique_ptr<TEncryption> enc;
  if (!password.empty()) enc = std::make_unique<TEncryption>(password, 3, 1 << 16);
  std::unique_ptr<TCopyThread> worker;
  if (EndsWith(copy, ".enc"))
    worker = std::make_unique<TDecryptThread>(copy, scratch, enc.get(), 1 << 16);
  else if (EndsWith(copy, ".zip"))
    worker = std::make_unique<TUnZipThread>(copy, scratch, enc.get(), 1 << 16);
  else
    worker = std::make_unique<TGUnZipThread>(copy, scratch, enc.get(), 1 << 16);
  worker->Start();
  worker->WaitFor();
  *error = worker->ErrorCode();
  if (*error != 0) return false;
  *data = ReadFile(scratch);
  std::filesystem::remove(scratch);
  return true;
}

// Modification time in whole seconds and permission bits of an entry.
inline int64_t MtimeOf(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_mtim.tv_sec) : -1;
}
inline unsigned ModeOf(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}
inline void SetMtime(const std::string& path, int64_t seconds) {
  struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

}  // namespace sv::test
