/*
 * Reads a zip archive, which may be split into parts or use zip64 records. It lists the entries,
 * then extracts or compares them through one worker thread per entry. ReadDirectory fills FileList
 * from the central directory and decrypts names where an encrypted-name field is present; the
 * extract, stream and compare methods index into that list. Each of them validates the entry and
 * then calls RunEntryWorker. That goes through OpenEntryData, which checks the local header
 * against the directory and gathers data spread over parts, and then starts TZipReadThread or
 * TZipCompareThread under RunWorker. Failures are thrown as EZipError with 0x100 plus a reason.
 * Cancel sets FCanceled, which RunEntryWorker reads once the worker returns.
 */
#include "engine/zip_reader.h"

#include <algorithm>
#include <mutex>

#include "engine/aes_encryption.h"
#include "engine/copy_result.h"
#include "engine/staging_stream.h"
#include "engine/zip_member_path.h"
#include "engine/zip_names.h"
#include "engine/zip_read_threads.h"
#include "foundation/error_texts.h"
#include "foundation/file_stream.h"
#include "foundation/format.h"
#include "foundation/long_path.h"
#include "foundation/long_path_files.h"
#include "foundation/path_utils.h"
#include "foundation/process_messages.h"
#include "foundation/translate.h"
#include "foundation/unicode.h"
#include "platform/file_system.h"

namespace sv {

namespace {

// Reasons of the reader (the low byte of the engine's result word).
constexpr int kReasonRead = 4;
constexpr int kReasonName = 11;
constexpr int kReasonSignature = 32;
constexpr int kReasonMethod = 34;
constexpr int kReasonPart = 36;
constexpr int kReasonFormat = 40;
// Values raised as they come (staging file not created).
constexpr int kValueStaging = 0x101;
// A central directory up to this size is read into memory in one piece.
constexpr int64_t kDirectoryInMemory = 64 * 1024 * 1024;

// These format strings stay untranslated here and are passed through _() where they are used.
const char* const kOpenMsg = "Error opening \"%s\"";
const char* const kReadMsg = "Error reading from \"%s\"";
const char* const kExtractMsg = "Error extracting from \"%s\"";
const char* const kCompareMsg = "Error comparing file from \"%s\" to \"%s\"";
const char* const kTimeMsg = "Error setting timestamps of \"%s\"";
const char* const kAttrMsg = "Error setting attributes of \"%s\"";

// The caller's stream behind a gate: a worker writes through it only until
// the gate is closed, so a worker given up after a time-out can never write
// into a stream its caller has freed.
class TStreamGate : public TStream {
 public:
  // The gate holds a plain pointer to the caller's stream; all use of it passes through the mutex.
  explicit TStreamGate(TStream& target) : target_(&target) {}
  // Because Close takes the same mutex, it waits for any call in progress; once it returns, no
  // worker call reaches the target.
  void Close() {
    std::lock_guard<std::mutex> lock(mutex_);
    target_ = nullptr;
  }
  int64_t Read(void* buffer, int64_t count) override {
    std::lock_guard<std::mutex> lock(mutex_);
    return Open().Read(buffer, count);
  }
  int64_t Write(const void* buffer, int64_t count) override {
    std::lock_guard<std::mutex> lock(mutex_);
    return Open().Write(buffer, count);
  }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override {
    std::lock_guard<std::mutex> lock(mutex_);
    return Open().Seek(offset, origin);
  }
  int64_t GetSize() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return Open().GetSize();
  }
  void SetSize(int64_t size) override {
    std::lock_guard<std::mutex> lock(mutex_);
    Open().SetSize(size);
  }

 private:
  TStream& Open() {
    // After Close every call throws EWriteError, so a late worker fails with an exception instead
    // of writing.
    if (!target_) throw EWriteError(_("The extraction was given up"));
    return *target_;
  }
  std::mutex mutex_;
  TStream* target_;
};

}  // namespace

// Where an entry's data is read from: its part, or a staging stream that
// gathered it from several parts.
struct TZipRead::TEntrySource {
  // Keeps the entry's part open while the worker reads from it; data is either that part's stream
  // or a staging stream, and info comes from the local header.
  TZipPart part;
  std::shared_ptr<TStream> data;
  TZipFileInfo info;
};

// The function try block turns any failure of the base constructor into an EZipError carrying the
// open message and the exception text.
TZipRead::TZipRead(const std::string& ZipName, int BufSize, int KeyMode,
                   const std::string& Password) try
    : TZip(ZipName, fmOpenRead | fmShareDenyWrite, BufSize, KeyMode, Password) {
} catch (const std::exception& e) {
  throw EZipError(Format(_(kOpenMsg), {ZipName}), e.what(), 0x100 + 2);
}

TZipRead::~TZipRead() { ClearFileList(); }

std::string TZipRead::DecodedName(const TPkHeader& h) {
  // The UTF-8 flag of the general purpose bits decides how the stored name bytes are decoded.
  return ZipDecodeName(h.FName, (h.GpFlag & kZipFlagUtf8) != 0);
}

// ---------------------------------------------------------------- directory

void TZipRead::ReadDirectory(const TReadDirStatus& DirStat) {
  // The list is cleared first, so entries of an earlier read never mix with this one.
  ClearFileList();
  const auto fail = [&](int reason, const std::string& msg) {
    throw EZipError(Format(_(kReadMsg), {ZName}), msg, 0x100 + reason);
  };
  int64_t size = 0;
  TZipEndInfo info;
  try {
    size = FStream->GetSize();
    // Only the last kZipEndSize bytes are examined, so the end record must close the file.
    if (size < kZipEndSize) fail(kReasonSignature, _("The end record of the archive is missing"));
    uint8_t end[kZipEndSize];
    FStream->Seek(size - kZipEndSize, soBeginning);
    TZipEndRecord rec;
    if (FStream->Read(end, kZipEndSize) != kZipEndSize || !ParseZipEndRecord(end, rec))
      fail(kReasonSignature, _("The end record of the archive is missing"));
    // The zip64 locator sits directly in front of the end record, and it gives the offset of the
    // zip64 end record.
    if (rec.NeedsZip64()) {
      uint8_t loc[kZip64LocatorSize];
      uint8_t end64[kZip64EndSize];
      uint32_t disk = 0, disks = 0;
      uint64_t offset = 0;
      const int64_t loc_pos = size - kZipEndSize - kZip64LocatorSize;
      if (loc_pos < 0) fail(kReasonSignature, _("The zip64 end locator is missing"));
      FStream->Seek(loc_pos, soBeginning);
      if (FStream->Read(loc, kZip64LocatorSize) != kZip64LocatorSize ||
          !ParseZip64Locator(loc, disk, offset, disks))
        fail(kReasonSignature, _("The zip64 end locator is missing"));
      // The zip64 end record must fit in front of the locator, i.e. offset + kZip64EndSize <=
      // loc_pos; this is tested as a subtraction so the unsigned sum cannot overflow.
      if (offset > static_cast<uint64_t>(loc_pos) ||
          static_cast<uint64_t>(loc_pos) - offset < static_cast<uint64_t>(kZip64EndSize))
        fail(kReasonSignature, _("The zip64 end record is missing"));
      FStream->Seek(static_cast<int64_t>(offset), soBeginning);
      if (FStream->Read(end64, kZip64EndSize) != kZip64EndSize || !ParseZip64End(end64, info))
        fail(kReasonSignature, _("The zip64 end record is missing"));
      // Only the low 32 bits of the zip64 entry count are kept, which bounds the directory loop.
      info.TotalEntries &= 0xFFFFFFFF;
    } else {
      info.ThisDisk = rec.ThisDisk;
      info.DirDisk = rec.DirDisk;
      info.EntriesThisDisk = rec.EntriesThisDisk;
      info.TotalEntries = rec.TotalEntries;
      info.DirSize = rec.DirSize;
      info.DirOffset = rec.DirOffset;
      // When the directory lies in this part it must end exactly at the end record: a 1000-byte
      // file with a 100-byte directory needs DirOffset 1000 - kZipEndSize - 100.
      if (info.DirDisk == info.ThisDisk &&
          static_cast<uint64_t>(size - kZipEndSize) - info.DirSize != info.DirOffset)
        fail(kReasonFormat, _("Invalid zip format"));
    }
  } catch (const EZipError&) {
    throw;
  } catch (const std::exception& e) {
    fail(kReasonRead, e.what());
  }
  // The part number must fit 16 bits, the directory cannot lie in a later part, and the offset
  // must fit the signed stream positions.
  if (info.ThisDisk > 0xFFFF || info.DirDisk > info.ThisDisk ||
      info.DirOffset > static_cast<uint64_t>(INT64_MAX))
    fail(kReasonFormat, _("Invalid zip format"));
  // The end record lives in the last part, so its disk number is both the part count and the
  // current part.
  FNumSeg = FCurSeg = static_cast<int>(info.ThisDisk);

  int partno = static_cast<int>(info.DirDisk);
  TZipPart part;
  if (OpenSegment(partno, part) != 0)
    fail(kReasonPart, Format(_("The part \"%s\" is missing"), {GetZipSegmentName(ZName, partno)}));
  bod = static_cast<int64_t>(info.DirOffset);

  int reason = 0;
  std::string msg;
  bool name_failed = false;
  std::vector<size_t> local_names;
  // Reads directory bytes, going on into the next part at the end of one.
  const auto read_dir = [&](void* buffer, size_t count) -> int {
    auto* out = static_cast<uint8_t*>(buffer);
    size_t have = 0;
    while (have < count) {
      const int64_t n = part.Stream->Read(out + have, static_cast<int64_t>(count - have));
      if (n > 0) {
        have += static_cast<size_t>(n);
        continue;
      }
      // A single archive file or an in-memory copy has no next part, so reaching its end means the
      // directory is cut off.
      if (part.IsArchiveFile) {
        msg = _("The directory of the archive is cut off");
        return kReasonRead;
      }
      if (NextSegment(partno, part) != 0) {
        msg = Format(_("The part \"%s\" is missing"), {GetZipSegmentName(ZName, partno)});
        return kReasonPart;
      }
    }
    return 0;
  };
  try {
    part.Stream->Seek(bod, soBeginning);
    // A directory that lies wholly in one part is read in one piece.
    const int64_t part_size = part.Stream->GetSize();
    // Reading in one piece needs the directory to be within kDirectoryInMemory and to lie wholly
    // in this part; the size test subtracts so it cannot overflow.
    if (info.DirSize <= static_cast<uint64_t>(kDirectoryInMemory) && bod <= part_size &&
        static_cast<int64_t>(info.DirSize) <= part_size - bod) {
      std::vector<uint8_t> bytes(static_cast<size_t>(info.DirSize));
      part.Stream->ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
      // Later header reads come from memory; setting IsArchiveFile makes read_dir report a cut-off
      // directory instead of asking for another part.
      part.Stream = std::make_shared<TMemoryStream>(std::move(bytes));
      part.IsArchiveFile = true;  // nothing follows it
    }
    std::vector<uint8_t> name, extra, comment;
    for (uint64_t index = 0; index < info.TotalEntries; ++index) {
      // Pending messages are handled once for each entry, which keeps a long listing responsive.
      ProcessMessages();
      uint8_t fixed[kZipCentralSize];
      if ((reason = read_dir(fixed, kZipCentralSize)) != 0) break;
      TZipCentralFixed rec;
      if (!ParseZipCentralFixed(fixed, rec)) {
        reason = kReasonSignature;
        msg = _("A central directory header is damaged");
        break;
      }
      // Unsupported methods stop the whole read; AES entries carry their real method in the extra
      // field.
      if (rec.Method != kZipStored && rec.Method != kZipDeflated && rec.Method != kZipAesMethod) {
        reason = kReasonMethod;
        msg = Format(_("The compression method %d is not supported"), {static_cast<int>(rec.Method)});
        break;
      }
      name.resize(rec.NameLength);
      extra.resize(rec.ExtraLength);
      comment.resize(rec.CommentLength);
      if ((reason = read_dir(name.data(), name.size())) != 0) break;
      if ((reason = read_dir(extra.data(), extra.size())) != 0) break;
      // Entry comments of other tools are skipped, never taken for the next
      // header.
      if ((reason = read_dir(comment.data(), comment.size())) != 0) break;
      auto h = std::make_unique<TPkHeader>(
          std::string(name.begin(), name.end()), std::vector<uint8_t>(), 0, rec.Time, rec.Crc,
          rec.Version, rec.Flags, static_cast<uint16_t>(rec.ExternalAttr & 0xFFFF), rec.Method,
          static_cast<uint16_t>(kZipCentralSize + rec.NameLength + rec.ExtraLength),
          rec.DiskStart, 0, 0, 0, rec.Offset, rec.CSize, rec.USize);
      bool had_blob = false;
      // The callback runs for an encrypted-name field in the extra data. It decrypts only when the
      // archive has encryption and the entry's flag asks for it; otherwise it only records that
      // the field was present.
      ApplyZipCentralExtra(extra.data(), extra.size(), rec, *h,
                           [&](const uint8_t* data, size_t length) {
                             had_blob = true;
                             if (!FEncryption || (rec.Flags & kZipFlagEncName) == 0) return;
                             // The blob is encrypted in the archive's key mode,
                             // which the AES field before it gives.
                             if (h->EncMode >= 1 && h->EncMode <= 3)
                               FEncryption->SetKeyMode(h->EncMode);
                             std::string plain;
                             // A failed name decryption does not stop the loop; it is reported
                             // once every entry has been read.
                             if (DecryptName(data, length, plain)) h->FName = plain;
                             else name_failed = true;
                           });
      // For entries made on Unix, the upper 16 bits of the external attributes hold the file mode.
      if (rec.VersionMadeBy >> 8 == kZipHostUnix) h->UnixMode = rec.ExternalAttr >> 16;
      h->Update();
      // Update may bring in zip64 sizes and offsets, and values that turn negative as signed
      // numbers are refused.
      if (h->CSize < 0 || h->USize < 0 || h->Offset < 0) {
        reason = kReasonFormat;
        msg = _("The sizes of an entry are invalid");
        break;
      }
      // An encrypted name with no field in the directory is remembered by its list index, to be
      // looked up in the local header afterwards.
      if ((rec.Flags & kZipFlagEncName) != 0 && !had_blob && FEncryption)
        local_names.push_back(FileList.size());
      const std::string display = SanitizeZipMemberPath(DecodedName(*h)).Path;
      // The index handed to the status callbacks is clamped to INT32_MAX.
      const int value = static_cast<int>(std::min<uint64_t>(index, INT32_MAX));
      if (FOnReadDirStatus) FOnReadDirStatus(value, display);
      if (DirStat) DirStat(value, display);
      FileList.push_back(TEntry{display, std::move(h)});
    }
  } catch (const std::exception& e) {
    reason = kReasonRead;
    msg = e.what();
  }
  // The directory part is released before DecryptLocalNames, which opens parts on its own.
  part = TZipPart();
  // Local names are looked up only after a clean directory read; any failure there is reported as
  // a wrong password.
  if (reason == 0 && !local_names.empty() && !DecryptLocalNames(local_names)) name_failed = true;
  if (reason == 0 && name_failed) {
    reason = kReasonName;
    msg = _("A name could not be decrypted: the password is wrong");
  }
  if (reason != 0) fail(reason, msg);
}

// For each listed index, reads the local header and its extra field, sets the key mode from an AES
// field, and decrypts the first encrypted-name field that succeeds. Returns false if any entry
// stayed undone, but goes on with the rest.
bool TZipRead::DecryptLocalNames(const std::vector<size_t>& entries) {
  bool ok = true;
  for (size_t index : entries) {
    TPkHeader& h = *FileList[index].Header;
    bool done = false;
    TZipPart part;
    // Entries that claim a part past the last one are counted as failures without any attempt to
    // open them.
    if (h.Segment <= FCurSeg && OpenSegment(h.Segment, part) == 0) {
      try {
        uint8_t local[kZipLocalSize];
        part.Stream->Seek(h.Offset, soBeginning);
        if (part.Stream->Read(local, kZipLocalSize) == kZipLocalSize &&
            ZipGet32(local) == kZipLocalSig) {
          // Bytes 26 and 28 of a local header hold the name length and the extra field length.
          const uint16_t n = ZipGet16(local + 26);
          const uint16_t m = ZipGet16(local + 28);
          std::vector<uint8_t> extra(m);
          // Skips the name, so the stream stands at the extra field.
          part.Stream->Seek(n, soCurrent);
          if (part.Stream->Read(extra.data(), m) == m) {
            WalkZipExtra(extra.data(), extra.size(),
                         [&](uint16_t tag, const uint8_t* data, size_t size) {
                           std::string plain;
                           // The key mode is taken from the AES field's strength byte; it only
                           // affects the name field if the AES field comes first in the extra
                           // data.
                           if (tag == kZipAesTag && size >= 7 && data[4] >= 1 && data[4] <= 3)
                             FEncryption->SetKeyMode(data[4]);
                           if (tag == kZipEncNameTag && !done && DecryptName(data, size, plain)) {
                             h.FName = plain;
                             done = true;
                           }
                         });
          }
        }
      } catch (const std::exception&) {
        // Any read or decryption exception leaves the entry undone rather than stopping the loop.
        done = false;
      }
    }
    if (!done) {
      ok = false;
      continue;
    }
    // Update reprocesses the header with the decrypted name, and the display name is rebuilt from
    // it.
    h.Update();
    FileList[index].Name = SanitizeZipMemberPath(DecodedName(h)).Path;
  }
  return ok;
}

std::string TZipRead::Filename(int Index) const {
  // An out-of-range index gives an empty name, not an exception.
  if (Index < 0 || static_cast<size_t>(Index) >= FileList.size()) return std::string();
  return FileList[static_cast<size_t>(Index)].Name;
}

bool TZipRead::IsEncrypted(int Index) const {
  if (Index < 0 || static_cast<size_t>(Index) >= FileList.size()) return false;
  return (FileList[static_cast<size_t>(Index)].Header->GpFlag & kZipFlagEncrypted) != 0;
}

// The path check is redone from the header each time, so the reason matches the current name.
bool TZipRead::IsRejected(int Index, std::string* reason) const {
  if (Index < 0 || static_cast<size_t>(Index) >= FileList.size()) return false;
  const TZipMemberPath p =
      SanitizeZipMemberPath(DecodedName(*FileList[static_cast<size_t>(Index)].Header));
  if (reason) *reason = p.Reason;
  return p.Rejected;
}

// ---------------------------------------------------------------- entry data

int TZipRead::OpenEntryData(const TPkHeader& h, TEntrySource& src, std::string& msg) {
  // Returns 0 with src.data ready, or a reason with msg set. On success src.info holds the local
  // header's values, which must agree with the directory.
  int partno = h.Segment;
  // Parts after FCurSeg do not exist, so they are reported missing without trying to open them.
  if (partno > FCurSeg || OpenSegment(partno, src.part) != 0) {
    msg = Format(_("The part \"%s\" is missing"), {GetZipSegmentName(ZName, partno)});
    return kReasonPart;
  }
  // Temporary archives are read without the speed limit.
  const bool speed = !FIsTemp;
  try {
    TStream& s = *src.part.Stream;
    s.Seek(h.Offset, soBeginning);
    if (!ReadZipLocalHeader(s, src.info)) {
      msg = _("The local header of the entry cannot be read");
      return kReasonRead;
    }
    // With a data descriptor the local header carries no usable sizes or CRC, so the directory's
    // values are taken.
    if ((src.info.Flag & kZipFlagDescriptor) != 0) {
      src.info.Crc = h.CRC;
      src.info.CSize = h.CSize;
      src.info.USize = h.USize;
    } else if (src.info.CSize != h.CSize || src.info.USize != h.USize || src.info.Crc != h.CRC) {
      // What the listing promised is what may come out: an entry whose
      // local header tells another story is refused.
      msg = _("The local header of the entry does not match the directory");
      return kReasonRead;
    }
    if (src.info.CSize < 0 || src.info.USize < 0) {
      msg = _("The sizes of the entry are invalid");
      return kReasonRead;
    }
    // The entry's data starts right after the local header that has just been read.
    const int64_t data = s.GetPosition();
    const int64_t part_size = s.GetSize();
    // Data that fits in what is left of this part, or that sits in a single archive file, is read
    // straight from the part.
    if (src.part.IsArchiveFile || src.info.CSize <= part_size - data) {
      src.data = src.part.Stream;
      return 0;
    }
    // The data runs on into the following parts: gather it first. The
    // staging holds compressed data, so its size decides.
    auto holder = std::make_shared<TStagingStream>();
    // The staging holds compressed data, so CSize is compared with kMemoryStagingLimit; a failure
    // to create it is raised as kValueStaging.
    if (holder->Create(src.info.CSize > kMemoryStagingLimit, fZipTmpDir, "zip.tmp", msg) != 0)
      return kValueStaging;
    // The aliasing shared_ptr points at the staging stream while keeping its holder alive.
    std::shared_ptr<TStream> staging(holder, &holder->Stream());
    int64_t have = 0;
    int64_t chunk = std::max<int64_t>(0, part_size - data);
    for (;;) {
      // Each chunk is clamped to what is still missing: with CSize 500 and 300 bytes left in the
      // first part, the next part supplies only 200.
      chunk = std::min(chunk, src.info.CSize - have);
      bool timed_out = false;
      if (int r = CopyStream(src.part.Stream, staging, msg, speed, chunk, timed_out)) return r;
      have += chunk;
      if (have >= src.info.CSize) break;
      if (src.part.IsArchiveFile) {
        msg = _("The data of the entry is cut off");
        return kReasonRead;
      }
      if (NextSegment(partno, src.part) != 0) {
        msg = Format(_("The part \"%s\" is missing"), {GetZipSegmentName(ZName, partno)});
        return kReasonPart;
      }
      // Data continues at the very start of the next part.
      src.part.Stream->Seek(0, soBeginning);
      chunk = src.part.Stream->GetSize();
      // An empty part that is not the last would add nothing to the gathered data, so it is
      // refused.
      if (chunk <= 0 && !src.part.IsArchiveFile) {
        msg = Format(_("The part \"%s\" is empty"), {GetZipSegmentName(ZName, partno)});
        return kReasonPart;
      }
    }
    // The staging is rewound so the worker reads the gathered data from its start.
    staging->Seek(0, soBeginning);
    src.data = staging;
  } catch (const std::exception& e) {
    msg = e.what();
    return kReasonRead;
  }
  return 0;
}

// Returns 0 or a reason byte, with msg set. The worker runs with shared references to its streams
// and to the encryption object.
int TZipRead::RunEntryWorker(const TPkHeader& h, TJob job, const std::string& file,
                             const std::shared_ptr<TStream>& stream, std::string& msg) {
  TEntrySource src;
  if (int value = OpenEntryData(h, src, msg)) return value;
  const bool encrypted = (src.info.Flag & kZipFlagEncrypted) != 0;
  // Encryption is handed over only when the local header marks the entry as encrypted.
  auto encryption = encrypted ? FEncryption : nullptr;
  // The relay is shared with RunWorker, which passes the worker's progress on to FOnProgress.
  auto relay = std::make_shared<TProgressRelay>(FOnProgress);
  std::shared_ptr<TZipReadThread> worker;
  const bool speed = !FIsTemp;
  switch (job) {
    case TJob::Extract:
      worker = std::make_shared<TZipReadThread>(src.data, TProgressRelay::Handler(relay),
                                                FPriority, FBufferSize, speed, src.info,
                                                encryption, file);
      break;
    case TJob::Stream:
      worker = std::make_shared<TZipReadThread>(src.data, TProgressRelay::Handler(relay),
                                                FPriority, FBufferSize, speed, src.info,
                                                encryption, stream);
      break;
    case TJob::Compare:
      worker = std::make_shared<TZipCompareThread>(src.data, TProgressRelay::Handler(relay),
                                                   FPriority, FBufferSize, speed, src.info,
                                                   encryption, stream);
      break;
  }
  worker->SetTempDir(fZipTmpDir);
  bool timed_out = false;
  // RunWorker waits for the worker; on a time-out the worker's shared references keep its streams
  // and the encryption object alive.
  const int word = RunWorker(worker, relay, timed_out);
  if (timed_out) {
    msg = _("The worker did not finish in time");
    // After a time-out only the low byte of the word is returned; the worker's message is not
    // read.
    return word & 0xFF;
  }
  msg = worker->SysErrorMsg();
  // After Cancel, any non-zero result is reported as user break, whatever the worker's own code
  // was.
  const int reason = FCanceled && word != 0 ? crUserBreak & 0xFF : word & 0xFF;
  if (reason == (crUserBreak & 0xFF) && msg.empty()) msg = _("Terminated by user");
  return reason;
}

// ---------------------------------------------------------------- extraction

void TZipRead::ExtractToFile(int Index, const std::string& DestFilename, bool ResetArchiveBit) {
  // An empty list returns silently, while an out-of-range index on a filled list throws.
  if (FileList.empty()) return;
  if (Index < 0 || static_cast<size_t>(Index) >= FileList.size()) {
    FErrorFlag = false;
    throw EZipError(Format(_(kReadMsg), {ZName}), _("No such entry"), 0x100 + kReasonRead);
  }
  ExtractToFile(*FileList[static_cast<size_t>(Index)].Header, DestFilename, ResetArchiveBit);
}

void TZipRead::ExtractToFile(const TPkHeader& PkHeader, const std::string& DestFilename,
                             bool ResetArchiveBit) {
  const auto fail = [&](int value, const std::string& msg) {
    FErrorFlag = value == 5 || value == 7;
    throw EZipError(Format(_(kReadMsg), {ZName}), msg, 0x100 + value);
  };
  FCanceled = false;
  // The name is checked before any folder or file is touched.
  const TZipMemberPath member = SanitizeZipMemberPath(DecodedName(PkHeader));
  if (member.Rejected) fail(kReasonFormat, member.Reason);
  if ((PkHeader.GpFlag & kZipFlagEncrypted) != 0 && !FEncryption)
    fail(crDecrypt & 0xFF, _("The entry is encrypted, but no password was given"));
  const std::string dest = MakeXlPath(DestFilename);
  // A directory entry only creates its folders: no worker runs, and no time or attributes are set.
  if (PkHeader.IsDir) {
    if (!XlForceDirectories(dest)) fail(kValueStaging, LastSystemErrorText());
    return;
  }
  std::string msg;
  if (int value = RunEntryWorker(PkHeader, TJob::Extract, dest, nullptr, msg)) fail(value, msg);
  // The timestamp is set only after the data was written, and a failure is reported under its own
  // message and code.
  if (int code = XlSetFileDosTime(dest, static_cast<int32_t>(PkHeader.TimeStamp), true)) {
    FErrorFlag = false;
    throw EZipError(Format(_(kTimeMsg), {DestFilename}),
                    FormatSystemErrorText(static_cast<uint32_t>(code)), 0x20F);
  }
  // The permission bits of an entry made on Unix first (never set-user or
  // set-group ids), then the attributes, which may take write bits away.
  if ((PkHeader.UnixMode & 0170000) == 0100000 && (PkHeader.UnixMode & 0777) != 0) {
    if (int code = FileSystem::Current().Chmod(dest, PkHeader.UnixMode & 01777)) {
      FErrorFlag = false;
      throw EZipError(Format(_(kAttrMsg), {DestFilename}),
                      FormatSystemErrorText(static_cast<uint32_t>(code)), 0x206);
    }
  }
  // Bit 0x20 of the attributes is cleared when the caller asks for it.
  uint32_t attr = PkHeader.Attr;
  if (ResetArchiveBit) attr &= ~0x20u;
  if (int code = XlFileSetAttr(dest, attr, false)) {
    FErrorFlag = false;
    throw EZipError(Format(_(kAttrMsg), {DestFilename}),
                    FormatSystemErrorText(static_cast<uint32_t>(code)), 0x206);
  }
}

// Builds the target path inside TargetDir, extracts the entry there, and returns the path.
std::string TZipRead::ExtractToFolder(int Index, const std::string& TargetDir,
                                      bool ResetArchiveBit) {
  if (Index < 0 || static_cast<size_t>(Index) >= FileList.size()) {
    FErrorFlag = false;
    throw EZipError(Format(_(kReadMsg), {ZName}), _("No such entry"), 0x100 + kReasonRead);
  }
  const TPkHeader& h = *FileList[static_cast<size_t>(Index)].Header;
  if ((h.GpFlag & kZipFlagEncrypted) != 0 && !FEncryption) {
    FErrorFlag = false;
    throw EZipError(Format(_(kReadMsg), {ZName}),
                    _("The entry is encrypted, but no password was given"), 0x100 + 11);
  }
  std::string path, msg;
  // The containment check comes before any folder or file is created.
  if (ZipMemberTarget(TargetDir, DecodedName(h), true, path, msg) != 0) {
    FErrorFlag = false;
    throw EZipError(Format(_(kReadMsg), {ZName}), msg, 0x100 + kReasonFormat);
  }
  ExtractToFile(h, path, ResetArchiveBit);
  return path;
}

// Returns false for an unknown index and true for a directory entry, which writes nothing.
bool TZipRead::ExtractToStream(int Index, TStream& Dest) {
  if (Index < 0 || static_cast<size_t>(Index) >= FileList.size()) return false;
  const TPkHeader& h = *FileList[static_cast<size_t>(Index)].Header;
  FCanceled = false;
  const auto fail = [&](int value, const std::string& msg) {
    throw EZipError(Format(_(kExtractMsg), {ZName}), msg, 0x100 + value);
  };
  if ((h.GpFlag & kZipFlagEncrypted) != 0 && !FEncryption)
    fail(crDecrypt & 0xFF, _("The entry is encrypted, but no password was given"));
  if (h.IsDir) return true;
  // The worker writes through the gate, never into Dest directly.
  auto gate = std::make_shared<TStreamGate>(Dest);
  std::string msg;
  const int value = RunEntryWorker(h, TJob::Stream, std::string(), gate, msg);
  // The gate is closed after the run on every outcome, before any error is thrown, so a worker
  // still running cannot reach Dest.
  gate->Close();
  if (value != 0) fail(value, msg);
  // On success Dest is rewound to its start.
  Dest.Seek(0, soBeginning);
  return true;
}

// Names are compared without regard to case, and the first match wins; false when no entry
// matches.
bool TZipRead::ExtractToStream(const std::string& Name, TStream& Dest) {
  for (size_t i = 0; i < FileList.size(); ++i) {
    if (SameText(FileList[i].Name, Name)) return ExtractToStream(static_cast<int>(i), Dest);
  }
  return false;
}

// ---------------------------------------------------------------- comparison

void TZipRead::CompareToFile(int Index, const std::string& RefFilename) {
  // An out-of-range index returns silently, without an error.
  if (Index < 0 || static_cast<size_t>(Index) >= FileList.size()) return;
  const TPkHeader& h = *FileList[static_cast<size_t>(Index)].Header;
  if ((h.GpFlag & kZipFlagEncrypted) != 0 && !FEncryption) {
    FErrorFlag = false;
    throw EZipError(Format(_(kCompareMsg), {ZName, ExtractFileName(RefFilename)}),
                    _("The entry is encrypted, but no password was given"), 0x100 + 11);
  }
  CompareToFile(h, RefFilename);
}

void TZipRead::CompareToFile(const TPkHeader& PkHeader, const std::string& RefFilename) {
  const auto fail = [&](int value, const std::string& msg) {
    FErrorFlag = value == 12;
    throw EZipError(Format(_(kCompareMsg), {ZName, ExtractFileName(RefFilename)}), msg,
                    0x100 + value);
  };
  FCanceled = false;
  if ((PkHeader.GpFlag & kZipFlagEncrypted) != 0 && !FEncryption)
    fail(crDecrypt & 0xFF, _("The entry is encrypted, but no password was given"));
  const std::string ref = MakeXlPath(RefFilename);
  FileStat st;
  // The reference must exist even for directory entries, which are not compared any further.
  if (FileSystem::Current().Stat(ref, false, &st) != 0)
    fail(crNotFound, _("The file to compare with does not exist"));
  if (PkHeader.IsDir) return;
  std::shared_ptr<TStream> stream;
  try {
    // The reader opens the reference itself and hands the stream to the worker through the stream
    // constructor.
    stream = std::make_shared<TExtFileStream>(ref, fmOpenRead | fmShareDenyNone);
  } catch (const std::exception& e) {
    fail(kValueStaging, e.what());
  }
  std::string msg;
  if (int value = RunEntryWorker(PkHeader, TJob::Compare, std::string(), stream, msg))
    fail(value, msg);
}

// The flag is set before the worker is stopped, so RunEntryWorker reports the outcome as user
// break.
void TZipRead::Cancel() {
  FCanceled = true;
  CancelWorker();
}

}  // namespace sv
