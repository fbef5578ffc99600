#include "foundation/file_search.h"

#include <vector>

#include "foundation/file_attributes.h"
#include "foundation/wildcards.h"
#include "platform/file_system.h"
#include "platform/win_errors.h"

namespace sv {

struct TSearchState {
  std::string folder;  // with trailing '/', or empty for the working folder
  std::vector<DirEntry> entries;
  size_t next = 0;
  std::unique_ptr<TMask> mask;  // null: every name
  std::string exact;            // a search for one name
  bool name_matched = false;    // some entry matched the name mask
};

namespace {

bool HasWildcards(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

// Windows masks know only * and ?: a '[' in a name stands for itself.
std::string EscapeSets(const std::string& mask) {
  std::string out;
  for (char c : mask) {
    if (c == '[') out += "[[]";
    else out += c;
  }
  return out;
}

uint32_t LinkTag(const std::string& path) {
  std::string target;
  FileStat st;
  if (FileSystem::Current().ReadLink(path, &target) == 0 && !target.empty() && target[0] == '/' &&
      FileSystem::Current().Stat(path, true, &st) == 0 && st.IsDirectory())
    return kJunctionReparseTag;
  return kSymlinkReparseTag;
}

// Fills the record from what was read of the entry at path.
void FillRecordFrom(const std::string& path, const std::string& name, const TFileAttrData& data,
                    TSearchRec& rec) {
  TWin32FindData& fd = rec.FindData;
  fd = TWin32FindData{};
  fd.dwFileAttributes = data.dwFileAttributes;
  fd.ftCreationTime = data.ftCreationTime;
  fd.ftLastAccessTime = data.ftLastAccessTime;
  fd.ftLastWriteTime = data.ftLastWriteTime;
  const uint64_t size = static_cast<uint64_t>(data.FileSize);
  fd.nFileSizeHigh = static_cast<uint32_t>(size >> 32);
  fd.nFileSizeLow = static_cast<uint32_t>(size);
  fd.dwReserved0 = (data.dwFileAttributes & faSymLink) ? LinkTag(path) : 0;
  fd.cFileName = name;
  rec.Name = name;
  rec.Attr = static_cast<int32_t>(data.dwFileAttributes);
  rec.Size = data.FileSize;
  rec.TimeStamp = 0;
  if (!TryFileTimeToLocalDateTime(data.ftLastWriteTime, rec.TimeStamp)) rec.TimeStamp = 0;
  rec.Time = FileTimeToLocalDosTime(data.ftLastWriteTime);
}

// Fills the record from the entry at path; false when it vanished meanwhile.
bool FillRecord(const std::string& path, const std::string& name, TSearchRec& rec) {
  TFileAttrData data;
  if (GetFileAttrData(path, data, false) != 0) return false;
  FillRecordFrom(path, name, data, rec);
  return true;
}

// Advances to the next entry that passes name mask and attribute mask.
int FindMatching(TSearchRec& rec) {
  TSearchState& state = *rec.FindHandle;
  while (state.next < state.entries.size()) {
    const std::string& name = state.entries[state.next++].name;
    if (!state.exact.empty() ? name != state.exact
                             : (state.mask && !state.mask->Matches(name)))
      continue;
    state.name_matched = true;
    if (!FillRecord(state.folder + name, name, rec)) continue;
    if (static_cast<uint32_t>(rec.Attr) & static_cast<uint32_t>(rec.ExcludeAttr)) continue;
    return 0;
  }
  return ERROR_NO_MORE_FILES;
}

}  // namespace

int FindFirst(const std::string& Path, int32_t Attr, TSearchRec& Rec) {
  FindClose(Rec);
  Rec.ExcludeAttr = ~Attr & static_cast<int32_t>(faHidden | faSysFile | faVolumeID | faDirectory);
  auto state = std::make_shared<TSearchState>();
  const size_t slash = Path.rfind('/');
  state->folder = slash == std::string::npos ? "" : Path.substr(0, slash + 1);
  const std::string pattern = slash == std::string::npos ? Path : Path.substr(slash + 1);
  if (pattern.empty()) return ERROR_FILE_NOT_FOUND;
  if (!HasWildcards(pattern)) {
    // One name: look it up directly, with its exact case.
    // Looked at once: the record is filled from the same look.
    state->exact = pattern;
    TFileAttrData data;
    const int r = GetFileAttrData(Path, data, false);
    if (r != 0) {
      // As on Windows: a missing folder on the way is 3, a missing entry 2.
      const std::string folder = state->folder.empty() ? "." : state->folder;
      FileStat st;
      if (r == ERROR_PATH_NOT_FOUND ||
          (r == ERROR_FILE_NOT_FOUND && FileSystem::Current().Stat(folder, true, &st) != 0))
        return ERROR_PATH_NOT_FOUND;
      return r;
    }
    state->entries.push_back(DirEntry{pattern, DirEntry::kOther});
    state->next = 1;
    state->name_matched = true;
    FillRecordFrom(Path, pattern, data, Rec);
    // The attribute mask may still leave it out (18, as FindMatching gives).
    if (static_cast<uint32_t>(Rec.Attr) & static_cast<uint32_t>(Rec.ExcludeAttr)) return ERROR_NO_MORE_FILES;
    Rec.FindHandle = state;
    return 0;
  } else {
    if (pattern != "*" && pattern != "*.*") {
      try {
        state->mask = std::make_unique<TMask>(EscapeSets(pattern));
      } catch (const Exception&) {
        return ERROR_INVALID_NAME;
      }
    }
    const std::string folder = state->folder.empty() ? "." : state->folder;
    const int r = FileSystem::Current().ListDir(folder, &state->entries);
    if (r == ERROR_FILE_NOT_FOUND) return ERROR_PATH_NOT_FOUND;
    if (r != 0) return r;
  }
  Rec.FindHandle = state;
  const int r = FindMatching(Rec);
  if (r != 0) {
    FindClose(Rec);
    // As on Windows: no name matched is 2; names matched but the attribute
    // mask left none is 18.
    return state->name_matched ? r : ERROR_FILE_NOT_FOUND;
  }
  return 0;
}

int FindNext(TSearchRec& Rec) {
  if (!Rec.FindHandle) return ERROR_NO_MORE_FILES;
  return FindMatching(Rec);
}

void FindClose(TSearchRec& Rec) { Rec.FindHandle.reset(); }

bool GetFindData(const std::string& Path, TWin32FindData& FindData) {
  TSearchRec rec;
  const int r = FindFirst(Path, static_cast<int32_t>(faAnyFile), rec);
  FindClose(rec);
  if (r != 0 || (rec.FindData.dwFileAttributes & faDirectory)) return false;
  FindData = rec.FindData;
  return true;
}

int64_t FindDataSize(const TWin32FindData& Data) {
  return static_cast<int64_t>((static_cast<uint64_t>(Data.nFileSizeHigh) << 32) | Data.nFileSizeLow);
}

void SearchRecToFileInfo(const TSearchRec& SearchRec, TFileInfo& Info) {
  Info.Name = SearchRec.Name;
  Info.Attr = static_cast<uint32_t>(SearchRec.Attr);
  Info.Size = SearchRec.Size;
  Info.CreationTime = FileTimeToLocalDateTime(SearchRec.FindData.ftCreationTime);
  Info.DateTime = SearchRec.TimeStamp;
  Info.FileTime = SearchRec.FindData.ftLastWriteTime;
  Info.Res = SearchRec.FindData.dwReserved0;
}

bool GetFileInfo(const std::string& Path, TFileInfo& Info, bool AllowFolder) {
  const FILETIME now_utc = FileTimeNowUtc();
  Info = TFileInfo{};
  Info.CreationTime = FileTimeToLocalDateTime(now_utc);
  Info.DateTime = Info.CreationTime;
  Info.FileTime = now_utc;
  Info.Attr = 0xFFFFFFFF;
  TSearchRec rec;
  const int r = FindFirst(Path, 0xFF, rec);
  FindClose(rec);
  if (r != 0) return false;
  if (!AllowFolder && (rec.Attr & static_cast<int32_t>(faDirectory))) return false;
  SearchRecToFileInfo(rec, Info);
  return true;
}

bool GetFileInfoEx(const std::string& Path, int64_t& Size, TDateTime& WriteTime, bool AllowFolder,
                   uint32_t& ReparseTag, uint32_t& Attr) {
  TFileInfo info;
  const bool found = GetFileInfo(Path, info, AllowFolder);
  Size = info.Size;
  WriteTime = info.DateTime;
  ReparseTag = info.Res;
  Attr = info.Attr;
  return found;
}

}  // namespace sv
