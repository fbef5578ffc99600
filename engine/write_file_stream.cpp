/*
 * Turns the status-returning writes of TExtFileStream into EWriteFileStreamError for both the
 * destination and the archive stream, and rethrows a failed create as that same error type.
 */
#include "engine/write_file_stream.h"

#include "foundation/error_texts.h"
#include "platform/win_errors.h"

namespace sv {

namespace {

// Returns only when the whole count was stored; any failure throws with the Windows code and its
// system text.
int64_t WriteOrRaise(TExtFileStream& stream, const void* buffer, int64_t count) {
  int64_t done = 0;
  int code = stream.Write(buffer, count, done);
  // A write that stored less without an error is a full medium.
  if (code == 0 && done < count) code = ERROR_DISK_FULL;
  if (code != 0) throw EWriteFileStreamError(FormatSystemErrorText(static_cast<uint32_t>(code)), code);
  return done;
}

}  // namespace

TWriteFileStream::TWriteFileStream(const std::string& AFileName, bool Overwrite,
                                   uint32_t WriteMode, uint16_t ShareMode, uint32_t Rights) try
    : TExtFileStream(AFileName, (Overwrite ? fmCreate : fmCreateNew) | ShareMode, Rights),
      FWriteMode(WriteMode) {
} catch (const EExtFileStreamError& e) {
  // A create error that carries no code still gets a nonzero one, so the thrown error never holds
  // 0.
  int code = e.ErrorCode != 0 ? e.ErrorCode : ERROR_INVALID_FUNCTION;
  throw EWriteFileStreamError(FormatSystemErrorText(static_cast<uint32_t>(code)), code);
}

int64_t TWriteFileStream::Write(const void* buffer, int64_t count) {
  return WriteOrRaise(*this, buffer, count);
}

int64_t TZipStream::Write(const void* buffer, int64_t count) {
  return WriteOrRaise(*this, buffer, count);
}

}  // namespace sv
