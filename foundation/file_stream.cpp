/*
 * Implements TExtFileStream on a platform FileHandle opened through FileSystem::Current(). The
 * constructor turns the fm mode word into OpenOptions and throws when the open fails. After that,
 * the code-returning Read, Write and CopyTo report Windows codes, while the TStream overrides wrap
 * them and throw EExtFileStreamError naming the file. Once Close has reset the handle, the
 * code-returning calls give ERROR_INVALID_HANDLE, and Seek, GetSize and SetSize throw "Stream is
 * closed".
 */
#include "foundation/file_stream.h"

#include <stdio.h>

#include <filesystem>
#include <limits>
#include <vector>

#include "foundation/format.h"
#include "foundation/translate.h"
#include "platform/file_system.h"
#include "platform/win_errors.h"

namespace sv {
namespace {

// Used only for error messages. It returns the name made absolute with "." and ".." resolved
// lexically, or the name as given when that fails.
std::string AbsoluteName(const std::string& name) {
  std::error_code ec;
  const std::filesystem::path abs = std::filesystem::absolute(name, ec);
  return ec ? name : abs.lexically_normal().string();
}

// The high byte selects creation. fmCreate (0xFF00) creates or replaces the file, and fmCreateNew
// (0xFE00) requires that no entry exists; both open read-write. Otherwise the low nibble picks the
// access and the file must already exist; the sharing bits are ignored. Example: fmOpenWrite |
// fmShareDenyNone = 0x0041 has a high byte of 0 and a nibble of 1, so it opens an existing file
// for writing.
OpenOptions OptionsForMode(uint16_t mode, uint32_t rights) {
  OpenOptions options;
  options.permissions = rights;
  const uint16_t high = mode & 0xFF00;
  if (high == fmCreate || high == fmCreateNew) {
    options.access = OpenAccess::kReadWrite;
    options.disposition =
        high == fmCreate ? OpenDisposition::kCreateAlways : OpenDisposition::kCreateNew;
    return options;
  }
  // Nibble values other than 1 and 2, such as 3, fall back to read-only access.
  switch (mode & 0x0F) {
    case fmOpenWrite: options.access = OpenAccess::kWrite; break;
    case fmOpenReadWrite: options.access = OpenAccess::kReadWrite; break;
    default: options.access = OpenAccess::kRead; break;
  }
  options.disposition = OpenDisposition::kOpenExisting;
  return options;
}

}  // namespace

// res is passed through _() before formatting, so the untranslated text is the lookup key. The
// args are copied into FormatArg values in their given order.
EExtFileStreamError EExtFileStreamError::CreateResFmt(std::string_view res, int error,
                                                      std::initializer_list<std::string> args) {
  std::vector<FormatArg> values(args.begin(), args.end());
  return EExtFileStreamError(Format(_(res), values), error);
}

TExtFileStream::TExtFileStream(const std::string& FileName, uint16_t Mode, uint32_t Rights)
    : FFileName(FileName) {
  const OpenOptions options = OptionsForMode(Mode, Rights);
  const int code = FileSystem::Current().Open(FileName, options, &handle_);
  if (code != 0) {
    // Creation and open failures get different messages, chosen by the disposition that
    // OptionsForMode picked.
    const bool creating = options.disposition != OpenDisposition::kOpenExisting;
    throw EExtFileStreamError::CreateResFmt(
        creating ? "Cannot create file \"%s\". %s" : "Cannot open file \"%s\". %s", code,
        {AbsoluteName(FileName), SystemErrorText(code)});
  }
}

TExtFileStream::~TExtFileStream() = default;  // the handle closes itself

int TExtFileStream::Read(void* buffer, int64_t count, int64_t& done_count) {
  done_count = 0;
  if (!handle_) return ERROR_INVALID_HANDLE;
  // A zero or negative count moves nothing and succeeds without touching the handle. done_count is
  // reset first, so it is 0 on every early return.
  if (count <= 0) return 0;
  size_t done = 0;
  // The count is cast to size_t only after the positive check, so a negative value never wraps
  // into a huge size.
  const int code = handle_->Read(buffer, static_cast<size_t>(count), &done);
  done_count = static_cast<int64_t>(done);
  return code;
}

int TExtFileStream::Write(const void* buffer, int64_t count, int64_t& done_count) {
  done_count = 0;
  if (!handle_) return ERROR_INVALID_HANDLE;
  if (count <= 0) return 0;
  size_t done = 0;
  const int code = handle_->Write(buffer, static_cast<size_t>(count), &done);
  done_count = static_cast<int64_t>(done);
  return code;
}

void TExtFileStream::AdviseSequential() {
  if (handle_) handle_->AdviseSequential();
}

int TExtFileStream::CopyTo(TExtFileStream& dest, int64_t count, int64_t& done_count) {
  done_count = 0;
  if (!handle_ || !dest.handle_) return ERROR_INVALID_HANDLE;
  if (count <= 0) return 0;
  size_t done = 0;
  // Both streams must be open; the handle moves the data from one to the other itself.
  const int code = handle_->CopyTo(*dest.handle_, static_cast<size_t>(count), &done);
  done_count = static_cast<int64_t>(done);
  return code;
}

int64_t TExtFileStream::Read(void* buffer, int64_t count) {
  int64_t done = 0;
  if (const int code = Read(buffer, count, done))
    throw EExtFileStreamError::CreateResFmt("Error reading from \"%s\". %s", code,
                                            {FFileName, SystemErrorText(code)});
  return done;
}

int64_t TExtFileStream::Write(const void* buffer, int64_t count) {
  int64_t done = 0;
  if (const int code = Write(buffer, count, done))
    throw EExtFileStreamError::CreateResFmt("Error writing to \"%s\". %s", code,
                                            {FFileName, SystemErrorText(code)});
  return done;
}

int64_t TExtFileStream::Seek(int64_t offset, TSeekOrigin origin) {
  if (!handle_) throw EExtFileStreamError("Stream is closed", ERROR_INVALID_HANDLE);
  // Any origin other than soBeginning or soCurrent is treated as SEEK_END.
  const int whence = origin == soBeginning ? SEEK_SET : origin == soCurrent ? SEEK_CUR : SEEK_END;
  int64_t position = 0;
  if (const int code = handle_->Seek(offset, whence, &position))
    throw EExtFileStreamError::CreateResFmt("Error seeking in \"%s\". %s", code,
                                            {FFileName, SystemErrorText(code)});
  return position;
}

int64_t TExtFileStream::GetSize() {
  if (!handle_) throw EExtFileStreamError("Stream is closed", ERROR_INVALID_HANDLE);
  FileStat st;
  // The size comes from stat-ing the open handle, so the stream position is left unchanged.
  if (const int code = handle_->Stat(&st))
    throw EExtFileStreamError::CreateResFmt("Error reading from \"%s\". %s", code,
                                            {FFileName, SystemErrorText(code)});
  return static_cast<int64_t>(st.size);
}

void TExtFileStream::SetSize(int64_t new_size) {
  if (!handle_) throw EExtFileStreamError("Stream is closed", ERROR_INVALID_HANDLE);
  // Truncate may shrink or extend the file. A failure throws with the writing message.
  if (const int code = handle_->Truncate(new_size))
    throw EExtFileStreamError::CreateResFmt("Error writing to \"%s\". %s", code,
                                            {FFileName, SystemErrorText(code)});
  // TStream keeps the position inside the new size.
  if (GetPosition() > new_size) Seek(new_size, soBeginning);
}

int TExtFileStream::FlushToDisk() {
  // Without a handle this gives ERROR_INVALID_HANDLE instead of throwing, in keeping with its
  // code-returning contract.
  return handle_ ? handle_->SyncAndDropCache() : ERROR_INVALID_HANDLE;
}

int TExtFileStream::Close() {
  // A second Close finds no handle and returns 0, so closing twice is harmless.
  if (!handle_) return 0;
  const int code = handle_->Close();
  // The handle is dropped even when the close reported an error. The stream then counts as closed,
  // and the destructor has nothing left to close.
  handle_.reset();
  return code;
}

}  // namespace sv
