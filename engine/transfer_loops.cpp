// The buffer loops of TCopyThread: copy, compare, deflate, inflate and the
// verification by re-reading. Each round begins with the wait on the pause
// gate and ends with the user-break test; the CRC-32 is of the plain data.
#include <algorithm>
#include <cstring>
#include <memory>
#include <thread>

#include "engine/copy_thread.h"
#include "foundation/error_texts.h"
#include "foundation/translate.h"
#include "platform/win_errors.h"

namespace sv {

namespace {
// Tries to open the copy for verification; the failure message reports 25 pauses as the time
// waited.
constexpr int kVerifyAttempts = 26;
}

// Copies `length` bytes in rounds of at most FBufSize. A `source` stream must deliver every round
// whole, while ReadSource may return a shorter round but not an empty one. A null `dest` only
// reads, counts and sums the CRC, reported as acPrepare. CTotal is set only on success.
int TCopyThread::CopyStreamData(TStream* source, TStream* dest, bool speed_limit,
                                int64_t length) {
  uint8_t* buf = Buffer();
  int64_t left = length;
  while (left > 0) {
    WaitIfPaused();
    const int64_t chunk = std::min<int64_t>(FBufSize, left);
    int64_t n = 0;
    if (source) {
      try {
        n = source->Read(buf, chunk);
      } catch (const std::exception& e) {
        FSysErrMsg = e.what();
        return crRead;
      }
      if (n != chunk) {
        FSysErrMsg = _("The source file became shorter while it was read");
        return crRead;
      }
    } else {
      if (int code = ReadSource(buf, chunk, n)) return code;
      // A source that ends early must not be waited for.
      if (n <= 0) {
        FSysErrMsg = _("The source file became shorter while it was read");
        return crRead;
      }
    }
    UTotal += n;
    DoProgress(dest ? acCopy : acPrepare, speed_limit, UTotal);
    // The CRC is taken before the write, so a zero block written as a seek still counts.
    FCrc = Crc32(FCrc, buf, static_cast<size_t>(n));
    if (dest) {
      try {
        if (FKeepHoles) {
          WriteKeepingHoles(*dest, buf, n);
        } else if (dest->Write(buf, n) < n) {
          return crDiskFull;
        }
      } catch (const std::exception& e) {
        return WriteErrorCode(e);
      }
    }
    left -= n;
    if (FUserBreak) return crUserBreak;
  }
  // Example: 64 KiB of data and then a 64 KiB zero block leave the position at 128 KiB but the
  // size at 64 KiB until SetSize.
  if (dest && FKeepHoles) {
    try {
      // A hole at the end is made by the size alone.
      const int64_t end = dest->GetPosition();
      if (dest->GetSize() < end) dest->SetSize(end);
    } catch (const std::exception& e) {
      return WriteErrorCode(e);
    }
  }
  CTotal = UTotal;
  return 0;
}

// Hands rounds of at most FBufLimit to the stream's own CopyTo. An error, or a round that moves
// nothing, returns 0 with `left` still holding the uncopied bytes; only a user break returns a
// code.
int TCopyThread::CopyInKernel(int64_t& left) {
  if (!sSource || !sDest) return 0;
  while (left > 0) {
    WaitIfPaused();
    int64_t n = 0;
    if (sSource->CopyTo(*sDest, std::min<int64_t>(FBufLimit, left), n) != 0 || n <= 0) return 0;
    UTotal += n;
    left -= n;
    DoProgress(acCopy, true, UTotal);
    if (FUserBreak) return crUserBreak;
  }
  return 0;
}

// Writes in 64 KiB blocks; a block that is all zeros is skipped by a seek, leaving a gap the file
// system can keep as a hole.
void TCopyThread::WriteKeepingHoles(TStream& dest, const uint8_t* buf, int64_t count) {
  constexpr int64_t kBlock = 65536;
  int64_t pos = 0;
  while (pos < count) {
    const int64_t len = std::min(kBlock, count - pos);
    const uint8_t* p = buf + pos;
    // Zero when the first byte is 0 and every byte equals the next one; in a one-byte block memcmp
    // compares nothing.
    const bool zero = p[0] == 0 && std::memcmp(p, p + 1, static_cast<size_t>(len - 1)) == 0;
    if (zero) {
      dest.Seek(len, soCurrent);
    } else if (dest.Write(p, len) < len) {
      throw EWriteFileStreamError(FormatSystemErrorText(ERROR_DISK_FULL), ERROR_DISK_FULL);
    }
    pos += len;
  }
}

// Sizes are compared before any data is read, so files of different length end at once as
// crSizeDiffers. Errors in `first` give crRead and errors in `second` give crSecondRead.
int TCopyThread::CompareStreams(TStream& first, TStream& second, bool speed_limit) {
  std::unique_ptr<uint8_t[]> other(new uint8_t[FBufSize]);
  int64_t size = 0;
  try {
    size = first.GetSize();
    // A negative count announces the total before the rounds report their progress.
    DoProgress(acVerify, false, -size);
    if (size != second.GetSize()) return crSizeDiffers;
    first.Seek(0, soBeginning);
    second.Seek(0, soBeginning);
  } catch (const std::exception& e) {
    FSysErrMsg = e.what();
    return crRead;
  }
  int64_t done = 0;
  while (done < size) {
    WaitIfPaused();
    const int64_t chunk = std::min<int64_t>(FBufSize, size - done);
    try {
      if (first.Read(Buffer(), chunk) != chunk) {
        FSysErrMsg = _("The file became shorter while it was read");
        return crRead;
      }
    } catch (const std::exception& e) {
      FSysErrMsg = e.what();
      return crRead;
    }
    done += chunk;
    DoProgress(acVerify, speed_limit, done);
    try {
      if (second.Read(other.get(), chunk) != chunk) {
        FSysErrMsg = _("The file became shorter while it was read");
        return crSecondRead;
      }
    } catch (const std::exception& e) {
      FSysErrMsg = e.what();
      return crSecondRead;
    }
    // A user break is tested before the compare, so the last round read is not judged.
    if (FUserBreak) return crUserBreak;
    if (std::memcmp(Buffer(), other.get(), static_cast<size_t>(chunk)) != 0)
      return crDiffers;
  }
  return 0;
}

// Raw deflate (window bits -15) into `dest` at its current position. A `source` stream ends on its
// first short round, while the worker's own source is read up to SrcSize. FCrc and UTotal count
// plain bytes; CTotal grows by the change in the destination position.
int TCopyThread::DeflateStream(TStream* source, TStream& dest, bool speed_limit) {
  int result = 0;
  int64_t start = 0;
  int64_t phase = 0;
  try {
    start = dest.GetPosition();
    TZCompressionStream z(dest, FCompLevel, -15);
    int64_t n = 0;
    do {
      WaitIfPaused();
      if (source) {
        try {
          n = source->Read(Buffer(), FBufSize);
        } catch (const std::exception& e) {
          FSysErrMsg = e.what();
          result = crRead;
          break;
        }
      } else {
        // A worker's own source: up to the size found when it was opened
        // (a growing file is taken as it was), short reads continue.
        const int64_t want = std::min<int64_t>(FBufSize, SrcSize - phase);
        if (want <= 0) break;
        if ((result = ReadSource(Buffer(), want, n)) != 0) break;
        if (n <= 0) break;
      }
      phase += n;
      UTotal += n;
      DoProgress(acCompress, speed_limit, UTotal);
      FCrc = Crc32(FCrc, Buffer(), static_cast<size_t>(n));
      try {
        z.Write(Buffer(), n);
      } catch (const std::exception& e) {
        result = WriteErrorCode(e);
        break;
      }
      if (FUserBreak) {
        result = crUserBreak;
        break;
      }
    } while (source ? n == static_cast<int64_t>(FBufSize) : phase < SrcSize);
    if (result == 0) {
      try {
        z.Finish();
      } catch (const std::exception& e) {
        result = WriteErrorCode(e);
      }
    }
    if (result == 0) {
      const int64_t written = dest.GetPosition() - start;
      // Plain data that produced no compressed byte at all counts as a full disk.
      if (phase > 0 && written == 0) result = crDiskFull;
      CTotal += written;
    }
  } catch (const std::exception& e) {
    // Setting up the stream or asking the destination's position failed.
    if (result == 0) result = WriteErrorCode(e);
  }
  return result;
}

// Inflates until a round comes back shorter than FBufSize; a null `dest` only checks the data and
// sums FCrc. UTotal counts the inflated bytes.
int TCopyThread::InflateStream(TStream& source, TStream* dest, bool speed_limit,
                               int64_t length) {
  // No deflate data at all: nothing to produce (a filter over a length of 0
  // would take the whole source instead). The caller's checks judge it.
  if (length <= 0) return 0;
  int result = 0;
  try {
    TZDecompressionStream z(source, length, -15);
    int64_t count = 0;
    int64_t n = 0;
    do {
      WaitIfPaused();
      try {
        n = z.Read(Buffer(), FBufSize);
      } catch (const std::exception& e) {
        FSysErrMsg = e.what();
        result = crRead;
        break;
      }
      FCrc = Crc32(FCrc, Buffer(), static_cast<size_t>(n));
      count += n;
      DoProgress(acUnCompress, speed_limit, count);
      if (dest && n > 0) {
        try {
          if (dest->Write(Buffer(), n) < n) {
            result = crDiskFull;
            break;
          }
        } catch (const std::exception& e) {
          result = WriteErrorCode(e);
          break;
        }
      }
      UTotal += n;
      if (FUserBreak) {
        result = crUserBreak;
        break;
      }
    } while (n == static_cast<int64_t>(FBufSize));
  } catch (const std::exception& e) {
    FSysErrMsg = e.what();
    if (result == 0) result = crRead;
  }
  return result;
}

// The deflate data stops 8 bytes before the end, where the gzip trailer holds the CRC-32 and the
// size. Example: size 1000 at position 10 gives a length of 982.
int TCopyThread::InflateGzData(TStream& source, TStream* dest, bool speed_limit) {
  int64_t length = 0;
  try {
    length = source.GetSize() - source.GetPosition() - 8;
  } catch (const std::exception& e) {
    FSysErrMsg = e.what();
    return crRead;
  }
  return InflateStream(source, dest, speed_limit, length);
}

// The pause between tries is VerifyDelay*1000/25 ms: a VerifyDelay of 2 gives 80 ms, and a final
// failure reports "(2000ms)".
int TCopyThread::OpenDestForVerify(const std::string& file_name) {
  const uint32_t pause_ms = VerifyDelay * 1000 / 25;
  std::string message;
  for (int attempt = 0; attempt < kVerifyAttempts; ++attempt) {
    try {
      sDest = std::make_unique<TExtFileStream>(file_name, fmOpenRead | fmShareDenyNone);
      return 0;
    } catch (const std::exception& e) {
      message = e.what();
    }
    if (FUserBreak) return crUserBreak;
    std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms));
  }
  FSysErrMsg = message + " (" + std::to_string(25 * pause_ms) + "ms)";
  return crVerifyOpen;
}

// Re-reads the copy and sums a CRC starting from 0 until a short round; ReleaseDest runs on every
// path once the open has succeeded.
int TCopyThread::VerifyCopy() {
  if (int code = OpenDestForVerify(DestNameXL)) return code;
  DoProgress(acVerify, false, -UTotal);
  uint32_t crc = 0;
  int64_t done = 0;
  int64_t n = 0;
  int result = 0;
  do {
    WaitIfPaused();
    if (int code = sDest->Read(Buffer(), FBufSize, n)) {
      SetSysError(code);
      result = crVerify;
      break;
    }
    done += n;
    DoProgress(acVerify, true, done);
    crc = Crc32(crc, Buffer(), static_cast<size_t>(n));
    if (FUserBreak) {
      result = crUserBreak;
      break;
    }
  } while (n == static_cast<int64_t>(FBufSize));
  // The length too: a CRC alone cannot tell every cut file from the whole.
  if (result == 0 && (crc != FCrc || done != UTotal)) {
    FSysErrMsg = _("The file read back differs from the data written");
    result = crVerify;
  }
  ReleaseDest();
  return result;
}

}  // namespace sv
