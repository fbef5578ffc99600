// The verify run over a backup of separate files (plain, gzip, encrypted,
// one-entry zip files).
#include "tools/verify_engine.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "backup/tasks/security_copy_names.h"
#include "engine/aes_encryption.h"
#include "engine/backup_probes.h"
#include "engine/compare_threads.h"
#include "engine/copy_result.h"
#include "engine/zip_names.h"
#include "engine/zip_reader.h"
#include "foundation/destinations.h"
#include "foundation/error_texts.h"
#include "foundation/exceptions.h"
#include "foundation/file_attributes.h"
#include "foundation/file_search.h"
#include "foundation/format.h"
#include "foundation/log_names.h"
#include "foundation/settings_location.h"
#include "foundation/long_path_files.h"
#include "foundation/path_utils.h"
#include "foundation/shared_texts.h"
#include "foundation/string_utils.h"
#include "foundation/translate.h"
#include "foundation/unicode.h"
#include "foundation/volumes.h"
#include "foundation/wildcards.h"
#include "tools/backup_location.h"
#include "tools/tool_task_common.h"
#include "tools/verify_codes.h"

namespace sv {


// ---- Mode 0: separate files ---------------------------------------------------------------

int TVerifyEngine::CountFilesToVerify(const std::string& backup, const std::string& rel) {
  // Counts the files a separate-files run will verify, for the progress total, by walking the
  // backup tree under `rel` with the same skips and filters as VerifySeparatedFiles. Compressed or
  // encrypted files are judged here only by their names with the extensions cut off.
  // VerifyStoredFile instead takes the name and time stored in a gzip or zip header, so the two
  // filter tests can come out differently.
  int count = 0;
  const std::string folder = AddPathDelimiter(backup + rel);
  TSearchRec rec;
  std::vector<std::string> dirs;
  for (int r = FindFirst(folder + "*", faAnyFile, rec); r == 0; r = FindNext(rec)) {
    if (rec.Attr & faDirectory) {
      // Sub-folders that are symbolic links, or that match the backup or sync security-copy folder
      // mask, are neither counted nor entered. An empty mask excludes nothing.
      if ((rec.Attr & faSymLink) == 0 && (bak_dir_mask_.empty() || !MatchesMask(rec.Name, bak_dir_mask_)) &&
          (sync_dir_mask_.empty() || !MatchesMask(rec.Name, sync_dir_mask_)))
        dirs.push_back(rec.Name);
      continue;
    }
    if (IsBackupInfoFile(true, rec.Name) || IsLinkFile(rec.Name)) continue;
    std::string ref = rec.Name;
    // The stored name is cut to the reference name, so filters see the original file's name. For
    // example "report.doc.gz" with UnCompress set is tested as "report.doc".
    if (task_.UnCompress) {
      for (const char* ext : {".gz", ".gze", ".zip"}) ref = StripExt(ref, ext);
    }
    if (!task_.NoDecrypt) ref = StripExt(ref, ".enc");
    if (PassesFilters(ref, rec.Name, FileTimeToUnixTime(rec.FindData.ftLastWriteTime))) ++count;
  }
  // The search is closed before recursing, so only one directory search is open at any time.
  FindClose(rec);
  for (const std::string& d : dirs) count += CountFilesToVerify(backup, rel + d + "/");
  return count;
}

// Verifies folder `P` (empty or ending in "/") of backup root B against the same relative folder
// under reference root R. Files come first in name order, then sub-folders in name order, so the
// log order does not depend on the file system's listing order.
void TVerifyEngine::VerifySeparatedFiles(const std::string& B, const std::string& R,
                                         const std::string& P) {
  if (Stopped()) return;
  const std::string folder = AddPathDelimiter(B) + P;
  const std::string ref_folder = AddPathDelimiter(R) + P;
  ctx_.Ui().SetPrompt(_("is being scanned:"), folder);
  // A reparse point below the root is not entered, but the root itself (P empty) always is.
  if (!P.empty() && XlIsReparsePoint(RemovePathDelimiter(folder))) return;
  TSearchRec rec;
  std::vector<std::string> dirs;
  std::vector<TSearchRec> files;
  for (int r = FindFirst(folder + "*", faAnyFile, rec); r == 0; r = FindNext(rec)) {
    if (rec.Attr & faDirectory) {
      if ((rec.Attr & faSymLink) == 0) dirs.push_back(rec.Name);
      continue;
    }
    if (IsLinkFile(rec.Name) || IsBackupInfoFile(true, rec.Name)) continue;
    // The kept copy carries no search handle; only `rec`'s handle is released by FindClose.
    TSearchRec copy = rec;
    copy.FindHandle.reset();
    files.push_back(copy);
  }
  FindClose(rec);
  std::sort(files.begin(), files.end(), [](const TSearchRec& a, const TSearchRec& b) { return a.Name < b.Name; });
  std::sort(dirs.begin(), dirs.end());
  for (const TSearchRec& f : files) {
    if (Stopped()) return;
    VerifyStoredFile(folder, ref_folder, P, f.Name, f);
  }
  for (const std::string& d : dirs) {
    if (Stopped()) return;
    // The security-copy masks are checked here, after sorting, so excluded folders are skipped but
    // still listed by name.
    if ((!bak_dir_mask_.empty() && MatchesMask(d, bak_dir_mask_)) ||
        (!sync_dir_mask_.empty() && MatchesMask(d, sync_dir_mask_)))
      continue;
    VerifySeparatedFiles(B, R, P + d + "/");
  }
}

void TVerifyEngine::VerifyStoredFile(const std::string& folder, const std::string& ref_folder,
                                     const std::string& rel_dir, const std::string& name,
                                     const TSearchRec& rec) {
  // The name, size and write time start from the directory entry. A readable gzip or zip header
  // replaces them with the packed file's own values.
  const std::string stored = folder + name;
  TStoredFile f;
  f.ref_name = name;
  f.size = rec.Size;
  f.time = FileTimeToUnixTime(rec.FindData.ftLastWriteTime);
  int key_mode = 0;
  if (task_.UnCompress) {
    try {
      TGzFileInfo info;
      // A gzip file whose header holds no file name is treated as a plain file and compared as
      // stored.
      if ((IsGzFile(name) || IsGzeFile(name)) && GetGzFileInfo(stored, info) && !info.Filename.empty()) {
        f.ref_name = info.Filename;
        f.compressed = true;
        f.encrypted = info.Encrypted;
        f.size = info.USize;
        f.time = info.UnixTime;
      } else if (IsZipFile(name) && GetZipFileInfo(stored, info) == 0) {
        f.ref_name = info.Filename;
        f.compressed = f.zip = true;
        f.encrypted = info.Encrypted;
        f.size = info.USize;
        f.time = info.UnixTime;
        // A negative zip encryption mode becomes 0, which makes CompareWithReference derive the
        // key mode from the password.
        key_mode = std::max(0, info.EncMode);
      }
    } catch (const Exception&) {
      // Unreadable: compared as it is, the comparison reports it.
    }
  }
  if (!f.compressed && !task_.NoDecrypt && IsEncFile(name)) {
    f.encrypted = true;
    f.ref_name = StripExt(name, ".enc");
  }
  // A file outside the selection is not counted in Verified; only the destination display moves
  // on.
  if (!PassesFilters(f.ref_name, name, f.time)) {
    ctx_.Ui().SetDestination(ref_folder);
    return;
  }
  ++Verified;
  const std::string rel = rel_dir + name;
  std::string reference = ref_folder + f.ref_name;
  // If no file with the unpacked name exists but one with the stored name does, the stored file is
  // compared byte for byte. Unpacking is switched off, while `encrypted` keeps its value.
  if (!XlFileExists(reference) && XlFileExists(ref_folder + name)) {
    reference = ref_folder + name;
    f.compressed = f.zip = false;
  }
  TCompareSource source;
  source.rel = rel;
  source.password_shown = stored;
  source.prompt_shown = stored;
  source.size = f.size;
  source.key_mode = f.zip ? key_mode : 0;
  // The lambda captures `f`, `stored` and `reference` by reference. It is only called inside
  // CompareWithReference, while they are alive. `compressed && !zip` selects gzip unpacking; zip
  // is passed separately.
  source.compare = [&](TEncryption* decryptor, std::string& sys_msg) {
    // The worker uses the decryptor until it is destroyed: it ends here,
    // before a wrong password lets the decryptor go.
    TCompareThread thread(stored, reference, decryptor, f.compressed && !f.zip, f.zip, BufferSize);
    thread.SetTempDir(GetWorkTempDir());
    return WaitForCompareThread(thread, sys_msg);
  };
  // No `ready` hook is set here, so the result is always true and is ignored.
  CompareWithReference(f, reference, source);
}

// Compares one stored file with its reference and logs and counts the outcome. Its result is false
// only when `source.ready` fails, which tells the caller to give up the current folder. Skips,
// mismatches and missing references all return true.
bool TVerifyEngine::CompareWithReference(const TStoredFile& f, const std::string& reference,
                                         const TCompareSource& source) {
  const std::string& rel = source.rel;
  int result = 0;
  std::string sys_msg;
  bool invalid = false;
  while (true) {
    if (!XlFileExists(reference)) {
      ++NotFound;
      result = -1;
      break;
    }
    TEncryption* decryptor = nullptr;
    if (f.encrypted) {
      // A nonzero answer means no password was given. The file is reported as skipped and counted
      // in neither Errors nor NotFound.
      const int answer = EnsurePassword(source.password_shown, invalid);
      if (answer != 0) {
        ReportSkipped(rel, answer == 1);
        UpdateProgress(_("was skipped"), rel);
        return true;
      }
      // A key mode taken from a zip header wins; otherwise the mode follows from the password.
      const int mode = source.key_mode > 0 ? source.key_mode : KeyModeOfPassword(crypt_pwd_);
      // The decryptor is kept across files and rebuilt only when the password or the needed key
      // mode changes.
      if (!crypt_pwd_.empty() && (!decryption_ || decryption_->KeyMode() != mode))
        decryption_ = std::make_unique<TEncryption>(crypt_pwd_, mode, BufferSize);
      decryptor = crypt_pwd_.empty() ? nullptr : decryption_.get();
    }
    // The ready hook runs after the password question and before the comparison, so a failed
    // reconnect costs no prompt for the next file.
    if (source.ready && !source.ready()) return false;
    ctx_.Ui().SetPrompt(_("is being verified"), source.prompt_shown + " (" + FormatSizeText(source.size) + ")");
    if (Stopped()) {
      result = crUserBreak;
      break;
    }
    result = source.compare(decryptor, sys_msg);
    // After a wrong password the stored password and decryptor are dropped. A fixed task password
    // ends with one failure for this file. Otherwise the loop asks again with `invalid` set.
    if (CopyReason(result) == kReasonWrongPassword && f.encrypted) {
      const bool fixed = !task_.DefPwd.empty();
      crypt_pwd_.clear();
      decryption_.reset();
      if (fixed) break;  // a wrong fixed password: one error per file, no prompt
      invalid = true;
      continue;
    }
    break;
  }
  if (result == -1) {
    const int code = f.compressed ? kCodeNotFoundGz : f.encrypted ? kCodeNotFoundEnc : kCodeNotFoundPlain;
    ctx_.Log.WriteErrorToLog(6, "V", GetCopyErrorText(code, rel) + " (N)");
    ctx_.Log.WriteToLog(2, "      => " + _("Reference file not found: ") + reference);
    UpdateProgress(_("not verified - reference file not found"), rel);
  } else if (result == 0) {
    ctx_.Ui().SetStepProgress(100);
    ctx_.Log.WriteToLog(2, "      " + _("Verified: ") + rel + " (" + FormatSizeText(source.size) + ")");
    ctx_.Log.WriteToLog(3, "      => " + _("Reference file: ") + reference);
    UpdateProgress(_("was verified"), rel);
  } else if (CopyReason(result) == crUserBreak) {
    UpdateProgress(std::string(), rel);
  } else {
    ++Errors;
    const int code = f.compressed ? kCodeFailedGz : f.encrypted ? kCodeFailedEnc : kCodeFailedPlain;
    // With failure_detail the system message goes into the error entry itself. Otherwise it is
    // added to the reason text, for example "reason (system message)".
    if (source.failure_detail) {
      ctx_.Log.WriteErrorToLog(1, "V", GetCopyErrorText(code, rel) + " (D)", sys_msg, std::string());
      ctx_.Log.WriteToLog(2, "      => " + _("Verification failed") + ": " + reference);
    } else {
      ctx_.Log.WriteErrorToLog(1, "V", GetCopyErrorText(code, rel) + " (D)");
      std::string reason = CopyReasonText(result);
      if (!sys_msg.empty()) reason += " (" + sys_msg + ")";
      ctx_.Log.WriteToLog(2, "      => " + reason + " - " + _("Reference file: ") + reference);
    }
    UpdateProgress(_("verification failed"), rel);
  }
  return true;
}

}  // namespace sv
