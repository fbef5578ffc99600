/*
 * TFilterDialog edits a TTextFilter that is borrowed from Prepare until Execute returns. Prepare
 * fills the controls with FFilling set, so the handlers that rewrite the combo text leave the
 * initial values alone, and then calls RegularChanged and ModeChanged to settle which controls are
 * enabled. The radio, check box and combo handlers keep the text in step with the choices: a
 * leading '+' for AND, and '*' swapped with '.' when switching between masks and regular
 * expressions. accept hands the final state to ApplyFilterDialogAnswer, and an EFilterError keeps
 * the dialog open. The text history comes from the INI name and section that SetFilterDialogIni
 * stores on the application object, and it is saved in the destructor.
 */
#include "ui/filter_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ui/combo_history.h"
#include "ui/dialog_support.h"
#include "ui/filter_dialog_rules.h"
#include "ui/select_from_list_dialog.h"
#include "ui/show_msg_dialog.h"
#include "ui/win_utils.h"
#include "ui/zk_buttons.h"

namespace sv {

namespace {

// The cap on history entries, used when loading, adding and saving.
constexpr int kFilterHistoryMax = 15;
// Name of the dynamic property on the application object that carries the INI name and section.
constexpr const char* kIniProperty = "svFilterDialogIni";

// Creates a radio button with a translated caption and an object name.
QRadioButton* Radio(QWidget* parent, const char* name, const char* caption) {
  auto* b = new QRadioButton(DlgText(caption), parent);
  b->setObjectName(name);
  return b;
}

}  // namespace

TFilterDialog::TFilterDialog(QWidget* parent)
    : TOkCancelDialog(parent),
      gbFilter(new QGroupBox(this)),
      IncMaskBtn(Radio(gbFilter, "IncMaskBtn", "All matching")),
      ExcMaskBtn(Radio(gbFilter, "ExcMaskBtn", "All not matching")),
      NoMaskBtn(Radio(gbFilter, "NoMaskBtn", "All")),
      lbMask(new QLabel(DlgText("Filter expressions:"), gbFilter)),
      cbFilter(new QComboBox(gbFilter)),
      rgEval(new QGroupBox(DlgText("Evaluate multiple expressions by"), gbFilter)),
      rbOr(Radio(rgEval, "rbOr", "OR operation")),
      rbAnd(Radio(rgEval, "rbAnd", "AND operation")),
      btnEditMask(new TZkButton(DlgText("Edit expressions"), gbFilter)),
      RegExpCB(new QCheckBox(DlgText("Use regular expressions"), gbFilter)) {
  setObjectName("FilterDialog");
  setWindowTitle(DlgText("Text filter dialog"));
  gbFilter->setObjectName("gbFilter");
  lbMask->setObjectName("lbMask");
  cbFilter->setObjectName("cbFilter");
  cbFilter->setEditable(true);
  cbFilter->setInsertPolicy(QComboBox::NoInsert);
  cbFilter->setMaxVisibleItems(15);
  cbFilter->setToolTip(DlgText("Filter expressions:"));
  cbFilter->setMinimumWidth(320);
  lbMask->setBuddy(cbFilter);
  rgEval->setObjectName("rgEval");
  btnEditMask->setObjectName("btnEditMask");
  btnEditMask->SetImages(DialogGlyphs(this, {"list"}, 16));
  btnEditMask->SetImageIndex(0);
  btnEditMask->SetLayout(TButtonLayout::blGlyphLeft);
  btnEditMask->setAutoDefault(false);
  RegExpCB->setObjectName("RegExpCB");

  auto* modes = new QHBoxLayout;
  for (QRadioButton* b : {IncMaskBtn, ExcMaskBtn, NoMaskBtn}) modes->addWidget(b);
  modes->addStretch();
  auto* eval = new QHBoxLayout(rgEval);
  eval->addWidget(rbOr);
  eval->addWidget(rbAnd);
  auto* options = new QHBoxLayout;
  options->addWidget(RegExpCB);
  options->addStretch();
  options->addWidget(btnEditMask);
  auto* group = new QVBoxLayout(gbFilter);
  group->addLayout(modes);
  group->addWidget(lbMask);
  group->addWidget(cbFilter);
  group->addLayout(options);
  group->addWidget(rgEval);
  layout()->addWidget(gbFilter);
  AddButtonRow();
  layout()->setSizeConstraint(QLayout::SetFixedSize);

  // Only the button being turned on calls ModeChanged, so each switch runs it once.
  for (QRadioButton* b : {IncMaskBtn, ExcMaskBtn, NoMaskBtn})
    connect(b, &QRadioButton::toggled, this, [this](bool on) {
      if (on) ModeChanged();
    });
  connect(RegExpCB, &QCheckBox::toggled, this, &TFilterDialog::RegularChanged);
  // Switching either way between OR and AND toggles rbAnd, so one slot on it covers both
  // directions.
  connect(rbAnd, &QRadioButton::toggled, this, &TFilterDialog::EvalChanged);
  // Picking a history entry sets the AND/OR button from its leading '+'; the resulting EvalChanged
  // finds the text already in agreement and leaves it unchanged.
  connect(cbFilter, &QComboBox::activated, this, [this](int index) {
    const bool and_mode = IsAndFilterText(cbFilter->itemText(index).toStdString());
    (and_mode ? rbAnd : rbOr)->setChecked(true);
  });
  // The list editor starts with the masks split from the current text; only on OK is the edited
  // list joined back, with the current AND/OR state.
  connect(btnEditMask, &QPushButton::clicked, this, [this] {
    QStringList list;
    for (const std::string& item : SplitFilterItems(cbFilter->currentText().toStdString()))
      list << QString::fromStdString(item);
    QString selected;
    if (!SelectFromList(ControlTopRight(*this), windowTitle() + ":", DlgText("Filter expressions:"),
                        selected, list, QString(), tcNone, 1, soEdit | soOrder | soDelAll,
                        QString()))
      return;
    std::vector<std::string> items;
    for (const QString& s : list) items.push_back(s.toStdString());
    SetExpressions(items);
  });
  AddHintKey(*this);
}

TFilterDialog::~TFilterDialog() { SaveComboHistory(*cbFilter, FIniName, FSection, kFilterHistoryMax); }

void TFilterDialog::LoadFromIni(const std::string& IniName, const std::string& IniSection) {
  FIniName = IniName;
  FSection = IniSection;
  LoadComboHistory(*cbFilter, FIniName, FSection, kFilterHistoryMax);
}

TFilterMode TFilterDialog::SelectedMode() const {
  return IncMaskBtn->isChecked() ? fmInclude : ExcMaskBtn->isChecked() ? fmExclude : fmOff;
}

// "All" disables the text and the regular-expression box and shows "*". Unchecking the box emits
// its toggle, so RegularChanged also runs and may swap '.' back to '*'. Focus moves to the text
// only when the dialog is visible and a filter is on.
void TFilterDialog::ModeChanged() {
  const bool on = !NoMaskBtn->isChecked();
  RegExpCB->setEnabled(on);
  cbFilter->setEnabled(on);
  lbMask->setEnabled(on);
  if (!RegExpCB->isEnabled()) RegExpCB->setChecked(false);
  if (!on) cbFilter->setEditText("*");
  btnEditMask->setEnabled(!RegExpCB->isChecked());
  if (isVisible() && on) cbFilter->setFocus();
}

// With a regular expression, the AND/OR group and the list button are hidden; the button returns
// only if Prepare allowed it. The '*' / '.' swap is skipped while Prepare sets the text itself.
void TFilterDialog::RegularChanged(bool on) {
  btnEditMask->setVisible(!on && FShowListBtn);
  rgEval->setVisible(!on);
  btnEditMask->setEnabled(!on);
  if (!FFilling)
    cbFilter->setEditText(
        QString::fromStdString(SwitchFilterKind(cbFilter->currentText().toStdString(), on)));
}

// Example: "a|b" becomes "+a|b" when AND is chosen, and back to "a|b" for OR.
void TFilterDialog::EvalChanged() {
  if (FFilling) return;
  cbFilter->setEditText(QString::fromStdString(
      SetFilterEvaluation(cbFilter->currentText().toStdString(), rbAnd->isChecked())));
}

void TFilterDialog::SetExpressions(const std::vector<std::string>& items) {
  cbFilter->setEditText(QString::fromStdString(JoinFilterItems(items, rbAnd->isChecked())));
}

// setChecked emits toggled only when the state changes, so RegularChanged and ModeChanged are
// called directly to bring the controls in line whatever their previous state. The text enters the
// history before it is shown, and adjustSize runs before positioning so the final size is used.
void TFilterDialog::Prepare(QPoint APos, const QString& Titel, const QString& Desc,
                            bool ShowRegular, bool ShowListBtn, TTextFilter& AFilter) {
  FFilling = true;
  setWindowTitle(Titel);
  gbFilter->setTitle(Desc);
  RegExpCB->setVisible(ShowRegular);
  FShowListBtn = ShowListBtn;
  FFilter = &AFilter;
  const std::string text = AFilter.Filter();
  (IsAndFilterText(text) ? rbAnd : rbOr)->setChecked(true);
  AddToComboHistory(*cbFilter, text, kFilterHistoryMax);
  cbFilter->setEditText(QString::fromStdString(text));
  RegExpCB->setChecked(AFilter.Regular());
  RegularChanged(AFilter.Regular());
  (AFilter.Mode() == fmInclude   ? IncMaskBtn
   : AFilter.Mode() == fmExclude ? ExcMaskBtn
                                 : NoMaskBtn)
      ->setChecked(true);
  ModeChanged();
  FFilling = false;
  adjustSize();
  SetFormPosition(*this, APos);
}

bool TFilterDialog::Execute(QPoint APos, const QString& Titel, const QString& Desc,
                            bool ShowRegular, bool ShowListBtn, TTextFilter& AFilter) {
  Prepare(APos, Titel, Desc, ShowRegular, ShowListBtn, AFilter);
  const bool ok = exec() == QDialog::Accepted;
  // The borrowed filter is released here, so a later accept stores nothing.
  FFilter = nullptr;
  return ok;
}

// A checked regular-expression box that is hidden counts as off, because visibility is taken
// relative to the dialog. On an invalid text, the example message appears below the combo, focus
// returns to it and the dialog stays open; without a filter it simply closes.
void TFilterDialog::accept() {
  if (FFilter) {
    TFilterDialogAnswer answer;
    answer.Mode = SelectedMode();
    answer.Text = cbFilter->currentText().toStdString();
    answer.RegularVisible = RegExpCB->isVisibleTo(this);
    answer.RegularChecked = RegExpCB->isChecked();
    try {
      const std::string stored = ApplyFilterDialogAnswer(*FFilter, answer);
      // Mode "All" returns an empty text, so nothing is added to the history.
      if (!stored.empty()) AddToComboHistory(*cbFilter, stored, kFilterHistoryMax);
    } catch (const EFilterError&) {
      ErrorDialogAt(ControlBottomLeft(*cbFilter), FilterExampleMessage(answer.RegularChecked &&
                                                                        answer.RegularVisible));
      cbFilter->setFocus();
      return;
    }
  }
  QDialog::accept();
}

// Does nothing when no application object exists yet.
void SetFilterDialogIni(const std::string& IniName, const std::string& Section) {
  if (auto* app = QCoreApplication::instance())
    app->setProperty(kIniProperty, QStringList{QString::fromStdString(IniName),
                                               QString::fromStdString(Section)});
}

bool ShowFilterDialogAt(QPoint APos, const QString& Title, const QString& Desc,
                        TTextFilter& AFilter, bool ShowRegular, bool ShowListBtn) {
  TFilterDialog dialog;
  if (auto* app = QCoreApplication::instance()) {
    const QStringList ini = app->property(kIniProperty).toStringList();
    // The history loads only when the property holds exactly the name and the section.
    if (ini.size() == 2) dialog.LoadFromIni(ini[0].toStdString(), ini[1].toStdString());
  }
  return dialog.Execute(APos, Title, Desc, ShowRegular, ShowListBtn, AFilter);
}

bool ShowFilterDialog(const QString& Title, const QString& Desc, bool ShowRegular,
                      bool ShowListBtn, TTextFilter& AFilter) {
  // Passes kCenterOnMainForm as the position and reorders the arguments to match
  // ShowFilterDialogAt.
  return ShowFilterDialogAt(kCenterOnMainForm, Title, Desc, AFilter, ShowRegular, ShowListBtn);
}

}  // namespace sv
