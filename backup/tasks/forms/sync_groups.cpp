// The groups "Synchronize backup directory" and "Security backup of old
// file versions" of the other-options page.
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "backup/tasks/forms/backup_form_view.h"
#include "backup/tasks/forms/other_options_page.h"
#include "backup/tasks/forms/security_copy_naming_dialog.h"
#include "backup/tasks/forms/sync_naming_dialog.h"
#include "backup/tasks/forms/view_support.h"

namespace sv {

using namespace view;

// Builds the synchronization and security-copy groups of TOtherOptionsPage and wires each control
// straight to Task(), so a click writes its field at once and calls Changed(). The sync combo goes
// through SyncChanged, which settles the clash with deleting files at the source. SyncChanged then
// calls SetSyncMode, which asks before turning synchronization on and resets every entry's
// SyncCount. Ticking a security-copy box opens its naming dialog when the page is visible, and the
// Settings buttons open the same dialogs on demand.
QWidget* TOtherOptionsPage::BuildSyncGroups() {
  auto* row = new QWidget;
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(0, 0, 0, 0);
  gbSync = new QGroupBox(Tr("Synchronize backup directory"));
  gbSync->setObjectName("gbSync");
  auto* sync = new QVBoxLayout(gbSync);
  cbSync = new QComboBox;
  cbSync->setObjectName("cbSync");
  // The item index is the SyncMode value, and index 0, "Off", is the value SetSyncMode treats as
  // off.
  cbSync->addItems({Tr("Off"), Tr("All files"), Tr("Selected files, retain other"),
                    Tr("Selected files, delete other")});
  sync->addWidget(cbSync);
  auto* when = new QHBoxLayout;
  rbSyncBefore = new QRadioButton(Tr("Before backup"));
  rbSyncBefore->setObjectName("rbSyncBefore");
  rbSyncAfter = new QRadioButton(Tr("After backup"));
  rbSyncAfter->setObjectName("rbSyncAfter");
  when->addWidget(rbSyncBefore);
  when->addWidget(rbSyncAfter);
  when->addStretch(1);
  sync->addLayout(when);
  cbSyncRecycle = new QCheckBox(Tr("Use Recycle Bin"));
  cbSyncRecycle->setObjectName("cbSyncRecycle");
  sync->addWidget(cbSyncRecycle);
  h->addWidget(gbSync, 1);

  gbSecure = new QGroupBox(Tr("Security backup of old file versions"));
  gbSecure->setObjectName("gbSecure");
  auto* secure = new QVBoxLayout(gbSecure);
  KeepBakCB = new QCheckBox(Tr("During backup"));
  KeepBakCB->setObjectName("KeepBakCB");
  KeepSyncCB = new QCheckBox(Tr("During synchronization"));
  KeepSyncCB->setObjectName("KeepSyncCB");
  BakNameBtn = new QPushButton(Tr("Settings"));
  BakNameBtn->setObjectName("BakNameBtn");
  SyncNameBtn = new QPushButton(Tr("Settings"));
  SyncNameBtn->setObjectName("SyncNameBtn");
  auto* keep = new QGridLayout;
  keep->addWidget(KeepBakCB, 0, 0);
  keep->addWidget(BakNameBtn, 0, 1);
  keep->addWidget(KeepSyncCB, 1, 0);
  keep->addWidget(SyncNameBtn, 1, 1);
  keep->setColumnStretch(0, 1);
  secure->addLayout(keep);
  secure->addStretch(1);
  h->addWidget(gbSecure, 1);

  // activated is emitted only for a user choice, not when the index is set from code.
  connect(cbSync, &QComboBox::activated, this, [this](int index) { SyncChanged(index); });
  connect(rbSyncBefore, &QRadioButton::clicked, this, [this] {
    Task().SyncBefore = true;
    Changed();
  });
  connect(rbSyncAfter, &QRadioButton::clicked, this, [this] {
    Task().SyncBefore = false;
    Changed();
  });
  connect(cbSyncRecycle, &QCheckBox::clicked, this, [this](bool on) {
    Task().UseRecycler = on;
    Changed();
  });
  // Checking a box opens its naming settings at once.
  connect(KeepBakCB, &QCheckBox::clicked, this, [this](bool on) {
    Task().KeepBak = on;
    // The task is marked changed even if the naming dialog is cancelled, because KeepBak itself
    // has already changed.
    if (on && isVisible()) EditBakSecSettings(Task(), this);
    Changed();
  });
  connect(KeepSyncCB, &QCheckBox::clicked, this, [this](bool on) {
    Task().KeepSync = on;
    if (on && isVisible()) EditSyncSecSettings(Task(), this);
    Changed();
  });
  connect(BakNameBtn, &QPushButton::clicked, this, [this] {
    // Here Changed() is called only when the naming dialog reports an edit.
    if (EditBakSecSettings(Task(), this)) Changed();
  });
  connect(SyncNameBtn, &QPushButton::clicked, this, [this] {
    if (EditSyncSecSettings(Task(), this)) Changed();
  });
  return row;
}

void TOtherOptionsPage::SyncChanged(int index) {
  TBackupTaskData& t = Task();
  // Example: with DeleteSource on, choosing mode 2 asks first. Agreeing clears DeleteSource and
  // sets mode 2; refusing turns the choice into 0, so synchronization ends up off.
  if (t.DeleteSource && index != 0) {
    if (!Form().Prompts().Confirm(
            _("Deleting of files at source and synchronization are incompatible!") + "\r\n" +
            _("Deleting of files at source will be disabled by the program - continue?"))) {
      index = 0;
    } else {
      t.DeleteSource = false;
    }
  }
  if (index != t.SyncMode) SetSyncMode(index);
  Changed();
  // While the page is being filled, the option states are not refreshed from here.
  if (Filling()) return;
  // The combo shows what was decided (a refused question puts it back).
  view_.UpdateOptionStates();
}

void TOtherOptionsPage::SetSyncMode(int mode) {
  TBackupTaskData& t = Task();
  // Turning synchronization off is never questioned.
  if (mode == 0) {
    t.SyncMode = 0;
    return;
  }
  // The question is asked only when going from off to on with the page visible. Refusing returns
  // early and leaves SyncMode at 0.
  if (t.SyncMode == 0 && isVisible() &&
      !Form().Prompts().Confirm(
          _("Enabling synchronization will delete files at your backup directory.\r\n"
            "To retain a copy of these files you can check either the option\r\n"
            "\"Security backup on synchronization\" to rename these files\r\n"
            "to \"<name>.sync.<ext>\" instead of deleting them or,\r\n"
            "if the destination is on a local drive, the option \"Use Recycle Bin\".\r\n"
            "=> Enable synchronization?")))
    return;
  // Each entry's SyncCount is reset on every change to a nonzero mode, including a switch between
  // two nonzero modes.
  for (int i = 0; i < Form().DirCount(); ++i) Form().Dir(i).SyncCount = 0;
  t.SyncMode = mode;
}

}  // namespace sv
