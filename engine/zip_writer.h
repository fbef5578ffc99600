// TZipWrite builds one zip archive: folders and files are added one by one
// (each file's data through a TZipWriteThread), optionally AES-encrypted with
// encrypted names and split into parts of a maximum size; WriteDirectory
// writes the central directory and the end records, Verify reads every entry
// back. Every failure raises EZipError (engine/zip_records.h) with the
// engine's result word ($4000 + $100 + reason) and a message.
//
// Calling order: construct; set TempDir, OnProgress, OnTimeout, OnFullDisk,
// OnVerifyProgress, EncryptNames, ResetArchiveBit, IsTemp; AddDir (and
// RemLastDir when the folder stayed empty) and AddFile for the tree;
// WriteDirectory; optionally Verify. DeleteZipFile discards the archive,
// RenameZipFile moves an archive written under a temporary name.
//
// An entry that fails is cut back (also across the parts of a split
// archive), so the archive stays consistent for the next one. A worker that
// does not end before the time-out query answers true is given up: that
// entry and the whole archive count as failed (ErrorFlag), and the writer
// takes no further entries nor writes a directory.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/zip_archive.h"
#include "foundation/file_search.h"

namespace sv {

class TZipWrite : public TZip {
 public:
  // Creates the archive (EZipError 257 "Error creating ..." when it cannot);
  // entry names of AddFile without a name are relative to BaseDir. With
  // MaxSize > 0 the archive is split into parts of at most MaxSize bytes and
  // begins with the spanning signature.
  TZipWrite(const std::string& ZipName, int BufSize, int KeyMode, const std::string& Password,
            int64_t MaxSize, const std::string& BaseDir);
  TZipWrite(const std::string& ZipName, int BufSize, int KeyMode, const std::string& Password,
            const std::string& BaseDir);
  ~TZipWrite() override;

  void SetOnVerifyProgress(TFileProgressEvent handler) { FOnVerifyProgress = std::move(handler); }
  // Asked before a new part is begun on a volume with no more free space
  // than MaxSize: true stops the archive there (reason 7).
  void SetOnFullDisk(std::function<bool()> handler) { FOnFullDisk = std::move(handler); }
  bool ResetArchiveBit() const { return FResetArchive; }
  void SetResetArchiveBit(bool value) { FResetArchive = value; }
  int64_t MaxSize() const { return fMaxSize; }
  // Takes effect in an encrypted archive only.
  void SetEncryptNames(bool value) { FEncNames = value && FEncrypt; }
  bool EncryptNames() const { return FEncNames; }

  // Adds a file. Overloads without FileName store the source's path
  // relative to the base folder; without find data the source is looked up
  // first (EZipError 270 when missing). Ratio: per mille of the compressed
  // size, -1 when stored, empty or not smaller.
  void AddFile(const std::string& SourceName, bool Compress);
  void AddFile(const std::string& SourceName, int& Ratio, bool Compress);
  void AddFile(const std::string& SourceName, const std::string& FileName, bool Compress);
  void AddFile(const std::string& SourceName, const std::string& FileName, bool Compress,
               int& Ratio);
  void AddFile(const std::string& SourceName, const TWin32FindData& FindData, bool Compress);
  // SourceName is read (a snapshot path, for instance) and stored under the
  // path of FilePath relative to the base folder.
  void AddFileFrom(const std::string& SourceName, const std::string& FilePath, bool Compress,
                   int& Ratio, const TWin32FindData& FindData);
  void AddFile(const std::string& SourceName, const std::string& FileName, bool Compress,
               int& Ratio, const TWin32FindData& FindData);
  // A folder entry ("name/") for an existing folder below the base folder.
  void AddDir(const std::string& DirName);
  // Removes the last entry when it is a folder; Name its display name, else
  // empty.
  void RemLastDir(std::string& Name);
  // An entry from a stream (no encryption, zip64 or splitting); the archive
  // takes the stream.
  void AddStream(std::unique_ptr<TStream> Source, const std::string& Name, bool Compress);
  // Adds the files (not folders) of Directory matching one of the masks of
  // Filter (";"-separated, an empty mask ends the list) as SubDir/name. A
  // failing file puts its message into ErrList and the loop goes on.
  void AddFiles(const std::string& Directory, const std::string& Filter,
                std::vector<std::string>* ErrList, int& Count, const std::string& SubDir);

  // Begins the next part: 0, 7 (stopped on a full volume), 31 (failed).
  int NewSegment();
  // True when the archive is split and Space more bytes do not fit the part.
  bool CheckSegment(int64_t Space) const;

  void WriteDirectory();
  void Verify();
  void DeleteZipFile();
  void RenameZipFile(const std::string& NewName);

  void Cancel();
  void Suspend() { PauseWorker(true); }
  void Resume() { PauseWorker(false); }

 private:
  // One attempt at a file entry; returns 0 or a reason, sets retry when the
  // data did not fit the header planned from the scan.
  int AddFileEntry(const std::string& SourceName, const std::string& FileName, bool Compress,
                   int& Ratio, const TWin32FindData& FindData, int64_t& size, bool& retry,
                   std::string& msg, int64_t& entry_offset, int& entry_part);
  int CopySplitData(const std::shared_ptr<TStream>& staging, int64_t length, std::string& msg);
  // Cuts the archive back to `offset` of part `part`, removing the parts
  // begun after it. False when that failed (the archive is then unusable).
  bool CutBack(int part, int64_t offset);
  // Raises when the writer takes no more entries.
  void CheckOpen(const char* message);
  [[noreturn]] void Fail(const char* message, const std::string& arg, int reason,
                         const std::string& sys_msg);
  int WriteBytes(const std::vector<uint8_t>& bytes, std::string& msg);
  std::string RelativeName(const std::string& path) const;
  // The system text of the last NewSegment failure.
  std::string SegmentErrorText() const;

  TFileProgressEvent FOnVerifyProgress;
  std::function<bool()> FOnFullDisk;
  bool FResetArchive = false;
  std::atomic<bool> FCanceled{false};  // may be set from a progress handler
  int64_t fMaxSize = 0;
  bool FClosed = false;        // the archive file is closed (after reason 7)
  bool FBroken = false;        // a worker was given up or a cut-back failed
  bool FDirWritten = false;
  int FSegError = 0;           // Windows code of the last NewSegment failure
};

}  // namespace sv
