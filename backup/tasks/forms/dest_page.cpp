// The destination panel of the task editor: local or FTP destination, the
// destination folder with its history, picker, volume form and
// placeholders, and the drive identifier.
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolButton>


#include "backup/tasks/forms/backup_form_view.h"
#include "backup/tasks/forms/encryption_options.h"
#include "backup/tasks/forms/view_support.h"
#include "foundation/destinations.h"
#include "foundation/path_utils.h"
#include "foundation/placeholders.h"
#include "net/ftp_params.h"
#include "ui/edit_hist_list_dialog.h"
#include "ui/history_combo.h"
#include "ui/shell_dir_dialog.h"
#include "ui/text_input_dialogs.h"

namespace sv {

using namespace view;

// Only creates the widgets and stores them in members; ConnectDestPanel uses those members, so it
// must run after this.
QWidget* TBackupFormView::BuildDestPanel() {
  DestPanel = new QWidget;
  DestPanel->setObjectName("DestPanel");
  auto* v = new QVBoxLayout(DestPanel);
  v->setContentsMargins(0, 0, 0, 0);
  auto* top = new QHBoxLayout;
  auto* label = new QLabel(Tr("Destination:"));
  rbWin = new QRadioButton(Tr("Local or network"));
  rbWin->setObjectName("rbWin");
  rbFtp = new QRadioButton(Tr("FTP server"));
  rbFtp->setObjectName("rbFtp");
  lblTaskName = new QLabel;
  lblTaskName->setObjectName("lblTaskName");
  QFont f = lblTaskName->font();
  f.setBold(true);
  lblTaskName->setFont(f);
  top->addWidget(label);
  top->addSpacing(15);
  top->addWidget(rbWin);
  top->addSpacing(10);
  top->addWidget(rbFtp);
  top->addStretch(1);
  top->addWidget(lblTaskName);
  v->addLayout(top);

  auto* row = new QHBoxLayout;
  // Page 0 holds the local combo, page 1 the FTP text; UpdateDestinationView picks the page by
  // index, so the order of the two addWidget calls below must stay.
  pcDest = new QStackedWidget;
  pcDest->setObjectName("pcDest");
  auto* tsWin = new QWidget;
  tsWin->setObjectName("tsWin");
  auto* wl = new QHBoxLayout(tsWin);
  wl->setContentsMargins(0, 0, 0, 0);
  BuZiel = new THistoryCombo;
  BuZiel->setObjectName("BuZiel");
  BuZiel->setEditable(true);
  // The history keeps at most 50 entries.
  BuZiel->SetMaxItems(50);
  BuZiel->setToolTip(Tr("Backup destination"));
  BuZiel->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  BuZiel->setMinimumContentsLength(30);
  wl->addWidget(BuZiel);
  auto* tsFtp = new QWidget;
  tsFtp->setObjectName("tsFtp");
  auto* fl = new QHBoxLayout(tsFtp);
  fl->setContentsMargins(0, 0, 0, 0);
  edtFtp = new QLineEdit;
  edtFtp->setObjectName("edtFtp");
  // Read-only: the FTP text changes only through the FTP parameter dialog and is rebuilt in
  // UpdateDestinationView.
  edtFtp->setReadOnly(true);
  edtFtp->setToolTip(Tr("Backup destination on FTP server"));
  fl->addWidget(edtFtp);
  pcDest->addWidget(tsWin);
  pcDest->addWidget(tsFtp);
  btnDestDir = new QToolButton;
  btnDestDir->setObjectName("btnDestDir");
  btnDestDir->setText("...");
  btnDestDir->setToolTip(Tr("Select backup destination directory"));
  btnDestTools = new QToolButton;
  btnDestTools->setObjectName("btnDestTools");
  btnDestTools->setText(Tr("Options"));
  btnDestTools->setToolTip(Tr("Options"));
  btnDestTools->setPopupMode(QToolButton::InstantPopup);
  auto* pmDest = new QMenu(btnDestTools);
  pmDest->setObjectName("pmDest");
  QAction* pmiDestUser =
      pmDest->addAction(Tr("Connect to network resource using different credentials"));
  pmiDestUser->setObjectName("pmiDestUser");
  // The task is marked changed only when UserAccountClicked returns true.
  connect(pmiDestUser, &QAction::triggered, this, [this] {
    if (UserAccountClicked(btnDestTools, form_)) Changed();
  });
  pmiVolName = pmDest->addAction(Tr("Use volume name instead of drive letter"));
  pmiVolName->setObjectName("pmiVolName");
  auto* ph = pmDest->addMenu(Tr("Insert placeholder"));
  // The submenu's own action is kept so the whole submenu can be hidden for FTP.
  pmiPlaceholder = ph->menuAction();
  pmiPlaceholder->setObjectName("pmiPlaceholder");
  for (std::string_view p : TimePlaceholders) {
    QAction* a = ph->addAction(Q(std::string(p)));
    connect(a, &QAction::triggered, this, [this, p] {
      // %volume% is allowed only when there is at least one folder and all share one non-empty
      // VName: "DATA", "DATA" passes, "DATA", "" fails in the loop, and a single folder with an
      // empty name passes the loop but fails the second test.
      if (p == "%volume%") {
        bool same = form_.DirCount() > 0;
        for (int i = 1; i < form_.DirCount() && same; ++i)
          same = form_.Dir(i).VName == form_.Dir(0).VName && !form_.Dir(0).VName.empty();
        if (!same || form_.Dir(0).VName.empty()) {
          form_.Prompts().ShowError(
              _("Placeholder for volume name is only available for source directories on same "
                "drive!"));
          return;
        }
      }
      // The placeholder goes in at the cursor of the combo's edit field.
      QLineEdit* edit = BuZiel->lineEdit();
      edit->insert(Q(std::string(p)));
      BuZiel->setFocus();
    });
  }
  btnDestTools->setMenu(pmDest);
  bbDriveId = new QPushButton(Tr("Drive identifier"));
  bbDriveId->setObjectName("bbDriveId");
  row->addWidget(pcDest, 1);
  row->addWidget(btnDestDir);
  row->addWidget(btnDestTools);
  row->addWidget(bbDriveId);
  v->addLayout(row);
  return DestPanel;
}

void TBackupFormView::ConnectDestPanel() {
  // toggled fires for the button turning off as well, so !on keeps one reaction per switch;
  // filling_ ignores the changes UpdateDestinationView makes itself.
  connect(rbWin, &QRadioButton::toggled, this, [this](bool on) {
    if (!on || filling_) return;
    if (form_.Task.BuFtp) {
      form_.Task.BuFtp = false;
      const auto& cs = TSuiteGlobals::Current().ProgramSettings.CopySettings;
      // The buffer is swapped only when it equals the FTP default, so a size the user set is kept;
      // the FTP handler does the reverse.
      if (form_.Task.TaskBufferSize == cs.FTPBufferSize) form_.Task.TaskBufferSize = cs.BufferSize;
      Changed();
    }
    UpdateDestinationView();
  });
  connect(rbFtp, &QRadioButton::toggled, this, [this](bool on) {
    if (!on || filling_) return;
    TFtpParams params = form_.Task.FtpPar;
    const bool complete = !params.Host.empty() && !params.Username.empty();
    // A cancelled dialog falls back to local only when the stored parameters lack host or user
    // name; with both present, a cancel still switches to FTP with the old parameters. The
    // fall-back runs under a fill guard so the local handler ignores it.
    if (!form_.Prompts().EditFtpParams(params) && !complete) {
      TFillGuard fill(*this);
      rbWin->setChecked(true);
      return;
    }
    form_.Task.FtpPar = params;
    form_.Task.BuFtp = true;
    const auto& cs = TSuiteGlobals::Current().ProgramSettings.CopySettings;
    if (form_.Task.TaskBufferSize == cs.BufferSize) form_.Task.TaskBufferSize = cs.FTPBufferSize;
    Changed();
    UpdateDestinationView();
  });
  // Each text change stores the destination, works out its file system type, marks the task
  // changed and refreshes the tooltip.
  connect(BuZiel, &QComboBox::currentTextChanged, this, [this](const QString& text) {
    if (filling_) return;
    form_.Task.Destination = S(text);
    form_.TargetType = GetDestFileSystem(form_.Task.Destination);
    Changed();
    UpdateDestinationView();
  });
  connect(btnDestDir, &QToolButton::clicked, this, &TBackupFormView::PickDestination);
  // The custom menu replaces the edit's standard context menu.
  BuZiel->lineEdit()->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(BuZiel->lineEdit(), &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { DestinationMenu()->exec(BuZiel->lineEdit()->mapToGlobal(at)); });
  connect(pmiVolName, &QAction::triggered, this, &TBackupFormView::ToggleVolumeName);
  connect(bbDriveId, &QPushButton::clicked, this, &TBackupFormView::EditDriveId);
}

QMenu* TBackupFormView::DestinationMenu() {
  // Built once on first use; the enabled states below are worked out again each time the menu
  // opens.
  if (!pmComboBox) {
    pmComboBox = new QMenu(this);
    pmComboBox->setObjectName("pmComboBox");
    QLineEdit* edit = BuZiel->lineEdit();
    auto add = [this](const char* text, const std::function<void()>& f) {
      QAction* a = pmComboBox->addAction(Tr(text));
      connect(a, &QAction::triggered, this, f);
      return a;
    };
    add("Cut selected text", [edit] { edit->cut(); });
    add("Copy selected text", [edit] { edit->copy(); });
    add("Paste from clipboard", [edit] { edit->paste(); });
    add("Delete selected text", [edit] { edit->del(); });
    pmComboBox->addSeparator();
    add("Clear whole list", [this] {
      if (!form_.Prompts().Confirm(_("Remove all items from list?"))) return;
      const QString text = BuZiel->currentText();
      TFillGuard fill(*this);
      BuZiel->clear();
      BuZiel->HistoryList().ClearAll();
      // The current text is added back so it survives the clear, all under a fill guard so the
      // rebuild is not taken as an edit.
      BuZiel->AddItem(text);
      BuZiel->setCurrentText(text);
    });
    add("Edit list ...", [this] {
      QStringList items;
      for (int i = 0; i < BuZiel->count(); ++i) items << BuZiel->itemText(i);
      // Returns with no change when the list editor is not accepted.
      if (!EditHistList(BuZiel->mapToGlobal(QPoint(0, BuZiel->height())),
                        Tr("Recent used directories"), QString(), items))
        return;
      const QString text = BuZiel->currentText();
      TFillGuard fill(*this);
      BuZiel->AssignList(items);
      BuZiel->setCurrentText(text);
    });
  }
  // Indices follow the order of the adds: 0 cut, 1 copy, 2 paste, 3 delete, 4 the separator, 5
  // clear whole list, so new entries must go after these.
  const QList<QAction*> a = pmComboBox->actions();
  const bool selected = BuZiel->lineEdit()->hasSelectedText();
  a[0]->setEnabled(selected);
  a[1]->setEnabled(selected);
  a[2]->setEnabled(!QApplication::clipboard()->text().isEmpty());
  a[3]->setEnabled(selected);
  // Clearing is offered only with more than one entry.
  a[5]->setEnabled(BuZiel->count() > 1);
  return pmComboBox;
}

void TBackupFormView::UpdateDestinationView() {
  // Every widget set below runs under the fill guard, so no handler takes it for a user edit.
  TFillGuard fill(*this);
  const bool ftp = form_.Task.BuFtp;
  rbFtp->setChecked(ftp);
  rbWin->setChecked(!ftp);
  pcDest->setCurrentIndex(ftp ? 1 : 0);
  btnDestDir->setToolTip(ftp ? Tr("Backup destination on FTP server")
                             : Tr("Select backup destination directory"));
  pmiVolName->setVisible(!ftp);
  pmiPlaceholder->setVisible(!ftp);
  if (ftp) {
    edtFtp->setText(Q(FtpParamsToUrl(form_.Task.FtpPar)));
    return;
  }
  // Written only when the texts differ; while the user types, the text-change handler keeps both
  // equal.
  if (S(BuZiel->currentText()) != form_.Task.Destination)
    BuZiel->setCurrentText(Q(form_.Task.Destination));
  std::string hint;
  // Remote destinations and an empty one get no state tooltip; placeholders are expanded before
  // the state is asked for.
  if (form_.TargetType != fsRemote && !form_.Task.Destination.empty()) {
    const std::string label = ExtractVolumeLabel(form_.Task.Destination);
    if (!label.empty()) hint = _("Destination volume: ") + label + "\n";
    hint += GetDestinationStateText(ExpandPathPlaceholders(form_.Task.Destination));
  }
  BuZiel->setToolTip(hint.empty() ? Tr("Backup destination") : Q(hint));
}

void TBackupFormView::SetDestination(const std::string& folder) {
  form_.Task.Destination = folder;
  form_.Task.BuFtp = false;
  form_.TargetType = GetDestFileSystem(folder);
  // Destination is already stored above, so the combo's text is set under a fill guard and the
  // handler does not store it again.
  BuZiel->AddItem(Q(folder));
  {
    TFillGuard fill(*this);
    BuZiel->setCurrentText(Q(folder));
  }
  Changed();
  UpdateDestinationView();
}

void TBackupFormView::PickDestination() {
  // In FTP mode the button edits the FTP parameters instead of picking a folder.
  if (form_.Task.BuFtp) {
    TFtpParams params = form_.Task.FtpPar;
    if (form_.Prompts().EditFtpParams(params)) {
      form_.Task.FtpPar = params;
      Changed();
      UpdateDestinationView();
    }
    return;
  }
  pcMain->setCurrentWidget(tsDirectories);
  // The dialog starts at the destination cut before its first placeholder, resolved from volume
  // form when it has a label, and falls back to the documents folder.
  std::string start = CutAtPlaceholder(form_.Task.Destination);
  const std::string label = ExtractVolumeLabel(start);
  std::string resolved = start;
  if (!label.empty()) resolved = ResolveVolumePathText(start, false);
  const std::string docs = TSuiteGlobals::Current().DocumentsDir;
  start = resolved.empty() ? docs : GetExistingDir(resolved, docs);
  std::string folder = start;
  if (!SelectShellDir(Tr("Select destination directory"), true, true, folder, docs)) return;
  // Only when the start had a label and it resolved to a path.
  if (!label.empty() && !resolved.empty()) {
    // A folder on the same volume keeps the volume form.
    const std::string again = MakeVolumePath(folder, label);
    if (ExtractVolumeLabel(again) == label) folder = again;
  }
  SetDestination(folder);
}

void TBackupFormView::ToggleVolumeName() {
  const std::string t = ToggleVolumePath(S(BuZiel->currentText()));
  // An empty result means the text could not be switched, so the combo is left alone.
  if (t.empty()) return;
  BuZiel->setCurrentText(Q(t));
}

void TBackupFormView::EditDriveId() {
  QString text = Q(form_.Task.DriveId);
  // A cancel leaves DriveId as it was.
  if (!EnterText(bbDriveId->mapToGlobal(bbDriveId->rect().bottomRight()), Tr("Drive identifier"),
                 Tr("Use ? as placeholder for drive letter"), text))
    return;
  std::string id = S(text);
  // A '?' is appended when missing, so "BACKUP" is stored as "BACKUP?".
  if (id.find('?') == std::string::npos) id += "?";
  form_.Task.DriveId = id;
  bbDriveId->setToolTip(Tr("Drive identifier") + ": " + Q(id));
  Changed();
}

}  // namespace sv
