// The encryption, password and safety options of the task editor: what a
// click does to the task for every answer the user can give.
#include <deque>

#include <gtest/gtest.h>

#include "backup/tasks/protection_options.h"

namespace sv {
namespace {

// Answers from a script; records what was asked.
class ScriptedPrompts : public TProtectionPrompts {
 public:
  std::deque<bool> Answers;           // Confirm, in order
  std::deque<std::string> Typed;      // QueryPassword: the text typed, "<cancel>" for Cancel
  std::deque<std::string> NewPwds;    // NewPassword: "<cancel>" for Cancel
  bool SourceDeleteYes = true;
  int32_t SourceDeleteDirs = -1;      // what the boxes say on Yes (-1: as preset)
  std::vector<std::string> Asked, Errors;
  int MinLenSeen = -1;

  // Records the question, then answers from the front of Answers; once the queue is empty every
  // further question gets No, so a test that scripts no answers declines anything it did not
  // expect.
  bool Confirm(const std::string& q) override {
    Asked.push_back(q);
    const bool a = Answers.empty() ? false : Answers.front();
    if (!Answers.empty()) Answers.pop_front();
    return a;
  }
  void ShowError(const std::string& m) override { Errors.push_back(m); }
  // Records "title|prompt" and types the next scripted text; an empty queue counts as Cancel, and
  // on Cancel pwd is left exactly as the caller passed it.
  bool QueryPassword(const std::string& title, const std::string& prompt,
                     std::string& pwd) override {
    Asked.push_back(title + "|" + prompt);
    std::string t = Typed.empty() ? "<cancel>" : Typed.front();
    if (!Typed.empty()) Typed.pop_front();
    if (t == "<cancel>") return false;
    pwd = t;
    return true;
  }
  bool NewPassword(const std::string& title, int min_len, std::string& pwd) override {
    Asked.push_back(title);
    // Keeps only the last min_len, so a test can check that the program's minimum reached the
    // dialog; it stays -1 if NewPassword never ran.
    MinLenSeen = min_len;
    std::string t = NewPwds.empty() ? "<cancel>" : NewPwds.front();
    if (!NewPwds.empty()) NewPwds.pop_front();
    if (t == "<cancel>") return false;
    pwd = t;
    return true;
  }
  // Records the directory value the caller preset, so a test can see that the task's own value
  // reached the dialog; dirs is overwritten only on Yes and only when SourceDeleteDirs is not
  // negative.
  bool ConfirmSourceDelete(const std::string& title, int32_t& dirs) override {
    Asked.push_back("delete:" + title + ":" + std::to_string(dirs));
    if (SourceDeleteYes && SourceDeleteDirs >= 0) dirs = SourceDeleteDirs;
    return SourceDeleteYes;
  }
  bool EditAccount(const std::string& title, const std::string& prompt, std::string& user,
                   std::string& pwd) override {
    // Records the user and password the dialog opened with; an empty AccountUser means Cancel and
    // leaves both outputs untouched.
    Asked.push_back(title + "|" + prompt + "|" + user + "|" + pwd);
    if (AccountUser.empty()) return false;
    user = AccountUser;
    pwd = AccountPwd;
    return true;
  }
  // Records what the caller passed in before deciding; on OK it returns mode 2, delta 5 and the
  // flipped hour flag, so a test can see each returned value stored in the task.
  bool CompareSettings(bool no_size, int32_t& mode, int32_t& delta, bool& hour) override {
    NoSizeSeen = no_size;
    HourSeen = hour;
    if (!CompareOk) return false;
    mode = 2;
    delta = 5;
    hour = !hour;
    return true;
  }
  std::string AccountUser, AccountPwd;
  bool CompareOk = true, NoSizeSeen = false, HourSeen = false;
};

// Keeps FixPassword equal to a non-empty CryptPwd, the same pairing every test below checks after
// a click.
TBackupTaskData EncryptedWith(const std::string& pwd) {
  TBackupTaskData t;
  t.Encrypt = true;
  t.FixPassword = !pwd.empty();
  t.CryptPwd = pwd;
  return t;
}

TEST(ProtectionOptions, DisablingEncryptionWithAFixedPasswordAsksFirst) {
  struct Case { bool answer; bool encrypt; std::string pwd; };
  // Declining the one question keeps encryption and the password and the click returns false;
  // accepting turns encryption off and clears the fixed password.
  for (const Case& c : {Case{false, true, "geheim-2020"}, Case{true, false, ""}}) {
    TBackupTaskData t = EncryptedWith("geheim-2020");
    ScriptedPrompts p;
    p.Answers = {c.answer};
    EXPECT_EQ(EncryptClicked(t, false, p), c.answer);
    EXPECT_EQ(t.Encrypt, c.encrypt);
    EXPECT_EQ(t.CryptPwd, c.pwd);
    EXPECT_EQ(t.FixPassword, !c.pwd.empty());
    ASSERT_EQ(p.Asked.size(), 1u);
  }
  // Without a fixed password nothing is asked.
  TBackupTaskData t = EncryptedWith("");
  ScriptedPrompts p;
  // With no fixed password, turning encryption off returns true without any question.
  EXPECT_TRUE(EncryptClicked(t, false, p));
  EXPECT_FALSE(t.Encrypt);
  EXPECT_TRUE(p.Asked.empty());
}

TEST(ProtectionOptions, EncryptingACompressedFtpTaskDropsTheContentComparison) {
  TBackupTaskData t;
  t.BuFtp = true;
  t.Compress = true;
  t.CompareMode = 2;
  ScriptedPrompts p;
  // Compressed FTP backup: turning encryption on resets the content comparison mode 2 to 0.
  EncryptClicked(t, true, p);
  EXPECT_EQ(t.CompareMode, 0);
  // EncChg: zip-compressed files whose encryption differs from the last run.
  t.CompressAsZip = true;
  // LastCrypt 0 differs from the encryption now on, so EncChg is set; with LastCrypt 1 it stays
  // clear.
  t.LastCrypt = 0;
  EncryptClicked(t, true, p);
  EXPECT_TRUE(t.EncChg);
  t.LastCrypt = 1;
  EncryptClicked(t, true, p);
  EXPECT_FALSE(t.EncChg);
}

TEST(ProtectionOptions, FixedPasswordBoxForEveryAnswer) {
  struct Case {
    const char* what;
    std::string stored;       // fixed password before ("" = box off)
    bool checked;             // the box after the click
    std::string typed;        // the current password typed
    std::string typed_new;    // the new password typed
    bool changed;
    std::string after;        // fixed password after ("" = box off)
    size_t errors;
  };
  // An empty new password is treated like Cancel; the wrong-password case differs from the stored
  // one only in letter case and still fails with one error.
  const Case cases[] = {
      {"check, new password", "", true, "", "Pass word ü 2020", true, "Pass word ü 2020", 0},
      {"check, cancel", "", true, "", "<cancel>", false, "", 0},
      {"check, empty password", "", true, "", "", false, "", 0},
      {"uncheck, right password", "old-secret", false, "old-secret", "", true, "", 0},
      {"uncheck, wrong password", "old-secret", false, "old-Secret", "", false, "old-secret", 1},
      {"uncheck, cancel", "old-secret", false, "<cancel>", "", false, "old-secret", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TBackupTaskData t = EncryptedWith(c.stored);
    ScriptedPrompts p;
    // Each queue holds one entry; a case whose click opens only one of the two dialogs leaves the
    // other entry unused.
    p.Typed = {c.typed};
    p.NewPwds = {c.typed_new};
    EXPECT_EQ(FixedPasswordClicked(t, c.checked, p), c.changed);
    EXPECT_EQ(t.CryptPwd, c.after);
    EXPECT_EQ(t.FixPassword, !c.after.empty());
    EXPECT_EQ(p.Errors.size(), c.errors);
    if (c.errors) {
      EXPECT_EQ(p.Errors[0], "The entered password is invalid!");
    }
  }
}

TEST(ProtectionOptions, NewPasswordsTakeTheProgramsMinimumLength) {
  // The global minimum is written back as 8 afterwards so later tests see it; EXPECT_EQ does not
  // return early, so the reset runs even when the check fails.
  TSuiteGlobals::Current().ProgramSettings.OtherSettings.MinPwdLength = 12;
  TBackupTaskData t = EncryptedWith("");
  ScriptedPrompts p;
  p.NewPwds = {"twelve chars"};
  FixedPasswordClicked(t, true, p);
  EXPECT_EQ(p.MinLenSeen, 12);
  TSuiteGlobals::Current().ProgramSettings.OtherSettings.MinPwdLength = 8;
}

// The current password must be typed right before the new one is asked; a wrong one gives one
// error, and an empty new password clears both CryptPwd and FixPassword.
TEST(ProtectionOptions, PasswordButtonNeedsTheCurrentPassword) {
  struct Case { std::string typed, typed_new, after; size_t errors; };
  const Case cases[] = {
      {"first one", "second-one", "second-one", 0},
      {"first one", "<cancel>", "first one", 0},
      {"wrong", "second-one", "first one", 1},
      {"<cancel>", "second-one", "first one", 0},
      {"first one", "", "", 0},  // an empty new password turns it off
  };
  for (const Case& c : cases) {
    TBackupTaskData t = EncryptedWith("first one");
    ScriptedPrompts p;
    p.Typed = {c.typed};
    p.NewPwds = {c.typed_new};
    CryptPasswordClicked(t, p);
    EXPECT_EQ(t.CryptPwd, c.after) << c.typed << "/" << c.typed_new;
    EXPECT_EQ(t.FixPassword, !c.after.empty());
    EXPECT_EQ(p.Errors.size(), c.errors);
  }
}

TEST(ProtectionOptions, AccountIsEditedForTheDestination) {
  TBackupTaskData t;
  t.UserAccount = "anna";
  t.UserPwd = "pw";
  ScriptedPrompts p;
  // With no scripted user the dialog is cancelled: the click returns false and the account stays
  // "anna".
  EXPECT_FALSE(EditUserAccountClicked(t, "//nas/backup", p));
  // The prompt joins "User account for connection to", a line break and the destination, and the
  // dialog opens with the current user and password filled in.
  EXPECT_EQ(p.Asked[0], "Data backup|User account for connection to\n//nas/backup|anna|pw");
  EXPECT_EQ(t.UserAccount, "anna");
  p.AccountUser = "backup-user";
  p.AccountPwd = "new pw";
  EXPECT_TRUE(EditUserAccountClicked(t, "//nas/backup", p));
  EXPECT_EQ(t.UserAccount, "backup-user");
  EXPECT_EQ(t.UserPwd, "new pw");
}

// In these cases mode 1 presets true and 0 presets false; mode 2 presets true only where the
// source and destination file systems differ, and mode 3 gives false for NTFS to NTFS.
TEST(ProtectionOptions, DaylightPresetOfTheComparison) {
  struct Case { int32_t dst; TFileSystem src, dst_fs; bool preset; };
  const Case cases[] = {
      {2, fsNtfs, fsFat, true},     {2, fsNtfs, fsNtfs, false}, {2, fsExtFat, fsNtfs, true},
      {2, fsFat, fsFat, false},     {3, fsNtfs, fsNtfs, false}, {1, fsNtfs, fsNtfs, true},
      {0, fsNtfs, fsFat, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DstIgnorePreset(c.dst, c.src, c.dst_fs), c.preset)
        << c.dst << " " << c.src << " " << c.dst_fs;
}

// An encrypted FTP task opens the dialog with no_size true; the hour flag starts from
// DstIgnorePreset(2, NTFS, FAT), which the table gives as true.
TEST(ProtectionOptions, ComparisonDialogStoresWhatItReturns) {
  TBackupTaskData t;
  t.DstIgnore = 2;
  t.BuFtp = true;
  t.Encrypt = true;
  ScriptedPrompts p;
  p.CompareOk = false;
  EXPECT_FALSE(CompareSettingsClicked(t, fsNtfs, fsFat, p));
  EXPECT_EQ(t.DstIgnore, 2);  // Cancel keeps the automatic state
  EXPECT_TRUE(p.HourSeen);
  EXPECT_TRUE(p.NoSizeSeen);
  p.CompareOk = true;
  EXPECT_TRUE(CompareSettingsClicked(t, fsNtfs, fsFat, p));
  // The dialog flipped the hour flag from true to false, and the task stores that as DstIgnore 0.
  EXPECT_EQ(t.DstIgnore, 0);  // the dialog switched it off
  EXPECT_EQ(t.CompareMode, 2);
  EXPECT_EQ(t.DeltaTime, 5);
}

// Declining, either in the first dialog or in the sync question, leaves DeleteSource and Verify
// off and DelSourceDelDir 0; accepting takes the dialog's 2 and turns Verify on, and with sync it
// also resets SyncMode to 0.
TEST(ProtectionOptions, SourceDeletionForEveryAnswer) {
  struct Case {
    const char* what;
    int32_t sync;
    bool yes;
    std::deque<bool> answers;
    bool deleted;
    int32_t dirs, sync_after;
    bool verify;
  };
  const Case cases[] = {
      {"yes, no sync", 0, true, {}, true, 2, 0, true},
      {"no", 0, false, {}, false, 0, 0, false},
      {"yes, sync, yes", 1, true, {true}, true, 2, 0, true},
      {"yes, sync, no", 1, true, {false}, false, 0, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TBackupTaskData t;
    t.SyncMode = c.sync;
    t.DelSourceDelDir = 3;
    ScriptedPrompts p;
    p.SourceDeleteYes = c.yes;
    p.SourceDeleteDirs = 2;
    p.Answers = c.answers;
    // The click reports true whatever the answers; only the task fields tell them apart.
    EXPECT_TRUE(SourceDeleteClicked(t, true, "Savrin - Configure backup task", p));
    // The dialog opens with the preset DelSourceDelDir of 3, before any answer changes it.
    EXPECT_EQ(p.Asked[0], "delete:Savrin - Configure backup task:3");
    EXPECT_EQ(t.DeleteSource, c.deleted);
    EXPECT_EQ(t.DelSourceDelDir, c.dirs);
    EXPECT_EQ(t.SyncMode, c.sync_after);
    EXPECT_EQ(t.Verify, c.verify);
  }
  // Unchecking asks nothing.
  TBackupTaskData t;
  t.DeleteSource = true;
  ScriptedPrompts p;
  // Unchecking only clears DeleteSource: no dialog is shown.
  EXPECT_TRUE(SourceDeleteClicked(t, false, "x", p));
  EXPECT_FALSE(t.DeleteSource);
  EXPECT_TRUE(p.Asked.empty());
}

TEST(ProtectionOptions, ShadowCopiesExcludeSourceDeletion) {
  TBackupTaskData t;
  t.DeleteSource = true;
  // Turning shadow copies on also clears source deletion.
  UseVssClicked(t, true);
  EXPECT_TRUE(t.UseVss);
  EXPECT_FALSE(t.DeleteSource);
}

}  // namespace
}  // namespace sv
