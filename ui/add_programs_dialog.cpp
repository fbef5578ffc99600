/*
 * Builds and runs a dialog that edits two external program settings, one run before and one after
 * a backup. MakeGroup builds the identical widget group for each, and the constructor adds an
 * error-level field to the pre group and skip conditions to the post group. Execute calls Prepare
 * to copy each TExternalProg into its group through ExtProgToView, runs the dialog, and on OK
 * calls Collect to write back through ExtProgFromView, then adds the commands to the history
 * combos. Init loads those combo histories once from the settings file, and the destructor saves
 * them to the same sections.
 */
#include "ui/add_programs_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QVBoxLayout>

#include "foundation/bu_consts.h"
#include "foundation/path_utils.h"
#include "foundation/shell_services.h"
#include "foundation/string_utils.h"
#include "ui/add_programs_rules.h"
#include "ui/check_boxes.h"
#include "ui/combo_history.h"
#include "ui/dialog_support.h"
#include "ui/edit_hist_list_dialog.h"
#include "ui/number_edits.h"
#include "ui/range_field.h"
#include "ui/win_utils.h"
#include "ui/zk_buttons.h"

namespace sv {

namespace {

// Settings file sections that hold the pre and post command histories.
constexpr const char* kPreSection = "PreCommands";
constexpr const char* kPostSection = "PostCommands";

QCheckBox* Check(QWidget* parent, const QString& name, const char* caption) {
  auto* box = new QCheckBox(DlgText(caption), parent);
  box->setObjectName(name);
  return box;
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// prefix builds the object names: "Pre" yields "edPreCmd", "btnPreBrowse", "rbPreLimit" and so on.
// after selects the post group in the handlers and the browse tooltip. The Group is returned by
// value and copied into Pre or Post.
TAddProgramsDialog::Group TAddProgramsDialog::MakeGroup(const char* prefix, const char* caption,
                                                        bool after) {
  Group g;
  const QString p(prefix);
  g.gb = new TCheckGroupBox(DlgText(caption), this);
  g.gb->setObjectName("gb" + p);
  g.edCmd = new QLineEdit(g.gb);
  g.edCmd->setObjectName("ed" + p + "Cmd");
  g.edCmd->setMinimumWidth(380);
  g.cbHistory = new QComboBox(g.gb);
  g.cbHistory->setObjectName("cb" + p + "History");
  g.cbHistory->setToolTip(DlgText("External programs"));
  g.cbHistory->setMaxVisibleItems(15);
  // The narrow combo shows only its drop-down arrow beside the command edit. Choosing an item
  // fills the edit through ChooseHistoryEntry.
  g.cbHistory->setFixedWidth(24);
  g.cbHistory->setContextMenuPolicy(Qt::CustomContextMenu);
  // Image 0 is the open glyph for the browse button and image 1 the placeholder glyph.
  auto* glyphs = DialogGlyphs(this, {"open", "placeholder"}, 16);
  g.btnBrowse = new TZkButton(g.gb);
  g.btnBrowse->setObjectName("btn" + p + "Browse");
  g.btnBrowse->setToolTip(after ? DlgText("Select program to be executed after backup")
                                : DlgText("Select program to be executed before backup"));
  g.btnBrowse->SetImages(glyphs);
  g.btnBrowse->SetImageIndex(0);
  g.btnPlaceholder = new TZkButton(g.gb);
  g.btnPlaceholder->setObjectName("btn" + p + "Placeholder");
  g.btnPlaceholder->setToolTip(DlgText("Insert placeholder"));
  g.btnPlaceholder->SetImages(glyphs);
  g.btnPlaceholder->SetImageIndex(1);
  // Stays hidden until SetPlaceholderSelector installs a selector.
  g.btnPlaceholder->hide();
  for (TZkButton* b : {g.btnBrowse, g.btnPlaceholder}) {
    b->setAutoDefault(false);
    b->setFixedWidth(34);
  }
  g.rbWait = new QRadioButton(DlgText("Wait until program terminates"), g.gb);
  g.rbWait->setObjectName("rb" + p + "Wait");
  g.rbLimit = new QRadioButton(DlgText("Do not wait more than"), g.gb);
  g.rbLimit->setObjectName("rb" + p + "Limit");
  const TRangeField seconds =
      MakeRangeField(g.gb, qPrintable("ed" + p + "Seconds"), kExtProgWaitMin, kExtProgWaitMax,
                     kExtProgWaitInitial, 60);
  g.edSeconds = seconds.Edit;
  g.cbIgnoreTimeout = Check(g.gb, "cb" + p + "IgnoreTimeout", "Ignore timeout");
  g.cbRunAsAdmin = Check(g.gb, "cb" + p + "RunAsAdmin", "Prompt to run as administrator");
  g.cbShowConsole = Check(g.gb, "cb" + p + "ShowConsole", "Show console output if available");

  auto* command = new QHBoxLayout;
  command->setSpacing(2);
  command->addWidget(g.edCmd, 1);
  command->addWidget(g.cbHistory);
  command->addWidget(g.btnBrowse);
  command->addWidget(g.btnPlaceholder);
  auto* wait = new QHBoxLayout;
  wait->addWidget(g.rbWait);
  wait->addSpacing(12);
  wait->addWidget(g.rbLimit);
  wait->addWidget(seconds.Holder);
  wait->addWidget(new QLabel(DlgText("s"), g.gb));
  wait->addStretch();
  auto* boxes = new QHBoxLayout;
  boxes->addWidget(g.cbIgnoreTimeout);
  boxes->addWidget(g.cbRunAsAdmin);
  boxes->addStretch();
  auto* layout = new QVBoxLayout(g.gb);
  layout->addLayout(command);
  layout->addLayout(wait);
  layout->addLayout(boxes);
  layout->addWidget(g.cbShowConsole);

  QLineEdit* edit = g.edCmd;
  TRangeEdit* secs = g.edSeconds;
  // The seconds field is enabled only while "Do not wait more than" is selected.
  connect(g.rbLimit, &QRadioButton::toggled, secs->parentWidget(), &QWidget::setEnabled);
  // The handlers find their group through after instead of capturing g, because g is a local copy
  // that ends when MakeGroup returns. The widget pointers stay valid, which is why edit can be
  // captured directly.
  connect(g.cbHistory, &QComboBox::activated, this, [this, after](int index) {
    Group& grp = after ? Post : Pre;
    ChooseHistoryEntry(after, grp.cbHistory->itemText(index));
  });
  connect(g.cbHistory, &QWidget::customContextMenuRequested, this, [this, after](const QPoint& at) {
    // Remembers which history combo opened the menu, so "Edit list ..." works on that combo.
    FMenuCombo = (after ? Post : Pre).cbHistory;
    FHistoryMenu->popup(FMenuCombo->mapToGlobal(at));
  });
  connect(g.btnBrowse, &QPushButton::clicked, this, [this, after] { Browse(after); });
  connect(g.btnPlaceholder, &QPushButton::clicked, this, [this, after, edit] {
    if (!FSelector) return;
    // The selector gets the button's bottom-right corner and the group flag. An empty result
    // inserts nothing.
    const QString word = FSelector(ControlBottomRight(*(after ? Post : Pre).btnPlaceholder), after);
    if (word.isEmpty()) return;
    edit->insert(word);
    edit->setFocus();
  });
  // textEdited fires only for typing, not for setText. That is why ChooseHistoryEntry and Browse
  // call DetectConsole themselves.
  connect(edit, &QLineEdit::textEdited, this, [this, after] { DetectConsole(after ? Post : Pre); });
  connect(g.gb, &TCheckGroupBox::OnCheckClick, this, [this, after] {
    Group& grp = after ? Post : Pre;
    if (grp.gb->Checked()) DetectConsole(grp);
  });
  return g;
}

TAddProgramsDialog::TAddProgramsDialog(QWidget* parent)
    : TOkCancelDialog(parent), FHistoryMenu(new QMenu(this)) {
  setObjectName("AddProgramsDialog");
  setWindowTitle(DlgText("External programs"));
  Pre = MakeGroup("Pre", "Execute before backup:", false);
  Post = MakeGroup("Post", "Execute after backup:", true);

  // The row is appended to the QVBoxLayout that MakeGroup set on Pre.gb, which makes the cast
  // valid.
  auto* level_row = new QHBoxLayout;
  auto* level_label =
      new QLabel(DlgText("Cancel backup if returned errorcode is equal to or greater than"), Pre.gb);
  const TRangeField level =
      MakeRangeField(Pre.gb, "edErrorLevel", kExtProgLevelMin, kExtProgLevelMax, 1, 50);
  edErrorLevel = level.Edit;
  level_label->setBuddy(edErrorLevel);
  level_row->addWidget(level_label);
  level_row->addWidget(level.Holder);
  level_row->addStretch();
  static_cast<QVBoxLayout*>(Pre.gb->layout())->addLayout(level_row);

  auto* conditions = new QGridLayout;
  conditions->addWidget(new QLabel(DlgText("Do not run this program if"), Post.gb), 0, 0, 1, 3);
  cbNotCancelled = Check(Post.gb, "cbNotCancelled", "backup was canceled by user");
  cbNotErrors = Check(Post.gb, "cbNotErrors", "backup had errors");
  cbNotNothing = Check(Post.gb, "cbNotNothing", "no files had to be backed up");
  cbIgnoreCode = Check(Post.gb, "cbIgnoreCode", "Ignore returned errorcode");
  conditions->addWidget(cbNotCancelled, 1, 0);
  conditions->addWidget(cbNotErrors, 1, 1);
  conditions->addWidget(cbNotNothing, 1, 2);
  conditions->addWidget(cbIgnoreCode, 2, 0);
  conditions->setColumnStretch(3, 1);
  static_cast<QVBoxLayout*>(Post.gb->layout())->addLayout(conditions);

  cbEncrypt = Check(this, "cbEncrypt", "Encrypt command lines in saved task");
  layout()->addWidget(Pre.gb);
  layout()->addWidget(Post.gb);
  layout()->addWidget(cbEncrypt);
  AddButtonRow();
  layout()->setSizeConstraint(QLayout::SetFixedSize);

  // "Cancel" has no handler; choosing it just closes the menu.
  QAction* edit_list = FHistoryMenu->addAction(DlgText("Edit list ..."));
  FHistoryMenu->addAction(DlgText("Cancel"));
  connect(edit_list, &QAction::triggered, this, [this] {
    if (!FMenuCombo) return;
    QStringList items;
    for (int i = 0; i < FMenuCombo->count(); ++i) items << FMenuCombo->itemText(i);
    // When editing is cancelled, the combo keeps its old items.
    if (!EditHistList(ControlBottomLeft(*FMenuCombo), FMenuCombo->toolTip(), QString(), items))
      return;
    FMenuCombo->clear();
    FMenuCombo->addItems(items);
  });
  AddHintKey(*this);
}

TAddProgramsDialog::~TAddProgramsDialog() {
  SaveComboHistory(*Pre.cbHistory, FIniName, kPreSection);
  SaveComboHistory(*Post.cbHistory, FIniName, kPostSection);
}

void TAddProgramsDialog::Init(const std::string& AIniName) {
  // Runs at most once, and only with a non-empty name. Later calls with another file keep the
  // first one.
  if (!FIniName.empty() || AIniName.empty()) return;
  FIniName = AIniName;
  LoadComboHistory(*Pre.cbHistory, FIniName, kPreSection);
  LoadComboHistory(*Post.cbHistory, FIniName, kPostSection);
  // No history item is shown as current, so the combo does not show a stale command.
  Pre.cbHistory->setCurrentIndex(-1);
  Post.cbHistory->setCurrentIndex(-1);
}

void TAddProgramsDialog::SetPlaceholderSelector(TPlaceholderSelector selector) {
  FSelector = std::move(selector);
  Pre.btnPlaceholder->setVisible(static_cast<bool>(FSelector));
  Post.btnPlaceholder->setVisible(static_cast<bool>(FSelector));
}

void TAddProgramsDialog::ShowGroup(Group& g, const TExtProgView& view) {
  g.edCmd->setText(Q(view.Command));
  g.gb->SetChecked(view.Enabled);
  g.cbIgnoreTimeout->setChecked(view.IgnoreTimeout);
  g.cbRunAsAdmin->setChecked(view.RunAsAdmin);
  g.cbShowConsole->setChecked(view.ShowConsole);
  (view.LimitWait ? g.rbLimit : g.rbWait)->setChecked(true);
  g.edSeconds->SetValue(view.Seconds);
  // Set explicitly because toggled does not fire when the selected radio button stays the same.
  g.edSeconds->parentWidget()->setEnabled(view.LimitWait);
}

TExtProgView TAddProgramsDialog::ReadGroup(const Group& g) const {
  TExtProgView view;
  view.Command = g.edCmd->text().toStdString();
  view.Enabled = g.gb->Checked();
  view.LimitWait = g.rbLimit->isChecked();
  view.Seconds = static_cast<int>(g.edSeconds->Value());
  view.IgnoreTimeout = g.cbIgnoreTimeout->isChecked();
  view.RunAsAdmin = g.cbRunAsAdmin->isChecked();
  view.ShowConsole = g.cbShowConsole->isChecked();
  return view;
}

void TAddProgramsDialog::Prepare(const std::string& APath, const TExternalProg& PreCmd,
                                 int Encrypt, const TExternalProg& PostCmd) {
  FPath = APath;
  // The seconds edit's current value is passed to ExtProgToView along with the stored settings.
  ShowGroup(Pre, ExtProgToView(PreCmd, static_cast<int>(Pre.edSeconds->Value())));
  ShowGroup(Post, ExtProgToView(PostCmd, static_cast<int>(Post.edSeconds->Value())));
  edErrorLevel->SetValue(PreCmd.ErrorLevel);
  // For the post program, ErrorLevel holds skip and ignore flags. For the pre program it is the
  // cancel threshold shown in edErrorLevel.
  cbNotCancelled->setChecked(PostCmd.ErrorLevel & epSkipWhenCancelled);
  cbNotErrors->setChecked(PostCmd.ErrorLevel & epSkipOnErrors);
  cbNotNothing->setChecked(PostCmd.ErrorLevel & epSkipWhenNothingToDo);
  cbIgnoreCode->setChecked(PostCmd.ErrorLevel & epIgnoreExitCode);
  // Encrypt is 1 for checked, 0 for unchecked, and below 0 to hide the box.
  cbEncrypt->setChecked(Encrypt == 1);
  cbEncrypt->setVisible(Encrypt >= 0);
  adjustSize();
  KeepFormOnScreen(*this);
}

void TAddProgramsDialog::Collect(TExternalProg& PreCmd, TExternalProg& PostCmd) const {
  ExtProgFromView(ReadGroup(Pre), PreCmd);
  ExtProgFromView(ReadGroup(Post), PostCmd);
  PreCmd.ErrorLevel = static_cast<int32_t>(edErrorLevel->Value());
  // The flags are rebuilt from the four boxes, so any other bits in the old ErrorLevel are
  // dropped.
  PostCmd.ErrorLevel = (cbNotCancelled->isChecked() ? epSkipWhenCancelled : 0) |
                       (cbNotErrors->isChecked() ? epSkipOnErrors : 0) |
                       (cbNotNothing->isChecked() ? epSkipWhenNothingToDo : 0) |
                       (cbIgnoreCode->isChecked() ? epIgnoreExitCode : 0);
}

bool TAddProgramsDialog::Execute(const std::string& APath, TExternalProg& PreCmd, int& Encrypt,
                                 TExternalProg& PostCmd) {
  Prepare(APath, PreCmd, Encrypt, PostCmd);
  if (exec() != QDialog::Accepted) return false;
  Collect(PreCmd, PostCmd);
  // History stores the command without quotes. An empty command line leaves its group box
  // unchecked in the dialog.
  for (Group* g : {&Pre, &Post}) {
    const std::string command = UnquoteCommand(g->edCmd->text().toStdString());
    if (!command.empty()) AddToComboHistory(*g->cbHistory, command);
    if (g->edCmd->text().isEmpty()) g->gb->SetChecked(false);
  }
  // A hidden encrypt box (Encrypt < 0) leaves the caller's value unchanged.
  if (Encrypt >= 0) Encrypt = cbEncrypt->isChecked() ? 1 : 0;
  return true;
}

bool TAddProgramsDialog::Execute(const std::string& APath, TExternalProg& PreCmd,
                                 TExternalProg& PostCmd) {
  // -1 hides the encrypt box; its result is discarded.
  int encrypt = -1;
  return Execute(APath, PreCmd, encrypt, PostCmd);
}

void TAddProgramsDialog::ChooseHistoryEntry(bool after, const QString& entry) {
  Group& g = after ? Post : Pre;
  const std::string text = entry.toStdString();
  g.edCmd->setText(Q(after ? PostCommandFromHistory(text) : PreCommandFromHistory(text)));
  DetectConsole(g);
}

void TAddProgramsDialog::DetectConsole(Group& g) {
  const std::string program = CommandProgram(g.edCmd->text().toStdString());
  g.cbShowConsole->setChecked(!program.empty() && IsConsoleApp(program));
}

// The file dialog starts from this group's program, or from the pre program when the post edit is
// empty. It falls back to FPath. An empty edit opens at the program's folder; otherwise that file
// is preselected.
void TAddProgramsDialog::Browse(bool after) {
  Group& g = after ? Post : Pre;
  std::string program = CommandProgram(g.edCmd->text().toStdString());
  if (program.empty() && after) program = CommandProgram(Pre.edCmd->text().toStdString());
  QString start = Q(FPath);
  if (!program.empty()) {
    const QFileInfo info(Q(program));
    start = g.edCmd->text().isEmpty() ? info.absolutePath() : info.absoluteFilePath();
  }
  const QString filter = DlgText("Programs and scripts") + " (*);;" + DlgText("Shell scripts") +
                         " (*.sh *.bash);;" + DlgText("Python scripts") + " (*.py);;" +
                         DlgText("Desktop entries") + " (*.desktop)";
  const QString file =
      QFileDialog::getOpenFileName(this, g.btnBrowse->toolTip(), start, filter);
  if (file.isEmpty()) return;
  // Paths containing spaces are quoted so CommandProgram can split the command line later.
  g.edCmd->setText(Q(QuoteIfSpace(file.toStdString())));
  DetectConsole(g);
}

bool EditExternalPrograms(const std::string& APath, TExternalProg& PreCmd, TExternalProg& PostCmd,
                          int& Encrypt) {
  TAddProgramsDialog dialog;
  // Loads the command histories from the current settings file before showing the dialog.
  dialog.Init(TSuiteGlobals::Current().SettingsFileName);
  return dialog.Execute(APath, PreCmd, Encrypt, PostCmd);
}

}  // namespace sv
