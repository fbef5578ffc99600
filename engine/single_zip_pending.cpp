// Stand-ins for the one-entry zip routines of the gzip workers until the
// one-entry zip module provides them (it replaces this file): every call
// fails cleanly, so a task that asks for zip-per-file reports an error for
// each file instead of writing something else.
#include "engine/gz_threads.h"
#include "foundation/translate.h"

namespace sv {

namespace {
const char* NotAvailable() { return "One-entry zip files are not available in this build"; }
}  // namespace

int TGZipThread::WriteSingleZip(bool) {
  FSysErrMsg = _(NotAvailable());
  return crZipWrite;
}

int TGZipThread::VerifySingleZip() {
  FSysErrMsg = _(NotAvailable());
  return crVerify;
}

int TGUnZipThread::ExtractZipDataEx(TStream&, TStream&, uint32_t& unix_time) {
  unix_time = 0;
  FSysErrMsg = _(NotAvailable());
  return crBadHeader;
}

int TGUnZipThread::ExtractZipData(TStream& source, TStream& dest) {
  uint32_t unix_time = 0;
  return ExtractZipDataEx(source, dest, unix_time);
}

}  // namespace sv
