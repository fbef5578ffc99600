// TZipRead opens a zip archive (also a split one, through its last part),
// reads its central directory into the entry list and extracts single
// entries to files, folders or streams, or compares them with files. Each
// extraction or comparison runs in one worker (engine/zip_read_threads.h)
// while the caller waits with the message pump; failures raise EZipError
// (engine/zip_records.h) with the engine's result word.
//
// Archives of other tools are read as well: Info-ZIP (also split with -s),
// 7-Zip (also AES-256, stored or deflated), Python's zipfile. Entry comments
// are skipped; an archive comment is not supported (288).
//
// Safety: every entry name goes through SanitizeZipMemberPath
// (engine/zip_member_path.h): the display names of the list never hold a
// drive, a root or a ".." component, and an entry whose stored name holds
// ".." or a NUL is never extracted. ExtractToFolder checks that the file it
// creates stays inside the target folder. A failed extraction leaves an
// existing destination as it was. Inflating stops at the size the entry
// declares.
//
// Calling order: construct; set TempDir, OnProgress, OnTimeout,
// OnReadDirStatus, IsTemp (InitEncryption when the password is learnt
// later); ReadDirectory; then Extract..., CompareToFile as needed.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/zip_archive.h"

namespace sv {

class TZipRead : public TZip {
 public:
  // Called for each entry while the directory is read: index, display name.
  using TReadDirStatus = std::function<void(int Value, const std::string& s)>;

  // Opens the archive file read-only; EZipError 258 "Error opening ..." when
  // it cannot be opened. An empty password means no decryption.
  TZipRead(const std::string& ZipName, int BufSize, int KeyMode, const std::string& Password);
  ~TZipRead() override;

  void SetOnReadDirStatus(TReadDirStatus handler) { FOnReadDirStatus = std::move(handler); }
  // Offset of the central directory within the part where it starts.
  int64_t DirectoryOffset() const { return bod; }

  void ClearFileList() { TZip::ClearFileList(); }
  // Reads the central directory into the list (emptied first). EZipError
  // "Error reading from ...": 288 no end record (also an archive comment),
  // 296 invalid structure, 260 read error, 267 a name could not be
  // decrypted (wrong password; raised after all entries were read), 290 an
  // unsupported method, 292 a missing part. The entries read before a
  // failure stay in the list.
  void ReadDirectory(const TReadDirStatus& DirStat = nullptr);

  // The display name ('/' separators, sanitised); empty outside the list.
  std::string Filename(int Index) const;
  bool IsEncrypted(int Index) const;
  // The entry's stored name is refused for extraction (".." or NUL);
  // `reason` gets the text. False outside the list.
  bool IsRejected(int Index, std::string* reason = nullptr) const;

  // Extracts an entry into DestFilename (a folder entry creates the
  // folder), then sets its time and attributes (archive bit cleared with
  // ResetArchiveBit). EZipError "Error reading from ...": 260 index outside
  // the list, 267 encrypted without password (before anything is created),
  // 296 a refused name, 256 + the worker's reason, 513 staging file, 292 a
  // missing part; 527 / 518 when the time / attributes cannot be set.
  void ExtractToFile(int Index, const std::string& DestFilename, bool ResetArchiveBit);
  void ExtractToFile(const TPkHeader& PkHeader, const std::string& DestFilename,
                     bool ResetArchiveBit);
  // Extracts an entry below TargetDir under its sanitised name, creating the
  // folders on the way, after the containment check (EZipError 296 with the
  // reason when the name is refused or leads outside). Returns the path.
  std::string ExtractToFolder(int Index, const std::string& TargetDir, bool ResetArchiveBit);

  // Extracts an entry into Dest (kept by the caller; rewound afterwards).
  // Entries in any part and encrypted entries are read as well. False when
  // there is no such entry; EZipError 256 + reason "Error extracting from
  // ..." when the extraction fails.
  bool ExtractToStream(int Index, TStream& Dest);
  // The entry whose display name equals Name (case-insensitive).
  bool ExtractToStream(const std::string& Name, TStream& Dest);

  // Compares an entry with RefFilename. EZipError "Error comparing file
  // from ... to ...": 526 (warning) when the file does not exist, 513 when
  // it cannot be opened, 277 sizes differ, 286 contents differ, 267 no
  // password, 256 + other reasons. ErrorFlag is set for a failed
  // verification (reason 12). Nothing happens outside the list.
  void CompareToFile(int Index, const std::string& RefFilename);
  void CompareToFile(const TPkHeader& PkHeader, const std::string& RefFilename);

  // Cancels the running worker; Suspend and Resume pause it.
  void Cancel();
  void Suspend() { PauseWorker(true); }
  void Resume() { PauseWorker(false); }

 private:
  enum class TJob { Extract, Stream, Compare };
  struct TEntrySource;
  // Locates the entry's data: local header read (in its part), data in one
  // part or gathered from several into a staging stream. 0, or the value
  // raised (4 header, 36 missing part, 257 staging) with `msg`.
  int OpenEntryData(const TPkHeader& h, TEntrySource& src, std::string& msg);
  // Runs a read or compare worker on the entry; the low byte of its result.
  int RunEntryWorker(const TPkHeader& h, TJob job, const std::string& file,
                     const std::shared_ptr<TStream>& stream, std::string& msg);
  // The stored name of an entry decoded, for the sanitiser.
  static std::string DecodedName(const TPkHeader& h);
  // Names of folder entries whose encrypted name is only in their local
  // header (the central directory of such entries has no name field).
  bool DecryptLocalNames(const std::vector<size_t>& entries);

  TReadDirStatus FOnReadDirStatus;
  int64_t bod = 0;
  std::atomic<bool> FCanceled{false};
};

}  // namespace sv
