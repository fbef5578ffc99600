/*
 * Carries out what the task editor does when the user changes an option that guards data:
 * encryption and its fixed password, the destination account, comparison settings, shadow copies
 * and deleting the sources. Each routine reads and writes only the TBackupTaskData it is given,
 * asks the user only through TProtectionPrompts, and returns whether the task changed. Passwords
 * pass through TTypedPassword holders and SetFixedPassword, which zero the typed text and the
 * replaced value. ConfirmCurrentPassword guards unchecking a box that holds a password and the
 * password button.
 */
#include "backup/tasks/protection_options.h"

#include <algorithm>

#include "foundation/translate.h"

namespace sv {

namespace {

// A typed password is compared and then overwritten before it is dropped.
class TTypedPassword {
 public:
  TTypedPassword() = default;
  // Overwrites the typed characters before the string's storage is released, whichever way the
  // enclosing routine returns.
  ~TTypedPassword() { std::fill(text.begin(), text.end(), '\0'); }
  // Copying is forbidden so the holder cannot be duplicated into a second object whose text it
  // would not clear.
  TTypedPassword(const TTypedPassword&) = delete;
  TTypedPassword& operator=(const TTypedPassword&) = delete;
  std::string text;
};

// The program-wide minimum is passed to NewPassword, which enforces it on non-empty passwords.
int MinPasswordLength() {
  return TSuiteGlobals::Current().ProgramSettings.OtherSettings.MinPwdLength;
}

// The current password typed again before it may be changed or removed.
bool ConfirmCurrentPassword(const TBackupTaskData& Task, const std::string& question,
                            TProtectionPrompts& Prompts) {
  // Held in a TTypedPassword so the typed text is cleared on each of the three returns below.
  TTypedPassword typed;
  if (!Prompts.QueryPassword(_("Use fixed password"),
                             question + "\n" + _("Type the current password to confirm the change!"),
                             typed.text))
    return false;
  // An exact comparison; with no password stored, only an empty answer passes.
  if (typed.text != Task.CryptPwd) {
    Prompts.ShowError(_("The entered password is invalid!"));
    return false;
  }
  return true;
}

// The old password is zeroed before it is replaced, and the caller's `pwd` is zeroed after the
// copy, so the caller's buffer ends empty of text.
void SetFixedPassword(TBackupTaskData& Task, std::string& pwd) {
  std::fill(Task.CryptPwd.begin(), Task.CryptPwd.end(), '\0');
  Task.CryptPwd = pwd;
  std::fill(pwd.begin(), pwd.end(), '\0');
  // A box that is on without a password would read back as off.
  Task.FixPassword = !Task.CryptPwd.empty();
}

bool IsFat(TFileSystem fs) { return fs == fsFat || fs == fsExtFat; }

}  // namespace

// Switching off with a fixed password set asks first; "No" returns false with Encrypt and the
// password untouched.
bool EncryptClicked(TBackupTaskData& Task, bool On, TProtectionPrompts& Prompts) {
  if (!On && Task.FixPassword && !Task.CryptPwd.empty()) {
    if (!Prompts.Confirm(_("Do you really want to disable the encryption?"))) return false;
    std::string none;
    SetFixedPassword(Task, none);
  }
  Task.Encrypt = On;
  // The server cannot compare a compressed, encrypted copy by content.
  if (On && Task.BuFtp && Task.Compress && Task.CompareMode > 1) Task.CompareMode = 0;
  // LastCrypt non-zero means the last run encrypted. Example: LastCrypt 0, zip compression, On
  // true gives EncChg true; switching back off gives false.
  Task.EncChg = Task.CompressAsZip && (On != (Task.LastCrypt != 0));
  return true;
}

bool FixedPasswordClicked(TBackupTaskData& Task, bool Checked, TProtectionPrompts& Prompts) {
  // A click that leaves the box as the task already has it changes nothing.
  if (Checked == Task.FixPassword) return false;
  if (!Checked) {
    if (!Task.CryptPwd.empty() &&
        !ConfirmCurrentPassword(Task, _("Do you really want to remove the password?"), Prompts))
      return false;
    std::string none;
    SetFixedPassword(Task, none);
    return true;
  }
  // An empty result is refused as well, so FixPassword never turns on without a password.
  TTypedPassword pwd;
  if (!Prompts.NewPassword(_("File encryption"), MinPasswordLength(), pwd.text) ||
      pwd.text.empty())
    return false;
  SetFixedPassword(Task, pwd.text);
  return true;
}

// Unlike unchecking the box, the current password is asked for even when none is stored.
bool CryptPasswordClicked(TBackupTaskData& Task, TProtectionPrompts& Prompts) {
  if (!ConfirmCurrentPassword(Task, _("Do you really want to change the password?"), Prompts))
    return false;
  TTypedPassword pwd;
  // An empty new password is accepted here and turns FixPassword off through SetFixedPassword.
  if (!Prompts.NewPassword(_("File encryption"), MinPasswordLength(), pwd.text)) return false;
  SetFixedPassword(Task, pwd.text);
  return true;
}

// Edits copies, so Cancel leaves both the account and the password as they were; the old password
// is zeroed before it is replaced.
bool EditUserAccountClicked(TBackupTaskData& Task, const std::string& Destination,
                            TProtectionPrompts& Prompts) {
  std::string user = Task.UserAccount;
  TTypedPassword pwd;
  pwd.text = Task.UserPwd;
  if (!Prompts.EditAccount(_("Data backup"),
                           _("User account for connection to") + "\n" + Destination, user,
                           pwd.text))
    return false;
  Task.UserAccount = user;
  std::fill(Task.UserPwd.begin(), Task.UserPwd.end(), '\0');
  Task.UserPwd = pwd.text;
  return true;
}

// Example with bit 2 set: NTFS source to FAT target gives true; FAT to FAT gives false. Without
// bit 2 the result is bit 0.
bool DstIgnorePreset(int32_t DstIgnore, TFileSystem Source, TFileSystem Target) {
  if ((DstIgnore & 2) != 0) return Source != Target && (IsFat(Source) || IsFat(Target));
  return (DstIgnore & 1) != 0;
}

bool CompareSettingsClicked(TBackupTaskData& Task, TFileSystem Source, TFileSystem Target,
                            TProtectionPrompts& Prompts) {
  // DstIgnore goes back as 0 or 1 only.
  bool ignore_hour = DstIgnorePreset(Task.DstIgnore, Source, Target);
  int32_t mode = Task.CompareMode;
  int32_t delta = Task.DeltaTime;
  // Size comparison is offered only when FTP writes plain files, neither compressed nor encrypted.
  const bool no_size = Task.BuFtp && (Task.Compress || Task.Encrypt);
  if (!Prompts.CompareSettings(no_size, mode, delta, ignore_hour)) return false;
  Task.DstIgnore = ignore_hour ? 1 : 0;
  Task.DeltaTime = delta;
  Task.CompareMode = mode;
  return true;
}

// Turning shadow copies off leaves DeleteSource as it is.
void UseVssClicked(TBackupTaskData& Task, bool On) {
  Task.UseVss = On;
  if (On) Task.DeleteSource = false;
}

bool SourceDeleteClicked(TBackupTaskData& Task, bool Checked, const std::string& Title,
                         TProtectionPrompts& Prompts) {
  // The box takes its new state at once; a refusal below undoes it and still returns true so the
  // caller redraws it off.
  Task.DeleteSource = Checked;
  if (!Checked) return true;
  auto refuse = [&Task] {
    Task.DeleteSource = false;
    Task.DelSourceDelDir = 0;
    return true;
  };
  // The folder choice is stored only once every question has been accepted.
  int32_t dirs = Task.DelSourceDelDir;
  if (!Prompts.ConfirmSourceDelete(Title, dirs)) return refuse();
  if (Task.SyncMode != 0 &&
      !Prompts.Confirm(_("Deleting of files at source and synchronization are incompatible!") +
                       "\r\n" +
                       _("Synchronization will be disabled by the program - continue?")))
    return refuse();
  // Verification is forced on whenever deletion is accepted, and synchronisation is switched off.
  Task.DelSourceDelDir = dirs;
  Task.Verify = true;
  Task.SyncMode = 0;
  return true;
}

}  // namespace sv
