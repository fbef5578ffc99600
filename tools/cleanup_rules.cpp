// The selection rules of the clean-up.
#include "tools/cleanup_rules.h"

#include <algorithm>
#include <cmath>

#include "backup/tasks/security_copy_names.h"
#include "engine/backup_probes.h"
#include "engine/zip_names.h"
#include "foundation/destinations.h"
#include "foundation/exceptions.h"
#include "foundation/file_attributes.h"
#include "foundation/file_search.h"
#include "foundation/format.h"
#include "foundation/path_utils.h"
#include "foundation/string_utils.h"
#include "foundation/translate.h"
#include "foundation/unicode.h"
#include "foundation/wildcards.h"
#include "tools/backup_location.h"
#include "tools/file_transfer_list.h"
#include "tools/verify_task.h"

namespace sv {

namespace {

int64_t LocalDayToUnix(TDateTime day) {
  // floor drops the time of day, so the value is local midnight of that day, converted to UTC and
  // then to Unix seconds.
  return DateTimeToUnixTime(LocalToUtc(std::floor(day)));
}

// The local day of "yyyy?mm?dd" at byte position pos (0-based) of text.
bool DateAt(const std::string& text, size_t pos, int64_t& seconds) {
  TDateTime date = 0;
  // ExtractDateFromName counts positions from 1, hence pos + 1.
  if (!ExtractDateFromName(text, pos + 1, date)) return false;
  seconds = LocalDayToUnix(date);
  return true;
}

std::string DigitsToWildcards(std::string text, size_t from) {
  for (size_t i = from; i < text.size(); ++i)
    if (text[i] >= '0' && text[i] <= '9') text[i] = '?';
  return text;
}

// The position of the backup date in `name` under one naming; npos when
// the naming does not date its copies or the name is not one of them.
size_t BDatePosition(const std::string& name, const TSecSettings& sec) {
  // Only a naming that renames files and has a date placeholder after some fixed text can date a
  // copy.
  if (!sec.Selection.Contains(ssFiles)) return std::string::npos;
  const std::string lower_suffix = LowerCase(sec.FileSuffix);
  const size_t at = lower_suffix.find(std::string(BDatePlaceholder));
  if (at == std::string::npos || at == 0) return std::string::npos;
  const std::string fixed = LowerCase(sec.FileSuffix.substr(0, at));
  // The fixed text before the placeholder is searched for without regard to case, and the date is
  // looked for only from that point onward.
  const size_t start = LowerCase(name).find(fixed);
  if (start == std::string::npos) return std::string::npos;
  const std::string pattern = DigitsToWildcards(name, start);
  const std::string mask(BDateMask);
  // Three shapes are tried in order: the date followed by '.', the date at the very end of the
  // name, and then date, separator and time followed by '.'.
  size_t pos = pattern.find(mask + ".", start);
  if (pos != std::string::npos) return pos;
  pos = pattern.rfind(mask);
  if (pos != std::string::npos && pos >= start && pos + mask.size() == pattern.size()) return pos;
  // When the naming sets no separator, '-' is used.
  const char32_t sep = sec.BDateSeparator != 0 ? sec.BDateSeparator : U'-';
  return pattern.find(mask + CodePointToUtf8(sep) + std::string(BTimeMask) + ".",
                      start);
}

}  // namespace

TCleanupLimits GetCleanupLimits(const TCleanupTask& task, TDateTime today) {
  // The verify's age modes hold every clean-up mode: 1-4 are its "older
  // than" modes of the four units, 5 and 6 its date modes.
  static const int kVerifyMode[7] = {0, 3, 5, 7, 9, 1, 2};
  // Age modes outside 0 to 6 count as 0. Example: AgeMode 2 maps to verify mode 5.
  const int mode = task.AgeMode >= 0 && task.AgeMode <= 6 ? task.AgeMode : 0;
  const TAgeSelection age = GetAgeSelection(kVerifyMode[mode], task.TimeCount, task.Date, today);
  TCleanupLimits l;
  l.Kind = age.Kind;
  l.Limit = age.Limit;
  l.Text = age.Text;
  const std::string files = _("Only files ");
  // For the root-folder subject, the "Only files " text is reworded so the log speaks of root
  // directories.
  if (task.Subject == csRootDirs && StartsText(files, l.Text))
    l.Text = _("Only root directories ") + l.Text.substr(files.size());
  static const int kSecMode[3] = {5, 7, 9};  // older than N weeks, months, years
  // The security-copy limit is computed from the unit and count stored in SecOptions, with today
  // passed as both the date and the current day.
  l.SecLimit = GetAgeSelection(kSecMode[SecOptionUnit(task.SecOptions)],
                               SecOptionCount(task.SecOptions), today, today)
                   .Limit;
  return l;
}

bool MatchesCleanupAge(int kind, int64_t time, int64_t limit) {
  return MatchesVerifyAge(kind, time, limit);
}

std::string CleanupTypesText(const TCleanupTask& task) {
  // Mode 1 keeps only the listed types, mode 2 keeps all but them, and any other mode keeps all
  // types.
  switch (task.TypesMode) {
    case 1: return Format(_("of type \"%s\""), {task.TypeList});
    case 2: return Format(_("except for types \"%s\""), {task.TypeList});
    default: return _("all");
  }
}

std::vector<std::string> SplitList(const std::string& text, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  // The loop runs up to and including size so the last item is taken. Example with ',': "a, ,b,"
  // gives {"a","b"}, because blank items are dropped after trimming.
  while (start <= text.size()) {
    const size_t end = std::min(text.find(sep, start), text.size());
    std::string item = Trim(text.substr(start, end - start));
    if (!item.empty()) out.push_back(item);
    start = end + 1;
  }
  return out;
}

std::string SecCopyFileMasks(const TSecSettings& sec) {
  if (!sec.Selection.Contains(ssFiles) || sec.FileSuffix.empty()) return std::string();
  std::string masks;
  for (const std::string& item : SplitList(sec.FileSuffix, ';')) {
    const size_t hash = item.find('#');
    if (!masks.empty()) masks += "|";
    // A text containing '#' uses the part before '#' as given. Each mask is wrapped as "*." … "*",
    // and the masks are joined by '|'.
    masks += "*." + (hash == std::string::npos ? BakSuffixToMask(item) : item.substr(0, hash)) + "*";
  }
  return masks;
}

std::string SecCopyDirMask(const TSecSettings& sec) {
  if (!sec.Selection.Contains(ssDirs) || sec.DirPrefix.empty()) return std::string();
  return BakSuffixToMask(sec.DirPrefix) + "*";
}

TSecCopyFilters::TSecCopyFilters(const TCleanupTask& task)
    : subject_(task.Subject),
      age_by_name_(task.Subject == csSecCopies && SecOptionOn(task.SecOptions)),
      sec_limit_(GetCleanupLimits(task, Today()).SecLimit),
      bak_(false, true),
      sync_(false, true),
      bak_dir_mask_(SecCopyDirMask(task.BakSec)),
      sync_dir_mask_(SecCopyDirMask(task.SyncSec)) {
  // For the Files subject, the copies' masks exclude; for the other subjects they include. A
  // naming without masks leaves its filter off and matching everything.
  const TFilterMode on = task.Subject == csFiles ? fmExclude : fmInclude;
  for (auto [filter, sec] : {std::pair{&bak_, &task.BakSec}, std::pair{&sync_, &task.SyncSec}}) {
    const std::string masks = SecCopyFileMasks(*sec);
    filter->SetFilter(masks.empty() ? filter->MatchAll() : masks);
    filter->SetMode(masks.empty() ? fmOff : on);
  }
}

bool TSecCopyFilters::PassesFile(int kind, const std::string& name) {
  const bool files = subject_ == csFiles;
  // A mask that is off passes what its folders hold (never for "Files"),
  // and in ordinary folders only what "Files" takes.
  auto passes = [&](TTextFilter& f, bool off) { return f.Mode() == fmOff ? off : f.MatchesFilter(name); };
  switch (kind) {
    // Files inside old dated folders always pass.
    case fkOldDated: return true;
    case fkBakCopies: return passes(bak_, !files);
    case fkSyncCopies: return passes(sync_, !files);
    default: {
      // In ordinary folders, the Files subject needs a name that passes both masks, so either mask
      // can exclude it. The other subjects take a name matching either mask, and a bak filter that
      // is off passes nothing for them.
      bool result = passes(bak_, files);
      if (sync_.Mode() != fmOff)
        result = files ? result && sync_.MatchesFilter(name) : result || sync_.MatchesFilter(name);
      return result;
    }
  }
}

int TSecCopyFilters::SubFolderKind(int parent, const std::string& name) const {
  auto old_dated = [&] { return age_by_name_ && IsOldDatedFolder(name, sec_limit_); };
  switch (parent) {
    case fkBakCopies:
    case fkOldDated:
      // Kinds of backup copies and old dated folders carry down to every subfolder. Only a folder
      // of synchronisation copies is judged again for each subfolder.
      return parent;
    case fkSyncCopies:
      return old_dated() ? fkOldDated : fkSyncCopies;
    default: {
      int kind = fkOrdinary;
      // The bak folder mask is tried first, so a name matching both masks counts as backup copies.
      if (!bak_dir_mask_.empty() && MatchesMask(name, bak_dir_mask_)) kind = fkBakCopies;
      else if (!sync_dir_mask_.empty() && MatchesMask(name, sync_dir_mask_)) kind = fkSyncCopies;
      if (kind != fkOrdinary && old_dated()) kind = fkOldDated;
      return kind;
    }
  }
}

bool TSecCopyFilters::Enters(int kind) const {
  // Folders of copies are entered only when the subject is the security copies themselves.
  return kind == fkOrdinary || subject_ == csSecCopies;
}

bool IsOldSecurityCopy(const std::string& name, const TSecSettings& bak, const TSecSettings& sync,
                       int64_t limit) {
  for (const TSecSettings* sec : {&bak, &sync}) {
    const size_t pos = BDatePosition(name, *sec);
    // The first naming that places a date decides. If that date cannot be read, the other naming
    // is not tried.
    if (pos == std::string::npos) continue;
    int64_t date = 0;
    return DateAt(name, pos, date) && date < limit;
  }
  return false;
}

bool IsOldDatedFolder(const std::string& name, int64_t limit) {
  // Only the first date-shaped run in the name is read.
  const size_t pos = DigitsToWildcards(name, 0).find(std::string(BDateMask));
  int64_t date = 0;
  return pos != std::string::npos && DateAt(name, pos, date) && date < limit;
}

TJudgedName JudgeFileName(const std::string& path, const std::string& name,
                          const TCleanupTask& task) {
  TJudgedName j{name};
  const bool own_name = task.Subject == csSecCopies;
  if (task.Unpack) {
    try {
      TGzFileInfo info;
      if ((IsGzFile(name) || IsGzeFile(name)) && GetGzFileInfo(path, info)) {
        // A compressed file is judged by the name stored inside it, unless the subject is security
        // copies or no name is stored. In those cases it is judged by its own name without the
        // extension.
        j.Name = own_name || info.Filename.empty() ? RemoveExt(name) : info.Filename;
        j.Compressed = true;
        return j;
      }
      if (IsZipFile(name) && GetZipFileInfo(path, info) == 0) {
        j.Name = own_name || info.Filename.empty() ? RemoveExt(name) : ExtractFileName(info.Filename);
        j.Compressed = j.Zip = true;
        return j;
      }
    } catch (const Exception&) {
      // Unreadable: judged by its own name.
    }
  }
  // An exception while reading the archive falls through to this point, so an encrypted name is
  // still stripped.
  if (task.ConsiderEnc && IsEncFile(name)) j.Name = RemoveExt(name);
  return j;
}

TJudgedName JudgeFtpFileName(const std::string& name, const TCleanupTask& task) {
  TJudgedName j{name};
  // The archive cannot be read over FTP, so any compressed file is judged by its name without the
  // extension.
  if (task.Unpack && (IsGzFile(name) || IsGzeFile(name) || IsZipFile(name))) {
    j.Name = RemoveExt(name);
    j.Compressed = true;
    j.Zip = IsZipFile(name);
    return j;
  }
  if (task.ConsiderEnc && IsEncFile(name)) j.Name = RemoveExt(name);
  return j;
}

std::vector<std::string> ParseTypeList(const std::string& list) {
  std::vector<std::string> types;
  for (std::string t : SplitList(list, ',')) {
    // Example: "*.txt, .Log,doc" gives {"TXT","LOG","DOC"}, so comparisons ignore case.
    if (StartsText("*.", t)) t.erase(0, 2);
    else if (!t.empty() && t[0] == '.') t.erase(0, 1);
    if (!t.empty()) types.push_back(UpperCase(t));
  }
  return types;
}

bool MatchesTypes(int mode, const std::vector<std::string>& types, const std::string& judged) {
  // Modes other than 1 and 2 take every type.
  if (mode != 1 && mode != 2) return true;
  const std::string ext = UpperCase(GetExt(judged));
  const bool listed = std::find(types.begin(), types.end(), ext) != types.end();
  return mode == 1 ? listed : !listed;
}

void ApplyFreeSpaceRule(TFileTransferList& list, int64_t size) {
  std::vector<int> files;
  for (int i = 0; i < list.Count(); ++i)
    if (list.GetFileType(i) == ftFile) files.push_back(i);
  if (files.empty()) return;
  // The sort puts the oldest files first. Files with equal times keep their list order, and
  // entries that are not files are never removed.
  std::stable_sort(files.begin(), files.end(), [&](int a, int b) {
    return list.GetFileTransferInfo(a).FTimeStamp < list.GetFileTransferInfo(b).FTimeStamp;
  });
  std::vector<bool> keep(static_cast<size_t>(list.Count()), true);
  int64_t sum = 0;
  size_t taken = 0;
  while (taken < files.size() && sum <= size) sum += list.GetFileTransferInfo(files[taken++]).FSize;
  for (size_t k = taken; k < files.size(); ++k) keep[static_cast<size_t>(files[k])] = false;
  // Removal runs backwards so that indices still to be visited stay valid.
  for (int i = list.Count() - 1; i >= 0; --i)
    if (!keep[static_cast<size_t>(i)]) list.RemoveEntry(i);
}

std::vector<TSyncOrigin> FindSyncOrigins(const std::string& folder, const std::string& ident) {
  std::vector<TSyncOrigin> origins;
  const std::vector<std::string> parts = SplitList(RemovePathDelimiters(folder), '/');
  // When a component of the path names a drive, the single origin is that drive's root followed by
  // the components after it, or no source when the root is unknown.
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string drive = DriveNameFromFolder(parts[i], ident);
    if (drive.empty()) continue;
    TSyncOrigin o{AddPathDelimiter(folder), std::string(), drive};
    const std::string root = DriveRootOfName(drive);
    if (!root.empty()) {
      o.Source = AddPathDelimiter(root);
      for (size_t j = i + 1; j < parts.size(); ++j) o.Source += parts[j] + "/";
    }
    origins.push_back(o);
    return origins;
  }
  TSearchRec rec;
  for (int r = FindFirst(AddPathDelimiter(folder) + "*", faDirectory, rec); r == 0; r = FindNext(rec)) {
    // Links to folders are skipped. Each subfolder naming a drive becomes an origin, and the
    // origins are sorted by backup path.
    if (!(rec.Attr & faDirectory) || (rec.Attr & faSymLink) || rec.Name == "." || rec.Name == "..")
      continue;
    const std::string drive = DriveNameFromFolder(rec.Name, ident);
    if (drive.empty()) continue;
    const std::string root = DriveRootOfName(drive);
    origins.push_back({AddPathDelimiter(folder) + rec.Name + "/",
                       root.empty() ? std::string() : AddPathDelimiter(root), drive});
  }
  FindClose(rec);
  std::sort(origins.begin(), origins.end(),
            [](const TSyncOrigin& a, const TSyncOrigin& b) { return a.Backup < b.Backup; });
  return origins;
}

}  // namespace sv
