/*
 * Builds and runs the program preferences dialog. A list of nine page names on the left switches a
 * stacked widget of settings pages, and each page is built once in the constructor by its own
 * Build...Page method. Execute runs Prepare, which copies a TSvSettings into the widgets and takes
 * snapshots (the opened_* fields, context_menu_, prev_page_) for later comparison. Then exec runs,
 * and only on acceptance does Collect write the widgets back into the same settings object. Some
 * values live outside widgets while the dialog is open, such as the proxy password, comment
 * colours, custom colours and print font, and handlers update those fields together with their
 * display. Folder and default-task choosers come from the TPrefsContext, and file-dialog defaults
 * are installed when the caller gives none.
 */
#include "main/windows/preferences_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <filesystem>

#include "foundation/date_time.h"
#include "foundation/file_utils.h"
#include "foundation/format.h"
#include "foundation/settings_location.h"
#include "foundation/translate.h"
#include "foundation/unicode.h"
#include "ui/dialog_support.h"
#include "ui/input_text_dialog.h"
#include "ui/password_dialogs.h"
#include "ui/shell_dir_dialog.h"
#include "ui/show_msg_dialog.h"
#include "ui/win_utils.h"

namespace sv {
namespace {

// Short converters between std::string and QString; T also passes the text through the _
// translation lookup first, so every caption built with T is translated.
QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }
QString T(const char* text) { return Q(_(text)); }

// Colours are stored as one integer with red in the lowest byte, green in the next and blue in the
// third: 0x00332211 gives red 0x11, green 0x22, blue 0x33. FromQColor packs the same way and drops
// alpha, so a round trip keeps only these three bytes.
QColor ToQColor(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
uint32_t FromQColor(const QColor& c) {
  return static_cast<uint32_t>(c.red()) | (static_cast<uint32_t>(c.green()) << 8) |
         (static_cast<uint32_t>(c.blue()) << 16);
}

// Masks a password for display: the result repeats one symbol once per QString code unit of the
// password, so the length shows but not the text; an empty password gives an empty field.
QString Bullets(const std::string& password) {
  return QString(QString::fromStdString(password).size(), QChar(0x25CF));
}

// The factories below create a child of parent, set the object name, and (for Check and Radio)
// place it in the given layout; captions go through T and so are translated.
QCheckBox* Check(QWidget* parent, const char* name, const char* text, QLayout* layout) {
  auto* c = new QCheckBox(T(text), parent);
  c->setObjectName(name);
  layout->addWidget(c);
  return c;
}

QRadioButton* Radio(QWidget* parent, const char* name, const char* text, QLayout* layout) {
  auto* r = new QRadioButton(T(text), parent);
  r->setObjectName(name);
  layout->addWidget(r);
  return r;
}

// A right-aligned integer spin box limited to [min, max]; it is added to no layout, so callers
// wrap it with WithUnit or place it themselves.
QSpinBox* Spin(QWidget* parent, const char* name, int min, int max, int step = 1) {
  auto* s = new QSpinBox(parent);
  s->setObjectName(name);
  s->setRange(min, max);
  s->setSingleStep(step);
  s->setAlignment(Qt::AlignRight);
  return s;
}

QLineEdit* Edit(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  return e;
}

// Auto-default is switched off so that Enter inside the dialog does not fire a focused page button
// instead of the dialog's own default button.
QPushButton* Button(QWidget* parent, const char* name, const char* text) {
  auto* b = new QPushButton(T(text), parent);
  b->setObjectName(name);
  b->setAutoDefault(false);
  return b;
}

// A spin box with its unit on its right.
QWidget* WithUnit(QWidget* field, const QString& unit, QLabel** label = nullptr) {
  // The row widget takes the field's current parent, and adding the field to the row's layout then
  // reparents it into the row. When label is given it receives the unit label so its text can
  // change later, as the log size unit does.
  auto* w = new QWidget(field->parentWidget());
  auto* row = new QHBoxLayout(w);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(field);
  auto* l = new QLabel(unit, w);
  row->addWidget(l);
  row->addStretch();
  if (label) *label = l;
  return w;
}

QGroupBox* Group(QWidget* parent, const char* title) { return new QGroupBox(T(title), parent); }

// Both tables are indexed by page number and must keep the order in which the constructor adds
// pages to pcSettings; ShowPage uses one index for the list row, the stacked page and the caption
// at once.
const char* const kPageEntries[kPrefsPageCount] = {
    "View", "Program start", "Shutdown", "Copy", "Security copies",
    "Log", "Printer", "Directories", "Other"};
const char* const kPageCaptions[kPrefsPageCount] = {
    "View settings", "Settings for program start", "Settings for backups on shutdown",
    "Copy settings", "Settings for security copies", "Log settings", "Printer settings",
    "Directories", "Other settings"};

// The built-in list of file types never compressed.
std::string BuiltInNoCompress() { return TSvCopySettings{}.NoCompress; }

}  // namespace

// Lays out the page list beside a bold title and the stacked pages, builds every page, then adds
// the OK/Cancel row. The context is copied into ctx_, so the default callbacks installed below
// belong to this dialog only.
TPrefsDialog::TPrefsDialog(const TPrefsContext& ctx, QWidget* parent)
    : TOkCancelDialog(parent), ctx_(ctx) {
  setObjectName("PrefsDialog");
  setWindowTitle(T("Program preferences"));
  auto* box = static_cast<QVBoxLayout*>(layout());
  auto* row = new QHBoxLayout;
  lbSettings = new QListWidget(this);
  lbSettings->setObjectName("lbSettings");
  for (const char* e : kPageEntries) lbSettings->addItem(T(e));
  // The list is as wide as its widest entry plus about four average characters, and keeps that
  // width when the dialog is resized.
  lbSettings->setFixedWidth(lbSettings->sizeHintForColumn(0) + fontMetrics().averageCharWidth() * 4);
  row->addWidget(lbSettings);
  auto* right = new QVBoxLayout;
  laTitle = new QLabel(this);
  laTitle->setObjectName("laTitle");
  QFont bold = laTitle->font();
  bold.setBold(true);
  // The page title is bold and 15 percent larger than the dialog font; a 9 pt font gives about
  // 10.35 pt.
  bold.setPointSizeF(bold.pointSizeF() * 1.15);
  laTitle->setFont(bold);
  right->addWidget(laTitle);
  pcSettings = new QStackedWidget(this);
  pcSettings->setObjectName("pcSettings");
  // This add order defines the page numbers used by kPageEntries, kPageCaptions, ppPrinter and the
  // index passed to Prepare.
  pcSettings->addWidget(BuildViewPage());
  pcSettings->addWidget(BuildStartPage());
  pcSettings->addWidget(BuildShutdownPage());
  pcSettings->addWidget(BuildCopyPage());
  pcSettings->addWidget(BuildSecCopyPage());
  pcSettings->addWidget(BuildLogPage());
  pcSettings->addWidget(BuildPrinterPage());
  pcSettings->addWidget(BuildDirPage());
  pcSettings->addWidget(BuildOtherPage());
  right->addWidget(pcSettings, 1);
  row->addLayout(right, 1);
  box->addLayout(row, 1);
  AddButtonRow();
  AddHintKey(*this);

  // A caller can supply its own folder and task choosers; only when none is given are a shell
  // folder dialog or a file dialog used.
  if (!ctx_.ChooseFolder)
    ctx_.ChooseFolder = [](const QString& title, std::string& dir) {
      return SelectShellDir(title, false, false, dir, dir);
    };
  if (!ctx_.ChooseDefaultTask)
    ctx_.ChooseDefaultTask = [this](std::string& task) {
      // With no task set, the file dialog opens in the default task folder, otherwise at the
      // current task path; a cancelled dialog returns false and leaves task unchanged.
      const QString start = task.empty() ? Q(ctx_.DefaultTaskDir) : Q(task);
      const QString file = QFileDialog::getOpenFileName(
          this, T("Select default backup task"), start, T("Backup tasks") + " (*.buj)");
      if (file.isEmpty()) return false;
      task = S(file);
      return true;
    };
  // Selecting a list row switches the page; ShowPage blocks this signal while it sets the row
  // itself, so the two never call each other in a loop.
  connect(lbSettings, &QListWidget::currentRowChanged, this, [this](int i) { ShowPage(i); });
}

// ---- Pages ------------------------------------------------------------------------------

QWidget* TPrefsDialog::BuildViewPage() {
  auto* page = new QWidget(this);
  auto* col = new QVBoxLayout(page);
  auto* gbProgress = Group(page, "Total progress");
  auto* prog = new QHBoxLayout(gbProgress);
  // The two radio buttons share the group box as parent, so Qt's auto-exclusive behaviour keeps
  // only one checked once Prepare checks one.
  rbSizeProgress = Radio(gbProgress, "rbSizeProgress", "from file size", prog);
  rbCountProgress = Radio(gbProgress, "rbCountProgress", "from file count", prog);
  prog->addStretch();
  col->addWidget(gbProgress);
  auto* checks = new QVBoxLayout;
  cbOnTop = Check(page, "cbOnTop", "Show always on top", checks);
  cbPlaySound = Check(page, "cbPlaySound", "Play sound", checks);
  cbToolTips = Check(page, "cbToolTips", "Show tooltips", checks);
  cbDarkMode = Check(page, "cbDarkMode", "Allow dark mode", checks);
  cbNotifications = Check(page, "cbNotifications", "Show Windows notifications", checks);
  cbNotifications->setText(T("Show desktop notifications"));
  col->addLayout(checks);
  auto* gbIcons = Group(page, "Icon style");
  auto* icons = new QHBoxLayout(gbIcons);
  rbIconDefault = Radio(gbIcons, "rbIconDefault", "default", icons);
  rbIconPlain = Radio(gbIcons, "rbIconPlain", "plain", icons);
  icons->addStretch();
  col->addWidget(gbIcons);
  auto* form = new QFormLayout;
  // The wait is limited to 1 to 20 seconds; a stored value outside this range is clamped by the
  // spin box when Prepare sets it.
  edWaitTime = Spin(page, "edWaitTime", 1, 20);
  form->addRow(T("Seconds before the progress window closes after automatic backups:"),
               WithUnit(edWaitTime, T("s")));
  auto* colours = new QHBoxLayout;
  // A sample comment line whose palette shows the chosen colours; autoFillBackground is needed for
  // the background colour to be painted at all.
  laComment = new QLabel(T("==> Comment line"), page);
  laComment->setObjectName("laComment");
  laComment->setAutoFillBackground(true);
  laComment->setMargin(3);
  btnComBg = Button(page, "btnComBg", "Background ...");
  btnComFg = Button(page, "btnComFg", "Text colour ...");
  colours->addWidget(laComment, 1);
  colours->addWidget(btnComBg);
  colours->addWidget(btnComFg);
  form->addRow(T("Comments in the task list:"), colours);
  col->addLayout(form);
  col->addStretch();
  connect(btnComBg, &QPushButton::clicked, this, [this] { ChooseColour(true); });
  connect(btnComFg, &QPushButton::clicked, this, [this] { ChooseColour(false); });
  return page;
}

QWidget* TPrefsDialog::BuildStartPage() {
  auto* page = new QWidget(this);
  auto* col = new QVBoxLayout(page);
  cbNoSplash = Check(page, "cbNoSplash", "Without splash screen", col);
  auto* form = new QFormLayout;
  edStartDelay = Spin(page, "edStartDelay", 5, 3600);
  form->addRow(T("Delay after start:"), WithUnit(edStartDelay, T("s")));
  col->addLayout(form);
  cbFailNotification =
      Check(page, "cbFailNotification", "Notification of failed backup on last logoff", col);
  cbScanOnStart =
      Check(page, "cbScanOnStart", "Always scan directories on opening the task editor", col);
  laEventLog = new QLabel(T("Event logging enabled"), page);
  laEventLog->setObjectName("laEventLog");
  col->addWidget(laEventLog);
  auto* gbUpdates = Group(page, "Updates");
  auto* upd = new QFormLayout(gbUpdates);
  cbCheckUpdates = new QCheckBox(T("Check for updates"), gbUpdates);
  cbCheckUpdates->setObjectName("cbCheckUpdates");
  upd->addRow(cbCheckUpdates);
  edProxyServer = Edit(gbUpdates, "edProxyServer");
  edProxyPort = Spin(gbUpdates, "edProxyPort", 0, 65535);
  auto* server_row = new QHBoxLayout;
  server_row->addWidget(edProxyServer, 1);
  server_row->addWidget(new QLabel(T("Port:"), gbUpdates));
  server_row->addWidget(edProxyPort);
  upd->addRow(T("Proxy server:"), server_row);
  edProxyUser = Edit(gbUpdates, "edProxyUser");
  upd->addRow(T("User name:"), edProxyUser);
  edProxyPwd = Edit(gbUpdates, "edProxyPwd");
  // The field is read-only and only shows the mask; the real password is kept in proxy_pwd_ and
  // changed through the Change button.
  edProxyPwd->setReadOnly(true);
  btnProxyPwd = Button(gbUpdates, "btnProxyPwd", "Change ...");
  auto* pwd_row = new QHBoxLayout;
  pwd_row->addWidget(edProxyPwd, 1);
  pwd_row->addWidget(btnProxyPwd);
  upd->addRow(T("Password:"), pwd_row);
  cbUseProxy = new QCheckBox(T("Use proxy for updates"), gbUpdates);
  cbUseProxy->setObjectName("cbUseProxy");
  upd->addRow(cbUseProxy);
  col->addWidget(gbUpdates);
  col->addStretch();
  connect(btnProxyPwd, &QPushButton::clicked, this, [this] {
    // NewPasswordAt works on a copy, so a cancelled password dialog leaves proxy_pwd_ and the
    // displayed mask as they were.
    std::string pwd = proxy_pwd_;
    if (NewPasswordAt(ControlBottomLeft(*btnProxyPwd), T("Proxy password"), pwd, true, false, 0)) {
      proxy_pwd_ = pwd;
      edProxyPwd->setText(Bullets(proxy_pwd_));
    }
  });
  return page;
}

QWidget* TPrefsDialog::BuildShutdownPage() {
  auto* page = new QWidget(this);
  auto* col = new QVBoxLayout(page);
  auto* gb = Group(page, "After backups on shutdown");
  auto* modes = new QVBoxLayout(gb);
  rbPowerOff = Radio(gb, "rbPowerOff", "Power off", modes);
  rbRestart = Radio(gb, "rbRestart", "Restart", modes);
  rbHybrid = Radio(gb, "rbHybrid", "Allow hybrid sleep", modes);
  col->addWidget(gb);
  cbLockComputer =
      Check(page, "cbLockComputer", "Lock computer during backups on logoff/shutdown", col);
  auto* form = new QFormLayout;
  edShutdownDelay = Spin(page, "edShutdownDelay", 0, 600);
  form->addRow(T("Delay after the backup:"), WithUnit(edShutdownDelay, T("s")));
  col->addLayout(form);
  col->addStretch();
  // Locking the computer excludes hybrid sleep: while the lock box is on, the hybrid option is
  // disabled and a hybrid choice falls back to power off.
  connect(cbLockComputer, &QCheckBox::toggled, this, [this](bool on) {
    rbHybrid->setEnabled(!on);
    if (on && rbHybrid->isChecked()) rbPowerOff->setChecked(true);
  });
  return page;
}

QWidget* TPrefsDialog::BuildCopyPage() {
  auto* page = new QWidget(this);
  auto* col = new QVBoxLayout(page);
  auto* gb = Group(page, "File types not to be compressed");
  auto* types = new QHBoxLayout(gb);
  lbNoCompress = new QListWidget(gb);
  lbNoCompress->setObjectName("lbNoCompress");
  // Several types can be selected at once for removal; the list flows top to bottom and wraps into
  // columns of fixed cells about nine average characters wide that rearrange on resize.
  lbNoCompress->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lbNoCompress->setFlow(QListView::TopToBottom);
  lbNoCompress->setWrapping(true);
  lbNoCompress->setResizeMode(QListView::Adjust);
  lbNoCompress->setGridSize(QSize(fontMetrics().averageCharWidth() * 9, fontMetrics().height() + 4));
  lbNoCompress->setMinimumHeight(fontMetrics().height() * 7);
  types->addWidget(lbNoCompress, 1);
  auto* buttons = new QVBoxLayout;
  btnTypeAdd = Button(gb, "btnTypeAdd", "Add");
  btnTypeChange = Button(gb, "btnTypeChange", "Change");
  btnTypeRemove = Button(gb, "btnTypeRemove", "Remove");
  btnTypeDefault = Button(gb, "btnTypeDefault", "Default");
  for (QPushButton* b : {btnTypeAdd, btnTypeChange, btnTypeRemove, btnTypeDefault})
    buttons->addWidget(b);
  buttons->addStretch();
  types->addLayout(buttons);
  col->addWidget(gb, 1);
  auto* form = new QFormLayout;
  // Buffers are shown in KiB from 64 to 16384; Prepare divides the stored byte counts by 1024 and
  // Collect multiplies back, so 65536 bytes shows as 64 and any remainder below a whole KiB is
  // lost.
  edBufferSize = Spin(page, "edBufferSize", 64, 16384);
  edFtpBuffer = Spin(page, "edFtpBuffer", 64, 16384, 64);
  form->addRow(T("Copy buffer:"), WithUnit(edBufferSize, "KiB"));
  form->addRow(T("FTP transfer buffer:"), WithUnit(edFtpBuffer, "KiB"));
  col->addLayout(form);
  auto* gbComp = Group(page, "Compression preference for new tasks");
  auto* comp = new QHBoxLayout(gbComp);
  rbCompNone = Radio(gbComp, "rbCompNone", "No compression", comp);
  rbCompZip = Radio(gbComp, "rbCompZip", "Compress as zip", comp);
  rbCompGz = Radio(gbComp, "rbCompGz", "Compress as gz", comp);
  comp->addStretch();
  col->addWidget(gbComp);
  connect(btnTypeAdd, &QPushButton::clicked, this, [this] { AddFileType(); });
  connect(btnTypeChange, &QPushButton::clicked, this, [this] { ChangeFileType(); });
  connect(btnTypeRemove, &QPushButton::clicked, this, [this] { RemoveFileTypes(); });
  connect(btnTypeDefault, &QPushButton::clicked, this, [this] { DefaultFileTypes(); });
  return page;
}

QWidget* TPrefsDialog::BuildSecCopyPage() {
  auto* page = new QWidget(this);
  auto* col = new QVBoxLayout(page);
  auto* gb = Group(page, "Names of security copies");
  auto* grid = new QFormLayout(gb);
  edBakPrefix = Edit(gb, "edBakPrefix");
  edBakSuffix = Edit(gb, "edBakSuffix");
  edSyncPrefix = Edit(gb, "edSyncPrefix");
  edSyncSuffix = Edit(gb, "edSyncSuffix");
  grid->addRow(T("Folder prefix (backup):"), edBakPrefix);
  grid->addRow(T("File suffix (backup):"), edBakSuffix);
  grid->addRow(T("Folder prefix (synchronisation):"), edSyncPrefix);
  grid->addRow(T("File suffix (synchronisation):"), edSyncSuffix);
  col->addWidget(gb);
  auto* form = new QFormLayout;
  cbDateFormat = new QComboBox(page);
  cbDateFormat->setObjectName("cbDateFormat");
  form->addRow(T("Time stamp format:"), cbDateFormat);
  col->addLayout(form);
  col->addStretch();
  return page;
}

QWidget* TPrefsDialog::BuildLogPage() {
  auto* page = new QWidget(this);
  auto* col = new QVBoxLayout(page);
  auto* form = new QFormLayout;
  cbLogMode = new QComboBox(page);
  cbLogMode->setObjectName("cbLogMode");
  // The item order is the level index used by DecodeLogMode and EncodeLogMode and compared with
  // lmOff in UpdateLogControls.
  cbLogMode->addItems({T("Off"), T("Short"), T("Long"), T("Verbose")});
  form->addRow(T("Log mode:"), cbLogMode);
  col->addLayout(form);
  cbLogExtra = Check(page, "cbLogExtra", "Show warnings and detailed error messages", col);
  cbLogPrint = Check(page, "cbLogPrint", "Print automatically after backup", col);
  pnLogFile = new QWidget(page);
  auto* file_row = new QHBoxLayout(pnLogFile);
  file_row->setContentsMargins(0, 0, 0, 0);
  rbTaskLog = Radio(pnLogFile, "rbTaskLog", "Task specific log file", file_row);
  rbDefaultLog = Radio(pnLogFile, "rbDefaultLog", "Default log file", file_row);
  file_row->addStretch();
  col->addWidget(pnLogFile);
  cbDeletePrevious = Check(page, "cbDeletePrevious", "Delete previous log entries", col);
  auto* gbRuns = Group(page, "Write a log");
  auto* runs = new QHBoxLayout(gbRuns);
  cbLogVerify = Check(gbRuns, "cbLogVerify", "During verification", runs);
  cbLogRestore = Check(gbRuns, "cbLogRestore", "During restore", runs);
  cbLogCleanup = Check(gbRuns, "cbLogCleanup", "During cleanup", runs);
  runs->addStretch();
  col->addWidget(gbRuns);
  auto* gbSize = Group(page, "Size");
  auto* size = new QFormLayout(gbSize);
  // Log size steps by 100 within 50 to 10000; the unit label beside it follows the decimal or
  // binary choice.
  edLogSize = Spin(gbSize, "edLogSize", 50, 10000, 100);
  size->addRow(T("Maximum size:"), WithUnit(edLogSize, "KiB", &laLogSizeUnit));
  // laLogSizeUnit is filled only by the WithUnit call above, so it can be used only after that
  // call.
  laLogSizeUnit->setObjectName("laLogSizeUnit");
  auto* units = new QHBoxLayout;
  rbDecimal = Radio(gbSize, "rbDecimal", "Decimal (kB, MB)", units);
  rbBinary = Radio(gbSize, "rbBinary", "Binary (KiB, MiB)", units);
  units->addStretch();
  size->addRow(T("Unit prefixes:"), units);
  edMailPrefix = Edit(gbSize, "edMailPrefix");
  size->addRow(T("Prefix of log files attached to mails:"), edMailPrefix);
  col->addWidget(gbSize);
  auto* gbDel = Group(page, "Delete old log files");
  auto* del = new QHBoxLayout(gbDel);
  del->addWidget(new QLabel(T("Older than"), gbDel));
  edDelCount = Spin(gbDel, "edDelCount", 1, 999);
  cbDelUnit = new QComboBox(gbDel);
  cbDelUnit->setObjectName("cbDelUnit");
  cbDelUnit->addItems({T("day(s)"), T("week(s)"), T("month(s)"), T("year(s)")});
  del->addWidget(edDelCount);
  del->addWidget(cbDelUnit);
  rbDelDemand = Radio(gbDel, "rbDelDemand", "On demand", del);
  rbDelAuto = Radio(gbDel, "rbDelAuto", "Automatically on startup", del);
  del->addStretch();
  col->addWidget(gbDel);
  col->addStretch();
  // A change of log level or log file choice re-evaluates which log controls are shown and
  // enabled.
  connect(cbLogMode, &QComboBox::currentIndexChanged, this, [this] { UpdateLogControls(); });
  connect(rbTaskLog, &QRadioButton::toggled, this, [this] { UpdateLogControls(); });
  // Only rbDecimal is watched: when it turns off, rbBinary was chosen, so one handler covers both
  // buttons.
  connect(rbDecimal, &QRadioButton::toggled, this,
          [this](bool on) { laLogSizeUnit->setText(on ? "kB" : "KiB"); });
  connect(cbDelUnit, &QComboBox::currentIndexChanged, this,
          [this] { edDelCount->setToolTip(T("Number of ") + cbDelUnit->currentText()); });
  return page;
}

QWidget* TPrefsDialog::BuildPrinterPage() {
  auto* page = new QWidget(this);
  auto* col = new QVBoxLayout(page);
  auto* form = new QFormLayout;
  cbPrinter = new QComboBox(page);
  cbPrinter->setObjectName("cbPrinter");
  form->addRow(T("Printer:"), cbPrinter);
  col->addLayout(form);
  auto* gb = Group(page, "Margins");
  auto* margins = new QFormLayout(gb);
  // The names and labels follow the edMargins order top, bottom, left, right, which Prepare and
  // Collect rely on.
  const char* names[4] = {"edMarginTop", "edMarginBottom", "edMarginLeft", "edMarginRight"};
  const char* labels[4] = {"Top:", "Bottom:", "Left:", "Right:"};
  for (int i = 0; i < 4; ++i) {
    edMargins[i] = new QDoubleSpinBox(gb);
    edMargins[i]->setObjectName(names[i]);
    // Margins range from 0 to 10 cm with two decimals, matching the hundredths stored in the
    // settings.
    edMargins[i]->setRange(0, 10);
    edMargins[i]->setDecimals(2);
    edMargins[i]->setSingleStep(0.1);
    margins->addRow(T(labels[i]), WithUnit(edMargins[i], "cm"));
  }
  col->addWidget(gb);
  auto* font_row = new QHBoxLayout;
  laFont = new QLabel(page);
  laFont->setObjectName("laFont");
  btnFont = Button(page, "btnFont", "Font ...");
  font_row->addWidget(new QLabel(T("Font:"), page));
  font_row->addWidget(laFont, 1);
  font_row->addWidget(btnFont);
  col->addLayout(font_row);
  auto* gbOrient = Group(page, "Orientation");
  auto* orient = new QHBoxLayout(gbOrient);
  rbPortrait = Radio(gbOrient, "rbPortrait", "Portrait", orient);
  rbLandscape = Radio(gbOrient, "rbLandscape", "Landscape", orient);
  orient->addStretch();
  col->addWidget(gbOrient);
  col->addStretch();
  connect(btnFont, &QPushButton::clicked, this, [this] {
    // The font dialog starts from the current print font, but only the bold and italic bits are
    // applied here; underline and strike-out are read back from the chosen font.
    QFont f(Q(font_name_), font_size_);
    f.setBold(font_style_ & 1);
    f.setItalic(font_style_ & 2);
    bool ok = false;
    QFont chosen = QFontDialog::getFont(&ok, f, this, T("Print font"));
    if (!ok) return;
    font_name_ = S(chosen.family());
    // A font defined by pixel size reports pointSize() as -1, so the previous size is kept in that
    // case.
    font_size_ = chosen.pointSize() > 0 ? chosen.pointSize() : font_size_;
    // The style is a bit set of 1 bold, 2 italic, 4 underline and 8 strike-out; a bold italic font
    // gives 3.
    font_style_ = (chosen.bold() ? 1 : 0) | (chosen.italic() ? 2 : 0) |
                  (chosen.underline() ? 4 : 0) | (chosen.strikeOut() ? 8 : 0);
    UpdateFontLabel();
  });
  return page;
}

QWidget* TPrefsDialog::BuildDirPage() {
  auto* page = new QWidget(this);
  auto* col = new QVBoxLayout(page);
  const char* titles[4] = {"Folder for backup tasks", "Log directory", "Folder for ini and log files",
                           "Folder for temporary files"};
  const char* pickers[4] = {"Select folder for backup tasks", "Select log directory",
                            "Select folder for ini and log files",
                            "Select folder for temporary files"};
  // The names complete the object names, so row 1 gives rbDefaultLog, rbSelectedLog, edLogDir and
  // btnLogDir; the row order task, log, ini, temp is the DirRows index used by Prepare and
  // Collect.
  const char* names[4] = {"Task", "Log", "Ini", "Temp"};
  for (int i = 0; i < 4; ++i) {
    TDirRow& r = DirRows[i];
    auto* gb = Group(page, titles[i]);
    auto* g = new QVBoxLayout(gb);
    auto* radios = new QHBoxLayout;
    r.rbDefault = Radio(gb, (std::string("rbDefault") + names[i]).c_str(), "Default", radios);
    r.rbSelected = Radio(gb, (std::string("rbSelected") + names[i]).c_str(), "Selected", radios);
    radios->addStretch();
    g->addLayout(radios);
    auto* edit_row = new QHBoxLayout;
    r.edit = Edit(gb, (std::string("ed") + names[i] + "Dir").c_str());
    r.browse = new QToolButton(gb);
    r.browse->setObjectName((std::string("btn") + names[i] + "Dir").c_str());
    r.browse->setText(QString::fromUtf8("\u2026"));
    r.browse->setToolTip(T("Browse"));
    edit_row->addWidget(r.edit, 1);
    edit_row->addWidget(r.browse);
    g->addLayout(edit_row);
    // The note takes the place of the radios and browse button when a path came from the command
    // line; SetDirRow switches between the two.
    r.note = new QLabel(T("The path was specified in the command line and cannot be changed"), gb);
    r.note->setWordWrap(true);
    r.note->hide();
    g->addWidget(r.note);
    r.title = T(pickers[i]);
    // A button group per row makes the Default/Selected pair explicitly exclusive.
    auto* group = new QButtonGroup(gb);
    group->addButton(r.rbDefault);
    group->addButton(r.rbSelected);
    // The lambdas capture the row index and look the row up in DirRows when clicked, so each
    // handler acts on its own row.
    connect(r.rbDefault, &QRadioButton::clicked, this, [this, i] { DirRowDefault(DirRows[i]); });
    connect(r.rbSelected, &QRadioButton::clicked, this, [this, i] { DirRowSelected(DirRows[i]); });
    connect(r.browse, &QToolButton::clicked, this, [this, i] { DirRowBrowse(DirRows[i]); });
    col->addWidget(gb);
    // Only the ini folder row, index 2, gets the registry note; Prepare hides it when the ini path
    // came from the command line.
    if (i == 2) {
      laIniNote = new QLabel(T("Note: a user selected ini directory will be stored in the registry"), gb);
      laIniNote->setObjectName("laIniNote");
      laIniNote->setWordWrap(true);
      g->addWidget(laIniNote);
    }
  }
  col->addStretch();
  return page;
}

QWidget* TPrefsDialog::BuildOtherPage() {
  auto* page = new QWidget(this);
  auto* col = new QVBoxLayout(page);
  auto* form = new QFormLayout;
  edDefaultTask = Edit(page, "edDefaultTask");
  btnDefaultTask = new QToolButton(page);
  btnDefaultTask->setObjectName("btnDefaultTask");
  btnDefaultTask->setText(QString::fromUtf8("\u2026"));
  auto* task_row = new QHBoxLayout;
  task_row->addWidget(edDefaultTask, 1);
  task_row->addWidget(btnDefaultTask);
  form->addRow(T("Default backup task:"), task_row);
  edDriveId = Edit(page, "edDriveId");
  edDriveId->setToolTip(T("'?' stands for the drive"));
  form->addRow(T("Drive identifier:"), edDriveId);
  edMinPwd = Spin(page, "edMinPwd", 5, 64);
  form->addRow(T("Minimum password length:"), WithUnit(edMinPwd, T("characters")));
  edMaxWait = Spin(page, "edMaxWait", 1, 60);
  form->addRow(T("Maximum retry time:"), WithUnit(edMaxWait, T("s")));
  col->addLayout(form);
  cbUseWizard = Check(page, "cbUseWizard", "Use wizard for new tasks", col);
  cbVssLog = Check(page, "cbVssLog", "Create VSS log", col);
  cbVssLog->setText(T("Create snapshot log"));
  cbSmtpLog = Check(page, "cbSmtpLog", "Create SMTP log", col);
  cbContextMenu = Check(page, "cbContextMenu", "Insert entry in folder context menu", col);
  col->addStretch();
  // The browse button hands the current text to the context's default-task chooser and uses the
  // result only when the chooser reports success.
  connect(btnDefaultTask, &QToolButton::clicked, this, [this] {
    std::string task = S(edDefaultTask->text());
    if (ctx_.ChooseDefaultTask(task)) edDefaultTask->setText(Q(task));
  });
  // clicked, unlike toggled, is emitted only for user actions, so the setChecked calls in Prepare
  // never open the task chooser.
  connect(cbContextMenu, &QCheckBox::clicked, this, [this](bool on) { ContextMenuClicked(on); });
  return page;
}

// ---- Loading ------------------------------------------------------------------------------

void TPrefsDialog::Prepare(int index, const TSvSettings& s) {
  // Must run before exec: it fills every page from s and records the opened_* values,
  // context_menu_ and prev_page_ that Collect and ShowPage later compare against.
  setWindowTitle(ctx_.ProgramTitle + " - " + T("Program preferences"));
  // View.
  const TSvViewSettings& v = s.ViewSettings;
  (v.SizeProgress ? rbSizeProgress : rbCountProgress)->setChecked(true);
  cbOnTop->setChecked(v.StatusOnTop);
  cbPlaySound->setChecked(v.PlaySound);
  cbToolTips->setChecked(v.ShowToolTips);
  // Kept so that Collect requests the tooltip window action only when the setting really changes.
  opened_tooltips_ = v.ShowToolTips;
  cbDarkMode->setChecked(v.DarkMode);
  cbNotifications->setChecked(v.ShowNotifications);
  ((v.ViewStyle & 0x0F) == 1 ? rbIconPlain : rbIconDefault)->setChecked(true);
  // With bit 0x10 of ViewStyle set, the whole icon style group is disabled and Collect leaves the
  // style untouched. Otherwise a low nibble of 1 selects plain and any other value selects
  // default.
  icon_from_command_ = v.ViewStyle & 0x10;
  rbIconDefault->parentWidget()->setEnabled(!icon_from_command_);
  edWaitTime->setValue(v.AutoWaitTime);
  com_bg_ = static_cast<uint32_t>(v.ComBgCol);
  com_fg_ = static_cast<uint32_t>(v.ComFgCol);
  // custom_cols_ starts from the stored custom colour text, and the current background and text
  // colours are then added to it.
  custom_cols_ = CustomColorEntries(v.CustomCols);
  AddCustomColor(custom_cols_, com_bg_, 0);
  AddCustomColor(custom_cols_, com_fg_, 1);
  UpdateCommentColours();

  // Program start.
  const TSvStartSettings& st = s.StartSettings;
  cbNoSplash->setChecked(st.NoSplashScreen);
  edStartDelay->setValue(st.StartupDelay);
  cbFailNotification->setChecked(st.FailNotification);
  cbScanOnStart->setChecked(st.ScanOnStart);
  laEventLog->setVisible(ctx_.EventLogRegistered);
  cbCheckUpdates->setChecked(st.CheckUpdates);
  edProxyServer->setText(Q(st.ProxySettings.Server));
  edProxyPort->setValue(st.ProxySettings.Port);
  edProxyUser->setText(Q(st.ProxySettings.Username));
  // Each opened_* value is a snapshot of an update-related setting; Collect sets UpdateChg when
  // any of them differs on OK.
  proxy_pwd_ = opened_proxy_pwd_ = st.ProxySettings.Password;
  edProxyPwd->setText(Bullets(proxy_pwd_));
  cbUseProxy->setChecked(st.ProxySettings.UseProxy);
  opened_proxy_server_ = edProxyServer->text();
  opened_proxy_user_ = edProxyUser->text();
  opened_proxy_port_ = st.ProxySettings.Port;
  opened_check_updates_ = st.CheckUpdates;
  opened_use_proxy_ = st.ProxySettings.UseProxy;

  // Shutdown.
  const TSvShutdownSettings& sd = s.ShutdownSettings;
  // Hybrid sleep is hidden when the context does not offer it, and DownModeChoice is told the same
  // so it can pick another mode.
  rbHybrid->setVisible(ctx_.HybridOffered);
  const int down = DownModeChoice(sd.DownMode, ctx_.HybridOffered);
  (down == 1 ? rbRestart : down == 2 ? rbHybrid : rbPowerOff)->setChecked(true);
  cbLockComputer->setChecked(sd.LockComputer);
  // toggled is not emitted when setChecked leaves the state unchanged, so the lock and hybrid
  // exclusion is applied here directly to the loaded values.
  rbHybrid->setEnabled(!sd.LockComputer);
  if (sd.LockComputer && rbHybrid->isChecked()) rbPowerOff->setChecked(true);
  edShutdownDelay->setValue(sd.ShutdownDelay);

  // Copy.
  lbNoCompress->clear();
  for (const std::string& t : NoCompressTypes(s.CopySettings.NoCompress)) lbNoCompress->addItem(Q(t));
  edBufferSize->setValue(s.CopySettings.BufferSize / 1024);
  edFtpBuffer->setValue(s.CopySettings.FTPBufferSize / 1024);
  // CompPrefChoice gives 0 for none and 2 for gz; any other value selects zip.
  const int comp = CompPrefChoice(s.CopySettings.CompMode);
  (comp == 0 ? rbCompNone : comp == 2 ? rbCompGz : rbCompZip)->setChecked(true);

  // Security copies.
  edBakPrefix->setText(Q(s.SecCopySettings.BakPrefix));
  edSyncPrefix->setText(Q(s.SecCopySettings.SyncPrefix));
  edBakSuffix->setText(Q(s.SecCopySettings.BakSuffix));
  edSyncSuffix->setText(Q(s.SecCopySettings.SyncSuffix));
  cbDateFormat->clear();
  const TDateTime now = Now();
  // Each FileDateFormats entry is shown applied to the current time, so the user picks a format by
  // example. Only indexes 0 to 2 are accepted from the settings, and anything else selects the
  // first.
  for (const TFileDateFormat& f : FileDateFormats)
    cbDateFormat->addItem(Q(FormatDateTime(f.Fmt, now)));
  const int fmt = s.SecCopySettings.FileDateFormat;
  cbDateFormat->setCurrentIndex(fmt >= 0 && fmt < 3 ? fmt : 0);

  // Log.
  const TLogPageState log = DecodeLogMode(s.LogSettings.LogMode);
  // DecodeLogMode splits the stored LogMode into the level index and the check-box flags; Collect
  // rebuilds it with EncodeLogMode from the same fields.
  cbLogMode->setCurrentIndex(log.Level);
  cbLogExtra->setChecked(log.Extra);
  cbLogPrint->setChecked(log.Print);
  (log.TaskSpecific ? rbTaskLog : rbDefaultLog)->setChecked(true);
  cbDeletePrevious->setChecked(log.DeletePrevious);
  cbLogVerify->setChecked(log.Verify);
  cbLogRestore->setChecked(log.Restore);
  cbLogCleanup->setChecked(log.Cleanup);
  edLogSize->setValue(s.LogSettings.LogSize);
  (s.LogSettings.DecimalSizes ? rbDecimal : rbBinary)->setChecked(true);
  laLogSizeUnit->setText(s.LogSettings.DecimalSizes ? "kB" : "KiB");
  edMailPrefix->setText(Q(s.LogSettings.MailLogPrefix));
  const TDateSelection& del = s.LogSettings.LogDelSettings;
  edDelCount->setValue(del.Count);
  // Stored modes 1 to 4 map to combo rows 0 to 3, and any other value shows the first row. Collect
  // adds 1 back, so a stored 3 shows the third row and is written as 3 again.
  cbDelUnit->setCurrentIndex(del.Mode >= 1 && del.Mode <= 4 ? del.Mode - 1 : 0);
  // Set by hand because currentIndexChanged is not emitted when the index is already the one set.
  edDelCount->setToolTip(T("Number of ") + cbDelUnit->currentText());
  (del.Auto == 2 ? rbDelAuto : rbDelDemand)->setChecked(true);
  // Called directly because the signals above may not fire when the loaded values equal the
  // widgets' current state.
  UpdateLogControls();

  // Printer.
  const TPrinterSettings& p = s.PrinterSettings;
  cbPrinter->clear();
  // A printer list from the caller takes precedence over the system's printers, and an empty list
  // later makes ShowPage refuse the printer page. A stored printer name missing from the list
  // leaves the combo on its first entry.
  cbPrinter->addItems(ctx_.PrintersGiven ? ctx_.Printers : QPrinterInfo::availablePrinterNames());
  const int printer = cbPrinter->findText(Q(p.PrtName));
  if (printer >= 0) cbPrinter->setCurrentIndex(printer);
  // Margins are stored in hundredths of a centimetre: 250 shows as 2.50 cm.
  edMargins[0]->setValue(p.Margins.Top / 100.0);
  edMargins[1]->setValue(p.Margins.Bottom / 100.0);
  edMargins[2]->setValue(p.Margins.Left / 100.0);
  edMargins[3]->setValue(p.Margins.Right / 100.0);
  font_name_ = p.FontName;
  font_size_ = p.FontSize;
  font_style_ = p.FontStyle;
  UpdateFontLabel();
  (p.Orientation == 1 ? rbLandscape : rbPortrait)->setChecked(true);

  // Directories.
  const TSvDirectories& d = s.Directories;
  SetDirRow(DirRows[0], OpenDirRow(d.TaskDir, ctx_.DefaultTaskDir, !d.UseTaskDir, false));
  DirRows[0].default_dir = ctx_.DefaultTaskDir;
  SetDirRow(DirRows[1], OpenDirRow(d.LogDir, ctx_.SettingsDir, !d.UseLogDir, false));
  DirRows[1].default_dir = ctx_.SettingsDir;
  // A stored ini path is read through GetRegistryIniPath only when IniLoc is ilRegistry. When the
  // location came from the command line, the row shows the settings directory instead.
  const std::string ini_stored = d.IniLoc == ilRegistry ? GetRegistryIniPath("") : std::string();
  const bool ini_cmd = d.IniLoc == ilCommand;
  SetDirRow(DirRows[2], OpenDirRow(ini_cmd ? ctx_.SettingsDir : ini_stored, ctx_.DefaultIniDir,
                                   ini_cmd, true));
  DirRows[2].default_dir = ctx_.DefaultIniDir;
  // Snapshot of the ini row text; Collect calls SetIniPath only when the shown text no longer
  // matches it.
  opened_ini_dir_ = S(DirRows[2].edit->text());
  SetDirRow(DirRows[3], OpenDirRow(d.TempDir, ctx_.DefaultTempDir, !d.UseTempDir, false));
  DirRows[3].default_dir = ctx_.DefaultTempDir;
  laIniNote->setVisible(!ini_cmd);

  // Other.
  const TSvOtherSettings& o = s.OtherSettings;
  edDefaultTask->setText(Q(o.DefaultTask));
  edDriveId->setText(Q(o.DefDriveId));
  edMinPwd->setValue(o.MinPwdLength);
  edMaxWait->setValue(o.MaxWaitTime);
  cbUseWizard->setChecked(o.UseWizard);
  cbVssLog->setChecked(o.VssLog);
  cbSmtpLog->setChecked(o.SMTPLog);
  // The context-menu box needs both the per-user query and the setter from the context, and it is
  // disabled when the machine-wide query reports an entry. context_menu_ counts as on only if the
  // per-user query says so and the default task file exists.
  const bool can_set = ctx_.FolderMenuPerUser && ctx_.SetFolderContextMenu;
  const bool machine = ctx_.FolderMenuMachineWide && ctx_.FolderMenuMachineWide();
  context_menu_ = can_set && ctx_.FolderMenuPerUser() && DefaultTaskExists();
  cbContextMenu->setEnabled(can_set && !machine);
  cbContextMenu->setChecked(cbContextMenu->isEnabled() && context_menu_);

  // An out-of-range page index opens the first page. ShowPage cannot refuse the printer page at
  // this point, because the dialog is not yet visible.
  prev_page_ = index >= 0 && index < kPrefsPageCount ? index : 0;
  ShowPage(prev_page_);
  adjustSize();
  // The dialog is centred on the main form only when its parent is shown, otherwise on the screen.
  SetFormPosition(*this, parentWidget() && parentWidget()->isVisible() ? kCenterOnMainForm
                                                                       : kCenterOnScreen);
}

void TPrefsDialog::ShowPage(int index) {
  if (index < 0 || index >= kPrefsPageCount) return;
  // Switching to the printer page with no printers shows an error beside the list and stays on the
  // previous page. The isVisible test keeps Prepare from raising that error before the dialog
  // appears.
  if (index == ppPrinter && cbPrinter->count() == 0 && isVisible()) {
    ErrorDialogAt(ControlTopRight(*lbSettings), _("No printers available on this system!"));
    index = prev_page_;
  }
  prev_page_ = index;
  {
    // Blocks currentRowChanged so that setting the row here does not call ShowPage again; this
    // matters when the printer page was refused and the row is moved back.
    QSignalBlocker block(lbSettings);
    lbSettings->setCurrentRow(index);
  }
  pcSettings->setCurrentIndex(index);
  laTitle->setText(T(kPageCaptions[index]));
}

// ---- Handlers ---------------------------------------------------------------------------

void TPrefsDialog::UpdateLogControls() {
  const int level = cbLogMode->currentIndex();
  // LogExtraBox decides per level whether the extra box is hidden or which of its two captions it
  // shows.
  const TLogExtraBox extra = LogExtraBox(level);
  cbLogExtra->setVisible(extra != TLogExtraBox::Hidden);
  cbLogExtra->setText(extra == TLogExtraBox::Skipped ? T("Show skipped files in log")
                                                     : T("Show warnings and detailed error messages"));
  cbLogPrint->setEnabled(level != lmOff);
  pnLogFile->setVisible(level != lmOff);
  // Deleting previous entries applies only to a task-specific log file with logging on.
  cbDeletePrevious->setEnabled(level != lmOff && rbTaskLog->isChecked());
}

void TPrefsDialog::UpdateCommentColours() {
  QPalette pal = laComment->palette();
  pal.setColor(QPalette::Window, ToQColor(com_bg_));
  pal.setColor(QPalette::WindowText, ToQColor(com_fg_));
  laComment->setPalette(pal);
}

void TPrefsDialog::UpdateFontLabel() {
  QFont f(Q(font_name_), font_size_);
  f.setBold(font_style_ & 1);
  f.setItalic(font_style_ & 2);
  f.setUnderline(font_style_ & 4);
  f.setStrikeOut(font_style_ & 8);
  laFont->setFont(f);
  laFont->setText(Q(font_name_) + " - " + QString::number(font_size_) + "pt");
}

void TPrefsDialog::ChooseColour(bool background) {
  // QColorDialog's custom colour slots are shared by the whole application. Up to 16 entries of
  // custom_cols_ are loaded into them, and entries that CustomColorValue cannot read are skipped.
  QColorDialog dialog(ToQColor(background ? com_bg_ : com_fg_), this);
  for (size_t i = 0; i < custom_cols_.size() && i < 16; ++i) {
    uint32_t c;
    if (CustomColorValue(custom_cols_[i], c)) QColorDialog::setCustomColor(static_cast<int>(i), ToQColor(c));
  }
  if (dialog.exec() != QDialog::Accepted) return;
  (background ? com_bg_ : com_fg_) = FromQColor(dialog.selectedColor());
  custom_cols_.clear();
  for (int i = 0; i < QColorDialog::customCount(); ++i) {
    const QColor c = QColorDialog::customColor(i);
    AddCustomColor(custom_cols_, FromQColor(c), 0);
  }
  UpdateCommentColours();
}

void TPrefsDialog::SetDirRow(TDirRow& row, const TDirRowState& state) {
  row.from_command = state.FromCommandLine;
  // chosen holds a path only when the row starts in selected mode; in default mode it stays empty,
  // so the first click on Selected opens the folder picker.
  row.chosen = state.Selected ? state.Text : std::string();
  row.edit->setText(Q(state.Text));
  // The edit is writable only for a selected path that did not come from the command line.
  row.edit->setReadOnly(state.FromCommandLine || !state.Selected);
  row.rbDefault->setVisible(!state.FromCommandLine);
  row.rbSelected->setVisible(!state.FromCommandLine);
  row.browse->setVisible(!state.FromCommandLine);
  row.note->setVisible(state.FromCommandLine);
  (state.Selected ? row.rbSelected : row.rbDefault)->setChecked(true);
}

void TPrefsDialog::DirRowDefault(TDirRow& row) {
  // Before the default path is shown, text typed in the writable edit is kept in chosen, so
  // switching back to Selected restores it.
  if (!row.edit->isReadOnly()) row.chosen = S(row.edit->text());
  row.edit->setText(Q(row.default_dir));
  row.edit->setReadOnly(true);
  row.rbDefault->setChecked(true);
}

void TPrefsDialog::DirRowSelected(TDirRow& row) {
  // With no path remembered, choosing Selected opens the picker at the default path; a cancelled
  // or empty choice falls back to Default.
  if (row.chosen.empty()) {
    std::string dir = row.default_dir;
    if (!ctx_.ChooseFolder(row.title, dir) || dir.empty()) {
      DirRowDefault(row);
      return;
    }
    row.chosen = dir;
  }
  row.edit->setReadOnly(false);
  row.edit->setText(Q(row.chosen));
  row.rbSelected->setChecked(true);
}

void TPrefsDialog::DirRowBrowse(TDirRow& row) {
  // Browsing starts from the remembered path, or the default path if none, while in default mode;
  // otherwise it starts from the edit text.
  std::string dir = row.rbDefault->isChecked()
                        ? (row.chosen.empty() ? row.default_dir : row.chosen)
                        : S(row.edit->text());
  // The nearest existing folder.
  std::error_code ec;
  std::filesystem::path p(dir);
  // Walks up to the nearest existing folder: "C:/a/b/c" where only "C:/a" exists becomes "C:/a".
  // The error_code overload avoids exceptions, and the loop stops at an empty path or at a root,
  // whose parent path is itself.
  while (!p.empty() && !std::filesystem::is_directory(p, ec) && p != p.parent_path())
    p = p.parent_path();
  dir = p.string();
  // A confirmed folder always switches the row to Selected, even from default mode.
  if (!ctx_.ChooseFolder(row.title, dir) || dir.empty()) return;
  row.chosen = dir;
  row.edit->setReadOnly(false);
  row.edit->setText(Q(dir));
  row.rbSelected->setChecked(true);
}

void TPrefsDialog::AddFileType() {
  QString type;
  if (!InputText(ControlBottomLeft(*btnTypeAdd), T("File types not to be compressed"),
                 T("Add file type"), type))
    return;
  // The entry is normalised through NoCompressText, and input that leaves nothing behind is
  // ignored.
  const std::string clean = NoCompressText({S(type)});
  if (!clean.empty()) lbNoCompress->addItem(Q(clean));
}

void TPrefsDialog::ChangeFileType() {
  QListWidgetItem* item = lbNoCompress->currentItem();
  if (!item) return;
  QString type = item->text();
  if (!InputText(ControlBottomLeft(*btnTypeChange), T("File types not to be compressed"),
                 T("Edit file type"), type))
    return;
  const std::string clean = NoCompressText({S(type)});
  // Same normalisation as when adding; an empty result keeps the old text.
  if (!clean.empty()) item->setText(Q(clean));
}

void TPrefsDialog::RemoveFileTypes() {
  const QList<QListWidgetItem*> items = lbNoCompress->selectedItems();
  if (items.isEmpty()) return;
  // The confirm text joins the group title and the question with "|", and the question names the
  // type when only one is selected. No is the default button.
  const std::string head = _("File types not to be compressed") + std::string("|");
  const std::string q =
      items.size() == 1 ? Format(_("Remove file type \"%s\" from list?"), {S(items[0]->text())})
                        : _("Remove all selected file types from list?");
  if (!ConfirmDialogAt(ControlBottomLeft(*btnTypeRemove), head + q, TMsgDlgBtn::mbNo)) return;
  // Deleting a QListWidgetItem also removes it from its list widget.
  for (QListWidgetItem* it : items) delete it;
}

void TPrefsDialog::DefaultFileTypes() {
  const std::string q = _("File types not to be compressed") + std::string("|") + _("Reset to default values?");
  if (!ConfirmDialogAt(ControlBottomLeft(*btnTypeDefault), q, TMsgDlgBtn::mbNo)) return;
  lbNoCompress->clear();
  // The default list comes from a default-constructed TSvCopySettings, so it always matches that
  // type's NoCompress default.
  for (const std::string& t : NoCompressTypes(BuiltInNoCompress())) lbNoCompress->addItem(Q(t));
}

bool TPrefsDialog::DefaultTaskExists() const {
  // Checks the edit text, not the stored settings, so an unsaved change of the default task
  // already counts.
  return IsRegularFile(S(edDefaultTask->text()));
}

void TPrefsDialog::ContextMenuClicked(bool on) {
  // Turning the box on without an existing default task opens the task chooser, and if no file
  // exists afterwards the box is switched off again. Turning it off needs no check.
  if (!on || DefaultTaskExists()) return;
  std::string task = S(edDefaultTask->text());
  if (ctx_.ChooseDefaultTask(task)) edDefaultTask->setText(Q(task));
  if (!DefaultTaskExists()) cbContextMenu->setChecked(false);
}

void TPrefsDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) {
    ShowHelpTopic("sv-prefs.html");
    return;
  }
  // All other keys go to the base dialog's handler.
  TOkCancelDialog::keyPressEvent(event);
}

// ---- Storing ------------------------------------------------------------------------------

void TPrefsDialog::Collect(TSvSettings& s) {
  // Copy.
  std::vector<std::string> types;
  // The list order is kept, and NoCompressText joins and normalises the entries into the stored
  // text.
  for (int i = 0; i < lbNoCompress->count(); ++i) types.push_back(S(lbNoCompress->item(i)->text()));
  s.CopySettings.NoCompress = NoCompressText(types);
  s.CopySettings.BufferSize = edBufferSize->value() * 1024;
  s.CopySettings.FTPBufferSize = edFtpBuffer->value() * 1024;
  s.CopySettings.CompMode =
      CompPrefFromChoice(rbCompNone->isChecked() ? 0 : rbCompGz->isChecked() ? 2 : 1);

  // Security copies.
  s.SecCopySettings.BakPrefix = SecCopyText(S(edBakPrefix->text()), "~");
  s.SecCopySettings.SyncPrefix = SecCopyText(S(edSyncPrefix->text()), "_");
  s.SecCopySettings.BakSuffix = SecCopyText(S(edBakSuffix->text()), "bak");
  s.SecCopySettings.SyncSuffix = SecCopyText(S(edSyncSuffix->text()), "sync");
  SelectFileDateFormat(s.SecCopySettings, cbDateFormat->currentIndex());

  // View.
  TSvViewSettings& v = s.ViewSettings;
  // WindowActions is cleared on every Collect, so it reports only this run's changes; the tooltip
  // action is added only if the box differs from its opened state.
  v.WindowActions = {};
  if (cbToolTips->isChecked() != opened_tooltips_) v.WindowActions.Include(waToolTips);
  v.SizeProgress = rbSizeProgress->isChecked();
  v.StatusOnTop = cbOnTop->isChecked();
  v.PlaySound = cbPlaySound->isChecked();
  v.ShowToolTips = cbToolTips->isChecked();
  v.DarkMode = cbDarkMode->isChecked();
  v.ShowNotifications = cbNotifications->isChecked();
  // Only the low four bits are replaced, which keeps higher flags such as 0x10.
  if (!icon_from_command_) v.ViewStyle = (v.ViewStyle & ~0x0F) | (rbIconPlain->isChecked() ? 1 : 0);
  v.AutoWaitTime = edWaitTime->value();
  v.ComBgCol = static_cast<int32_t>(com_bg_);
  v.ComFgCol = static_cast<int32_t>(com_fg_);
  v.CustomCols = CustomColorsText(custom_cols_);

  // Program start.
  TSvStartSettings& st = s.StartSettings;
  st.NoSplashScreen = cbNoSplash->isChecked();
  st.StartupDelay = edStartDelay->value();
  st.FailNotification = cbFailNotification->isChecked();
  st.ScanOnStart = cbScanOnStart->isChecked();
  st.CheckUpdates = cbCheckUpdates->isChecked();
  st.ProxySettings.Server = S(edProxyServer->text().trimmed());
  st.ProxySettings.Port = edProxyPort->value();
  st.ProxySettings.Username = S(edProxyUser->text().trimmed());
  st.ProxySettings.Password = proxy_pwd_;
  st.ProxySettings.UseProxy = cbUseProxy->isChecked();
  // UpdateChg is true when any update or proxy value differs from the snapshot taken in Prepare.
  st.UpdateChg = cbUseProxy->isChecked() != opened_use_proxy_ ||
                 cbCheckUpdates->isChecked() != opened_check_updates_ ||
                 edProxyPort->value() != opened_proxy_port_ || proxy_pwd_ != opened_proxy_pwd_ ||
                 edProxyServer->text() != opened_proxy_server_ ||
                 edProxyUser->text() != opened_proxy_user_;

  // Shutdown.
  s.ShutdownSettings.DownMode =
      DownModeFromChoice(rbRestart->isChecked() ? 1 : rbHybrid->isChecked() && ctx_.HybridOffered ? 2 : 0);
  s.ShutdownSettings.LockComputer = cbLockComputer->isChecked();
  s.ShutdownSettings.ShutdownDelay = edShutdownDelay->value();

  // Printer.
  TPrinterSettings& p = s.PrinterSettings;
  // With no printers, the name is stored empty.
  p.PrtName = cbPrinter->count() == 0 ? std::string() : S(cbPrinter->currentText());
  // Centimetres back to hundredths, rounded: the spin box keeps two decimals, and lround stops a
  // value such as 1.15 * 100 from truncating to 114.
  p.Margins.Top = static_cast<int32_t>(std::lround(edMargins[0]->value() * 100));
  p.Margins.Bottom = static_cast<int32_t>(std::lround(edMargins[1]->value() * 100));
  p.Margins.Left = static_cast<int32_t>(std::lround(edMargins[2]->value() * 100));
  p.Margins.Right = static_cast<int32_t>(std::lround(edMargins[3]->value() * 100));
  p.FontName = font_name_;
  p.FontSize = font_size_;
  p.FontStyle = static_cast<uint8_t>(font_style_);
  p.Orientation = rbLandscape->isChecked() ? 1 : 0;

  // Log.
  TLogPageState log;
  // The log state is read from every widget even when some are hidden or disabled, so their last
  // values are still encoded.
  log.Level = cbLogMode->currentIndex();
  log.Extra = cbLogExtra->isChecked();
  log.Print = cbLogPrint->isChecked();
  log.TaskSpecific = rbTaskLog->isChecked();
  log.DeletePrevious = cbDeletePrevious->isChecked();
  log.Verify = cbLogVerify->isChecked();
  log.Restore = cbLogRestore->isChecked();
  log.Cleanup = cbLogCleanup->isChecked();
  s.LogSettings.LogMode = EncodeLogMode(log);
  s.LogSettings.LogSize = edLogSize->value();
  s.LogSettings.DecimalSizes = rbDecimal->isChecked();
  s.LogSettings.MailLogPrefix = S(edMailPrefix->text().trimmed());
  s.LogSettings.LogDelSettings.Count = edDelCount->value();
  // The combo row goes back to the stored 1-based mode.
  s.LogSettings.LogDelSettings.Mode = cbDelUnit->currentIndex() + 1;
  s.LogSettings.LogDelSettings.Auto = rbDelAuto->isChecked() ? 2 : 1;

  // Other.
  TSvOtherSettings& o = s.OtherSettings;
  o.DefaultTask = S(edDefaultTask->text().trimmed());
  o.DefDriveId = DriveIdText(S(edDriveId->text().trimmed()));
  o.MinPwdLength = edMinPwd->value();
  o.MaxWaitTime = edMaxWait->value();
  // The folder context menu setter is called only when the box is enabled and its state differs
  // from the one worked out in Prepare.
  if (cbContextMenu->isEnabled() && cbContextMenu->isChecked() != context_menu_ &&
      ctx_.SetFolderContextMenu)
    ctx_.SetFolderContextMenu(context_menu_);
  o.ContextMenu = cbContextMenu->isChecked();
  o.UseWizard = cbUseWizard->isChecked();
  o.VssLog = cbVssLog->isChecked();
  o.SMTPLog = cbSmtpLog->isChecked();

  // Folders.
  TSvDirectories& d = s.Directories;
  // A row stores its trimmed edit text only in Selected mode, and an empty string in Default mode.
  // Rows whose path came from the command line are not written.
  auto stored = [](const TDirRow& row) {
    return row.rbSelected->isChecked() ? S(row.edit->text().trimmed()) : std::string();
  };
  if (!DirRows[0].from_command) d.TaskDir = stored(DirRows[0]);
  if (!DirRows[1].from_command) d.LogDir = stored(DirRows[1]);
  if (!DirRows[3].from_command) d.TempDir = stored(DirRows[3]);
  if (!DirRows[2].from_command) {
    const std::string ini_dir = stored(DirRows[2]);
    // An empty ini folder means the normal location and any other value the registry one.
    // SetIniPath runs only when SameText reports that the shown path differs from the one shown on
    // opening.
    d.IniLoc = ini_dir.empty() ? ilNormal : ilRegistry;
    const std::string shown = S(DirRows[2].edit->text().trimmed());
    if (!SameText(shown, opened_ini_dir_) && ctx_.SetIniPath) ctx_.SetIniPath(ini_dir);
  }
}

// The settings change only after OK; a cancelled dialog returns false and leaves them as they
// were.
bool TPrefsDialog::Execute(int index, TSvSettings& settings) {
  Prepare(index, settings);
  if (exec() != QDialog::Accepted) return false;
  Collect(settings);
  return true;
}

// The dialog lives on the stack for a single run, so every call builds all pages anew.
bool EditPreferences(int index, TSvSettings& settings, const TPrefsContext& ctx, QWidget* parent) {
  TPrefsDialog dialog(ctx, parent);
  return dialog.Execute(index, settings);
}

}  // namespace sv
