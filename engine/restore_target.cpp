/*
 * Creates a temporary file with a unique name beside the target and hands its stream to the
 * caller. Commit renames that file over the target, and the destructor deletes it if Commit did
 * not succeed. Each name combines the process id with a process-wide counter, so workers and
 * parallel runs never pick the same one.
 */
#include "engine/restore_target.h"

#include <unistd.h>

#include <atomic>

#include "foundation/error_texts.h"
#include "platform/file_system.h"
#include "platform/win_errors.h"

namespace sv {

namespace {

// Distinguishes the temporary files of workers that run at the same time.
std::atomic<uint32_t> temp_counter{0};

std::string TempNameFor(const std::string& target, uint32_t n) {
  const size_t slash = target.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  // Hidden, and short enough that a name of 255 bytes still fits.
  std::string base = name.substr(0, 200);
  // For "/data/a.txt", process 1234 and counter 7, this gives "/data/.a.txt.1234-7.svtmp".
  return dir + "." + base + "." + std::to_string(getpid()) + "-" + std::to_string(n) + ".svtmp";
}

}  // namespace

TRestoreTarget::~TRestoreTarget() {
  if (!temp_.empty() && !committed_) FileSystem::Current().RemoveFile(temp_);
}

int TRestoreTarget::Create(const std::string& target, bool overwrite, uint32_t write_mode,
                           std::unique_ptr<TExtFileStream>& stream, std::string& message) {
  target_ = target;
  FileStat st;
  replaces_ = FileSystem::Current().Stat(target, false, &st) == 0;
  if (!overwrite && replaces_) {
    message = FormatSystemErrorText(ERROR_FILE_EXISTS);
    return 0x101;
  }
  // Only a name that already exists moves on to the next counter value; any other open error
  // returns at once. After 100 names are taken, the last message is returned.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = TempNameFor(target, temp_counter.fetch_add(1));
    try {
      stream = std::make_unique<TWriteFileStream>(name, false, write_mode);
      temp_ = name;
      return 0;
    } catch (const EWriteFileStreamError& e) {
      message = e.what();
      if (e.ErrorCode != ERROR_FILE_EXISTS && e.ErrorCode != ERROR_ALREADY_EXISTS) return 0x101;
    }
  }
  return 0x101;
}

int TRestoreTarget::Commit() {
  if (temp_.empty()) return ERROR_INVALID_HANDLE;
  int code = FileSystem::Current().Rename(temp_, target_);
  // Only a successful rename marks the file committed; after a failure, the destructor still
  // removes the temporary file.
  if (code == 0) committed_ = true;
  return code;
}

}  // namespace sv
