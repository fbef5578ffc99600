/*
 * Builds the method page of the backup form: the destination layout, chosen between separate files
 * and zip archives, the backup mode with its archive-bit boxes, compression, encryption,
 * protection and other options, and a line with the task's log mode. Handlers write straight into
 * Task() and then call Changed, or AfterDialog after a dialog; SetDestMode instead applies the
 * form's option rules and refreshes the destination view itself. Fill loads every widget from the
 * task and the option states the view supplies; handlers that can fire while filling check
 * Filling(). The eight layout buttons in rbMode share their index with DestMode: 0 to 3 for
 * separate files, 4 to 7 for zip.
 */
#include "backup/tasks/forms/method_page.h"

#include <algorithm>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "backup/tasks/forms/backup_form_view.h"
#include "backup/tasks/forms/encryption_options.h"
#include "backup/tasks/forms/view_support.h"
#include "backup/tasks/task_limits.h"
#include "foundation/bu_consts.h"
#include "foundation/number_format.h"
#include "foundation/placeholders.h"
#include "foundation/shared_texts.h"
#include "foundation/string_utils.h"
#include "foundation/unicode.h"
#include "ui/select_from_list_dialog.h"

namespace sv {

using namespace view;

namespace {

constexpr int64_t kMiB = 1024 * 1024;
// The sizes the size box offers, in its order (0 = "unlimited").
constexpr std::array<int64_t, 7> kZipSizes{0,         10 * kMiB,        100 * kMiB,      250 * kMiB,
                                           650 * kMiB, 2048 * kMiB, 4096 * kMiB};

QRadioButton* Radio(const char* name, const QString& text) {
  auto* b = new QRadioButton(text);
  b->setObjectName(name);
  return b;
}

QCheckBox* Check(const char* name, const QString& text) {
  auto* b = new QCheckBox(text);
  b->setObjectName(name);
  return b;
}

}  // namespace

// Two columns with equal stretch: method and mode on the left, processing, protection and the log
// line on the right.
TMethodPage::TMethodPage(TBackupFormView& view, QWidget* parent) : TOptionPage(view, parent) {
  setObjectName("tsSettings");
  auto* columns = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  columns->addLayout(left, 1);
  columns->addLayout(right, 1);

  // Method and destination mode.
  auto* gbMethod = new QGroupBox(Tr("Backup method"));
  gbMethod->setObjectName("gbMethod");
  auto* method = new QVBoxLayout(gbMethod);
  auto* kinds = new QHBoxLayout;
  rbSingle = Radio("rbSingle", Tr("Separate files"));
  rbZip = Radio("rbZip", Tr("Zip archive(s)"));
  kinds->addWidget(rbSingle);
  kinds->addWidget(rbZip);
  kinds->addStretch(1);
  method->addLayout(kinds);
  pcMethod = new QStackedWidget;
  pcMethod->setObjectName("pcMethod");
  tsSingle = new QWidget;
  tsSingle->setObjectName("tsSingle");
  tsZip = new QWidget;
  tsZip->setObjectName("tsZip");
  // Index i is the DestMode value the button stands for; the first four go to the separate-files
  // page, the other four to the zip page.
  rbMode = {Radio("rbDrives", Tr("Separate directories for drives") + " " + Tr("(recommended)")),
            Radio("rbOrigin", Tr("Full original directory structure")),
            Radio("rbOneDir", Tr("One directory without full path")),
            Radio("rbRoot", Tr("Separated by root directory")),
            Radio("rbOneZip", Tr("All files into one zip archive")),
            Radio("rbZipRoot", Tr("Separated by root directory")),
            Radio("rbZipDir", Tr("Separated by drive and subdirectory")),
            Radio("rbZipOrg", Tr("Separated by subdirectory"))};
  auto* single = new QVBoxLayout(tsSingle);
  auto* zip = new QVBoxLayout(tsZip);
  // Each page's buttons exclude one another; the two pages do not.
  auto* single_group = new QButtonGroup(this);
  auto* zip_group = new QButtonGroup(this);
  // In both groups a button's id is its rbMode index, 0 to 7.
  for (int i = 0; i < 8; ++i) {
    (i < 4 ? single : zip)->addWidget(rbMode[i]);
    (i < 4 ? single_group : zip_group)->addButton(rbMode[i], i);
  }
  pnZip = new QWidget;
  pnZip->setObjectName("pnZip");
  auto* zip_form = new QFormLayout(pnZip);
  zip_form->setContentsMargins(0, 0, 0, 0);
  auto* name_row = new QHBoxLayout;
  ZipNameEdit = new QLineEdit;
  ZipNameEdit->setObjectName("ZipNameEdit");
  btZipPh = new QToolButton;
  btZipPh->setObjectName("btZipPh");
  btZipPh->setText("%");
  btZipPh->setToolTip(Tr("Insert placeholder"));
  btZipPh->setPopupMode(QToolButton::InstantPopup);
  auto* ph_menu = new QMenu(btZipPh);
  // The %volume% placeholder is left out of the zip-name menu.
  for (std::string_view p : TimePlaceholders) {
    if (p == "%volume%") continue;
    QAction* a = ph_menu->addAction(Q(std::string(p)));
    // p views an entry of TimePlaceholders and is captured by value; the action inserts it at the
    // cursor and gives focus back to the field.
    connect(a, &QAction::triggered, this, [this, p] {
      ZipNameEdit->insert(Q(std::string(p)));
      ZipNameEdit->setFocus();
    });
  }
  btZipPh->setMenu(ph_menu);
  name_row->addWidget(ZipNameEdit, 1);
  name_row->addWidget(btZipPh);
  zip_form->addRow(Tr("Name of zip file:"), name_row);
  cbZipSize = new QComboBox;
  cbZipSize->setObjectName("cbZipSize");
  // The box is editable so custom sizes can be typed. NoInsert keeps typed values out of the item
  // list, so item indexes stay aligned with kZipSizes.
  cbZipSize->setEditable(true);
  cbZipSize->setInsertPolicy(QComboBox::NoInsert);
  cbZipSize->addItem(Tr("unlimited"));
  // Item i shows kZipSizes[i] for i from 1 to 6, and item 0 is the "unlimited" text for size 0, so
  // ShowZipSize can map a size back to its item.
  for (size_t i = 1; i < kZipSizes.size(); ++i)
    cbZipSize->addItem(Q(SizeToUnitStr(false, true, '.', kZipSizes[i])));
  zip_form->addRow(Tr("Split into volumes of:"), cbZipSize);
  zip->addWidget(pnZip);
  single->addStretch(1);
  zip->addStretch(1);
  pcMethod->addWidget(tsSingle);
  pcMethod->addWidget(tsZip);
  method->addWidget(pcMethod);
  left->addWidget(gbMethod);

  // Backup mode.
  auto* gbMode = new QGroupBox(Tr("Backup mode"));
  gbMode->setObjectName("gbMode");
  auto* mode = new QVBoxLayout(gbMode);
  BuModeCB = new QComboBox;
  BuModeCB->setObjectName("BuModeCB");
  BuModeCB->addItems({Tr("Update"), Tr("Full (new)"), Tr("Differential"), Tr("Incremental")});
  mode->addWidget(BuModeCB);
  auto* arch = new QHBoxLayout;
  arch->addWidget(new QLabel(Tr("Archive bit:")));
  UseArchivCB = Check("UseArchivCB", Tr("Use"));
  ResArchivCB = Check("ResArchivCB", Tr("Reset"));
  arch->addWidget(UseArchivCB);
  arch->addWidget(ResArchivCB);
  arch->addStretch(1);
  mode->addLayout(arch);
  cbArchFile = Check("cbArchFile", Tr("Only files with archive bit set"));
  mode->addWidget(cbArchFile);
  left->addWidget(gbMode);
  left->addStretch(1);

  // File processing.
  auto* gbProcessing = new QGroupBox(Tr("File processing"));
  gbProcessing->setObjectName("gbProcessing");
  auto* proc = new QVBoxLayout(gbProcessing);
  auto* comp = new QHBoxLayout;
  cbCompress = Check("cbCompress", Tr("Compress files"));
  cbZipCompress = Check("cbZipCompress", Tr("as zip"));
  comp->addWidget(cbCompress);
  comp->addWidget(cbZipCompress);
  comp->addStretch(1);
  proc->addLayout(comp);
  pnNoComp = new QWidget;
  pnNoComp->setObjectName("pnNoComp");
  auto* no_comp = new QVBoxLayout(pnNoComp);
  no_comp->setContentsMargins(0, 0, 0, 0);
  no_comp->addWidget(new QLabel(Tr("No compression for these types:")));
  auto* no_comp_row = new QHBoxLayout;
  NoCompList = new QLabel;
  NoCompList->setObjectName("NoCompList");
  NoCompList->setWordWrap(true);
  NoCompList->setFrameShape(QFrame::StyledPanel);
  NoCompList->setTextInteractionFlags(Qt::TextSelectableByMouse);
  TypBtn = new QToolButton;
  TypBtn->setObjectName("TypBtn");
  TypBtn->setText("...");
  TypBtn->setToolTip(Tr("Select file types not to be compressed"));
  no_comp_row->addWidget(NoCompList, 1);
  no_comp_row->addWidget(TypBtn, 0, Qt::AlignTop);
  no_comp->addLayout(no_comp_row);
  proc->addWidget(pnNoComp);

  pnCrypt = new QWidget;
  pnCrypt->setObjectName("pnCrypt");
  auto* crypt = new QVBoxLayout(pnCrypt);
  crypt->setContentsMargins(0, 0, 0, 0);
  cbEncrypt = Check("cbEncrypt", Tr("Encrypt files"));
  crypt->addWidget(cbEncrypt);
  pnZipEnc = new QWidget;
  pnZipEnc->setObjectName("pnZipEnc");
  auto* enc = new QVBoxLayout(pnZipEnc);
  enc->setContentsMargins(0, 0, 0, 0);
  enc->addWidget(new QLabel(Tr("AES encryption key length")));
  auto* keys = new QHBoxLayout;
  rbKey128 = Radio("rbKey128", Tr("128 bit"));
  rbKey256 = Radio("rbKey256", Tr("256 bit"));
  rbKeyAuto = Radio("rbKeyAuto", Tr("Automatic"));
  for (QRadioButton* b : {rbKey128, rbKey256, rbKeyAuto}) keys->addWidget(b);
  keys->addStretch(1);
  enc->addLayout(keys);
  cbEncNames = Check("cbEncNames", Tr("Encrypt filenames"));
  enc->addWidget(cbEncNames);
  crypt->addWidget(pnZipEnc);
  proc->addWidget(pnCrypt);
  proc->addStretch(1);
  right->addWidget(gbProcessing);
  BuildProtectionOptions(crypt, mode, right);

  paTaskLog = new QLabel;
  paTaskLog->setObjectName("paTaskLog");
  paTaskLog->setFrameShape(QFrame::StyledPanel);
  right->addWidget(paTaskLog);
  right->addStretch(1);

  // ---- Events --------------------------------------------------------------
  connect(rbSingle, &QRadioButton::clicked, this, [this] { MethodClicked(false); });
  connect(rbZip, &QRadioButton::clicked, this, [this] { MethodClicked(true); });
  for (int i = 0; i < 8; ++i)
    connect(rbMode[i], &QRadioButton::clicked, this, [this, i] { SetDestMode(i); });
  connect(BuModeCB, &QComboBox::activated, this, [this](int index) { SetBackupMode(index); });
  // Unticking "Use" also clears ArchBit and OnlyArch in the task.
  connect(UseArchivCB, &QCheckBox::clicked, this, [this](bool on) {
    Task().UseArch = on;
    if (!on) Task().ArchBit = Task().OnlyArch = false;
    Changed();
  });
  connect(ResArchivCB, &QCheckBox::clicked, this, [this](bool on) {
    Task().ArchBit = on;
    Changed();
  });
  connect(cbArchFile, &QCheckBox::clicked, this, [this](bool on) {
    Task().OnlyArch = on;
    Changed();
  });
  // Compression sets CompressAsZip to the same value.
  connect(cbCompress, &QCheckBox::clicked, this, [this](bool on) {
    Task().Compress = on;
    Task().CompressAsZip = on;
    Changed();
  });
  // The zip box goes through SetDestMode with the current layout, so the option rules and the
  // destination view run again, not just Changed.
  connect(cbZipCompress, &QCheckBox::clicked, this, [this](bool on) {
    Task().CompressAsZip = on;
    SetDestMode(Task().DestMode);
  });
  connect(TypBtn, &QToolButton::clicked, this, &TMethodPage::EditNoCompTypes);
  connect(cbEncrypt, &QCheckBox::clicked, this, [this](bool on) {
    TDialogProtectionPrompts prompts(btnCryptPassword);
    AfterDialog(EncryptClicked(Task(), on, prompts));
  });
  const std::array<std::pair<QRadioButton*, TKeyLength>, 3> key_buttons{
      {{rbKey128, kl128}, {rbKey256, kl256}, {rbKeyAuto, klAutomatic}}};
  for (const auto& [button, length] : key_buttons) {
    // length is copied into the capture because C++17 does not allow capturing a structured
    // binding by name.
    connect(button, &QRadioButton::clicked, this, [this, length = length] {
      Task().KeyLength = length;
      Changed();
    });
  }
  connect(cbEncNames, &QCheckBox::clicked, this, [this](bool on) {
    Task().EncryptFilenames = on;
    Changed();
  });
  connect(ZipNameEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
    Task().ZipName = S(text);
    Changed();
  });
  connect(cbZipSize, &QComboBox::activated, this,
          [this](int index) { SetZipSize(S(cbZipSize->itemText(index))); });
  connect(cbZipSize->lineEdit(), &QLineEdit::editingFinished, this, [this] {
    // Filling is checked so that losing focus while the page is being filled does not read the
    // text back as input.
    if (!Filling()) SetZipSize(S(cbZipSize->currentText()));
  });
}

// Adds to layouts the constructor has already filled, so it must run after them; both insert
// positions depend on what those layouts hold at that point.
void TMethodPage::BuildProtectionOptions(QVBoxLayout* crypt, QVBoxLayout* mode,
                                         QVBoxLayout* right) {
  auto* fixed = new QHBoxLayout;
  cbFixPwd = Check("cbFixPwd", Tr("Use fixed password"));
  btnCryptPassword = new QToolButton;
  btnCryptPassword->setObjectName("btnCryptPassword");
  btnCryptPassword->setText("...");
  btnCryptPassword->setToolTip(Tr("Enter fixed password for this task"));
  fixed->addWidget(cbFixPwd);
  fixed->addWidget(btnCryptPassword);
  fixed->addStretch(1);
  // Below "Encrypt files", above the key length.
  crypt->insertLayout(1, fixed);
  crypt->addStretch(1);

  btnCompare = new QPushButton(Tr("Comparison settings"));
  btnCompare->setObjectName("btnCompare");
  auto* compare = new QHBoxLayout;
  compare->addWidget(btnCompare);
  compare->addStretch(1);
  mode->addLayout(compare);

  gbOther = new QGroupBox(Tr("Miscellaneous"));
  gbOther->setObjectName("gbOther");
  auto* other = new QVBoxLayout(gbOther);
  cbVerify = Check("cbVerify", Tr("Verify copied files"));
  cbSourceDelete = Check("cbSourceDelete", Tr("Delete source files after backup"));
  cbUseVss = Check("cbUseVss", Tr("Use Volume Shadow Copy service"));
  for (QCheckBox* b : {cbVerify, cbSourceDelete, cbUseVss}) other->addWidget(b);
  // Above the log line and the stretch.
  right->insertWidget(1, gbOther);

  connect(cbFixPwd, &QCheckBox::clicked, this, [this](bool on) {
    AfterDialog(FixedPasswordBoxClicked(cbFixPwd, Form(), on));
  });
  connect(btnCryptPassword, &QToolButton::clicked, this,
          [this] { AfterDialog(CryptPasswordButtonClicked(btnCryptPassword, Form())); });
  connect(btnCompare, &QPushButton::clicked, this,
          [this] { AfterDialog(CompareButtonClicked(btnCompare, Form())); });
  connect(cbVerify, &QCheckBox::clicked, this, [this](bool on) {
    Task().Verify = on;
    Changed();
  });
  connect(cbUseVss, &QCheckBox::clicked, this, [this](bool on) {
    UseVssClicked(Task(), on);
    Changed();
  });
  connect(cbSourceDelete, &QCheckBox::clicked, this, [this](bool on) {
    // The flag keeps a click that arrives while SourceDeleteBoxClicked runs from starting it
    // again; clicks on a hidden page are ignored.
    if (source_delete_busy_ || !isVisible()) return;
    source_delete_busy_ = true;
    SourceDeleteBoxClicked(cbSourceDelete, Form(), on);
    source_delete_busy_ = false;
    Changed();
  });
}

// A dialog that changed the task reports it; otherwise only the option states are recomputed.
void TMethodPage::AfterDialog(bool changed) {
  if (changed) {
    Changed();
  } else {
    view_.UpdateOptionStates();
  }
}

// Separate button groups keep one checked button per page. Switching to zip with rbZipDir checked
// gives mode 6; with no zip button checked it gives 4.
void TMethodPage::MethodClicked(bool zip) {
  if (zip) Task().CopySummary = false;
  pcMethod->setCurrentWidget(zip ? tsZip : tsSingle);
  // The checked button of the page shown gives the mode.
  int mode = zip ? 4 : 0;
  for (int i = zip ? 4 : 0; i < (zip ? 8 : 4); ++i)
    if (rbMode[i]->isChecked()) mode = i;
  SetDestMode(mode);
}

void TMethodPage::SetDestMode(int mode) {
  TBackupTaskData& t = Task();
  const int before = t.DestMode;
  t.DestMode = mode;
  // The check explains itself when the layout does not fit the folders.
  if (!Form().CheckMethodAgainstSources("", "", -1)) {
    t.DestMode = mode > 3 ? 6 : 0;
    if (t.DestMode == 6) t.CompressAsZip = false;
  }
  const bool zip = t.DestMode > 3;
  if (zip) t.CopySummary = false;
  // A layout that keeps separate files starts in "Update"; the rules set
  // the mode the zip layouts and the one-folder layout need.
  if (t.DestMode != before || !zip) t.ClearDest = false;
  // The fixed text of one archive per source folder keeps what was typed.
  const bool fixed = !t.ZipName.empty() && t.ZipName[0] == '<';
  // Layout 5 swaps the name for kRootDirZipText and saves a typed name in UserZipName; leaving 5
  // restores it. A name beginning with '<' is treated as the fixed text, so repeated calls do not
  // save it over the typed name.
  if (t.DestMode == 5) {
    if (!fixed) {
      if (!t.ZipName.empty()) t.UserZipName = t.ZipName;
      t.ZipName = kRootDirZipText;
    }
  } else if (fixed) {
    t.ZipName = t.UserZipName;
  }
  // While filling, only the task is adjusted; the option rules, edit status and views are left to
  // the caller.
  if (Filling()) return;
  Form().ApplyOptionRules();
  Form().SetEditStatus(esChanged);
  view_.UpdateDestinationView();
  view_.Changed();
}

// The combo index is decoded bit by bit: bit 1 sets UseArch, bit 0 ArchBit, and any index but 0
// sets ClearDest. Index 3 sets all three; index 2 sets UseArch and ClearDest only.
void TMethodPage::SetBackupMode(int index) {
  TBackupTaskData& t = Task();
  t.UseArch = (index & 2) != 0;
  t.ArchBit = (index & 1) != 0;
  t.ClearDest = index != 0;
  Changed();
}

// Text equal to item 0 after trimming, in any case, means 0. Other text must parse as a byte size
// of at least kMinZipPartSize; otherwise an error is shown and 0 is stored. Returns whether the
// text was valid.
bool TMethodPage::SetZipSize(const std::string& text) {
  int64_t size = 0;
  bool ok = true;
  if (!SameText(Trim(text), S(cbZipSize->itemText(0)))) {
    ok = TryStrToByteSize(Trim(text), size, '.') && size >= kMinZipPartSize;
    if (!ok) {
      size = 0;
      Form().Prompts().ShowError(_("Invalid size value!"));
    }
  }
  const bool changed = size != Task().MaxZipSize;
  Task().MaxZipSize = size;
  // An unchanged value only redraws the box, which also replaces rejected text with the stored
  // size.
  if (changed) {
    Changed();
  } else {
    TBackupFormView::TFillGuard fill(view_);
    ShowZipSize();
  }
  return ok;
}

// A listed size selects its item. Any other size clears the selection and shows the formatted size
// as edit text.
void TMethodPage::ShowZipSize() {
  const int64_t size = Task().MaxZipSize;
  for (size_t i = 0; i < kZipSizes.size(); ++i) {
    if (kZipSizes[i] == size) {
      cbZipSize->setCurrentIndex(static_cast<int>(i));
      cbZipSize->setEditText(cbZipSize->itemText(static_cast<int>(i)));
      return;
    }
  }
  cbZipSize->setCurrentIndex(-1);
  cbZipSize->setEditText(Q(SizeToUnitStr(false, true, '.', size)));
}

void TMethodPage::EditNoCompTypes() {
  QStringList list;
  for (const std::string& s : Task().AktNoComp) list << Q(s);
  QString text;
  const QString defaults =
      Q(TSuiteGlobals::Current().ProgramSettings.CopySettings.NoCompress);
  // The list opens 20 pixels right of the button's top-right corner.
  const QPoint at = TypBtn->mapToGlobal(TypBtn->rect().topRight()) + QPoint(20, 0);
  // list goes in with the task's types and comes back with the edited selection; defaults are the
  // program-wide no-compress setting. Cancel leaves AktNoComp unchanged.
  if (!SelectFromList(at, Tr("File types not to be compressed"), Tr("Type"), text, list,
                      defaults, tcLower, 2, soEdit | soMulti | soNoConfirm, QString()))
    return;
  std::vector<std::string> types;
  // The key of files without an extension.
  for (const QString& s : list) types.push_back(s.isEmpty() ? "<ohne>" : S(s));
  Task().AktNoComp = types;
  Changed();
}

void TMethodPage::Fill(const TOptionStates& st) {
  const TBackupTaskData& t = Task();
  const bool zip = t.DestMode > 3;
  rbSingle->setChecked(!zip);
  rbZip->setChecked(zip);
  pcMethod->setCurrentWidget(zip ? tsZip : tsSingle);
  // DestMode is clamped to 0..7 before indexing rbMode, so an out-of-range value checks the
  // nearest end button.
  rbMode[std::clamp(t.DestMode, 0, 7)]->setChecked(true);

  BuModeCB->setCurrentIndex(st.BackupModeIndex);
  ShowState(BuModeCB, st.BackupModeBox);
  UseArchivCB->setChecked(t.UseArch);
  ResArchivCB->setChecked(t.ArchBit);
  cbArchFile->setChecked(t.OnlyArch);
  ShowState(UseArchivCB, st.UseArch);
  ShowState(ResArchivCB, st.ArchBit);
  ShowState(cbArchFile, st.OnlyArch);

  ZipNameEdit->setText(Q(t.ZipName));
  ShowState(pnZip, TOptionState{true, zip});
  ShowState(ZipNameEdit, st.ZipName);
  ShowState(btZipPh, st.ZipName);
  ShowZipSize();

  cbCompress->setChecked(t.Compress);
  ShowState(cbCompress, st.Compress);
  cbZipCompress->setChecked(t.CompressAsZip);
  ShowState(cbZipCompress, st.CompressAsZip);
  ShowState(pnNoComp, st.NoCompList);
  QStringList types;
  for (const std::string& s : t.AktNoComp) types << Q(s);
  NoCompList->setText(types.join(", "));

  ShowState(pnCrypt, st.CryptPanel);
  cbEncrypt->setChecked(t.Encrypt);
  ShowState(pnZipEnc, st.ZipEncPanel);
  rbKey128->setChecked(t.KeyLength == kl128);
  rbKey256->setChecked(t.KeyLength == kl256);
  rbKeyAuto->setChecked(t.KeyLength == klAutomatic);
  cbEncNames->setChecked(t.EncryptFilenames);
  ShowState(cbEncNames, st.EncryptFilenames);
  cbFixPwd->setChecked(t.FixPassword);
  ShowState(cbFixPwd, st.FixPassword);
  ShowState(btnCryptPassword, st.PasswordButton);
  ShowState(btnCompare, st.CompareButton);
  ShowState(gbOther, st.OtherGroup);
  cbVerify->setChecked(t.Verify);
  ShowState(cbVerify, st.Verify);
  cbSourceDelete->setChecked(t.DeleteSource);
  ShowState(cbSourceDelete, st.DeleteSource);
  // The box shows ticked only while the option is enabled; UseVss in the task is left as it is.
  cbUseVss->setChecked(t.UseVss && st.UseVss.Enabled);
  ShowState(cbUseVss, st.UseVss);

  paTaskLog->setText(Q(_("Log: ") + GetLogModeText(t.TaskProtMode)));
}

}  // namespace sv
