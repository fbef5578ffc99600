/*
 * Maps UNC paths of the form "//server/share/rest" to the local folders where the shares are
 * mounted, found either under the gvfs folder or in the kernel mount table. Shares are connected
 * by running "gio mount" with the credentials fed to its standard input. A mount that reports the
 * share as gone is retried, and credentials can be asked for through a replaceable
 * CredentialPrompt, which declines by default. The share and the user connected by
 * ConnectNetResource are recorded in process-wide state under a mutex; DisconnectNetResource reads
 * them to decide whether to unmount. CanWriteToDirectory checks a folder by creating and removing
 * a probe file, making missing parent folders for the probe and removing them again afterwards.
 */
#include "foundation/network_shares.h"

#include "foundation/probe_files.h"

#include <atomic>
#include <cctype>
#include <initializer_list>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "foundation/process_messages.h"
#include "foundation/unicode.h"
#include "foundation/volumes.h"
#include "platform/file_system.h"
#include "platform/mounts.h"
#include "platform/process.h"
#include "platform/secure_wipe.h"
#include "platform/system_services.h"
#include "platform/time_source.h"
#include "platform/win_errors.h"

namespace sv {
namespace {

// Mount attempts made while the share answers ERROR_NETNAME_DELETED. The pause between attempts is
// 1000 ms, spent in 100 ms slices with pending messages handled in each slice.
constexpr int kConnectTries = 3;
constexpr int kRetryPauseMs = 1000;
constexpr int kSliceMs = 100;
// gio mount gives up on an unreachable server by itself; this only guards
// against a mount helper that never returns.
constexpr int kGioLimitMs = 120000;
// The user can cancel the prompt; a prompt that keeps answering with an
// account that does not work must not keep us here for ever.
constexpr int kMaxPromptRounds = 10;

// Shared by SetConnected, ConnectNetResource, DisconnectNetResource and the account functions
// below; every access holds mutex.
struct NetState {
  std::mutex mutex;
  TUserAccount remembered;
  std::string user;   // connected with an account
  std::string share;  // last share connected
};

// A function-local static, built on first use.
NetState& State() {
  static NetState state;
  return state;
}

// The default prompt, which always declines. Unless another prompt is installed with
// ScopedCredentialPrompt, a prompting connect ends with ERROR_CANCELLED in its first round.
class HeadlessPrompt : public CredentialPrompt {
 public:
  bool AskCredentials(const std::string&, std::string&, std::string&) override { return false; }
};

HeadlessPrompt g_headless_prompt;
// Read by CredentialPrompt::Current and swapped by ScopedCredentialPrompt.
std::atomic<CredentialPrompt*> g_prompt{&g_headless_prompt};


// Both separators are accepted, so "\\srv\data" and "//srv/data" split alike.
bool IsSep(char c) { return c == '/' || c == '\\'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "%" followed by two hex digits becomes that byte, so "my%20share" becomes "my share". A "%"
// without two hex digits after it is kept as it is.
std::string PercentDecode(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && HexValue(s[i + 1]) >= 0 && HexValue(s[i + 2]) >= 0) {
      out.push_back(static_cast<char>(HexValue(s[i + 1]) * 16 + HexValue(s[i + 2])));
      i += 2;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

// Letters, digits and "-._~$" pass unchanged; every other byte becomes %XX in upper-case hex, so
// "my share" becomes "my%20share" and "c$" stays "c$".
std::string PercentEncode(std::string_view s) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '$') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

// "smb-share:server=srv,share=data,user=bob" -> srv, data.
bool ParseGvfsName(std::string_view name, std::string& server, std::string& share) {
  constexpr std::string_view kPrefix = "smb-share:";
  if (name.substr(0, kPrefix.size()) != kPrefix) return false;
  server.clear();
  share.clear();
  std::string_view rest = name.substr(kPrefix.size());
  // Items may come in any order and unknown keys are ignored; the result is true only when both
  // server and share were found.
  while (!rest.empty()) {
    const size_t comma = rest.find(',');
    const std::string_view item = rest.substr(0, comma);
    const size_t eq = item.find('=');
    if (eq != std::string_view::npos) {
      const std::string_view key = item.substr(0, eq);
      if (key == "server") server = PercentDecode(item.substr(eq + 1));
      if (key == "share") share = PercentDecode(item.substr(eq + 1));
    }
    if (comma == std::string_view::npos) break;
    rest = rest.substr(comma + 1);
  }
  return !server.empty() && !share.empty();
}

// Trailing slashes of XDG_RUNTIME_DIR are dropped, so "/run/user/1000/" gives
// "/run/user/1000/gvfs". Without the variable, the folder is built from the user id.
std::string GvfsRoot() {
  std::string dir;
  if (SystemServices::Current().GetEnv("XDG_RUNTIME_DIR", &dir) && !dir.empty()) {
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir + "/gvfs";
  }
  return "/run/user/" + std::to_string(SystemServices::Current().UserId()) + "/gvfs";
}

std::string RemoteNameOf(const std::string& server, const std::string& share) {
  return "//" + server + "/" + share;
}

// Backslashes become slashes and trailing slashes are dropped, but at least two characters remain:
// "\\srv\data\" becomes "//srv/data".
std::string NormalizeRemote(std::string s) {
  for (char& c : s)
    if (c == '\\') c = '/';
  while (s.size() > 2 && s.back() == '/') s.pop_back();
  return s;
}

bool IsSmbFs(const std::string& type) {
  return type == "cifs" || type == "smb3" || type == "smbfs";
}

// The folder where the share is mounted, or "".
std::string FindShareMount(const std::string& server, const std::string& share) {
  const std::string root = GvfsRoot();
  std::vector<DirEntry> entries;
  if (FileSystem::Current().ListDir(root, &entries) == 0) {
    for (const auto& e : entries) {
      std::string s, h;
      if (ParseGvfsName(e.name, s, h) && SameText(s, server) && SameText(h, share))
        return root + "/" + e.name;
    }
  }
  std::vector<MountEntry> table;
  if (ReadMountTable(table) == 0) {
    const std::string wanted = RemoteNameOf(server, share);
    for (const auto& m : table)
      if (IsSmbFs(m.fs_type) && m.root == "/" && SameText(NormalizeRemote(m.source), wanted))
        return m.mount_point;
  }
  return {};
}

bool IsDirectory(const std::string& path) {
  FileStat st;
  return !path.empty() && FileSystem::Current().Stat(path, true, &st) == 0 && st.IsDirectory();
}

// Ten slices of 100 ms; messages are processed before each sleep.
void PauseForRetry() {
  for (int waited = 0; waited < kRetryPauseMs; waited += kSliceMs) {
    ProcessMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(kSliceMs));
  }
}

// Runs gio with the arguments; `input` (credentials) goes to its standard
// input and is wiped. 0 or the code of gio's complaint.
int RunGio(const std::vector<std::string>& args, std::string& input) {
  ProcessRunner& runner = ProcessRunner::Current();
  const std::string gio = runner.FindProgram("gio");
  if (gio.empty()) {
    WipeString(input);
    return ERROR_NOT_SUPPORTED;
  }
  ProcessSpec spec;
  spec.Program = gio;
  spec.Args.push_back("gio");
  spec.Args.insert(spec.Args.end(), args.begin(), args.end());
  spec.CaptureOutput = true;
  spec.CaptureErrors = true;
  // Without credentials gio finds end-of-file where it would ask for them,
  // and gives up instead of waiting at a terminal.
  spec.Input = input.empty() ? ChildInput::Null : ChildInput::Data;
  spec.InputData = input;
  WipeString(input);
  std::unique_ptr<ChildProcess> child;
  int code = runner.Start(spec, &child);
  WipeString(spec.InputData);
  if (code != ERROR_SUCCESS) return code;
  bool ended = false;
  for (int waited = 0; waited < kGioLimitMs && !ended; waited += kSliceMs) {
    ended = child->Wait(kSliceMs);
    if (!ended) ProcessMessages();
  }
  if (!ended) {
    child->Terminate();
    return ERROR_TIMEOUT;
  }
  uint32_t exit_code = 0;
  code = child->GetExitCode(&exit_code);
  if (code != ERROR_SUCCESS) return code;
  if (exit_code == 0) return ERROR_SUCCESS;
  const int mapped = GioErrorToWinError(child->TakeOutput());
  return mapped != ERROR_SUCCESS ? mapped : ERROR_NOT_CONNECTED;
}

std::string ShareUri(const std::string& server, const std::string& share) {
  return "smb://" + PercentEncode(server) + "/" + PercentEncode(share);
}

// One mount attempt with an account ("DOMAIN\user" or "user"); gio asks for
// user, domain and password in this order.
int MountShare(const std::string& server, const std::string& share, const std::string& account,
               const std::string& password) {
  std::string user = account, domain;
  const size_t slash = account.find('\\');
  if (slash != std::string::npos) {
    domain = account.substr(0, slash);
    user = account.substr(slash + 1);
  }
  std::string input = user + "\n" + domain + "\n" + password + "\n";
  const int code = RunGio({"mount", ShareUri(server, share)}, input);
  WipeString(input);
  return code;
}

// Up to three attempts while the share answers "no longer available".
int AddConnection(const std::string& server, const std::string& share, const std::string& account,
                  const std::string& password) {
  int code = ERROR_SUCCESS;
  for (int attempt = 1; attempt <= kConnectTries; ++attempt) {
    code = MountShare(server, share, account, password);
    if (code != ERROR_NETNAME_DELETED || attempt == kConnectTries) break;
    PauseForRetry();
  }
  return code;
}

// No credentials are sent, so gio's standard input is empty.
int Unmount(const std::string& server, const std::string& share) {
  std::string none;
  return RunGio({"mount", "-u", ShareUri(server, share)}, none);
}

// A null argument leaves that field unchanged.
void SetConnected(const std::string* share, const std::string* user) {
  NetState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  if (share != nullptr) state.share = *share;
  if (user != nullptr) state.user = *user;
}

// Plain substring search; callers pass text that is already lower case.
bool Contains(const std::string& text, std::initializer_list<const char*> words) {
  for (const char* w : words)
    if (text.find(w) != std::string::npos) return true;
  return false;
}

}  // namespace

CredentialPrompt& CredentialPrompt::Current() { return *g_prompt.load(); }
// Installs the prompt and keeps the one it replaced, which the destructor restores. Nested scopes
// therefore have to end in reverse order.
ScopedCredentialPrompt::ScopedCredentialPrompt(CredentialPrompt& prompt)
    : previous_(g_prompt.exchange(&prompt)) {}
ScopedCredentialPrompt::~ScopedCredentialPrompt() { g_prompt.store(previous_); }

// The order of the tests matters. "Connection aborted" contains both "connection abort" and
// "abort", and it is the network check before the credential words that makes it
// ERROR_NETNAME_DELETED, which AddConnection retries.
int GioErrorToWinError(std::string_view message) {
  const std::string text = AsciiLowerCase(message);
  if (Contains(text, {"already mounted"})) return kErrorAlreadyAssigned;
  if (Contains(text, {"not mounted"})) return ERROR_NOT_CONNECTED;
  if (Contains(text, {"connection abort", "timed out", "timeout", "connection reset",
                      "broken pipe", "host is down", "no longer available"}))
    return ERROR_NETNAME_DELETED;
  // Credentials were given or none could be: gio asking again (and finding
  // the end of its input) means they were not accepted.
  if (Contains(text, {"cancel", "abort", "permission denied", "access denied", "login",
                      "logon", "authenticat", "password", "credentials"}))
    return ERROR_LOGON_FAILURE;
  // Servers or shares that cannot be found or reached give ERROR_BAD_NETPATH, for which
  // ConnectNetResource does not prompt.
  if (Contains(text, {"no such file", "not found", "name or service not known",
                      "no route to host", "network is unreachable", "connection refused",
                      "unknown host", "does not exist", "no such host", "resolve",
                      "bad_network_name", "bad network name", "bad_network_path"}))
    return ERROR_BAD_NETPATH;
  if (Contains(text, {"not supported"})) return ERROR_NOT_SUPPORTED;
  return ERROR_NOT_CONNECTED;
}

// Needs exactly two separators and then a non-separator, so "///x" is refused. Empty segments are
// skipped: "\\srv\data\a\\b" gives srv, data and "a/b". "//srv" succeeds with an empty share.
bool SplitUncPath(std::string_view path, std::string& server, std::string& share,
                  std::string& rest) {
  server.clear();
  share.clear();
  rest.clear();
  if (path.size() < 3 || !IsSep(path[0]) || !IsSep(path[1]) || IsSep(path[2])) return false;
  std::vector<std::string> parts;
  std::string current;
  for (size_t i = 2; i < path.size(); ++i) {
    if (IsSep(path[i])) {
      if (!current.empty()) parts.push_back(std::move(current));
      current.clear();
    } else {
      current.push_back(path[i]);
    }
  }
  if (!current.empty()) parts.push_back(std::move(current));
  if (parts.empty()) return false;
  server = parts[0];
  if (parts.size() > 1) share = parts[1];
  for (size_t i = 2; i < parts.size(); ++i) {
    if (!rest.empty()) rest += '/';
    rest += parts[i];
  }
  return true;
}

// A path that is not UNC comes back unchanged. A UNC path without a share, or whose share is not
// mounted, gives "".
std::string UncToLocalPath(std::string_view path) {
  std::string server, share, rest;
  if (!SplitUncPath(path, server, share, rest)) return std::string(path);
  if (share.empty()) return {};
  std::string local = FindShareMount(server, share);
  if (local.empty()) return {};
  if (!rest.empty()) local += "/" + rest;
  return local;
}

// For a UNC path only RemoteName is set, and the result is ERROR_NOT_CONNECTED whether or not the
// share is mounted. For an absolute local path, the mount holding it supplies LocalName and, when
// the mount is remote, RemoteName as well.
int GetNetResource(const std::string& Path, TNetResource& Resource) {
  FreeNetResource(Resource);
  std::string server, share, rest;
  if (SplitUncPath(Path, server, share, rest)) {
    if (share.empty()) {
      Resource.RemoteName = "//" + server;
      return ERROR_BAD_NETPATH;
    }
    Resource.RemoteName = RemoteNameOf(server, share);
    return ERROR_NOT_CONNECTED;
  }
  // Relative paths are not looked up.
  if (Path.empty() || Path[0] != '/') return ERROR_NOT_CONNECTED;
  std::vector<MountEntry> table;
  const int err = ReadMountTable(table);
  if (err != ERROR_SUCCESS) return err;
  const std::string normal = NormalizeMountPath(Path);
  const MountEntry* mount = FindMountOf(table, normal);
  if (mount == nullptr) return ERROR_NOT_CONNECTED;
  Resource.LocalName = mount->mount_point;
  if (DriveKindOfFsType(mount->fs_type) != TDriveKind::dkRemote) return ERROR_NOT_CONNECTED;
  // Example: for "/run/user/1000/gvfs/smb-share:server=srv,share=data/x" on the mount
  // "/run/user/1000/gvfs", LocalName becomes ".../gvfs/smb-share:server=srv,share=data" and
  // RemoteName becomes "//srv/data". A folder name that cannot be parsed is used as RemoteName as
  // it is.
  if (mount->fs_type == "fuse.gvfsd-fuse") {
    // One mount holds every gvfs location; the first folder below it names
    // the share.
    std::string_view below = std::string_view(normal).substr(
        std::min(normal.size(), mount->mount_point.size()));
    while (!below.empty() && below[0] == '/') below.remove_prefix(1);
    const std::string first(below.substr(0, below.find('/')));
    if (first.empty()) return ERROR_NOT_CONNECTED;
    // No separator is added when the mount point is "/", which avoids "//".
    Resource.LocalName += (Resource.LocalName == "/" ? "" : "/") + first;
    std::string s, h;
    Resource.RemoteName = ParseGvfsName(first, s, h) ? RemoteNameOf(s, h) : first;
    return ERROR_SUCCESS;
  }
  // SMB sources are normalised to "//srv/share"; other remote sources are kept as the mount table
  // lists them.
  Resource.RemoteName = IsSmbFs(mount->fs_type) ? NormalizeRemote(mount->source) : mount->source;
  return ERROR_SUCCESS;
}

void FreeNetResource(TNetResource& Resource) {
  Resource.LocalName.clear();
  Resource.RemoteName.clear();
}

// The recorded share and user are cleared first, so a failed connect leaves none. A local path on
// a remote mount succeeds through GetNetResource. A local path that is not on a remote mount
// succeeds with nothing connected.
int ConnectNetResource(const std::string& Path, const std::string& DefaultUser,
                       const TUserAccount& Account, bool Prompt, bool ReadOnly) {
  {
    NetState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.user.clear();
    state.share.clear();
  }
  TNetResource resource;
  int code = GetNetResource(Path, resource);
  if (code == ERROR_SUCCESS) {
    SetConnected(&resource.RemoteName, nullptr);
    return code;
  }
  std::string server, share, rest;
  if (!SplitUncPath(Path, server, share, rest)) return ERROR_SUCCESS;  // local: nothing to connect
  if (share.empty()) return ERROR_BAD_NETPATH;

  // Without an account, a share that is mounted already is accepted. Otherwise DefaultUser is
  // tried with an empty password. With no DefaultUser the result is ERROR_LOGON_FAILURE, so
  // prompting can follow.
  if (Account.Username.empty()) {
    if (IsDirectory(UncToLocalPath(Path)) || !FindShareMount(server, share).empty()) {
      code = ERROR_SUCCESS;
    } else {
      code = ERROR_LOGON_FAILURE;
      if (!DefaultUser.empty()) {
        code = AddConnection(server, share, DefaultUser, "");
        if (code == kErrorAlreadyAssigned || code == kErrorAlreadyRemembered ||
            code == kErrorSessionCredentialConflict)
          code = ERROR_SUCCESS;
      }
    }
  } else if (!FindShareMount(server, share).empty()) {
    // Mounted already (by the user's file manager, or an earlier run): used
    // as it is, and not ours to unmount afterwards.
    code = ERROR_SUCCESS;
  } else {
    code = AddConnection(server, share, Account.Username, Account.Password);
    if (code == kErrorAlreadyAssigned || code == kErrorAlreadyRemembered) code = ERROR_SUCCESS;
    // A user is recorded only for a mount made with Account. DisconnectNetResource unmounts only
    // when one is recorded.
    if (code == ERROR_SUCCESS) SetConnected(nullptr, &Account.Username);
  }

  // Prompting is skipped for ERROR_BAD_NETPATH. Each round first unmounts any mount of the share;
  // an unmount that fails with anything other than ERROR_NOT_CONNECTED ends the rounds with
  // ERROR_CANCELLED. The prompt may change the user. After at most 10 rounds the last error is
  // returned.
  if (code != ERROR_SUCCESS && code != ERROR_BAD_NETPATH && Prompt) {
    for (int round = 0; round < kMaxPromptRounds; ++round) {
      if (!FindShareMount(server, share).empty()) {
        const int cancel = Unmount(server, share);
        if (cancel != ERROR_SUCCESS && cancel != ERROR_NOT_CONNECTED) {
          code = ERROR_CANCELLED;
          break;
        }
      }
      std::string user = Account.Username.empty() ? DefaultUser : Account.Username;
      std::string password;
      if (!CredentialPrompt::Current().AskCredentials(resource.RemoteName, user, password)) {
        code = ERROR_CANCELLED;
        break;
      }
      code = MountShare(server, share, user, password);
      WipeString(password);
      if (code == kErrorAlreadyAssigned) code = ERROR_SUCCESS;
      if (code == ERROR_SUCCESS) break;
    }
    if (code == ERROR_SUCCESS) {
      SetConnected(&resource.RemoteName, nullptr);
      // Unless ReadOnly is set, the connected share must accept a probe file, otherwise
      // ERROR_ACCESS_DENIED.
      if (!ReadOnly && !CanWriteToDirectory(UncToLocalPath(resource.RemoteName)))
        code = ERROR_ACCESS_DENIED;
    }
  }
  if (code == ERROR_SUCCESS) SetConnected(&resource.RemoteName, nullptr);
  return code;
}

// A path that is not UNC only reports whether it lies on a remote mount. A UNC share that is not
// mounted is mounted without credentials; gio, finding end-of-file where it would ask, gives up
// rather than waiting.
int ReconnectNetResource(const std::string& Path) {
  std::string server, share, rest;
  if (!SplitUncPath(Path, server, share, rest)) {
    TNetResource resource;
    return GetNetResource(Path, resource);
  }
  if (share.empty()) return ERROR_BAD_NETPATH;
  if (!FindShareMount(server, share).empty()) return ERROR_SUCCESS;
  std::string none;
  const int code = RunGio({"mount", ShareUri(server, share)}, none);
  return code == kErrorAlreadyAssigned ? ERROR_SUCCESS : code;
}

bool ReconnectNetPath(const std::string& Path) { return ReconnectNetResource(Path) == 0; }

// Checks once, and if that fails reconnects and checks once more.
bool IsPathReachable(const std::string& Path) {
  auto reachable = [&] {
    if (IsUncPath(Path)) {
      const std::string local = UncToLocalPath(Path);
      FileStat st;
      return !local.empty() && FileSystem::Current().Stat(local, true, &st) == 0;
    }
    return GetPathKind(Path) != pkUnknown;
  };
  return reachable() || (ReconnectNetPath(Path) && reachable());
}

// A path counts as accessible when its volume's space can be queried; a UNC path that is not
// mounted is not.
bool IsDiskAccessible(const std::string& Path) {
  const std::string local = IsUncPath(Path) ? UncToLocalPath(Path) : Path;
  if (local.empty()) return false;
  uint64_t free_bytes = 0, total_bytes = 0;
  uint32_t name_max = 0;
  return QueryVolumeSpace(local, free_bytes, total_bytes, name_max) == 0;
}

namespace {

// One try of CanWriteToDirectory. `vanished` tells that the folder or one of
// its parents was gone when it was needed: a parallel run that made it for
// its own probe removed it again, and the caller tries once more.
bool ProbeDirectory(const std::string& Dir, bool& vanished) {
  vanished = false;
  FileSystem& fs = FileSystem::Current();
  std::vector<std::string> created;  // outermost first
  // Folders are removed in reverse order of creation, innermost first, so each one is empty when
  // it is removed. Folders made by other processes are not in created and stay.
  auto remove_created = [&] {
    for (auto it = created.rbegin(); it != created.rend(); ++it) fs.RemoveDir(*it);
  };

  FileStat st;
  if (fs.Stat(Dir, true, &st) != 0) {
    std::vector<std::string> missing;
    std::filesystem::path p = std::filesystem::path(Dir).lexically_normal();
    // "a/b/" normalises to a path whose file name is empty; stepping to its parent gives "a/b".
    if (!p.has_filename() && p.has_parent_path()) p = p.parent_path();
    // Collects the missing folders from Dir upwards, innermost first, until an existing one is
    // found or the root is reached, where p equals its parent.
    while (!p.empty() && fs.Stat(p.string(), true, &st) != 0) {
      missing.push_back(p.string());
      if (p == p.parent_path()) break;
      p = p.parent_path();
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
      const int rc = fs.MakeDir(*it, 0777);
      if (rc != 0) {
        // Another process (a parallel run into the same parent) made it
        // meanwhile: it is not ours to remove, but it serves.
        if (fs.Stat(*it, true, &st) == 0 && st.IsDirectory()) continue;
        // Or it removed the parent it had made for its own probe.
        vanished = rc == ERROR_PATH_NOT_FOUND || rc == ERROR_FILE_NOT_FOUND;
        remove_created();
        return false;
      }
      created.push_back(*it);
    }
  } else if (!st.IsDirectory()) {
    return false;
  }

  OpenOptions options;
  options.access = OpenAccess::kWrite;
  options.disposition = OpenDisposition::kCreateNew;
  options.permissions = 0600;
  options.no_follow = true;
  bool written = false;
  std::string base = Dir;
  // Dir is not empty here, because CanWriteToDirectory refuses an empty one.
  if (base.back() != '/') base += '/';
  // The probe takes the hidden pattern of the run's temporary copies, so a
  // probe that a killed process left behind is removed by the next run and
  // never stays in the backup beside the user's files.
  for (unsigned k = 0; k < 16; ++k) {
    const std::string probe = base + ProbeFileName("test");
    std::unique_ptr<FileHandle> handle;
    const int rc = fs.Open(probe, options, &handle);
    if (rc == ERROR_SUCCESS) {
      handle->Close();
      handle.reset();
      fs.RemoveFile(probe);
      written = true;
      break;
    }
    // Someone else's file of that name: leave it alone, try another name.
    if (rc != ERROR_FILE_EXISTS && rc != ERROR_ALREADY_EXISTS) {
      vanished = rc == ERROR_PATH_NOT_FOUND || rc == ERROR_FILE_NOT_FOUND;
      break;
    }
  }
  remove_created();
  return written;
}

}  // namespace

// Up to five tries, and another try only when the last one saw the folder vanish; any other
// failure returns false at once.
bool CanWriteToDirectory(const std::string& Dir) {
  if (Dir.empty()) return false;
  bool vanished = false;
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (ProbeDirectory(Dir, vanished)) return true;
    if (!vanished) return false;
  }
  return false;
}

void SetUserAccount(const std::string& User, const std::string& Password, TUserAccount& Account) {
  Account.Username = User;
  Account.Password = Password;
}

// The old password is wiped before it is overwritten.
void RememberAccount(const std::string& User, const std::string& Password) {
  NetState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  WipeString(state.remembered.Password);
  SetUserAccount(User, Password, state.remembered);
}

// Returns a copy, which the caller holds after the lock is released.
TUserAccount RememberedAccount() {
  NetState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  return state.remembered;
}

std::string GetConnectedRemoteName() {
  NetState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  return state.share;
}

bool GetConnectedUser(std::string& User) {
  NetState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  User = state.user;
  return !User.empty();
}

// The recorded share and user are taken and cleared under the lock. The result is -1 when either
// is empty, so a share mounted before the connect, for which no user was recorded, is left
// mounted. When both are present the remembered account is wiped too, and the share is unmounted.
int DisconnectNetResource(std::string& RemoteName, std::string& User) {
  {
    NetState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    RemoteName = state.share;
    User = state.user;
    state.share.clear();
    state.user.clear();
    if (!RemoteName.empty() && !User.empty()) {
      WipeString(state.remembered.Password);
      state.remembered = TUserAccount();
    }
  }
  if (RemoteName.empty() || User.empty()) return -1;
  std::string server, share, rest;
  if (!SplitUncPath(RemoteName, server, share, rest) || share.empty()) return ERROR_BAD_NETPATH;
  return Unmount(server, share);
}

// The same as DisconnectNetResource with the names thrown away.
int CloseNetConnection() {
  std::string remote, user;
  return DisconnectNetResource(remote, user);
}

}  // namespace sv
