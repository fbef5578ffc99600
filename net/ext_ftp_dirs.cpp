// TExtFtp: the current remote folder, changing, creating and leaving
// folders, and deleting and counting whole trees.
//
// A folder change that fails is never taken for a success: the callers
// write and delete in "the current folder", so after a failed change
// (also one that needed a reconnect and then landed elsewhere) they get
// false and do nothing there.
#include <algorithm>
#include <chrono>
#include <thread>

#include "foundation/process_messages.h"
#include "foundation/translate.h"
#include "net/ext_ftp.h"
#include "net/ftp_fault.h"
#include "net/ftp_paths.h"

namespace sv {

namespace {

constexpr int kRetryPauseMs = 200;
void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The folder a 250 reply names: the quoted item from the first double
// quote, or the text from the first "/" on. A "/" inside a word ("changed
// to backup/2020") starts no folder name: taking "/2020" for the folder
// would send later reconnects, and their uploads, somewhere else.
std::string FolderOfReply(const std::string& line) {
  std::string result;
  if (line.find('"') != std::string::npos) {
    Parse257Path(line, result);
  } else {
    const size_t slash = line.find('/');
    if (slash != std::string::npos && (slash == 0 || line[slash - 1] == ' '))
      result = line.substr(slash);
  }
  return Trim(result);
}

}  // namespace

void TExtFtp::SetChangeDirResponse() {
  FChangeDirResponse = std::to_string(last_reply_.Code);
  if (!last_reply_.FirstLine().empty()) FChangeDirResponse += " " + last_reply_.FirstLine();
  // Runs log this text too: a server that echoes a password shows none.
  FChangeDirResponse = log_.Mask(FChangeDirResponse);
}

// ---------------------------------------------------------------- current folder

bool TExtFtp::ReadCurrentDir(std::string& Dir) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      const TFtpReply& r = SendCmd("PWD", {257});
      std::string path;
      if (!Parse257Path(r.FirstLine(), path)) {
        throw EFtpFault(TFtpFault::Protocol, std::to_string(r.Code) + " " + r.Text(), r.Code);
      }
      Dir = RetrieveName(path);
      return true;
    } catch (const EFtpFault& e) {
      TakeFault(e);
      Pause(kRetryPauseMs);
      if (!e.IsConnectionLoss() || e.Kind() == TFtpFault::ReadTimeout) return false;
    }
  }
  return false;
}

std::string TExtFtp::GetCurrentDir() {
  std::string dir;
  if (ReadCurrentDir(dir)) return dir;
  LogReconnect();
  Pause(kRetryPauseMs);
  if (!ReConnect(fCurrentDir, false, true)) return std::string();
  return ReadCurrentDir(dir) ? dir : std::string();
}

// ---------------------------------------------------------------- changing folders

void TExtFtp::FtpChangeDir(const std::string& DName) {
  fValidDirectoryListing = false;
  std::string name = ModifyName(DName);
  // The case change must not alter the home folder's spelling.
  if (!fDir.empty() && StartsText(fDir, name)) name = fDir + name.substr(fDir.size());
  SendCmd("CWD " + MakeQuotedPath(name), {250, 200});
}

bool TExtFtp::ChangeOneDirUp() {
  fValidDirectoryListing = false;
  if (!EnsurePosition()) return false;
  try {
    SendCmd("CDUP", {200, 250});
  } catch (const EFtpFault& e) {
    TakeFault(e);
    SetChangeDirResponse();
    return false;
  }
  SetChangeDirResponse();
  std::string dir;
  if (!ReadCurrentDir(dir)) {
    // Up one level, but where exactly is not known: CurrentDir stays.
    position_lost_ = true;
    return false;
  }
  fCurrentDir = dir;
  return true;
}

bool TExtFtp::ReconnectAndChangeDir(const std::string& DName) {
  LogReconnect();
  Pause(kRetryPauseMs);
  if (!Connect(1, false)) return false;
  // The new connection is in the home folder. Back into CurrentDir first:
  // a relative name means a folder below it, and when DName cannot be
  // entered the client must still be where CurrentDir says.
  if (position_lost_) {
    try {
      FtpChangeDir(fCurrentDir);
      position_lost_ = false;
    } catch (const EFtpFault& e) {
      TakeFault(e);
      return false;
    }
  }
  try {
    FtpChangeDir(DName);
  } catch (const EFtpFault& e) {
    TakeFault(e);
    return false;
  }
  return true;
}

bool TExtFtp::ChangeToDir(const std::string& DName) {
  if (DName.empty()) return true;
  // A relative name is taken from the folder the client believes it is in.
  if (!StartsWithSlash(DName) && !EnsurePosition()) {
    SetChangeDirResponse();
    return false;
  }
  bool result = false;
  try {
    FtpChangeDir(DName);
    result = true;
  } catch (const EFtpFault& e) {
    TakeFault(e);
    if (e.IsConnectionLoss()) result = ReconnectAndChangeDir(DName);
  }
  if (result) {
    if (last_reply_.Code == 250 || last_reply_.Code == 200) {
      const std::string dir = FolderOfReply(last_reply_.FirstLine());
      if (!dir.empty()) {
        fCurrentDir = RetrieveName(dir);
      } else if (StartsWithSlash(DName)) {
        fCurrentDir = DName;
      } else {
        std::string pwd;
        result = ReadCurrentDir(pwd);
        if (result) fCurrentDir = pwd;
      }
      // In DName now; when its full name could not be read, nowhere known.
      position_lost_ = !result;
    } else {
      log_.Error(_("Reported error: ") + " - " + fIdError);
      result = false;
    }
  }
  SetChangeDirResponse();
  return result;
}

int TExtFtp::ChangeToNewDir(const std::string& DName) {
  if (DName.empty()) return 0;
  if (ChangeToDir(DName)) return 0;
  try {
    SendCmd("MKD " + MakeQuotedPath(ModifyName(DName)));
  } catch (const EFtpFault&) {
  }
  fIdError.clear();
  SetChangeDirResponse();
  const int code = last_reply_.Code;
  if (code != 257 && code != 250 && code != 200) {
    SetIndyError(std::to_string(code) + " " + last_reply_.FirstLine());
    return ChangeToDir(DName) ? 1 : -1;
  }
  std::string target = DName;
  std::string created;
  if (Parse257Path(last_reply_.FirstLine(), created)) {
    created = RetrieveName(created);
    // A server that could not encode the name answers with U+FFFD in it.
    if (created.find("\xEF\xBF\xBD") == std::string::npos && StartsText(fCurrentDir, created))
      target = created;
  }
  return ChangeToDir(target) ? 1 : -1;
}

bool TExtFtp::ForceDir(const std::string& DName) {
  DCount = 0;
  if (DName.empty()) {
    const std::string dir = GetCurrentDir();
    if (!dir.empty()) fCurrentDir = dir;
    return true;
  }
  if (!StartsWithSlash(DName) && !EnsurePosition()) return false;
  try {
    FtpChangeDir(DName);
    DCount = static_cast<int>(std::count(DName.begin() + 1, DName.end(), '/')) + 1;
    if (DName.size() > 1 && DName.back() == '/') --DCount;
    if (StartsWithSlash(DName)) DCount = 0;
    // Without a reconnect: one would go back into the old CurrentDir and
    // report that as DName.
    std::string dir;
    if (!ReadCurrentDir(dir)) {
      DCount = 0;
      position_lost_ = true;
      return false;
    }
    fCurrentDir = dir;
    position_lost_ = false;
    return true;
  } catch (const EFtpFault&) {
  }
  bool result = true;
  bool absolute = false;
  std::string rest = DName;
  if (fDir.size() >= 2 && StartsText(fDir, rest)) {
    try {
      FtpChangeDir(fDir);
    } catch (const EFtpFault& e) {
      TakeFault(e);
      fCurrentDir = GetCurrentDir();
      return false;
    }
    fCurrentDir = fDir;
    rest = rest.substr(fDir.size());
    absolute = true;
  } else {
    std::string first = TakeItem(rest, '/');
    if (first.empty()) {
      first = "/" + TakeItem(rest, '/');
      absolute = true;
    }
    if (ChangeToNewDir(first) == -1) result = false;
    else ++DCount;
  }
  while (result && !rest.empty()) {
    const std::string element = TakeItem(rest, '/');
    if (element.empty()) continue;
    if (ChangeToNewDir(element) == -1) result = false;
    else ++DCount;
  }
  if (absolute) DCount = 0;
  const std::string dir = GetCurrentDir();
  if (!dir.empty()) fCurrentDir = dir;
  return result;
}

bool TExtFtp::ForceDirUp() {
  fValidDirectoryListing = false;
  if (!EnsurePosition()) return false;
  for (int i = 0; i < DCount; ++i) {
    try {
      SendCmd("CDUP", {200, 250});
    } catch (const EFtpFault& e) {
      TakeFault(e);
      // CurrentDir and DCount stay; the levels already left are entered
      // again, so the client is where CurrentDir says.
      if (i > 0 || e.IsConnectionLoss()) {
        position_lost_ = true;
        EnsurePosition();
      }
      return false;
    }
  }
  DCount = 0;
  std::string dir;
  if (!ReadCurrentDir(dir)) {
    position_lost_ = true;
    return false;
  }
  fCurrentDir = dir;
  return true;
}

bool TExtFtp::SetRemoteDir(const std::string& Dir) {
  const bool result = ForceDir(Dir);
  fValidDirectoryListing = false;
  return result;
}

// ---------------------------------------------------------------- deleting and counting

bool TExtFtp::DeleteDir(const std::string& DName) {
  fValidDirectoryListing = false;
  if (!EnsurePosition()) return false;
  try {
    SendCmd("RMD " + MakeQuotedPath(ModifyName(DName)), {250, 200});
    return true;
  } catch (const EFtpFault& e) {
    TakeFault(e);
    return false;
  }
}

bool TExtFtp::EnterForWalk(const std::string& DName) {
  if (DName.empty()) return true;
  try {
    FtpChangeDir(DName);
    return true;
  } catch (const EFtpFault& e) {
    TakeFault(e);
    // A refused CWD leaves the server where it was.
    if (e.IsConnectionLoss()) position_lost_ = true;
    return false;
  }
}

bool TExtFtp::DeleteEmptyDirs(const std::string& DName, bool DelRoot, int& DCount,
                              const TStatusEvent& WasCanceled) {
  fValidDirectoryListing = false;
  if (!EnsurePosition()) return false;
  bool result = WalkDeleteEmpty(DName, DelRoot, DCount, WasCanceled);
  // A walk cut short leaves the server somewhere below: back first.
  if (position_lost_ && !EnsurePosition()) result = false;
  fValidDirectoryListing = false;
  if (!position_lost_) GetFileList();
  return result;
}

bool TExtFtp::WalkDeleteEmpty(const std::string& DName, bool DelRoot, int& DCount,
                              const TStatusEvent& WasCanceled) {
  fValidDirectoryListing = false;
  if (!EnterForWalk(DName)) return false;
  bool result = true;
  std::vector<std::string> subs;
  try {
    List();
    subs = ListedFolders();
  } catch (const EFtpFault& e) {
    TakeFault(e);
    if (e.IsConnectionLoss()) position_lost_ = true;
    result = false;
  }
  ProcessMessages();
  for (size_t i = 0; i < subs.size() && result && !position_lost_; ++i)
    result = WalkDeleteEmpty(subs[i], true, DCount, WasCanceled);
  if (WasCanceled) result = !WasCanceled();
  ProcessMessages();
  // Where the connection broke below, nothing more is deleted.
  if (position_lost_) return false;
  if (!DName.empty()) {
    size_t left = 0;
    if (result) {
      try {
        List();
        for (const TFtpListItem& item : listing_)
          if (item.Name != "." && item.Name != ".." && item.Type != TFtpItemType::CurrentDir &&
              item.Type != TFtpItemType::ParentDir)
            ++left;
      } catch (const EFtpFault& e) {
        TakeFault(e);
        if (e.IsConnectionLoss()) position_lost_ = true;
        result = false;
      }
    }
    if (position_lost_) return false;
    try {
      SendCmd("CDUP", {200, 250});
    } catch (const EFtpFault& e) {
      TakeFault(e);
      position_lost_ = true;
      return false;
    }
    if (result && left == 0 && DelRoot && DeleteDir(DName)) ++DCount;
  }
  fValidDirectoryListing = false;
  return result;
}

bool TExtFtp::DeleteTree(const std::string& DName, bool DelRoot, int& FCount) {
  fValidDirectoryListing = false;
  if (!EnsurePosition()) return false;
  bool result = WalkDeleteTree(DName, DelRoot, FCount);
  if (position_lost_ && !EnsurePosition()) result = false;
  fValidDirectoryListing = false;
  return result;
}

bool TExtFtp::WalkDeleteTree(const std::string& DName, bool DelRoot, int& FCount) {
  fValidDirectoryListing = false;
  if (!EnterForWalk(DName)) return false;
  bool result = true;
  std::vector<std::string> subs;
  try {
    List();
    const std::vector<TFtpListItem> items = listing_;
    for (const TFtpListItem& item : items) {
      if (item.IsFolder()) continue;
      try {
        SendCmd("DELE " + MakeQuotedPath(item.Name), {250, 200});
        ++FCount;
      } catch (const EFtpFault& e) {
        if (e.IsConnectionLoss()) throw;
      }
      ProcessMessages();
    }
    subs = ListedFolders();
  } catch (const EFtpFault& e) {
    TakeFault(e);
    result = false;
    if (e.IsConnectionLoss()) position_lost_ = true;
  }
  for (size_t i = 0; i < subs.size() && result && !position_lost_; ++i)
    result = WalkDeleteTree(subs[i], true, FCount);
  if (position_lost_) return false;
  if (!DName.empty()) {
    try {
      SendCmd("CDUP", {200, 250});
    } catch (const EFtpFault& e) {
      TakeFault(e);
      position_lost_ = true;
      return false;
    }
    if (DelRoot && result) result = DeleteDir(DName);
  }
  fValidDirectoryListing = false;
  return result;
}

int TExtFtp::DirFiles(const std::string& DName) {
  if (!EnsurePosition()) return 0;
  const int count = WalkDirFiles(DName);
  EnsurePosition();
  fValidDirectoryListing = false;
  return count;
}

int TExtFtp::WalkDirFiles(const std::string& DName) {
  if (!EnterForWalk(DName)) return 0;
  int count = 0;
  std::vector<std::string> subs;
  try {
    List();
    for (const TFtpListItem& item : listing_)
      if (!item.IsFolder()) ++count;
    subs = ListedFolders();
  } catch (const EFtpFault& e) {
    TakeFault(e);
    if (e.IsConnectionLoss()) position_lost_ = true;
    subs.clear();
  }
  for (size_t i = 0; i < subs.size() && !position_lost_; ++i) count += WalkDirFiles(subs[i]);
  if (!DName.empty() && !position_lost_) {
    try {
      SendCmd("CDUP", {200, 250});
    } catch (const EFtpFault& e) {
      TakeFault(e);
      position_lost_ = true;
    }
  }
  fValidDirectoryListing = false;
  return count;
}

}  // namespace sv
