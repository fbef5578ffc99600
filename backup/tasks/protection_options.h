// What the task editor's options that protect data, or need a
// confirmation, do when the user changes them: encryption with its fixed
// password, the account for the destination, the comparison settings,
// shadow copies and the deletion of the source files after the backup.
// Each routine changes the task and says whether it did; the caller shows
// the task again either way (a refused change puts a box back). The
// questions go through TProtectionPrompts, which the editor answers with
// its dialogs and tests with a script.
#pragma once

#include <cstdint>
#include <string>

#include "backup/tasks/backup_task_data.h"
#include "foundation/bu_consts.h"

namespace sv {

class TProtectionPrompts {
 public:
  virtual ~TProtectionPrompts() = default;
  // A Yes/No question; true for Yes.
  virtual bool Confirm(const std::string& question) = 0;
  virtual void ShowError(const std::string& message) = 0;
  // Asks for an existing password; true on OK with the typed text.
  virtual bool QueryPassword(const std::string& title, const std::string& prompt,
                             std::string& pwd) = 0;
  // Asks for a new password twice, at least `min_len` characters unless
  // empty; true on OK.
  virtual bool NewPassword(const std::string& title, int min_len, std::string& pwd) = 0;
  // The confirmation of deleting the sources with its two folder boxes
  // (bit 0 empty sub-folders, bit 1 empty root folders); true on "Yes".
  virtual bool ConfirmSourceDelete(const std::string& title, int32_t& del_dirs) = 0;
  // The account dialog; true on OK with user and password.
  virtual bool EditAccount(const std::string& title, const std::string& prompt,
                           std::string& user, std::string& pwd) = 0;
  // The comparison dialog of a backup; `no_size_compare` for a server that
  // cannot compare sizes of what the task writes. True on OK.
  virtual bool CompareSettings(bool no_size_compare, int32_t& mode, int32_t& delta,
                               bool& ignore_hour) = 0;
};

// "Encrypt files" switched to `on`. Switching it off while a fixed
// password is set asks first ("No" keeps encryption and the password,
// false is returned); otherwise the fixed password goes with it. An FTP
// task that compresses and encrypts cannot compare by content: a
// CompareMode above 1 becomes 0. EncChg follows for zip-compressed files.
bool EncryptClicked(TBackupTaskData& Task, bool On, TProtectionPrompts& Prompts);

// "Use fixed password" clicked by the user, the box now `Checked`.
// Unchecking with a password set asks for the current password first; a
// wrong one ("The entered password is invalid!") or Cancel changes
// nothing. Checking asks for a new password (typed twice, the program's
// minimum length); Cancel, or an empty password, leaves the box off.
bool FixedPasswordClicked(TBackupTaskData& Task, bool Checked, TProtectionPrompts& Prompts);

// The password button: the current password first, then the new one.
// An empty new password turns the fixed password off.
bool CryptPasswordClicked(TBackupTaskData& Task, TProtectionPrompts& Prompts);

// "Connect to network resource using different credentials": the account
// for `Destination` (the destination text as shown).
bool EditUserAccountClicked(TBackupTaskData& Task, const std::string& Destination,
                            TProtectionPrompts& Prompts);

// The daylight-saving preset of the comparison dialog: with DstIgnore's
// "automatic" bit (2) on exactly when the two file systems differ and one
// of them is FAT or exFAT, otherwise bit 0 of DstIgnore.
bool DstIgnorePreset(int32_t DstIgnore, TFileSystem Source, TFileSystem Target);

// "Comparison settings": the dialog with the preset; OK stores the three
// values (DstIgnore becomes 0 or 1, the automatic state is not kept).
bool CompareSettingsClicked(TBackupTaskData& Task, TFileSystem Source, TFileSystem Target,
                            TProtectionPrompts& Prompts);

// "Use Volume Shadow Copy service": source deletion cannot go with it.
void UseVssClicked(TBackupTaskData& Task, bool On);

// "Delete source files after backup" switched to `Checked`. Checking asks
// for the confirmation (`Title` is the editor's caption) and, with
// synchronisation on, whether synchronisation may be switched off; "No" to
// either leaves the box off and DelSourceDelDir 0. Accepted: verifying on,
// synchronisation off. Always a change.
bool SourceDeleteClicked(TBackupTaskData& Task, bool Checked, const std::string& Title,
                         TProtectionPrompts& Prompts);

}  // namespace sv
