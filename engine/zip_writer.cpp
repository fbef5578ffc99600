/*
 * Writes a zip archive entry by entry, optionally split into parts of at most fMaxSize bytes and
 * optionally AES-encrypted with encrypted names. Adding a file or stream works in three steps.
 * First it writes a local header with CRC and sizes left open. Then it runs a TZipWriteThread on
 * the runner thread, which writes the data or, in a split archive, stages it. Last it seeks back
 * to fill in the header and appends a TPkHeader to FileList. A failed entry is cut back to its
 * start; a timed-out worker marks the archive FBroken instead. WriteDirectory builds the central
 * directory from FileList, and Verify reads every entry back; CheckOpen refuses work once the
 * archive is broken, closed or finished.
 */
#include "engine/zip_writer.h"

#include <cmath>

#include "engine/aes_encryption.h"
#include "engine/copy_result.h"
#include "engine/staging_stream.h"
#include "engine/zip_names.h"
#include "engine/zip_threads.h"
#include "foundation/date_time.h"
#include "foundation/error_texts.h"
#include "foundation/file_attributes.h"
#include "foundation/file_stream.h"
#include "foundation/format.h"
#include "foundation/long_path.h"
#include "foundation/long_path_files.h"
#include "foundation/path_utils.h"
#include "foundation/translate.h"
#include "foundation/volumes.h"
#include "platform/file_system.h"
#include "platform/win_errors.h"

namespace sv {

namespace {

// Reasons (low bytes) of the writer's own failures.
constexpr int kReasonRead = crRead & 0xFF;        // 4
constexpr int kReasonWrite = crZipWrite;          // 5
constexpr int kReasonLowDisk = 7;
constexpr int kReasonNotFound = 14;
constexpr int kReasonTimeout = crTimeout & 0xFF;  // 17
constexpr int kReasonNewPart = 31;
constexpr int kReasonCancel = crUserBreak;        // 128
constexpr int kReasonOpen = crOpen & 0xFF;        // 2
// Passed as it is, so that a staging file that cannot be created raises 513.
constexpr int kValueStaging = crCreate;           // 257
// Reason Verify raises when a part holding an entry's data cannot be opened or is empty.
constexpr int kMissingPart = 36;
constexpr uint32_t kLinkAttribute = 0x400;  // FILE_ATTRIBUTE_REPARSE_POINT

// Split archives stage entry data in memory up to this size.
constexpr int64_t kZipStagingLimit = 52428800;

// Message formats, translated by Fail and Verify before the archive or entry name is inserted as
// their one argument.
const char* const kAddFileMsg = "Error adding file to \"%s\"";
const char* const kAddDirMsg = "Error adding directory to \"%s\"";
const char* const kAddStreamMsg = "Error adding stream to \"%s\"";
const char* const kDirEntryMsg = "Error writing directory entry: \"%s\"";
const char* const kVerifyMsg = "Error verifying \"%s\"";

// Staging data of one entry: memory, or a file that is removed with it. A
// copy worker given up after a time-out keeps the stream alive by itself.
struct Staging {
  // Shared, so that a worker still holding the stream keeps it alive after this holder is gone.
  std::shared_ptr<TStream> stream;
  std::string file;

  // Memory staging is created unconditionally. For file staging, a failure clears file, so the
  // destructor deletes nothing, puts the exception text in msg and returns kValueStaging.
  int Create(bool in_file, const std::string& dir, const std::string& name, std::string& msg) {
    if (!in_file) {
      stream = std::make_shared<TMemoryStream>();
      return 0;
    }
    file = MakeXlPath(dir + UniqueStagingName(name));
    try {
      stream = std::make_shared<TExtFileStream>(file, fmCreateNew, 0600);
    } catch (const std::exception& e) {
      file.clear();
      msg = e.what();
      return kValueStaging;
    }
    return 0;
  }
  // The stream reference is dropped before the file is deleted, so this holder has no open handle
  // on it at deletion.
  ~Staging() {
    stream.reset();
    if (!file.empty()) XlDeleteFileIfExists(file, true);
  }
};

uint16_t StoredAttr(int32_t attr, uint32_t fallback, bool reset_archive) {
  // A negative attr means no attribute value was obtained, and fallback is used: attr -1 with
  // fallback faDirectory yields faDirectory. Only the low 16 bits are stored.
  uint32_t a = attr >= 0 ? static_cast<uint32_t>(attr) : fallback;
  if (reset_archive) a &= ~static_cast<uint32_t>(faArchive);
  return static_cast<uint16_t>(a & 0xFFFF);
}

// A buffer no larger than the entry needs: most files are small, and
// allocating and touching the full buffer for each costs more than the file.
int EntryBufferSize(int buffer_size, int64_t size) {
  // Rounds past the next 16384 boundary and caps at buffer_size: size 0 gives 16384, 20000 gives
  // 32768, and exactly 16384 gives 32768.
  constexpr int64_t kStep = 16384;
  const int64_t fit = (size / kStep + 1) * kStep;
  return fit < buffer_size ? static_cast<int>(fit) : buffer_size;
}

uint32_t DosTimeNow() {
  const int32_t t = FileTimeToLocalDosTime(FileTimeNowUtc());
  // -1 is the conversion's failure value; 0 is then used as the DOS time.
  return static_cast<uint32_t>(t == -1 ? 0 : t);
}

// The name of entry number n when names are encrypted.
std::string NumberedName(size_t n) { return Format("%.8x", {static_cast<unsigned>(n)}); }

}  // namespace

// A negative MaxSize counts as 0, an unsplit archive. A split archive starts with the span
// signature written at once. Any other exception during construction becomes an EZipError with
// value kValueStaging, while an EZipError passes through unchanged.
TZipWrite::TZipWrite(const std::string& ZipName, int BufSize, int KeyMode,
                     const std::string& Password, int64_t MaxSize, const std::string& BaseDir)
try : TZip(ZipName, fmCreate, BufSize, KeyMode, Password), fMaxSize(MaxSize > 0 ? MaxSize : 0) {
  FBaseDir = AddPathDelimiter(BaseDir);
  if (fMaxSize > 0) {
    std::vector<uint8_t> sig;
    ZipPut32(sig, kZipSpanSig);
    std::string msg;
    if (WriteBytes(sig, msg) != 0) {
      throw EZipError(Format(_("Error creating \"%s\""), {ZipName}), msg, kValueStaging);
    }
  }
} catch (const EZipError&) {
  throw;
} catch (const std::exception& e) {
  throw EZipError(Format(_("Error creating \"%s\""), {ZipName}), e.what(), kValueStaging);
}

TZipWrite::TZipWrite(const std::string& ZipName, int BufSize, int KeyMode,
                     const std::string& Password, const std::string& BaseDir)
    : TZipWrite(ZipName, BufSize, KeyMode, Password, 0, BaseDir) {}

TZipWrite::~TZipWrite() { ClearFileList(); }

// The checks run in a fixed order, so an archive that is both broken and closed reports the
// time-out reason; each one throws through Fail.
void TZipWrite::CheckOpen(const char* message) {
  if (FBroken) Fail(message, ZName, kReasonTimeout, _("The archive is unusable after an earlier failure"));
  if (FClosed) Fail(message, ZName, kReasonLowDisk, _("The archive was closed for lack of space"));
  if (FDirWritten) Fail(message, ZName, kReasonWrite, _("The directory of the archive was written already"));
}

void TZipWrite::Fail(const char* message, const std::string& arg, int reason,
                     const std::string& sys_msg) {
  // Always throws, with value 256 plus the reason: kReasonNotFound gives 270 and kReasonWrite
  // gives 261.
  throw EZipError(Format(_(message), {arg}), sys_msg, 256 + reason);
}

int TZipWrite::WriteBytes(const std::vector<uint8_t>& bytes, std::string& msg) {
  try {
    FStream->WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  } catch (const std::exception& e) {
    msg = e.what();
    return kReasonWrite;
  }
  return 0;
}

std::string TZipWrite::SegmentErrorText() const {
  // Prefers the code NewSegment recorded; 0 there means none was recorded, and the last OS error
  // is used.
  return FormatSystemErrorText(static_cast<uint32_t>(FSegError != 0 ? FSegError : LastOsError()));
}

std::string TZipWrite::RelativeName(const std::string& path) const {
  std::string rel = GetRelativePath(FBaseDir, path);
  while (!rel.empty() && rel.front() == '/') rel.erase(0, 1);
  return rel;
}

// ---------------------------------------------------------------- files

void TZipWrite::AddFile(const std::string& SourceName, bool Compress) {
  // These overloads only derive the entry name from FBaseDir or supply a ratio that is thrown
  // away; all of them end in the FindData overload.
  int ratio = 0;
  AddFile(SourceName, RelativeName(SourceName), Compress, ratio);
}

void TZipWrite::AddFile(const std::string& SourceName, int& Ratio, bool Compress) {
  AddFile(SourceName, RelativeName(SourceName), Compress, Ratio);
}

void TZipWrite::AddFile(const std::string& SourceName, const std::string& FileName,
                        bool Compress) {
  int ratio = 0;
  AddFile(SourceName, FileName, Compress, ratio);
}

void TZipWrite::AddFile(const std::string& SourceName, const std::string& FileName, bool Compress,
                        int& Ratio) {
  CheckOpen(kAddFileMsg);
  const std::string xl = MakeXlPath(SourceName);
  if (!XlFileExists(xl, false)) {
    // FErrorFlag is cleared for failures of the source and set for failures of the archive file
    // itself, meaning write, low-disk or broken.
    FErrorFlag = false;
    Fail(kAddFileMsg, ZName, kReasonNotFound,
         FormatSystemErrorText(static_cast<uint32_t>(ERROR_FILE_NOT_FOUND)));
  }
  TWin32FindData fd;
  // The find data supplies the size, time and attributes the entry is planned from.
  if (!XlGetFindData(xl, fd)) {
    FErrorFlag = false;
    Fail(kAddFileMsg, ZName, kReasonRead, LastSystemErrorText());
  }
  AddFile(SourceName, FileName, Compress, Ratio, fd);
}

void TZipWrite::AddFile(const std::string& SourceName, const TWin32FindData& FindData,
                        bool Compress) {
  int ratio = 0;
  AddFile(SourceName, RelativeName(SourceName), Compress, ratio, FindData);
}

void TZipWrite::AddFileFrom(const std::string& SourceName, const std::string& FilePath,
                            bool Compress, int& Ratio, const TWin32FindData& FindData) {
  AddFile(SourceName, RelativeName(FilePath), Compress, Ratio, FindData);
}

void TZipWrite::AddFile(const std::string& SourceName, const std::string& FileName, bool Compress,
                        int& Ratio, const TWin32FindData& FindData) {
  CheckOpen(kAddFileMsg);
  int64_t size = FindDataSize(FindData);
  // At most two attempts. The first uses the scanned size. The second uses the size AddFileEntry
  // measured when it set retry. A further retry becomes a read failure.
  for (int attempt = 0;; ++attempt) {
    bool retry = false;
    std::string msg;
    // offset stays -1 until the header's position is known, so a failure before that cuts nothing
    // back.
    int64_t offset = -1;
    int part = FCurSeg;
    int reason = 0;
    try {
      reason = AddFileEntry(SourceName, FileName, Compress, Ratio, FindData, size, retry, msg,
                            offset, part);
    } catch (const std::exception& e) {
      // A header or a position the archive file refused.
      reason = kReasonWrite;
      msg = e.what();
    }
    if (reason == 0) return;
    if (FBroken) {
      // The worker was given up and may still write: nothing of this
      // archive can be trusted, and nothing is cut back under it.
      FErrorFlag = true;
      Fail(kAddFileMsg, ZName, reason, msg);
    }
    // A low-disk failure has already closed the archive in NewSegment, so no cut back is tried for
    // it. Otherwise the partial entry is removed, and a cut back that fails becomes a write error
    // with FErrorFlag set.
    if (reason != kReasonLowDisk && offset >= 0 && !CutBack(part, offset)) {
      FErrorFlag = true;
      Fail(kAddFileMsg, ZName, kReasonWrite, msg);
    }
    // The source changed between the scan and the copy so much that the
    // header planned from the scan cannot describe it: once more with the
    // size it has now.
    if (retry && attempt == 0) continue;
    if (retry) {
      reason = kReasonRead;
      msg = _("The source file changed its size while it was read");
    }
    // Read, open, cancel and other source failures leave FErrorFlag false; only write and low-disk
    // reasons set it.
    FErrorFlag = reason == kReasonWrite || reason == kReasonLowDisk;
    Fail(kAddFileMsg, ZName, reason, msg);
  }
}

int TZipWrite::AddFileEntry(const std::string& SourceName, const std::string& FileName,
                            bool Compress, int& Ratio, const TWin32FindData& FindData,
                            int64_t& size, bool& retry, std::string& msg, int64_t& entry_offset,
                            int& entry_part) {
  retry = false;
  const int32_t dos = FileTimeToLocalDosTime(FindData.ftLastWriteTime);
  const uint32_t time = dos == -1 ? DosTimeNow() : static_cast<uint32_t>(dos);
  // Sizes above kZip64LocalLimit get a zip64 local header. ae2 selects AE-2, whose entries carry a
  // CRC of 0, as patched below.
  const bool zip64_local = size > kZip64LocalLimit;
  const bool ae2 = size < kZipAe2Limit;

  bool utf8 = false;
  const std::string stored = ZipEncodeName(FileName, utf8);
  uint16_t flags = utf8 ? kZipFlagUtf8 : 0;
  std::vector<uint8_t> blob;
  std::string header_name = stored;
  // With an encrypted name, the header shows only the entry's number, such as "00000003", and the
  // real name travels in the extra field as blob.
  if (FEncNames && EncryptName(stored, blob)) {
    header_name = NumberedName(FileList.size() + 1);
    flags |= kZipFlagEncName;
  }
  uint16_t version;
  uint16_t method;
  bool compress_data;
  // Encrypted entries always carry the AES method in the header; the real method goes into the AES
  // extra field, and the worker is always asked to compress.
  if (FEncrypt) {
    version = kZipVersionAes;
    flags |= kZipFlagEncrypted;
    method = kZipAesMethod;
    compress_data = true;
  } else {
    version = zip64_local ? kZipVersionZip64 : kZipVersionDefault;
    // An empty file is stored even when Compress is set.
    method = size > 0 && Compress ? kZipDeflated : kZipStored;
    if (method == kZipDeflated) flags |= kZipFlagDeflated;
    compress_data = method == kZipDeflated;
  }
  std::vector<uint8_t> extra;
  // The zip64 extra is written with zero sizes and filled in once the data has been written.
  if (zip64_local) AppendZip64LocalExtra(extra, 0, 0);
  TPKExtraEncField aes = PkExtraCrypt;
  if (FEncrypt) {
    aes.Version = ae2 ? 2 : 1;
    aes.Method = size > 0 ? kZipDeflated : kZipStored;
    aes.AppendTo(extra);
  }
  if (!blob.empty()) {
    ZipPut16(extra, kZipEncNameTag);
    ZipPut16(extra, static_cast<uint16_t>(blob.size()));
    extra.insert(extra.end(), blob.begin(), blob.end());
  } else {
    AppendZipUnicodePath(extra, header_name, utf8);
  }
  // 0xFFFFFFFF in both size fields points readers to the zip64 extra; otherwise they hold 0 until
  // the patch below.
  const uint32_t size32 = zip64_local ? 0xFFFFFFFFu : 0;
  std::vector<uint8_t> header;
  AppendZipLocalHeader(header, version, flags, method, time, 0, size32, size32, header_name,
                       extra);

  // A header that would pass the part size starts a new part first, so a local header always lies
  // within one part, which the seek-back patch relies on.
  if (CheckSegment(static_cast<int64_t>(header.size()))) {
    if (int r = NewSegment()) {
      msg = SegmentErrorText();
      return r;
    }
  }
  // Offset and part are passed back before writing, so even a partly written header is cut back by
  // AddFile.
  entry_offset = FStream->GetPosition();
  entry_part = FCurSeg;
  if (int r = WriteBytes(header, msg)) return r;

  const bool speed = !FIsTemp;
  const int buffer = EntryBufferSize(FBufferSize, size);
  auto relay = std::make_shared<TProgressRelay>(FOnProgress);
  std::shared_ptr<TEncryption> enc = FEncrypt ? FEncryption : nullptr;
  Staging staging;
  std::shared_ptr<TZipWriteThread> worker;
  // Three cases. An unsplit archive writes the data straight into FStream. A split archive stages
  // compressed or encrypted data, in a file when the scanned size exceeds kZipStagingLimit, with
  // no speed limit. Stored data of a split archive is only read here for its CRC and copied from
  // the source file later.
  if (fMaxSize == 0) {
    worker = std::make_shared<TZipWriteThread>(SourceName, TProgressRelay::Handler(relay),
                                               FPriority, buffer, speed, compress_data,
                                               FStream, enc);
  } else if (compress_data) {
    if (int r = staging.Create(size > kZipStagingLimit, fZipTmpDir, "zip.tmp", msg)) return r;
    worker = std::make_shared<TZipWriteThread>(SourceName, TProgressRelay::Handler(relay),
                                               FPriority, buffer, false, true,
                                               staging.stream, enc);
  } else {
    worker = std::make_shared<TZipWriteThread>(SourceName, TProgressRelay::Handler(relay),
                                               FPriority, buffer, speed, false, nullptr,
                                               nullptr);
  }
  // Only encrypted data is staged by the worker itself.
  if (FEncrypt) worker->SetTempDir(fZipTmpDir);
  bool timed_out = false;
  // RunOnRunner runs the worker on the runner thread and reports a time-out. After one, the worker
  // may still be writing, so the archive is marked broken and the entry is not cut back.
  const int word = RunOnRunner(worker, [worker] { worker->RunHere(); }, relay, timed_out);
  if (timed_out) {
    FBroken = true;
    msg = _("The write did not finish in time");
    return kReasonTimeout;
  }
  if (FCanceled) return kReasonCancel;
  if (word != 0) {
    msg = worker->SysErrorMsg();
    // Only the low byte of the worker's result word is kept as the reason.
    return word & 0xFF;
  }
  const uint32_t crc = worker->Crc();
  const int64_t usize = worker->USize();
  const int64_t csize = worker->CSize();

  // Decide from what was written: a header planned from the scan that
  // cannot describe the data is written again.
  const bool needs_zip64 = usize >= kZipMax32 || csize >= kZipMax32;
  // The method chosen from the scanned size must match the data read. Under encryption, an entry
  // scanned as empty must also read as empty and the reverse. Without it, a deflated entry must
  // have data.
  const bool method_ok = FEncrypt ? (size > 0) == (usize > 0)
                                  : method != kZipDeflated || usize > 0;
  if ((needs_zip64 && !zip64_local) || !method_ok) {
    retry = true;
    // size is passed back by reference, so the retry plans its header from the bytes actually
    // read.
    size = usize;
    return kReasonRead;
  }

  // Fill in the local header (it lies wholly in the part it began in). The
  // data of an unsplit archive ends the file; a split archive's data is
  // still to come.
  const int64_t end = entry_offset + static_cast<int64_t>(header.size()) +
                      (fMaxSize == 0 ? csize : 0);
  std::vector<uint8_t> patch;
  // Offset 14 of a local header holds the CRC, then the compressed and uncompressed sizes; AE-2
  // entries keep a CRC of 0.
  ZipPut32(patch, FEncrypt && ae2 ? 0 : crc);
  if (!zip64_local) {
    ZipPut32(patch, static_cast<uint32_t>(csize));
    ZipPut32(patch, static_cast<uint32_t>(usize));
  }
  FStream->Seek(entry_offset + 14, soBeginning);
  if (int r = WriteBytes(patch, msg)) return r;
  if (zip64_local) {
    patch.clear();
    ZipPut64(patch, static_cast<uint64_t>(usize));
    ZipPut64(patch, static_cast<uint64_t>(csize));
    // The zip64 extra, appended first, starts after the fixed header and the name; its 4-byte tag
    // and length come before the uncompressed and compressed sizes.
    FStream->Seek(entry_offset + kZipLocalSize + static_cast<int64_t>(header_name.size()) + 4,
                  soBeginning);
    if (int r = WriteBytes(patch, msg)) return r;
  }
  FStream->Seek(end, soBeginning);

  // Stored data is read again from the source file, usize bytes long; staged data is rewound to
  // its start.
  if (fMaxSize > 0) {
    int64_t length = csize;
    if (!compress_data) {
      try {
        staging.stream = std::make_shared<TExtFileStream>(MakeXlPath(SourceName),
                                                          fmOpenRead | fmShareDenyNone);
      } catch (const std::exception& e) {
        msg = e.what();
        return kReasonOpen;
      }
      length = usize;
    } else {
      staging.stream->Seek(0, soBeginning);
    }
    if (int r = CopySplitData(staging.stream, length, msg)) return r;
  }

  // Ratio is in thousandths of the uncompressed size: 400 of 1000 bytes gives 400. A result of
  // 1000 or more, meaning no saving, or an uncompressed entry gives -1.
  if (Compress && usize > 0) {
    const double r = std::nearbyint(1000.0 * static_cast<double>(csize) / usize);
    Ratio = r >= 1000 ? -1 : static_cast<int>(r);
  } else {
    Ratio = -1;
  }
  auto entry = std::make_unique<TPkHeader>(
      header_name, std::move(blob), 0, time, crc, version, flags,
      // The find data describes a link itself: only then ask for the target's.
      StoredAttr((FindData.dwFileAttributes & kLinkAttribute) != 0
                     ? XlFileGetAttr(MakeXlPath(SourceName), true)
                     : -1,
                 FindData.dwFileAttributes, FResetArchive),
      method, 0, static_cast<uint16_t>(entry_part),
      FEncrypt ? static_cast<uint16_t>(PkExtraCrypt.Mode) : 0, FEncrypt ? aes.Version : 0,
      FEncrypt ? aes.Method : 0, entry_offset, csize, usize);
  // A central header with zip64 values needs version 4.5.
  if (entry->Zip64 && entry->PkVersion < kZipVersionZip64) entry->PkVersion = kZipVersionZip64;
  entry->UnixMode = ZipUnixModeOf(MakeXlPath(SourceName));
  // An entry is listed only once it is fully written, so a failure leaves FileList, and thus the
  // central directory, without it.
  FileList.push_back({FileName, std::move(entry)});
  return 0;
}

// Fills the current part up to fMaxSize, then copies whole parts until the rest fits. With
// fMaxSize 100, position 70 and length 250, it copies 30 bytes here, then 100, then 100, and the
// last 20 into a fourth part.
int TZipWrite::CopySplitData(const std::shared_ptr<TStream>& staging, int64_t length,
                             std::string& msg) {
  const bool speed = !FIsTemp;
  bool timed_out = false;
  const auto copy = [&](TFileAction action, int64_t count) -> int {
    // A cancel is checked before each chunk, so a canceled copy stops at the next part boundary.
    if (FCanceled) return kReasonCancel;
    DoProgress(action, false, -count);
    const int r = CopyStream(staging, FStream, msg, speed, count, timed_out);
    if (timed_out) {
      FBroken = true;
      msg = _("The write did not finish in time");
    }
    return r;
  };
  const int64_t room = fMaxSize - FStream->GetPosition();
  if (length <= room) return copy(acZipCopy, length);
  if (int r = copy(acZipCopy, room)) return r;
  if (int r = NewSegment()) {
    msg = SegmentErrorText();
    return r;
  }
  int64_t remaining = length - room;
  while (remaining > fMaxSize) {
    if (int r = copy(acSegmentCopy, fMaxSize)) return r;
    if (int r = NewSegment()) {
      msg = SegmentErrorText();
      return r;
    }
    remaining -= fMaxSize;
  }
  return copy(acSegmentCopy, remaining);
}

// Removes everything written from (part, offset) on. Within the current part it just truncates.
// Otherwise it deletes the archive file and the parts after part, renames part back to the archive
// name and truncates it there. Any exception marks the archive broken and returns false.
bool TZipWrite::CutBack(int part, int64_t offset) {
  try {
    if (part == FCurSeg && FStream && !FClosed) {
      FStream->SetSize(offset);
      FStream->Seek(offset, soBeginning);
      return true;
    }
    // The entry began in an earlier part: the parts begun for it go, and
    // the part that holds its header becomes the archive file again.
    if (FStream) {
      FStream->Close();
      FStream.reset();
    }
    const std::string xl = MakeXlPath(ZName);
    if (XlDeleteFileIfExists(xl, true) != 0) throw EInOutError("delete");
    for (int p = FCurSeg - 1; p > part; --p) {
      if (XlDeleteFileIfExists(GetZipSegmentName(ZName, p), true) != 0)
        throw EInOutError("delete");
    }
    if (XlMoveFile(GetZipSegmentName(ZName, part), xl) != 0) throw EInOutError("rename");
    FStream = std::make_shared<TZipStream>(xl, fmOpenReadWrite);
    FStream->SetSize(offset);
    FStream->Seek(offset, soBeginning);
    FCurSeg = part;
    // FNumSeg stays at least 1 even when the archive is cut back to part 0.
    FNumSeg = part > 0 ? part : 1;
    FClosed = false;
    return true;
  } catch (const std::exception&) {
    FBroken = true;
    return false;
  }
}

// ---------------------------------------------------------------- folders, streams

void TZipWrite::AddDir(const std::string& DirName) {
  CheckOpen(kAddDirMsg);
  const std::string xl = MakeXlPath(DirName);
  // A folder that does not exist is skipped without error, as is the base folder itself, whose
  // relative name is empty.
  if (!XlDirectoryExists(xl, false)) return;
  const std::string rel = RemovePathDelimiter(RelativeName(AddPathDelimiter(DirName)));
  if (rel.empty()) return;
  bool utf8 = false;
  const std::string stored = ZipEncodeName(rel + "/", utf8);
  uint16_t flags = utf8 ? kZipFlagUtf8 : 0;
  std::vector<uint8_t> blob;
  std::string header_name = stored;
  std::vector<uint8_t> extra;
  TPKExtraEncField aes = PkExtraCrypt;
  // The AES field is only added together with an encrypted name, and then always as version 2 with
  // the stored method.
  aes.Version = 2;
  aes.Method = kZipStored;
  if (FEncNames && EncryptName(stored, blob)) {
    // A folder keeps its trailing '/' so that other tools see a folder.
    header_name = NumberedName(FileList.size() + 1) + "/";
    flags |= kZipFlagEncName;
    aes.AppendTo(extra);
    ZipPut16(extra, kZipEncNameTag);
    ZipPut16(extra, static_cast<uint16_t>(blob.size()));
    extra.insert(extra.end(), blob.begin(), blob.end());
  } else {
    AppendZipUnicodePath(extra, header_name, utf8);
  }
  const uint16_t version = FEncrypt ? kZipVersionAes : kZipVersionDefault;
  // GetDirAge also returns -1 when it has no time, which then falls back to the current time.
  const int32_t dos = GetDirAge(RemovePathDelimiter(xl), true);
  const uint32_t time = dos == -1 ? DosTimeNow() : static_cast<uint32_t>(dos);
  std::vector<uint8_t> header;
  // A folder has no data, so its header is final at once: no worker runs and nothing is patched.
  AppendZipLocalHeader(header, version, flags, kZipStored, time, 0, 0, 0, header_name, extra);
  std::string msg;
  if (CheckSegment(static_cast<int64_t>(header.size()))) {
    if (int r = NewSegment()) {
      FErrorFlag = r == kReasonWrite || r == kReasonLowDisk;
      Fail(kAddDirMsg, ZName, r, SegmentErrorText());
    }
  }
  int64_t offset = 0;
  try {
    offset = FStream->GetPosition();
  } catch (const std::exception& e) {
    FErrorFlag = true;
    Fail(kAddDirMsg, ZName, kReasonWrite, e.what());
  }
  if (WriteBytes(header, msg) != 0) {
    // A header written in part would spoil the next entry.
    CutBack(FCurSeg, offset);
    FErrorFlag = true;
    Fail(kAddDirMsg, ZName, kReasonWrite, msg);
  }
  const bool enc_names = (flags & kZipFlagEncName) != 0;
  auto entry = std::make_unique<TPkHeader>(
      header_name, std::move(blob), 0, time, 0, version, flags,
      StoredAttr(XlFileGetAttr(xl, true), faDirectory, FResetArchive), kZipStored, 0,
      static_cast<uint16_t>(FCurSeg), 0, enc_names ? 2 : 0, 0, offset, 0, 0);
  entry->UnixMode = ZipUnixModeOf(xl);
  FileList.push_back({rel, std::move(entry)});
}

// Removes the last entry only when it is a folder, cutting the archive back to its header, and
// returns its name. Name stays empty when nothing was removed, including when the cut back fails.
void TZipWrite::RemLastDir(std::string& Name) {
  Name.clear();
  if (FileList.empty() || FBroken || FClosed || FDirWritten) return;
  const TPkHeader& last = *FileList.back().Header;
  // Empty files have both sizes 0 too: only a folder entry ends with '/'.
  if (!last.IsDir || last.FName.empty() || last.FName.back() != '/') return;
  if (!CutBack(last.Segment, last.Offset)) return;
  Name = FileList.back().Name;
  FileList.pop_back();
}

void TZipWrite::AddStream(std::unique_ptr<TStream> Source, const std::string& Name,
                          bool Compress) {
  // Stream entries are never encrypted, never get encrypted names and do not check the part size.
  // Their header has no zip64 field, so data above kZip64LocalLimit is refused after writing.
  CheckOpen(kAddStreamMsg);
  std::string msg;
  int64_t offset = -1;
  int reason = 0;
  try {
    // Only the bytes from the stream's current position on count toward the size.
    const int64_t size = Source ? Source->GetSize() - Source->GetPosition() : 0;
    bool utf8 = false;
    const std::string stored = ZipEncodeName(Name, utf8);
    const uint16_t method = size > 0 && Compress ? kZipDeflated : kZipStored;
    uint16_t flags = utf8 ? kZipFlagUtf8 : 0;
    if (method == kZipDeflated) flags |= kZipFlagDeflated;
    const uint32_t time = DosTimeNow();
    std::vector<uint8_t> header;
    std::vector<uint8_t> extra;
    AppendZipUnicodePath(extra, stored, utf8);
    AppendZipLocalHeader(header, kZipVersionDefault, flags, method, time, 0, 0, 0, stored, extra);
    offset = FStream->GetPosition();
    reason = WriteBytes(header, msg);
    if (reason == 0) {
      auto relay = std::make_shared<TProgressRelay>(FOnProgress);
      auto worker = std::make_shared<TZipWriteThread>(
          std::move(Source), TProgressRelay::Handler(relay), FPriority, FBufferSize, !FIsTemp,
          method == kZipDeflated, FStream, nullptr);
      bool timed_out = false;
      const int word = RunOnRunner(worker, [worker] { worker->RunHere(); }, relay, timed_out);
      if (timed_out) {
        FBroken = true;
        msg = _("The write did not finish in time");
        reason = kReasonTimeout;
      } else if (FCanceled) {
        reason = kReasonCancel;
      } else if (word != 0) {
        msg = worker->SysErrorMsg();
        reason = word & 0xFF;
      } else if (worker->USize() > kZip64LocalLimit) {
        msg = _("The data is too large for a stream entry");
        reason = kReasonWrite;
      } else {
        std::vector<uint8_t> patch;
        ZipPut32(patch, worker->Crc());
        ZipPut32(patch, static_cast<uint32_t>(worker->CSize()));
        ZipPut32(patch, static_cast<uint32_t>(worker->USize()));
        // The end is taken before seeking back, so writing continues after the data once the patch
        // is done.
        const int64_t end = FStream->Seek(0, soEnd);
        FStream->Seek(offset + 14, soBeginning);
        reason = WriteBytes(patch, msg);
        FStream->Seek(end, soBeginning);
        if (reason == 0) {
          auto entry = std::make_unique<TPkHeader>(
              stored, std::vector<uint8_t>(), 0, time, worker->Crc(), kZipVersionDefault, flags,
              0, method, 0, static_cast<uint16_t>(FCurSeg), 0, 0, 0, offset, worker->CSize(),
              worker->USize());
          FileList.push_back({Name, std::move(entry)});
        }
      }
    }
  } catch (const std::exception& e) {
    reason = kReasonWrite;
    msg = e.what();
  }
  if (reason == 0) return;
  // After a time-out nothing is cut back, since the worker may still be writing.
  if (!FBroken && offset >= 0 && !CutBack(FCurSeg, offset)) reason = kReasonWrite;
  FErrorFlag = FBroken || reason == kReasonWrite || reason == kReasonLowDisk;
  Fail(kAddStreamMsg, ZName, reason, msg);
}

// Splits Filter at ';' and adds the plain files matching each mask in Directory, without
// recursion, under SubDir. An empty mask, as with an empty Filter or a trailing ';', ends the
// scan. Errors of single files go into ErrList when given and do not stop the scan; Count rises
// once per added file.
void TZipWrite::AddFiles(const std::string& Directory, const std::string& Filter,
                         std::vector<std::string>* ErrList, int& Count,
                         const std::string& SubDir) {
  size_t start = 0;
  while (start <= Filter.size()) {
    const size_t end = std::min(Filter.find(';', start), Filter.size());
    const std::string mask = Filter.substr(start, end - start);
    if (mask.empty()) break;
    TSearchRec rec;
    if (XlFindFirst(CombinePath(Directory, mask), static_cast<int32_t>(faAnyFile), rec) == 0) {
      do {
        // Dot entries and folders are skipped.
        if (!IsNotDotDir(rec.Name) || (rec.Attr & static_cast<int32_t>(faDirectory)) != 0)
          continue;
        try {
          AddFile(CombinePath(Directory, rec.Name), CombinePath(SubDir, rec.Name), true);
          ++Count;
        } catch (const EZipError& e) {
          if (ErrList) ErrList->push_back(e.SysErrorMsg);
        }
      } while (FindNext(rec) == 0);
      FindClose(rec);
    }
    start = end + 1;
  }
}

// ---------------------------------------------------------------- parts

bool TZipWrite::CheckSegment(int64_t Space) const {
  // True only for a split archive whose position plus Space passes fMaxSize: position 90, Space 20
  // and fMaxSize 100 give true.
  return fMaxSize > 0 && FStream && FStream->GetPosition() + Space > fMaxSize;
}

// Returns 0 at once for an unsplit archive. Otherwise it closes the current file, renames it to
// part number FCurSeg and creates a new file under the archive name. A failed close, or low space
// that FOnFullDisk accepts as a reason to stop, closes the archive for good.
int TZipWrite::NewSegment() {
  FSegError = 0;
  if (fMaxSize == 0) return 0;
  const std::string xl = MakeXlPath(ZName);
  if (FStream) {
    const int code = FStream->Close();
    FStream.reset();
    if (code != 0) {
      FSegError = code;
      FClosed = true;
      return kReasonNewPart;
    }
  }
  const uint64_t free_space = GetDiskFree(ExtractFilePath(xl));
  // Free space is compared with one whole part; the handler decides whether too little of it ends
  // writing.
  if (free_space <= static_cast<uint64_t>(fMaxSize) && FOnFullDisk && FOnFullDisk()) {
    FSegError = ERROR_DISK_FULL;
    FClosed = true;
    FNumSeg = FCurSeg;
    return kReasonLowDisk;
  }
  const std::string part = GetZipSegmentName(ZName, FCurSeg);
  int code = XlDeleteFileIfExists(part, true);
  if (code == 0) code = XlMoveFile(xl, part);
  int result = 0;
  if (code == 0) {
    try {
      FStream = std::make_shared<TZipStream>(xl, fmCreate);
      ++FCurSeg;
    } catch (const EExtFileStreamError& e) {
      code = e.ErrorCode;
      // Take the finished part back, so that the archive stays whole.
      XlMoveFile(part, xl);
    }
  }
  if (code != 0) {
    FSegError = code;
    result = kReasonNewPart;
    // When no file is open, the archive name is reopened at its end so writing can go on in the
    // old part; if even that fails, the archive is closed.
    if (!FStream) {
      try {
        FStream = std::make_shared<TZipStream>(xl, fmOpenReadWrite);
        FStream->Seek(0, soEnd);
      } catch (const std::exception&) {
        FClosed = true;
      }
    }
  }
  FNumSeg = FCurSeg;
  return result;
}

// ---------------------------------------------------------------- directory

void TZipWrite::WriteDirectory() {
  // Central headers are gathered in a buffer written out at 64 KiB. A header that would pass
  // fMaxSize first flushes the buffer and starts a new part, so no central header spans parts.
  // DirDisk and DirOffset come from where the first header actually lands, after any part change.
  CheckOpen(kDirEntryMsg);
  TZipEndInfo info;
  bool started = false;
  int64_t pos = 0;
  std::vector<uint8_t> buffer;
  std::string msg;
  const auto flush = [&]() -> bool {
    if (buffer.empty()) return true;
    if (WriteBytes(buffer, msg) != 0) return false;
    buffer.clear();
    return true;
  };
  try {
    pos = FStream->Seek(0, soEnd);
    for (const TEntry& e : FileList) {
      std::vector<uint8_t> rec;
      AppendZipCentralHeader(rec, *e.Header, PkExtraCrypt);
      const int64_t space = static_cast<int64_t>(rec.size());
      if (fMaxSize > 0 && pos + space > fMaxSize) {
        if (!flush()) Fail(kDirEntryMsg, e.Name, kReasonWrite, msg);
        if (NewSegment() != 0) {
          FErrorFlag = true;
          Fail(kDirEntryMsg, e.Name, kReasonWrite, SegmentErrorText());
        }
        pos = 0;
        info.EntriesThisDisk = 0;
      }
      if (!started) {
        // The directory begins where its first header lands.
        started = true;
        info.DirDisk = static_cast<uint32_t>(FCurSeg);
        info.DirOffset = static_cast<uint64_t>(pos);
      }
      buffer.insert(buffer.end(), rec.begin(), rec.end());
      pos += space;
      info.DirSize += rec.size();
      ++info.EntriesThisDisk;
      ++info.TotalEntries;
      if (buffer.size() >= 1 << 16 && !flush()) Fail(kDirEntryMsg, e.Name, kReasonWrite, msg);
    }
    if (!flush()) {
      FErrorFlag = true;
      Fail(kDirEntryMsg, FileList.empty() ? ZName : FileList.back().Name, kReasonWrite, msg);
    }
    // With no entries, the empty directory is placed at the current end.
    if (!started) {
      info.DirDisk = static_cast<uint32_t>(FCurSeg);
      info.DirOffset = static_cast<uint64_t>(pos);
    }
    info.ThisDisk = static_cast<uint32_t>(FCurSeg);
    std::vector<uint8_t> end;
    // pos, now the end of the directory, also helps decide whether zip64 end records are needed.
    AppendZipEndRecords(end, info, ZipNeedsZip64End(info, pos), pos);
    if (WriteBytes(end, msg) != 0) {
      FErrorFlag = true;
      throw EZipError(_("Error writing end record"), msg, 256 + kReasonWrite);
    }
  } catch (const EZipError&) {
    FErrorFlag = true;
    throw;
  } catch (const std::exception& e) {
    FErrorFlag = true;
    throw EZipError(_("Error writing end record"), e.what(), 256 + kReasonWrite);
  }
  // Set only after the end records are written; CheckOpen then refuses further entries and another
  // directory.
  FDirWritten = true;
}

// ---------------------------------------------------------------- verify

void TZipWrite::Verify() {
  // Reads every entry with stored bytes back from the written parts and checks it with a
  // TZipVerifyThread; entries with no stored bytes, such as folders, are skipped.
  if (FBroken || FClosed) Fail(kVerifyMsg, ZName, kReasonTimeout, {});
  const bool speed = !FIsTemp;
  if (FOnVerifyProgress) {
    FOnVerifyProgress(acZipVerify, -static_cast<int64_t>(FileList.size()), speed);
    // While verify progress is reported per entry, the workers' byte progress is switched off.
    FOnProgress = nullptr;
  }
  const auto fail = [&](const std::string& name, int value, const std::string& msg) {
    throw EZipError(Format(_(kVerifyMsg), {name}), msg, value & 0x0FFF);
  };
  for (size_t i = 0; i < FileList.size(); ++i) {
    const TEntry& e = FileList[i];
    const TPkHeader& h = *e.Header;
    if (FOnVerifyProgress) FOnVerifyProgress(acZipVerify, static_cast<int64_t>(i), speed);
    if (h.CSize == 0) continue;
    TZipPart part;
    int partno = h.Segment;
    if (OpenSegment(partno, part) != 0) fail(e.Name, kMissingPart, {});
    std::string msg;
    std::shared_ptr<TStream> source;
    Staging staging;
    try {
      uint8_t local[kZipLocalSize];
      part.Stream->Seek(h.Offset, soBeginning);
      if (part.Stream->Read(local, kZipLocalSize) != kZipLocalSize ||
          ZipGet32(local) != kZipLocalSig) {
        fail(e.Name, crVerify, _("The local header of the entry is missing"));
      }
      // The data offset is computed from the name and extra lengths in the local header itself, at
      // offsets 26 and 28, since they can differ from the central copy.
      const int64_t data = h.Offset + kZipLocalSize + ZipGet16(local + 26) + ZipGet16(local + 28);
      const int64_t part_size = part.Stream->GetSize();
      part.Stream->Seek(data, soBeginning);
      // Data that lies wholly within this part is read in place; otherwise it is gathered across
      // parts first.
      if (data + h.CSize <= part_size) {
        source = part.Stream;
      } else {
        // The data runs on into the following parts: gather it first.
        if (int r = staging.Create(h.USize > kZipStagingLimit, fZipTmpDir, "zip.tmp", msg))
          fail(e.Name, r, msg);
        int64_t have = 0;
        // The first chunk is what remains of this part after the data start; each later part is
        // read whole, up to what is still missing.
        int64_t chunk = std::max<int64_t>(0, part_size - data);
        for (;;) {
          chunk = std::min(chunk, h.CSize - have);
          bool timed_out = false;
          if (int r = CopyStream(part.Stream, staging.stream, msg, speed, chunk, timed_out)) {
            if (timed_out) FBroken = true;
            fail(e.Name, r == (crTimeout & 0xFF) ? crTimeout : crRead, msg);
          }
          have += chunk;
          if (have >= h.CSize) break;
          if (NextSegment(partno, part) != 0) fail(e.Name, kMissingPart, {});
          part.Stream->Seek(0, soBeginning);
          chunk = part.Stream->GetSize();
          // An empty following part is reported as a missing part.
          if (chunk <= 0) fail(e.Name, kMissingPart, {});
        }
        staging.stream->Seek(0, soBeginning);
        source = staging.stream;
      }
    } catch (const EZipError&) {
      throw;
    } catch (const std::exception& ex) {
      fail(e.Name, crVerify, ex.what());
    }
    const bool encrypted = (h.GpFlag & kZipFlagEncrypted) != 0;
    // The shared encryption object is set to the key mode stored for this entry before its worker
    // starts.
    if (encrypted && FEncryption) FEncryption->SetKeyMode(h.EncMode);
    auto relay = std::make_shared<TProgressRelay>(FOnProgress);
    auto worker = std::make_shared<TZipVerifyThread>(
        encrypted ? FEncryption : nullptr, TProgressRelay::Handler(relay), FPriority,
        FBufferSize, speed, h.CompMethod != kZipStored, h.USize, h.CSize, source, h.CRC);
    bool timed_out = false;
    const int word = RunOnRunner(worker, [worker] { worker->RunHere(); }, relay, timed_out);
    if (timed_out) {
      FBroken = true;
      fail(e.Name, crTimeout, _("The verification did not finish in time"));
    }
    if (word != 0) fail(e.Name, word, worker->SysErrorMsg());
    // A cancel ends verification after the current entry without an error.
    if (FCanceled) return;
  }
}

// ---------------------------------------------------------------- files of the set

void TZipWrite::DeleteZipFile() {
  if (FStream) {
    // The stream is closed only when no worker still holds a reference to it, and this writer then
    // drops its own.
    if (FStream.use_count() == 1) FStream->Close();
    FStream.reset();
  }
  FClosed = true;
  const auto check = [](const std::string& name, int code) {
    if (code != 0) {
      throw EZipError(_("Error deleting file") + std::string(": ") + name,
                      FormatSystemErrorText(static_cast<uint32_t>(code)), 294);
    }
  };
  // Deletes parts 0 to FCurSeg-1, then the archive file; the first failure throws with value 294
  // and leaves the remaining files in place.
  for (int i = 0; i < FCurSeg; ++i) {
    const std::string part = GetZipSegmentName(ZName, i);
    check(part, XlDeleteFileIfExists(part, false));
  }
  check(ZName, XlDeleteFileIfExists(MakeXlPath(ZName), false));
}

void TZipWrite::RenameZipFile(const std::string& NewName) {
  if (FStream) {
    if (FStream.use_count() == 1) FStream->Close();
    FStream.reset();
  }
  FClosed = true;
  std::string failed;
  // ZName changes only after the whole set was renamed; a failure names the file that could not be
  // renamed and throws with value 295.
  if (int code = RenameZipPartSet(ZName, NewName, FCurSeg, 0, &failed)) {
    throw EZipError(_("Error renaming file") + std::string(": ") + failed,
                    FormatSystemErrorText(static_cast<uint32_t>(code)), 295);
  }
  ZName = NewName;
}

void TZipWrite::Cancel() {
  // FCanceled is checked after each worker run and before each chunk of a split copy.
  FCanceled = true;
  CancelWorker();
}

}  // namespace sv
