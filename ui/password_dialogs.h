// The password dialogs: TPasswordDialog asks for an existing password (with
// a paste button, an optional "Skip" and an optional AES key depth),
// TNewPwdDialog for a new one (optional repetition, minimum length, quality
// bar), TCryptPwdDialog for an encryption password typed twice. The
// wrappers make a dialog, run it modally and free it.
//
// Secrets: a typed password leaves a dialog only through the caller's
// variable; every password field is overwritten and emptied when the
// dialog has handed it over or goes away, and nothing here logs it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <QDialog>
#include <QPoint>
#include <QWidget>

#include "ui/text_input_dialogs.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace sv {

class TZkButton;

// The check on closing a new-password dialog with OK (with repetition):
// the edits must agree and the password be empty or at least `min_len`
// characters long; the length is checked first. Without `empty_allowed`
// an empty password counts as too short as well (the account dialog).
enum class TNewPwdCheck { npOk, npTooShort, npMismatch };
TNewPwdCheck CheckNewPassword(std::string_view pwd, std::string_view repeated, int min_len,
                              bool empty_allowed = true);
// The quality shown for a text: GetPasswordStrength, or 0 while it is
// shorter than `min_len` characters.
int PasswordQuality(std::string_view pwd, int min_len);
// The colour (0xRRGGBB) of column x of a quality bar `width` pixels wide:
// red to yellow over the left half, yellow to green over the right half.
uint32_t QualityBarColumnColor(int x, int width);

// Overwrites the edit's text and empties it (and its undo history).
void WipeLineEdit(QLineEdit& edit);
// The edit's text as UTF-8; the QString copy is overwritten after use.
std::string TakePassword(QLineEdit& edit);
// CheckNewPassword of the two edits (their copies wiped afterwards); a
// refusal shows its message below the edit at fault and focuses it. False
// when the password can be taken.
bool RejectNewPassword(QLineEdit& pwd, QLineEdit& repeated, int min_len,
                       bool empty_allowed = true);

// The quality bar: a colour gradient up to score % of its width, framed,
// with "<score>%" in the middle.
class TQualityBar : public QWidget {
  Q_OBJECT

 public:
  explicit TQualityBar(QWidget* parent = nullptr);
  int Score() const { return FScore; }
  void SetScore(int score);
  QSize sizeHint() const override { return QSize(200, 20); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int FScore = 0;
};

class TPasswordDialog : public TOkCancelDialog {
  Q_OBJECT

 public:
  explicit TPasswordDialog(QWidget* parent = nullptr);
  ~TPasswordDialog() override;

  // Prepares the dialog as Execute does without running it.
  void Prepare(QPoint APos, const QString& Title, const QString& Prompt, bool Skip, bool Enc,
               int EncMode);
  // The modal result (mrOk, mrCancel, mrYes for "Skip"); on OK Pwd gets the
  // password and, with Enc, EncMode 0 (automatic), 1 (128 bit) or 3 (256 bit).
  int Execute(QPoint APos, const QString& Title, const QString& Prompt, bool Skip, bool Enc,
              std::string& Pwd, int& EncMode);
  // The selected key depth.
  int SelectedEncMode() const;

  QLabel* lblPrompt;
  QLineEdit* edtPwd;
  TZkButton* bbPaste;
  TZkButton* btnSkip;
  QGroupBox* gbEncrypt;
  QRadioButton *rbEnc128, *rbEnc256, *rbEncAuto;
};

class TNewPwdDialog : public TOkCancelDialog {
  Q_OBJECT

 public:
  explicit TNewPwdDialog(QWidget* parent = nullptr);
  ~TNewPwdDialog() override;

  void Prepare(QPoint APos, const QString& Title, std::string_view Pwd, bool Confirm, bool Show,
               int MinLen);
  bool Execute(QPoint APos, const QString& Title, std::string& Pwd, bool Confirm, bool Show,
               int MinLen);
  // Closes with OK when the repetition rule allows it; otherwise shows why
  // and focuses the edit to mend.
  void accept() override;

  QLineEdit* edtPwd;
  TZkButton* btnShow;
  QWidget* paConfirm;
  QLineEdit* edtRepPwd;
  TQualityBar* imgBar;

 private:
  void UpdateBar();
  bool FConf = false;
  int FMinLen = 0;
};

class TCryptPwdDialog : public TOkCancelDialog {
  Q_OBJECT

 public:
  explicit TCryptPwdDialog(QWidget* parent = nullptr);
  ~TCryptPwdDialog() override;

  void Prepare(const QString& Title, const QString& Prompt, int MinLen);
  bool Execute(const QString& Title, const QString& Prompt, std::string& Pwd, int MinLen);
  void accept() override;

  QLabel* lblPrompt;
  QLineEdit* edtPwd;
  QLineEdit* edtRepPwd;

 private:
  int FMinLen = 0;
};

int ExecutePasswordDialog(QPoint APos, const QString& Title, const QString& Prompt, int& EncMode,
                          std::string& Pwd, bool Enc, bool Skip);
// Without the key depth.
int InputPasswordAtEx(QPoint APos, const QString& Title, const QString& Prompt, bool Skip,
                      std::string& Pwd, int& EncMode);
int InputPasswordAt(QPoint APos, const QString& Title, const QString& Prompt, std::string& Pwd,
                    bool Skip);
int InputPassword(const QString& Title, const QString& Prompt, bool Skip, std::string& Pwd);
// True on OK.
bool QueryPassword(QPoint APos, const QString& Title, const QString& Prompt, std::string& Pwd);

bool NewPasswordAt(QPoint APos, const QString& Title, std::string& Pwd, bool Confirm, bool Show,
                   int MinLen);
bool NewPassword(const QString& Title, std::string& Pwd, bool Confirm, bool Show, int MinLen);
// Minimum length 8 for the quality bar, no "Show password", no repetition.
bool QueryNewPassword(QPoint APos, const QString& Title, std::string& Pwd);

bool InputCryptPassword(const QString& Title, const QString& Prompt, std::string& Pwd, int MinLen);

}  // namespace sv
