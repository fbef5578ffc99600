// Network shares: making sure the share of a path is connected before a
// backup, restore, verify or clean-up touches it, and cancelling the
// connection made with a task's account afterwards.
//
// A share is reached through its mount. A UNC text ("\\srv\share\dir" or
// "//srv/share/dir") names the share; its local path is the gvfs mount
// ($XDG_RUNTIME_DIR/gvfs/smb-share:server=srv,share=share/dir) or a cifs/smb3
// mount of "//srv/share". A path below a mount of a network file system is the
// stand-in of a mapped drive: its "local name" is the mount point and its
// "remote name" what was mounted there. Connecting runs
// "gio mount smb://srv/share" with the account's user, domain and password on
// standard input (one line each); gio's failures become the codes callers
// test: 53 bad network path, 64 network name no longer available, 85 already
// mounted, 1326 logon failure, 2250 not connected, 50 when gio is missing.
//
// All routines return codes or booleans and never raise. The connection state
// is process-wide, as there is one set of mounts per user.
#pragma once

#include <string>
#include <string_view>

namespace sv {

// The account of a task for its network shares.
struct TUserAccount {
  std::string Username;  // "user" or "DOMAIN\user"
  std::string Password;
};

// The network resource of a path.
struct TNetResource {
  std::string LocalName;   // mount point of a drive path; empty for UNC texts
  std::string RemoteName;  // "//srv/share" (or the mount source of NFS, sshfs)
};

// Codes of this layer that platform/win_errors.h does not name.
enum : int {
  kErrorAlreadyAssigned = 85,
  kErrorAlreadyRemembered = 1202,
  kErrorSessionCredentialConflict = 1219,
};

// Asks the user for the account of a share when a connection needs one. The
// forms install the logon dialog; the headless prompt never blocks and always
// cancels.
class CredentialPrompt {
 public:
  virtual ~CredentialPrompt() = default;
  // `user` holds a suggestion. True with the entered account; false when the
  // user cancels.
  virtual bool AskCredentials(const std::string& remote_name, std::string& user,
                              std::string& password) = 0;

  static CredentialPrompt& Current();
};

// Installs `prompt` as CredentialPrompt::Current() for this object's lifetime.
class ScopedCredentialPrompt {
 public:
  explicit ScopedCredentialPrompt(CredentialPrompt& prompt);
  ~ScopedCredentialPrompt();
  ScopedCredentialPrompt(const ScopedCredentialPrompt&) = delete;
  ScopedCredentialPrompt& operator=(const ScopedCredentialPrompt&) = delete;

 private:
  CredentialPrompt* previous_;
};

// Splits a UNC text into server, share and the rest (with '/' separators, no
// leading '/'). False for texts that are not UNC or name no server.
bool SplitUncPath(std::string_view path, std::string& server, std::string& share,
                  std::string& rest);

// The local path of a UNC text: the share's mount followed by the rest of the
// text; "" when the share is not mounted. Other paths come back unchanged.
std::string UncToLocalPath(std::string_view path);

// UNC texts: no local name, remote name "//srv/share", result 2250 (53 for a
// UNC text without a share name). Other paths: the mount that holds them is
// the local name; 0 with its remote name for a network file system, 2250 for
// a local one.
int GetNetResource(const std::string& Path, TNetResource& Resource);
// Clears both names.
void FreeNetResource(TNetResource& Resource);

// Connects the share of Path; 0 on success, else a Windows code (53, 64,
// 1223, 1326, 2250, 5, 50, ...). Without an account a share that is already
// reachable gives 0 at once; DefaultUser is tried when it is not. With an
// account its user name becomes the connected user, and the connection is
// cancelled again by DisconnectNetResource; a share that is mounted already
// is used as it is and never unmounted by us. Prompt asks the user
// (CredentialPrompt) after a failure; then, unless ReadOnly, the share must
// be writable (else 5). A local path needs no connection: 0.
int ConnectNetResource(const std::string& Path, const std::string& DefaultUser,
                       const TUserAccount& Account, bool Prompt, bool ReadOnly);

// Connects with what the system remembers (no account given): 0 when the
// share is mounted afterwards.
int ReconnectNetResource(const std::string& Path);
bool ReconnectNetPath(const std::string& Path);

// The path (a UNC text through its mount) is reachable now or after one
// successful reconnect.
bool IsPathReachable(const std::string& Path);
// The volume of the path answers a space query.
bool IsDiskAccessible(const std::string& Path);

// Whether a file can be created in Dir. A missing Dir is created for the test
// with its missing parents and removed again. The probe file is created with
// O_EXCL under a name no other file has ("test-NNN.tmp"), so no file of the
// user is ever overwritten or deleted.
bool CanWriteToDirectory(const std::string& Dir);

void SetUserAccount(const std::string& User, const std::string& Password,
                    TUserAccount& Account);
// The account that connections of this program use by default.
void RememberAccount(const std::string& User, const std::string& Password);
TUserAccount RememberedAccount();

// The share and the user of the last connection made (user: only when made
// with an account).
std::string GetConnectedRemoteName();
bool GetConnectedUser(std::string& User);

// Returns the connected share and user and, when both are set, unmounts the
// share and returns that result (clearing the remembered account); otherwise
// -1. The connection state is cleared in both cases.
int DisconnectNetResource(std::string& RemoteName, std::string& User);
// DisconnectNetResource without the names; the program calls it at its end.
int CloseNetConnection();

// Maps the text of a failed "gio mount" to a Windows code (see top).
int GioErrorToWinError(std::string_view message);

}  // namespace sv
