/*
 * Wraps zlib deflate and inflate as TStream filters over a borrowed stream. Both filters share
 * TCustomZStream: a 64 KiB buffer, the zlib state in ZState, and the position where the filter
 * last left the stream. RestorePosition puts that position back before each transfer, because
 * other code may move the stream between calls. Compression fills the buffer through deflate,
 * WriteOut flushes it whenever it is full, and Finish drains the final block. Decompression
 * refills the buffer from the source within the byte limit SLength and inflates into the caller's
 * memory.
 */
#include "engine/compression_streams.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <limits>

#include "engine/write_file_stream_error.h"
#include "platform/win_errors.h"

namespace sv {

// live is set only after the init call succeeds, so deflateEnd or inflateEnd runs once and only on
// an initialised state.
struct TCustomZStream::ZState {
  z_stream z{};
  bool live = false;
};

namespace {

constexpr size_t kBufferSize = 65536;
constexpr char kInvalidOp[] = "Invalid ZStream operation!";
// zlib counts in uInt; feed it at most this much at once.
constexpr int64_t kMaxChunk = 1 << 30;

// Prefers zlib's message for this stream and falls back to the generic text for the return code.
std::string ZMessage(int code, const z_stream& z) {
  if (z.msg != nullptr) return z.msg;
  return zError(code);
}

// The text of a write failure of compressed output: the system's text for
// the code followed by the code in hexadecimal.
// (SystemErrorMessage of foundation/error_texts.h gives the same; this file
// stays free of the foundation so that the fuzz targets build it alone.)
std::string WriteFailureText(int code) {
  char hex[32];
  // Example: code 112 appends " (0x00000070)".
  std::snprintf(hex, sizeof hex, " (0x%.8x)", static_cast<unsigned>(code));
  return SystemErrorText(code) + hex;
}

}  // namespace

// zcDefault, and any value outside the enumeration, falls out of the switch to
// Z_DEFAULT_COMPRESSION.
int ZLibLevel(TZCompressionLevel level) {
  switch (level) {
    case zcNone: return 0;
    case zcFastest: return 1;
    case zcMax: return 9;
    case zcDefault: break;
  }
  return Z_DEFAULT_COMPRESSION;
}

uint32_t Crc32(uint32_t crc, const void* data, size_t length) {
  auto p = static_cast<const Bytef*>(data);
  uLong c = crc;
  while (length > 0) {
    // Data longer than kMaxChunk is split so each length fits zlib's uInt. Example: 3 GiB goes as
    // three 1 GiB calls, each continuing the previous CRC.
    size_t n = std::min<size_t>(length, static_cast<size_t>(kMaxChunk));
    c = crc32(c, p, static_cast<uInt>(n));
    p += n;
    length -= n;
  }
  return static_cast<uint32_t>(c);
}

// The stream's position at construction serves both as the restart point and as the filter's first
// remembered position.
TCustomZStream::TCustomZStream(TStream& stream)
    : FStream(stream),
      FStreamStartPos(stream.GetPosition()),
      FStreamPos(FStreamStartPos),
      FZStream(std::make_unique<ZState>()),
      FBuffer(kBufferSize) {}

TCustomZStream::~TCustomZStream() = default;

void TCustomZStream::RestorePosition() {
  if (FStream.GetPosition() != FStreamPos) FStream.Seek(FStreamPos, soBeginning);
}

// ---- compression ----

TZCompressionStream::TZCompressionStream(TStream& dest) : TCustomZStream(dest) {
  Init(ZLibLevel(zcDefault), 15);
}

TZCompressionStream::TZCompressionStream(TStream& dest, TZCompressionLevel level,
                                         int window_bits)
    : TCustomZStream(dest) {
  Init(ZLibLevel(level), window_bits);
}

TZCompressionStream::TZCompressionStream(TCompressionLevel level, TStream& dest)
    : TCustomZStream(dest) {
  // This cast relies on TCompressionLevel and TZCompressionLevel having the same ordinals.
  Init(ZLibLevel(static_cast<TZCompressionLevel>(level)), 15);
}

void TZCompressionStream::Init(int level, int window_bits) {
  z_stream& z = FZStream->z;
  // The deflate output goes straight into FBuffer; WriteOut moves it to the stream once the buffer
  // is full.
  int rc = deflateInit2(&z, level, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY);
  if (rc != Z_OK) throw EZCompressionError(ZMessage(rc, z));
  FZStream->live = true;
  z.next_out = FBuffer.data();
  z.avail_out = static_cast<uInt>(FBuffer.size());
}

TZCompressionStream::~TZCompressionStream() {
  try {
    Finish();
  } catch (...) {
    // Nobody to report to here; callers that need the result call Finish().
  }
  // Release does nothing when Finish has already cleared live.
  Release();
}

void TZCompressionStream::Release() {
  if (FZStream->live) {
    deflateEnd(&FZStream->z);
    FZStream->live = false;
  }
}

void TZCompressionStream::WriteOut(size_t count) {
  if (count == 0) return;
  RestorePosition();
  // A file stream raises EWriteFileStreamError itself; a short write without
  // an exception means the medium took no more, which the engine treats as
  // a full disk rather than losing the rest silently.
  int64_t done = 0;
  while (done < static_cast<int64_t>(count)) {
    // Keeps writing after partial writes. Example: 65536 bytes taken as 40000 and then 25536.
    int64_t n = FStream.Write(FBuffer.data() + done, static_cast<int64_t>(count) - done);
    if (n <= 0) throw EWriteFileStreamError(WriteFailureText(ERROR_DISK_FULL), ERROR_DISK_FULL);
    done += n;
  }
  total_out_ += done;
  // The position is remembered so the next call can restore it if other code moves the stream.
  FStreamPos = FStream.GetPosition();
  Progress();
}

int64_t TZCompressionStream::Write(const void* buffer, int64_t count) {
  if (finished_) throw EZCompressionError(kInvalidOp);
  z_stream& z = FZStream->z;
  auto p = static_cast<const Bytef*>(buffer);
  int64_t left = count;
  // Input is fed in kMaxChunk pieces because avail_in is a uInt.
  while (left > 0) {
    int64_t chunk = std::min(left, kMaxChunk);
    z.next_in = const_cast<Bytef*>(p);
    z.avail_in = static_cast<uInt>(chunk);
    // Deflates until this piece is consumed, flushing the buffer each time it fills. Z_BUF_ERROR
    // only means no progress was possible and is not fatal.
    while (z.avail_in > 0) {
      int rc = deflate(&z, Z_NO_FLUSH);
      if (rc < 0 && rc != Z_BUF_ERROR) throw EZCompressionError(ZMessage(rc, z));
      if (z.avail_out == 0) {
        WriteOut(FBuffer.size());
        z.next_out = FBuffer.data();
        z.avail_out = static_cast<uInt>(FBuffer.size());
      }
    }
    p += chunk;
    left -= chunk;
    // total_in_ counts the input accepted; Seek(0, soCurrent) and CompressionRate report it.
    total_in_ += chunk;
  }
  return count;
}

void TZCompressionStream::Finish() {
  if (finished_) return;
  // The flag is set first, so a second call, or the destructor after a failed Finish, does not
  // deflate again.
  finished_ = true;
  z_stream& z = FZStream->z;
  try {
    z.next_in = nullptr;
    z.avail_in = 0;
    for (;;) {
      // Z_FINISH is repeated until Z_STREAM_END. Each round writes what the buffer holds and
      // resets it.
      int rc = deflate(&z, Z_FINISH);
      if (rc < 0 && rc != Z_BUF_ERROR) throw EZCompressionError(ZMessage(rc, z));
      size_t produced = FBuffer.size() - z.avail_out;
      if (rc == Z_STREAM_END) {
        WriteOut(produced);
        break;
      }
      WriteOut(produced);
      z.next_out = FBuffer.data();
      z.avail_out = static_cast<uInt>(FBuffer.size());
    }
  } catch (...) {
    // The zlib state is released even on failure before the error passes to the caller.
    Release();
    throw;
  }
  Release();
}

int64_t TZCompressionStream::Read(void*, int64_t) { throw EZCompressionError(kInvalidOp); }

int64_t TZCompressionStream::Seek(int64_t offset, TSeekOrigin origin) {
  if (offset == 0 && origin == soCurrent) return total_in_;
  throw EZCompressionError(kInvalidOp);
}

int64_t TZCompressionStream::GetSize() { throw EZCompressionError(kInvalidOp); }

float TZCompressionStream::CompressionRate() const {
  if (total_in_ == 0) return 0.0f;
  // Example: 1000 bytes in and 250 out gives 75. Output larger than the input gives a negative
  // rate.
  return static_cast<float>((1.0 - static_cast<double>(BytesOut()) / total_in_) * 100.0);
}

int64_t TZCompressionStream::BytesIn() const { return total_in_; }

int64_t TZCompressionStream::BytesOut() const {
  // Output still in the buffer counts as produced.
  const z_stream& z = FZStream->z;
  // After Finish, every pending byte has already been written and counted in total_out_.
  int64_t pending = finished_ ? 0 : static_cast<int64_t>(FBuffer.size() - z.avail_out);
  return total_out_ + pending;
}

// ---- decompression ----

TZDecompressionStream::TZDecompressionStream(TStream& source) : TCustomZStream(source) {
  Init(0, 15);
}

TZDecompressionStream::TZDecompressionStream(TStream& source, int64_t length)
    : TCustomZStream(source) {
  Init(length, 15);
}

TZDecompressionStream::TZDecompressionStream(TStream& source, int window_bits)
    : TCustomZStream(source) {
  Init(0, window_bits);
}

TZDecompressionStream::TZDecompressionStream(TStream& source, int64_t length, int window_bits)
    : TCustomZStream(source) {
  Init(length, window_bits);
}

void TZDecompressionStream::Init(int64_t length, int window_bits) {
  // A non-positive length takes the source's whole size, not only what remains after its current
  // position.
  limit_ = length > 0 ? length : FStream.GetSize();
  SLength = limit_;
  z_stream& z = FZStream->z;
  z.next_in = FBuffer.data();
  z.avail_in = 0;
  int rc = inflateInit2(&z, window_bits);
  if (rc != Z_OK) throw EZDecompressionError(ZMessage(rc, z));
  FZStream->live = true;
}

TZDecompressionStream::~TZDecompressionStream() {
  if (FZStream->live) inflateEnd(&FZStream->z);
}

int64_t TZDecompressionStream::Read(void* buffer, int64_t count) {
  // Once the end block has been seen, every read returns 0 without touching the source.
  if (count <= 0 || stream_end_) return 0;
  RestorePosition();
  z_stream& z = FZStream->z;
  auto out = static_cast<Bytef*>(buffer);
  int64_t produced = 0;
  bool input_ended = false;
  while (produced < count && !stream_end_) {
    // Refills only when inflate has consumed all its input. At most SLength bytes are read, so a
    // length limit keeps the filter off the bytes that follow, such as a trailer.
    if (z.avail_in == 0 && !input_ended) {
      int64_t want = std::min<int64_t>(static_cast<int64_t>(FBuffer.size()), SLength);
      int64_t got = want > 0 ? FStream.Read(FBuffer.data(), want) : 0;
      if (got > 0) {
        SLength -= got;
        z.next_in = FBuffer.data();
        z.avail_in = static_cast<uInt>(got);
        FStreamPos = FStream.GetPosition();
        Progress();
      } else {
        // No more input, but inflate may still hold output for what it has
        // taken (the rest of a long match): one more call delivers it.
        input_ended = true;
      }
    }
    // Output per inflate call is capped at kMaxChunk because avail_out is a uInt.
    int64_t room = std::min(count - produced, kMaxChunk);
    z.next_out = out + produced;
    z.avail_out = static_cast<uInt>(room);
    int rc = inflate(&z, Z_NO_FLUSH);
    const int64_t made = room - z.avail_out;
    produced += made;
    // After input has run out, a call that produces nothing ends the read short. This is how
    // truncated data yields fewer bytes instead of an error.
    if (input_ended && made == 0 && rc != Z_STREAM_END) break;
    if (rc == Z_STREAM_END) {
      stream_end_ = true;
    } else if (rc == Z_NEED_DICT) {
      // A preset dictionary never occurs in the suite's data; without one
      // inflate cannot go on, and looping would never end.
      throw EZDecompressionError(zError(Z_DATA_ERROR));
    } else if (rc < 0 && rc != Z_BUF_ERROR) {
      throw EZDecompressionError(ZMessage(rc, z));
    }
  }
  if (stream_end_ && z.avail_in > 0) {
    // Leave the source on the first byte behind the deflate data.
    FStream.Seek(-static_cast<int64_t>(z.avail_in), soCurrent);
    // The bytes given back count under the limit again.
    SLength += z.avail_in;
    z.avail_in = 0;
    FStreamPos = FStream.GetPosition();
  }
  total_out_ += produced;
  return produced;
}

int64_t TZDecompressionStream::Write(const void*, int64_t) {
  throw EZDecompressionError(kInvalidOp);
}

void TZDecompressionStream::Skip(int64_t count) {
  // Discards data by reading it; the loop stops once count is reached or when Read returns 0.
  std::vector<uint8_t> scratch(8192);
  while (count > 0) {
    int64_t n = Read(scratch.data(), std::min<int64_t>(count, 8192));
    if (n <= 0) break;
    count -= n;
  }
}

int64_t TZDecompressionStream::Seek(int64_t offset, TSeekOrigin origin) {
  // A restart resets inflate, restores the full limit and seeks the source back to where it stood
  // at construction.
  if (offset == 0 && origin == soBeginning) {
    z_stream& z = FZStream->z;
    inflateReset(&z);
    z.next_in = FBuffer.data();
    z.avail_in = 0;
    SLength = limit_;
    stream_end_ = false;
    total_out_ = 0;
    FStreamPos = FStreamStartPos;
    FStream.Seek(FStreamStartPos, soBeginning);
  } else if (origin == soCurrent && offset >= 0) {
    Skip(offset);
  } else if (origin == soBeginning && offset > total_out_) {
    Skip(offset - total_out_);
  } else if (origin == soBeginning && offset == total_out_) {
    // already there
  } else if (origin == soEnd && offset == 0) {
    Skip(std::numeric_limits<int64_t>::max());
  } else {
    throw EZDecompressionError(kInvalidOp);
  }
  return total_out_;
}

int64_t TZDecompressionStream::GetSize() {
  // Example: at position 100 of a 5000-byte plain stream it reads to 5000, restarts, skips 100
  // again and returns 5000.
  int64_t pos = total_out_;
  int64_t size = Seek(0, soEnd);
  if (pos != size) {
    Seek(0, soBeginning);
    Skip(pos);
  }
  return size;
}

}  // namespace sv
