// The verify run over zip-archive backups: one archive per backed-up
// folder (mode 1) or one archive for the whole backup (mode 2).
#include <algorithm>

#include "backup/run/dest_folders.h"
#include "engine/aes_encryption.h"
#include "engine/copy_result.h"
#include "engine/zip_names.h"
#include "engine/zip_reader.h"
#include "foundation/destinations.h"
#include "foundation/error_texts.h"
#include "foundation/file_attributes.h"
#include "foundation/file_search.h"
#include "foundation/format.h"
#include "foundation/long_path_files.h"
#include "foundation/path_utils.h"
#include "foundation/settings_location.h"
#include "foundation/shared_texts.h"
#include "foundation/translate.h"
#include "foundation/unicode.h"
#include "foundation/wildcards.h"
#include "tools/tool_task_common.h"
#include "tools/verify_engine.h"

namespace sv {

namespace {

// Error code given to GetCopyErrorText when the reference file for a zip entry does not exist.
constexpr int kCodeNotFoundZip = 0x420C;
// Error class for zip failures. Its low byte is left free for a reason code: OpenArchive ORs it
// onto reader codes, CheckZipArchivePassword ORs 0x0B onto it, and other exceptions use it
// unchanged.
constexpr int kCodeZipError = 0x4100;
// Reason code compared with the low byte (code & 0xFF) of EZipError codes. 0x0B at the password
// prompt below is this same value.
constexpr int kReasonWrongPassword = 11;

// The archive names of a folder matching the mask, in name order.
std::vector<std::string> MatchingArchives(const std::string& folder, const std::string& mask) {
  // Besides matching the mask, a name must end in .zip and must not be the time-stamp file.
  // Sorting makes the walk order, and the first archive picked for a wildcard mask, independent of
  // search order.
  std::vector<std::string> out;
  TSearchRec rec;
  // Directories are excluded from the search attributes and checked again on each record, so only
  // plain files are kept.
  for (int r = FindFirst(folder + mask, faAnyFile & ~faDirectory, rec); r == 0; r = FindNext(rec)) {
    if ((rec.Attr & faDirectory) || !HasExt(rec.Name, ".zip") || rec.Name == kTimeStampFile) continue;
    out.push_back(rec.Name);
  }
  FindClose(rec);
  std::sort(out.begin(), out.end());
  return out;
}

// Names of the direct subfolders, sorted, leaving out symbolic links so the recursive walks do not
// follow them.
std::vector<std::string> SubFolders(const std::string& folder) {
  std::vector<std::string> out;
  TSearchRec rec;
  for (int r = FindFirst(folder + "*", faDirectory, rec); r == 0; r = FindNext(rec))
    if ((rec.Attr & faDirectory) && !(rec.Attr & faSymLink)) out.push_back(rec.Name);
  FindClose(rec);
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

// Results: 3 when no archive is found, 1 when reading can go ahead, 2 when an encrypted directory
// has no password. It also stores the archive's key mode in key_mode_, clamped to at least 0. The
// password comes from crypt_pwd_ if already set, then the task's default, then a prompt.
int TVerifyEngine::CheckZipArchivePassword(const std::string& folder, const std::string& archive) {
  const std::string path = folder + archive;
  std::string first = path;
  // A wildcard archive name is probed through its first matching archive in sorted order. For
  // "backup*.zip" with part1 and part2 present, only part1 is checked.
  if (archive.find_first_of("*?") != std::string::npos) {
    const std::vector<std::string> names = MatchingArchives(folder, archive);
    if (names.empty()) return 3;
    first = folder + names.front();
  }
  if (!XlFileExists(first)) return 3;
  int key_mode = 0;
  if (!IsEncryptedZip(first, key_mode)) {
    key_mode_ = std::max(0, key_mode);
    return 1;
  }
  key_mode_ = std::max(0, key_mode);
  // An already-known password is reused without probing whether it fits this archive.
  if (!crypt_pwd_.empty()) return 1;
  if (!task_.DefPwd.empty()) {
    crypt_pwd_ = task_.DefPwd;
    return 1;
  }
  std::string pwd;
  const std::string text = Format(
      _("The zip archive \"%s\" \r\nhas encrypted filenames and\r\nrequires a password to read the directory!"),
      {archive});
  if (ctx_.AskPassword(Caption, text, false, pwd) == paOK) {
    crypt_pwd_ = pwd;
    return 1;
  }
  // Not silently passed over: the archive was not verified.
  ++Errors;
  // A refused prompt counts as an error and is logged with the wrong-password reason, so the
  // skipped archive shows up in the result.
  ctx_.Log.WriteErrorToLog(1, "V", GetCopyErrorText(kCodeZipError | 0x0B, archive) + " (D)");
  return 2;
}

// Returns a reader whose directory has been read, or nullptr. Every failure except a user break is
// counted in Errors and logged. workers_.Zip points at the reader only while the directory is
// being read and is cleared on both exits.
std::unique_ptr<TZipRead> TVerifyEngine::OpenArchive(const std::string& archive,
                                                     const std::string& shown) {
  std::unique_ptr<TZipRead> zip;
  int code = 0;
  std::string detail;
  try {
    zip = std::make_unique<TZipRead>(archive, BufferSize, key_mode_, crypt_pwd_);
    zip->SetTempDir(GetWorkTempDir());
    // Asked on this thread while the reader waits for a worker: a stop
    // (a signal in a headless run) cancels the entry in hand.
    zip->SetOnTimeout([this, z = zip.get()] {
      if (Stopped()) z->Cancel();
      return false;
    });
    workers_.Zip = zip.get();
    // Repeats the directory read after each accepted password prompt. Any other error, a stop, a
    // fixed task password, or a cancelled prompt leaves through the outer handlers.
    while (true) {
      try {
        ctx_.Ui().SetPrompt(_("is being read"), shown);
        zip->ReadDirectory();
        break;
      } catch (const EZipError& e) {
        // `throw;` rethrows the same EZipError to the outer catch, which logs its code.
        if ((e.ZipError & 0xFF) != kReasonWrongPassword || Stopped()) throw;
        const bool fixed = !task_.DefPwd.empty();
        // The rejected password is dropped before either branch, so a later archive does not reuse
        // it.
        crypt_pwd_.clear();
        if (fixed) throw;  // a wrong fixed password is reported, not asked again
        std::string pwd;
        const std::string text =
            Format(_("The password entered for\r\n%s\r\nis invalid! Please try again!"), {shown});
        if (ctx_.AskPassword(Caption, text, false, pwd) != paOK) throw;
        crypt_pwd_ = pwd;
        // A key mode stored from the archive wins. Only when it is 0 is the mode derived from the
        // new password.
        zip->InitEncryption(crypt_pwd_, key_mode_ > 0 ? key_mode_ : KeyModeOfPassword(pwd));
      }
    }
    workers_.Zip = nullptr;
    return zip;
  } catch (const EZipError& e) {
    code = e.ZipError;
    detail = e.SysErrorMsg.empty() ? e.what() : e.SysErrorMsg;
  } catch (const std::exception& e) {
    code = kCodeZipError;
    detail = e.what();
  }
  workers_.Zip = nullptr;
  // A user break is neither counted nor logged; the caller just sees nullptr.
  if ((code & 0xFF) == crUserBreak) return nullptr;
  ++Errors;
  ctx_.Log.WriteErrorToLog(1, "V", GetCopyErrorText(code | kCodeZipError, shown) + " (D)", detail,
                           std::string());
  return nullptr;
}

// Counts the entries that the per-folder verify would check, across every matching archive in B/P
// and, recursively, its subfolders. An archive that cannot be opened adds nothing and is not
// reported.
int TVerifyEngine::CountZipArchiveFiles(const std::string& B, const std::string& Z,
                                        const std::string& P) {
  int count = 0;
  const std::string folder = AddPathDelimiter(B) + P;
  for (const std::string& name : MatchingArchives(folder, Z)) {
    try {
      TZipRead zip(folder + name, BufferSize, key_mode_, crypt_pwd_);
      try {
        zip.ReadDirectory();
      } catch (const EZipError&) {
        // Entries read before the failure still count.
      }
      for (const auto& entry : zip.Directory()) {
        const TPkHeader& h = *entry.Header;
        // Only entries at the archive root count. This is the same test VerifyZipArchivesPerDir
        // applies, so the total matches its work.
        if (h.IsDir || entry.Name.find('/') != std::string::npos || entry.Name == kTimeStampFile) continue;
        if (PassesFilters(entry.Name, std::string(), DosTimeToUnixTime(h.TimeStamp))) ++count;
      }
    } catch (const std::exception&) {
    }
  }
  for (const std::string& d : SubFolders(folder)) {
    if (XlIsReparsePoint(folder + d)) continue;
    count += CountZipArchiveFiles(B, Z, P + d + "/");
  }
  return count;
}

// single picks log level 1 (one archive) or 6 (per folder). empty_shortcut treats an entry with
// compressed size 0 as verified without comparing it. The caller has already counted the entry in
// Verified.
void TVerifyEngine::VerifyZipEntry(TZipRead& zip, int index, const std::string& reference,
                                   const std::string& rel, bool single, bool empty_shortcut) {
  const TPkHeader& h = *zip.Directory()[index].Header;
  const int level = single ? 1 : 6;
  if (!XlFileExists(reference)) {
    ++NotFound;
    ctx_.Log.WriteErrorToLog(level, "V", GetCopyErrorText(kCodeNotFoundZip, rel) + " (N)");
    ctx_.Log.WriteToLog(2, "      => " + _("Reference file not found: ") + reference);
    UpdateProgress(_("not verified - reference file not found"), rel);
    return;
  }
  int code = 0;
  std::string detail;
  // With the shortcut, code stays 0, so an empty entry goes straight to the "Verified" branch.
  if (!(empty_shortcut && h.CSize == 0)) {
    bool invalid = false;
    while (true) {
      // Asks for a password when the entry is encrypted and none is known, or after the last one
      // failed (invalid).
      if (zip.IsEncrypted(index) && (crypt_pwd_.empty() || invalid)) {
        const int answer = EnsurePassword(rel, invalid);
        // Any nonzero answer skips this entry only. answer == 1 selects how ReportSkipped reports
        // it.
        if (answer != 0) {
          ReportSkipped(rel, answer == 1);
          UpdateProgress(_("was skipped"), rel);
          ctx_.Ui().SetStepProgress(0);
          return;
        }
        if (!crypt_pwd_.empty())
          zip.InitEncryption(crypt_pwd_, h.EncMode > 0 ? h.EncMode : KeyModeOfPassword(crypt_pwd_));
      }
      ctx_.Ui().SetPrompt(_("is being verified"), rel + " (" + FormatSizeText(h.USize) + ")");
      code = 0;
      // A stop checked just before comparing ends the loop as a user break, which is later shown
      // without an error.
      if (Stopped()) {
        code = crUserBreak;
        break;
      }
      workers_.Zip = &zip;
      try {
        zip.CompareToFile(index, reference);
      } catch (const EZipError& e) {
        code = e.ZipError;
        detail = e.SysErrorMsg;
      } catch (const std::exception& e) {
        code = kCodeZipError;
        detail = e.what();
      }
      workers_.Zip = nullptr;
      // A wrong password on an encrypted entry clears crypt_pwd_. Without a task default, the loop
      // goes round once more and prompts with invalid set.
      if ((code & 0xFF) == kReasonWrongPassword && zip.IsEncrypted(index)) {
        crypt_pwd_.clear();
        if (!task_.DefPwd.empty()) break;  // a wrong fixed password: an error, no prompt
        invalid = true;
        continue;
      }
      break;
    }
  }
  if (code == 0) {
    ctx_.Ui().SetStepProgress(100);
    ctx_.Log.WriteToLog(2, "      " + _("Verified: ") + rel + " (" + FormatSizeText(h.USize) + ")");
    ctx_.Log.WriteToLog(3, "      => " + _("Reference file: ") + reference);
    UpdateProgress(_("was verified"), rel);
  } else if ((code & 0xFF) == crUserBreak) {
    UpdateProgress(std::string(), rel);
  } else {
    ++Errors;
    ctx_.Log.WriteErrorToLog(level, "V", GetCopyErrorText(code, rel), detail, std::string());
    ctx_.Log.WriteToLog(2, "      => " + _("Difference to reference file: ") + reference + " (D)");
    UpdateProgress(_("verification failed"), rel);
  }
}

// B is the backup root, Z the archive mask, P the relative folder (empty or ending in "/"), and R
// the reference root. Each archive in B/P is compared with the files in R/P of the same name.
void TVerifyEngine::VerifyZipArchivesPerDir(const std::string& B, const std::string& Z,
                                            const std::string& P, const std::string& R) {
  if (Stopped()) return;
  const std::string folder = AddPathDelimiter(B) + P;
  const std::string ref_folder = AddPathDelimiter(R) + P;
  ctx_.Ui().SetPrompt(_("is being scanned:"), folder);
  // Junction or link folders below the root are not walked.
  if (!P.empty() && XlIsReparsePoint(RemovePathDelimiter(folder))) return;
  for (const std::string& name : MatchingArchives(folder, Z)) {
    if (Stopped()) return;
    std::unique_ptr<TZipRead> zip = OpenArchive(folder + name, P + name);
    // An unreadable archive ends the walk below this folder.
    if (!zip) return;
    const int n = static_cast<int>(zip->Directory().size());
    for (int i = 0; i < n && !Stopped(); ++i) {
      const auto& entry = zip->Directory()[i];
      const TPkHeader& h = *entry.Header;
      if (h.IsDir || entry.Name.find('/') != std::string::npos || entry.Name == kTimeStampFile) continue;
      if (!PassesFilters(entry.Name, std::string(), DosTimeToUnixTime(h.TimeStamp))) continue;
      // Counted before comparing, so Verified includes entries that then fail, are skipped, or
      // lack a reference.
      ++Verified;
      VerifyZipEntry(*zip, i, ref_folder + entry.Name, P + entry.Name, false, true);
    }
  }
  for (const std::string& d : SubFolders(folder)) {
    if (Stopped()) return;
    // Subfolders matching the backup-folder or sync-folder masks are not descended into.
    if ((!BakDirMask().empty() && MatchesMask(d, BakDirMask())) ||
        (!SyncDirMask().empty() && MatchesMask(d, SyncDirMask())))
      continue;
    VerifyZipArchivesPerDir(B, Z, P + d + "/", R);
  }
}

void TVerifyEngine::VerifySingleZipArchive(const std::string& F, const std::string& A,
                                           const std::string& R) {
  // Clears decryption_ before the archive is checked.
  decryption_.reset();
  // Goes on only when a readable archive is ready. A missing archive (3) or a refused password (2)
  // ends here.
  if (CheckZipArchivePassword(F, A) != 1) return;
  std::unique_ptr<TZipRead> zip = OpenArchive(F + A, A);
  if (!zip) return;
  const auto& dir = zip->Directory();
  // TotalFiles counts every file entry, including those the filters later drop.
  TotalFiles = static_cast<int>(std::count_if(dir.begin(), dir.end(),
                                              [](const auto& e) { return !e.Header->IsDir; }));
  Verified = NotFound = 0;
  for (int i = 0; i < static_cast<int>(dir.size()) && !Stopped(); ++i) {
    const auto& entry = dir[i];
    const TPkHeader& h = *entry.Header;
    if (h.IsDir) continue;
    // Filters see only the file name part, while the reference path keeps the entry's inner
    // folders. Entry "docs/a.txt" is filtered as "a.txt" and compared with R + "docs/a.txt".
    if (!PassesFilters(ExtractFileName(entry.Name), std::string(), DosTimeToUnixTime(h.TimeStamp)))
      continue;
    ++Verified;
    VerifyZipEntry(*zip, i, AddPathDelimiter(R) + entry.Name, entry.Name, true, false);
  }
}

}  // namespace sv
