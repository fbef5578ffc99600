/*
 * Collects passwords in three modal dialogs and provides the free functions that check, score and
 * wipe them. Each dialog runs in the same order: Prepare wipes the edits and sets title, prompt
 * and options, exec runs it, and Execute copies the password out with TakePassword only on
 * acceptance, then wipes the edits again; the destructors wipe once more. TNewPwdDialog and
 * TCryptPwdDialog override accept so that RejectNewPassword can keep the dialog open on a too
 * short or mismatched entry. TQualityBar paints the score that TNewPwdDialog recomputes on each
 * text change, and the wrappers at the end build one parentless dialog on the stack per call.
 */
#include "ui/password_dialogs.h"

#include <cmath>

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QVBoxLayout>

#include "foundation/format.h"
#include "foundation/languages.h"
#include "foundation/password_strength.h"
#include "foundation/unicode.h"
#include "platform/secure_wipe.h"
#include "ui/dialog_support.h"
#include "ui/msg_dialog_rules.h"
#include "ui/show_msg_dialog.h"
#include "ui/text_input_dialogs.h"
#include "ui/win_utils.h"
#include "ui/zk_buttons.h"

namespace sv {

// Length is tested before equality, so a too short entry reports npTooShort even when the
// repetition differs. With min_len 8: ("", "x", true) skips the length test and gives npMismatch,
// ("", "", false) gives npTooShort, and ("abc", "abc") gives npTooShort. The length comes from
// Utf8Length, not from the byte count.
TNewPwdCheck CheckNewPassword(std::string_view pwd, std::string_view repeated, int min_len,
                              bool empty_allowed) {
  if ((!pwd.empty() || !empty_allowed) && static_cast<int64_t>(Utf8Length(pwd)) < min_len)
    return TNewPwdCheck::npTooShort;
  return pwd == repeated ? TNewPwdCheck::npOk : TNewPwdCheck::npMismatch;
}

int PasswordQuality(std::string_view pwd, int min_len) {
  // Below the minimum the score is 0 whatever the strength; otherwise the strength is passed on
  // unchanged and TQualityBar::SetScore clamps it to 0..100.
  if (static_cast<int64_t>(Utf8Length(pwd)) < min_len) return 0;
  return GetPasswordStrength(pwd);
}

// The column colour does not depend on the score, so the bar is a fixed gradient of which only a
// prefix is uncovered. With width 200, half is 100: x 50 gives t 0.5 and 0xFF8000 (127.5 rounds to
// 128), x 100 restarts at yellow 0xFFFF00, and x 199 gives t 99/99 and 0x008000. With width 1,
// half stays 1, so x 0 is red and no division by zero occurs.
uint32_t QualityBarColumnColor(int x, int width) {
  const int half = std::max(1, width / 2);
  // Red (255,0,0) -> yellow (255,255,0) -> green (0,128,0).
  int from[3] = {255, 0, 0}, to[3] = {255, 255, 0};
  double t = static_cast<double>(x) / half;
  if (x >= half) {
    from[1] = 255;
    to[0] = 0;
    to[1] = 128;
    // The right half covers x = half .. width-1, so dividing by width-half-1 makes its last column
    // exactly green; a one-column right half gets t 1 directly.
    t = width - half > 1 ? static_cast<double>(x - half) / (width - half - 1) : 1.0;
  }
  t = std::clamp(t, 0.0, 1.0);
  uint32_t rgb = 0;
  for (int c = 0; c < 3; ++c)
    rgb = (rgb << 8) | static_cast<uint32_t>(std::lround(from[c] + (to[c] - from[c]) * t));
  return rgb;
}

void WipeLineEdit(QLineEdit& edit) {
  // Typing over the text replaces the widget's own buffer before it is
  // emptied; a password edit keeps no undo history.
  edit.setText(QString(edit.text().size(), QChar(' ')));
  edit.clear();
}

// The returned string belongs to the caller, who has to wipe it, as RejectNewPassword does with
// WipeString.
std::string TakePassword(QLineEdit& edit) {
  QString text = edit.text();
  std::string pwd = text.toStdString();
  text.fill(QChar(0));
  return pwd;
}

namespace {

QLineEdit* PasswordEdit(QWidget* parent, const char* name, const char* hint) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setEchoMode(QLineEdit::Password);
  edit->setPlaceholderText(DlgText(hint));
  edit->setToolTip(DlgText(hint));
  edit->setMinimumWidth(260);
  return edit;
}

}  // namespace

// Both copies are wiped before any error box is shown. True means the accept was refused: the
// caller returns without closing, and focus goes to the edit at fault, the first edit for length
// and the repetition for a mismatch.
bool RejectNewPassword(QLineEdit& pwd, QLineEdit& repeated, int min_len, bool empty_allowed) {
  std::string a = TakePassword(pwd), b = TakePassword(repeated);
  const TNewPwdCheck check = CheckNewPassword(a, b, min_len, empty_allowed);
  WipeString(a);
  WipeString(b);
  if (check == TNewPwdCheck::npOk) return false;
  if (check == TNewPwdCheck::npTooShort) {
    ErrorDialogAt(ControlBottomLeft(pwd),
                  Format(dgettext("dialogs-svg", "Minimum length of password is %u characters"),
                         {FormatArg(min_len)}));
    pwd.setFocus();
  } else {
    ErrorDialogAt(ControlBottomLeft(repeated), DlgText("Passwords do not match!").toStdString());
    repeated.setFocus();
  }
  return true;
}

// ---- quality bar ----

TQualityBar::TQualityBar(QWidget* parent) : QWidget(parent) {
  setObjectName("imgBar");
  setMinimumHeight(18);
}

// Clamping comes before the equality test, so setting 150 after 100 repaints nothing.
void TQualityBar::SetScore(int score) {
  score = std::clamp(score, 0, 100);
  if (score == FScore) return;
  FScore = score;
  update();
}

void TQualityBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect r = rect();
  const int w = r.width();
  for (int x = 0; x < w; ++x) p.fillRect(x, 0, 1, r.height(), QColor::fromRgb(QualityBarColumnColor(x, w)));
  // With w 200 and score 37, columns 0..73 keep the gradient and the remaining 126 are covered
  // with the window colour; integer division rounds the filled width down.
  const int filled = w * FScore / 100;
  p.fillRect(filled, 0, w - filled, r.height(), palette().color(QPalette::Window));
  p.setPen(Qt::black);
  p.drawRect(r.adjusted(0, 0, -1, -1));
  // The number stays readable on the gradient and on the window colour.
  p.setPen(FScore > 50 ? QColor(Qt::black) : palette().color(QPalette::WindowText));
  p.drawText(r, Qt::AlignCenter, QString("%1%").arg(FScore));
}

// ---- existing password ----

TPasswordDialog::TPasswordDialog(QWidget* parent)
    : TOkCancelDialog(parent),
      lblPrompt(new QLabel(this)),
      edtPwd(PasswordEdit(this, "edtPwd", "Password")),
      bbPaste(new TZkButton(this)),
      btnSkip(new TZkButton(DlgText("Skip"), this)),
      gbEncrypt(new QGroupBox(DlgText("AES encryption depth:"), this)),
      rbEnc128(new QRadioButton(DlgText("128 bit"), gbEncrypt)),
      rbEnc256(new QRadioButton(DlgText("256 bit"), gbEncrypt)),
      rbEncAuto(new QRadioButton(DlgText("Automatic"), gbEncrypt)) {
  // The widgets come from the initializer list; here they are named, given glyphs and placed in
  // the vertical layout that TOkCancelDialog already installed.
  setObjectName("PasswordDialog");
  setWindowTitle(DlgText("Dialog"));
  lblPrompt->setObjectName("lblPrompt");
  lblPrompt->setBuddy(edtPwd);
  bbPaste->setObjectName("bbPaste");
  bbPaste->setToolTip(DlgText("Paste from clipboard"));
  bbPaste->SetImages(DialogGlyphs(this, {"paste"}, 16));
  bbPaste->SetImageIndex(0);
  bbPaste->setAutoDefault(false);
  bbPaste->setFixedWidth(34);
  btnSkip->setObjectName("btnSkip");
  btnSkip->SetImages(DialogGlyphs(this, {"next"}, 16));
  btnSkip->SetLayout(TButtonLayout::blGlyphLeft);
  btnSkip->setMinimumWidth(90);
  btnSkip->setAutoDefault(false);
  gbEncrypt->setObjectName("gbEncrypt");
  rbEnc128->setObjectName("rbEnc128");
  rbEnc256->setObjectName("rbEnc256");
  rbEncAuto->setObjectName("rbEncAuto");
  auto* depth = new QHBoxLayout(gbEncrypt);
  for (QRadioButton* b : {rbEnc128, rbEnc256, rbEncAuto}) depth->addWidget(b);
  auto* input = new QHBoxLayout;
  input->addWidget(edtPwd, 1);
  input->addWidget(bbPaste);
  auto* layout = static_cast<QVBoxLayout*>(this->layout());
  layout->addWidget(lblPrompt);
  layout->addLayout(input);
  layout->addWidget(gbEncrypt);
  AddButtonRow();
  // Inserts Skip as the second widget of the last layout item, which has to be the horizontal
  // button row that AddButtonRow has just appended, so this line must stay after AddButtonRow.
  static_cast<QHBoxLayout*>(layout->itemAt(layout->count() - 1)->layout())->insertWidget(1, btnSkip);
  // With a fixed size constraint, hiding the prompt or the key depth group shrinks the dialog.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  // Skip ends exec with mrYes, which Execute passes through unchanged.
  connect(btnSkip, &QPushButton::clicked, this, [this] { done(mrYes); });
  connect(bbPaste, &QPushButton::clicked, this, [this] {
    // Wiping first makes the paste replace the current text instead of inserting at the cursor.
    WipeLineEdit(*edtPwd);
    edtPwd->insert(QApplication::clipboard()->text());
  });
  AddHintKey(*this);
}

TPasswordDialog::~TPasswordDialog() { WipeLineEdit(*edtPwd); }

void TPasswordDialog::Prepare(QPoint APos, const QString& Title, const QString& Prompt, bool Skip,
                              bool Enc, int EncMode) {
  setWindowTitle(Title);
  lblPrompt->setText(Prompt);
  lblPrompt->setVisible(!Prompt.isEmpty());
  WipeLineEdit(*edtPwd);
  edtPwd->setFocus();
  btnSkip->setVisible(Skip);
  gbEncrypt->setVisible(Enc);
  (EncMode == 1 ? rbEnc128 : EncMode == 3 ? rbEnc256 : rbEncAuto)->setChecked(true);
  adjustSize();
  SetFormPosition(*this, APos);
}

int TPasswordDialog::SelectedEncMode() const {
  return rbEnc128->isChecked() ? 1 : rbEnc256->isChecked() ? 3 : 0;
}

int TPasswordDialog::Execute(QPoint APos, const QString& Title, const QString& Prompt, bool Skip,
                             bool Enc, std::string& Pwd, int& EncMode) {
  Prepare(APos, Title, Prompt, Skip, Enc, EncMode);
  int result = exec();
  // OK and Cancel arrive as QDialog::Accepted and Rejected and are translated; only mrOk then
  // hands over Pwd and, with Enc, EncMode, while Cancel and Skip leave the caller's values as they
  // were.
  if (result == QDialog::Accepted) result = mrOk;
  else if (result == QDialog::Rejected) result = mrCancel;
  if (result == mrOk) {
    Pwd = TakePassword(*edtPwd);
    if (Enc) EncMode = SelectedEncMode();
  }
  WipeLineEdit(*edtPwd);
  return result;
}

// ---- new password ----

TNewPwdDialog::TNewPwdDialog(QWidget* parent)
    : TOkCancelDialog(parent),
      edtPwd(PasswordEdit(this, "edtPwd", "Password")),
      btnShow(new TZkButton(this)),
      paConfirm(new QWidget(this)),
      edtRepPwd(PasswordEdit(paConfirm, "edtRepPwd", "Confirm password")),
      imgBar(new TQualityBar(this)) {
  // The repetition label and edit sit in paConfirm so that Prepare can hide both with one call.
  setObjectName("NewPwdDialog");
  setWindowTitle(DlgText("New password"));
  btnShow->setObjectName("btnShow");
  btnShow->setToolTip(DlgText("Show password"));
  btnShow->setCheckable(true);
  btnShow->SetImages(DialogGlyphs(this, {"show"}, 16));
  btnShow->SetImageIndex(0);
  btnShow->setAutoDefault(false);
  btnShow->setFixedWidth(34);
  paConfirm->setObjectName("paConfirm");
  auto* label = new QLabel(DlgText("Enter password:"), this);
  label->setBuddy(edtPwd);
  auto* input = new QHBoxLayout;
  input->addWidget(edtPwd, 1);
  input->addWidget(btnShow);
  auto* confirm = new QVBoxLayout(paConfirm);
  confirm->setContentsMargins(0, 0, 0, 0);
  auto* rep_label = new QLabel(DlgText("Repeat password:"), paConfirm);
  rep_label->setBuddy(edtRepPwd);
  confirm->addWidget(rep_label);
  confirm->addWidget(edtRepPwd);
  auto* quality = new QHBoxLayout;
  quality->addWidget(new QLabel(DlgText("Quality:"), this));
  quality->addWidget(imgBar, 1);
  auto* layout = static_cast<QVBoxLayout*>(this->layout());
  layout->addWidget(label);
  layout->addLayout(input);
  layout->addWidget(paConfirm);
  layout->addSpacing(4);
  layout->addLayout(quality);
  AddButtonRow();
  layout->setSizeConstraint(QLayout::SetFixedSize);
  // The bar follows only the first edit; the repetition never changes it.
  connect(edtPwd, &QLineEdit::textChanged, this, &TNewPwdDialog::UpdateBar);
  connect(edtPwd, &QLineEdit::editingFinished, this, &TNewPwdDialog::UpdateBar);
  connect(btnShow, &QPushButton::toggled, this, [this](bool down) {
    const auto mode = down ? QLineEdit::Normal : QLineEdit::Password;
    edtPwd->setEchoMode(mode);
    edtRepPwd->setEchoMode(mode);
  });
  AddHintKey(*this);
}

TNewPwdDialog::~TNewPwdDialog() {
  WipeLineEdit(*edtPwd);
  WipeLineEdit(*edtRepPwd);
}

// Scores copies of the text and overwrites them afterwards; FMinLen must already be set, which
// Prepare does before calling this.
void TNewPwdDialog::UpdateBar() {
  QString text = edtPwd->text();
  std::string pwd = text.toStdString();
  imgBar->SetScore(PasswordQuality(pwd, FMinLen));
  WipeString(pwd);
  text.fill(QChar(0));
}

void TNewPwdDialog::Prepare(QPoint APos, const QString& Title, std::string_view Pwd, bool Confirm,
                            bool Show, int MinLen) {
  setWindowTitle(Title);
  FConf = Confirm;
  FMinLen = MinLen;
  // Unchecking emits toggled only when the button was down, which masks both edits again for this
  // run.
  btnShow->setChecked(false);
  btnShow->setVisible(Show);
  WipeLineEdit(*edtPwd);
  WipeLineEdit(*edtRepPwd);
  // The caller's Pwd is put into the edits only when Show is on; it goes into the repetition too,
  // so accepting it unchanged passes the mismatch check.
  if (Show) {
    edtPwd->setText(QString::fromUtf8(Pwd.data(), static_cast<int>(Pwd.size())));
    edtRepPwd->setText(edtPwd->text());
  }
  UpdateBar();
  paConfirm->setVisible(Confirm);
  // Without repetition the hidden edit also drops out of the tab order.
  edtRepPwd->setFocusPolicy(Confirm ? Qt::StrongFocus : Qt::NoFocus);
  edtPwd->setFocus();
  adjustSize();
  SetFormPosition(*this, APos);
}

void TNewPwdDialog::accept() {
  // Without Confirm no check runs, so MinLen then only affects the bar; with Confirm an empty
  // password passes because empty_allowed keeps its default of true.
  if (FConf && RejectNewPassword(*edtPwd, *edtRepPwd, FMinLen)) return;
  QDialog::accept();
}

bool TNewPwdDialog::Execute(QPoint APos, const QString& Title, std::string& Pwd, bool Confirm,
                            bool Show, int MinLen) {
  Prepare(APos, Title, Pwd, Confirm, Show, MinLen);
  // Pwd is both the prefill input and the output; on Cancel it keeps its incoming value.
  const bool ok = exec() == QDialog::Accepted;
  if (ok) Pwd = TakePassword(*edtPwd);
  WipeLineEdit(*edtPwd);
  WipeLineEdit(*edtRepPwd);
  return ok;
}

// ---- encryption password ----

TCryptPwdDialog::TCryptPwdDialog(QWidget* parent)
    : TOkCancelDialog(parent),
      lblPrompt(new QLabel(this)),
      edtPwd(PasswordEdit(this, "edtPwd", "Password")),
      edtRepPwd(PasswordEdit(this, "edtRepPwd", "Confirm password")) {
  // Unlike TNewPwdDialog, both edits are always shown, and accept always applies
  // RejectNewPassword.
  setObjectName("CryptPwdDialog");
  lblPrompt->setObjectName("lblPrompt");
  lblPrompt->setWordWrap(true);
  auto* label = new QLabel(DlgText("Enter password:"), this);
  label->setBuddy(edtPwd);
  auto* rep_label = new QLabel(DlgText("Repeat password:"), this);
  rep_label->setBuddy(edtRepPwd);
  auto* layout = static_cast<QVBoxLayout*>(this->layout());
  layout->addWidget(lblPrompt);
  layout->addWidget(label);
  layout->addWidget(edtPwd);
  layout->addWidget(rep_label);
  layout->addWidget(edtRepPwd);
  AddButtonRow();
  layout->setSizeConstraint(QLayout::SetFixedSize);
  AddHintKey(*this);
}

TCryptPwdDialog::~TCryptPwdDialog() {
  WipeLineEdit(*edtPwd);
  WipeLineEdit(*edtRepPwd);
}

void TCryptPwdDialog::Prepare(const QString& Title, const QString& Prompt, int MinLen) {
  setWindowTitle(Title);
  lblPrompt->setText(Prompt);
  lblPrompt->setVisible(!Prompt.isEmpty());
  WipeLineEdit(*edtPwd);
  WipeLineEdit(*edtRepPwd);
  FMinLen = MinLen;
  edtPwd->setFocus();
  SetReadOnlyTabStops(*this, false);
  adjustSize();
  // Takes no position from the caller and always centres on the main form.
  SetFormPosition(*this, kCenterOnMainForm);
}

void TCryptPwdDialog::accept() {
  if (RejectNewPassword(*edtPwd, *edtRepPwd, FMinLen)) return;
  QDialog::accept();
}

bool TCryptPwdDialog::Execute(const QString& Title, const QString& Prompt, std::string& Pwd,
                              int MinLen) {
  Prepare(Title, Prompt, MinLen);
  const bool ok = exec() == QDialog::Accepted;
  if (ok) Pwd = TakePassword(*edtPwd);
  WipeLineEdit(*edtPwd);
  WipeLineEdit(*edtRepPwd);
  return ok;
}

// ---- wrappers ----

int ExecutePasswordDialog(QPoint APos, const QString& Title, const QString& Prompt, int& EncMode,
                          std::string& Pwd, bool Enc, bool Skip) {
  // The dialog has no parent and is destroyed on return, and its destructor wipes the edit once
  // more.
  TPasswordDialog dialog;
  return dialog.Execute(APos, Title, Prompt, Skip, Enc, Pwd, EncMode);
}

int InputPasswordAtEx(QPoint APos, const QString& Title, const QString& Prompt, bool Skip,
                      std::string& Pwd, int& EncMode) {
  // Enc false hides the key depth group and leaves EncMode untouched.
  return ExecutePasswordDialog(APos, Title, Prompt, EncMode, Pwd, false, Skip);
}

int InputPasswordAt(QPoint APos, const QString& Title, const QString& Prompt, std::string& Pwd,
                    bool Skip) {
  int mode = 0;
  return InputPasswordAtEx(APos, Title, Prompt, Skip, Pwd, mode);
}

int InputPassword(const QString& Title, const QString& Prompt, bool Skip, std::string& Pwd) {
  return InputPasswordAt(kCenterOnMainForm, Title, Prompt, Pwd, Skip);
}

bool QueryPassword(QPoint APos, const QString& Title, const QString& Prompt, std::string& Pwd) {
  // Skip is false, so only mrOk or mrCancel can come back.
  return InputPasswordAt(APos, Title, Prompt, Pwd, false) == mrOk;
}

bool NewPasswordAt(QPoint APos, const QString& Title, std::string& Pwd, bool Confirm, bool Show,
                   int MinLen) {
  TNewPwdDialog dialog;
  return dialog.Execute(APos, Title, Pwd, Confirm, Show, MinLen);
}

bool NewPassword(const QString& Title, std::string& Pwd, bool Confirm, bool Show, int MinLen) {
  return NewPasswordAt(kCenterOnMainForm, Title, Pwd, Confirm, Show, MinLen);
}

bool QueryNewPassword(QPoint APos, const QString& Title, std::string& Pwd) {
  // With neither repetition nor Show, the 8 only affects the bar, because accept checks nothing
  // without Confirm.
  return NewPasswordAt(APos, Title, Pwd, false, false, 8);
}

bool InputCryptPassword(const QString& Title, const QString& Prompt, std::string& Pwd,
                        int MinLen) {
  TCryptPwdDialog dialog;
  return dialog.Execute(Title, Prompt, Pwd, MinLen);
}

}  // namespace sv
