// Deflate and inflate filters over zlib. TZCompressionStream deflates what is
// written to it into a destination stream; TZDecompressionStream inflates from
// a source stream on reading and can be limited to a number of source bytes,
// so that it stops at a gzip trailer or at the end of a zip entry and leaves
// the source right behind the deflate data. The engine uses window bits -15
// (raw deflate, no zlib header or trailer).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/stream.h"

namespace sv {

// Deflate levels; passed to zlib as 0, 1, -1 (zlib's default, 6) and 9.
enum TZCompressionLevel { zcNone, zcFastest, zcDefault, zcMax };
// The generic level enumeration; same meaning as TZCompressionLevel.
enum TCompressionLevel { clNone, clFastest, clDefault, clMax };

// zlib's level number for a level of the enumeration.
int ZLibLevel(TZCompressionLevel level);

// Continues a zlib CRC-32 (initial value 0) over any length of data.
uint32_t Crc32(uint32_t crc, const void* data, size_t length);

class EZLibError : public Exception {
 public:
  using Exception::Exception;
};
class EZCompressionError : public EZLibError {
 public:
  using EZLibError::EZLibError;
};
class EZDecompressionError : public EZLibError {
 public:
  using EZLibError::EZLibError;
};

// Shared state of both filters: the underlying stream (borrowed, must outlive
// the filter), where it stood when the filter was made and where the filter
// last left it (other code may move it between two calls).
class TCustomZStream : public TStream {
 public:
  using TNotifyEvent = std::function<void()>;
  ~TCustomZStream() override;

  // Called each time the filter has moved a buffer to or from the stream.
  void SetOnProgress(TNotifyEvent handler) { FOnProgress = std::move(handler); }

 protected:
  explicit TCustomZStream(TStream& stream);
  // Puts the underlying stream back where this filter left it.
  void RestorePosition();
  void Progress() {
    if (FOnProgress) FOnProgress();
  }

  TStream& FStream;
  int64_t FStreamStartPos;
  int64_t FStreamPos;
  TNotifyEvent FOnProgress;
  struct ZState;
  std::unique_ptr<ZState> FZStream;
  std::vector<uint8_t> FBuffer;  // 64 KiB: output of deflate, input of inflate
};

// Writing deflates into the destination. Finish() writes the rest and the end
// block; it raises on a failed write (EWriteFileStreamError with the Windows
// code, 112 for a full disk). The destructor finishes a stream that was not
// finished but cannot report a failure: callers that care call Finish().
class TZCompressionStream : public TCustomZStream {
 public:
  explicit TZCompressionStream(TStream& dest);
  TZCompressionStream(TStream& dest, TZCompressionLevel level, int window_bits);
  TZCompressionStream(TCompressionLevel level, TStream& dest);
  ~TZCompressionStream() override;

  int64_t Read(void* buffer, int64_t count) override;  // raises
  int64_t Write(const void* buffer, int64_t count) override;
  // Only (0, soCurrent): the number of bytes consumed so far.
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t GetSize() override;  // raises: a deflating stream has no size

  // Flushes all pending output and the end block; idempotent. The zlib state
  // is released whether or not the writes succeed.
  void Finish();

  // (1 - produced / consumed) x 100; 0 when nothing was consumed.
  float CompressionRate() const;
  int64_t BytesIn() const;
  int64_t BytesOut() const;

 private:
  void Init(int level, int window_bits);
  void WriteOut(size_t count);
  void Release();
  bool finished_ = false;
  int64_t total_in_ = 0;
  int64_t total_out_ = 0;
};

// Reading inflates from the source, taking at most the given number of source
// bytes. Deflate data that ends early is not an error: reads simply produce
// no more bytes, and the caller's size and CRC checks find it. Corrupt data
// raises EZDecompressionError with zlib's message.
class TZDecompressionStream : public TCustomZStream {
 public:
  explicit TZDecompressionStream(TStream& source);
  TZDecompressionStream(TStream& source, int64_t length);
  TZDecompressionStream(TStream& source, int window_bits);
  // A length of 0 or less means the source's whole size.
  TZDecompressionStream(TStream& source, int64_t length, int window_bits);
  ~TZDecompressionStream() override;

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;  // raises
  // (0, soBeginning) restarts; forward positions read and discard; (0, soEnd)
  // reads to the end. Returns the number of bytes produced.
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  // The plain size: inflates to the end, then restarts and returns to the
  // current position. Costly; meant for small entries.
  int64_t GetSize() override;

  // True once the deflate end block has been read.
  bool AtStreamEnd() const { return stream_end_; }

 private:
  void Init(int64_t length, int window_bits);
  void Skip(int64_t count);
  int64_t SLength;       // source bytes that may still be read
  int64_t limit_;        // the limit given at creation, for a restart
  bool stream_end_ = false;
  int64_t total_out_ = 0;
};

}  // namespace sv
