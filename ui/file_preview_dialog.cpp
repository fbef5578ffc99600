/*
 * Shows a caller's list of preview lines through a table model that keeps only row numbers into
 * the borrowed vector and builds each cell's text when the view asks for it, via PreviewRowData.
 * Prepare points both the dialog and the model at the caller's vector, picks the folder choice and
 * fills the row numbers with BuildPreviewRows; toggling a folder radio button rebuilds them while
 * the dialog is visible. A search turns the edit text into a mask and walks the current rows from
 * FFindIndex, selecting the hit and moving the index past it. Execute clears the borrowed pointers
 * once exec returns, and the window's place and size travel through the settings file's Preview
 * section in Init and the destructor.
 */
#include "ui/file_preview_dialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

#include "foundation/bu_consts.h"
#include "foundation/mem_ini_file.h"
#include "foundation/path_utils.h"
#include "ui/dialog_support.h"
#include "ui/show_msg_dialog.h"
#include "ui/style_utils.h"
#include "ui/svg_image_list.h"
#include "ui/win_utils.h"
#include "ui/zk_buttons.h"

namespace sv {

namespace {
// The section name shared by Init, which reads the geometry, and the destructor, which writes it.
constexpr const char* kPreviewSection = "Preview";
}  // namespace

// ---- model ----

TPreviewModel::TPreviewModel(QObject* parent) : QAbstractTableModel(parent) {}

// Clears FileIndex as well, so the table shows no rows until SetRows is called; the reset brackets
// make the view drop everything it cached from the old vector.
void TPreviewModel::SetLines(const std::vector<TPreviewLine>* lines, bool exclude, bool created) {
  beginResetModel();
  FileList = lines;
  FileIndex.clear();
  Exclude = exclude;
  ShowCrTm = created;
  endResetModel();
}

// Resets the whole model rather than reporting a change, so the current selection is dropped with
// the old rows.
void TPreviewModel::SetRows(std::vector<int> rows) {
  beginResetModel();
  FileIndex = std::move(rows);
  endResetModel();
}

// Emits no change signal; the new icons appear only when the view next asks for decoration data.
void TPreviewModel::SetIcons(const QIcon& file, const QIcon& folder, const QIcon& left_out) {
  FIcons[piFile] = file;
  FIcons[piFolder] = folder;
  FIcons[piLeftOut] = left_out;
}

// The row count is the number of chosen line numbers, not the number of lines; the table is flat,
// so any valid parent has no rows.
int TPreviewModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(FileIndex.size());
}

int TPreviewModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 3; }

QVariant TPreviewModel::data(const QModelIndex& index, int role) const {
  if (!FileList || !index.isValid() || index.row() >= rowCount()) return {};
  const TPreviewLine& line = (*FileList)[FileIndex[index.row()]];
  switch (role) {
    case Qt::DisplayRole: {
      const TPreviewRow row = PreviewRowData(line, Exclude);
      const std::string& text =
          index.column() == 0 ? row.Name : index.column() == 1 ? row.Column1 : row.Column2;
      return QString::fromStdString(text);
    }
    case Qt::DecorationRole:
      if (index.column() != 0) return {};
      return FIcons[PreviewRowData(line, Exclude).Icon];
    case Qt::ForegroundRole: {
      // An empty text counts as a file line; folder and left-out lines get their own colour,
      // picked from a separate pair for the dark style, and file lines keep the view's default.
      const char marker = line.Text.empty() ? ' ' : line.Text.front();
      const bool dark = IsDarkStyleActive();
      if (marker == '*') return QColor(dark ? 0x62A0EA : 0x0070A0);
      if (marker == '#') return QColor(dark ? 0xF66151 : 0xE00000);
      return {};
    }
    // The date and size columns are right-aligned; the name column keeps the default alignment.
    case Qt::TextAlignmentRole:
      if (index.column() == 0) return {};
      return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    default:
      return {};
  }
}

// The date caption follows the ShowCrTm flag given to SetLines; every section past 1 is labelled
// as the size column.
QVariant TPreviewModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case 0: return DlgText("Name");
    case 1: return ShowCrTm ? DlgText("Created") : DlgText("Modified");
    default: return DlgText("Size");
  }
}

// ---- dialog ----

TShowFilePreview::TShowFilePreview(QWidget* parent)
    : QDialog(parent),
      Model(new TPreviewModel(this)),
      lvwFiles(new QTableView(this)),
      lblBase(new QLabel(this)),
      lblHinweis1(new QLabel(this)),
      rgDirs(new QGroupBox(DlgText("Show directories"), this)),
      rbAll(new QRadioButton(DlgText("All"), rgDirs)),
      rbSelected(new QRadioButton(DlgText("Only selected"), rgDirs)),
      rbNotEmpty(new QRadioButton(DlgText("Only not empty"), rgDirs)),
      edSearch(new QLineEdit(this)),
      btSearch(new TZkButton(DlgText("Find"), this)),
      btSearchNext(new TZkButton(DlgText("Find next"), this)),
      OKBtn(new TZkButton(DlgText("OK"), this)) {
  setObjectName("ShowFilePreview");
  setWindowTitle(DlgText("Backup selection preview"));
  lvwFiles->setObjectName("lvwFiles");
  lblBase->setObjectName("lblBase");
  lblHinweis1->setObjectName("lblHinweis1");
  rgDirs->setObjectName("rgDirs");
  edSearch->setObjectName("edSearch");
  btSearch->setObjectName("btSearch");
  btSearchNext->setObjectName("btSearchNext");
  OKBtn->setObjectName("OKBtn");
  QFont bold = lblBase->font();
  bold.setBold(true);
  lblBase->setFont(bold);

  // Glyphs 0 to 2 go to the model as the file, folder and left-out icons, and glyphs 3 to 5 go to
  // the three buttons below; when the list reports a change, the model's icons are taken from it
  // again.
  auto* icons = DialogGlyphs(this, {"file", "folder", "cancel", "find", "next", "ok"}, 16);
  Model->SetIcons(icons->Icon(0), icons->Icon(1), icons->Icon(2));
  connect(icons, &TSvgImageList::Changed, this,
          [this, icons] { Model->SetIcons(icons->Icon(0), icons->Icon(1), icons->Icon(2)); });
  lvwFiles->setModel(Model);
  lvwFiles->setSelectionBehavior(QAbstractItemView::SelectRows);
  lvwFiles->setSelectionMode(QAbstractItemView::SingleSelection);
  lvwFiles->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lvwFiles->setShowGrid(false);
  lvwFiles->setWordWrap(false);
  lvwFiles->verticalHeader()->hide();
  // Fixed row heights: the view never measures the rows it does not show.
  lvwFiles->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Row height is the font height plus 6 pixels of padding.
  lvwFiles->verticalHeader()->setDefaultSectionSize(lvwFiles->fontMetrics().height() + 6);
  QHeaderView* header = lvwFiles->horizontalHeader();
  header->setSectionResizeMode(0, QHeaderView::Stretch);
  header->setSectionResizeMode(1, QHeaderView::Fixed);
  header->setSectionResizeMode(2, QHeaderView::Fixed);
  header->resizeSection(1, 120);
  header->resizeSection(2, 70);
  header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

  // Button i gets glyph 3 + i, so Find, Find next and OK use the find, next and ok images in that
  // order.
  TZkButton* buttons[] = {btSearch, btSearchNext, OKBtn};
  for (int i = 0; i < 3; ++i) {
    buttons[i]->SetImages(icons);
    buttons[i]->SetImageIndex(3 + i);
    buttons[i]->SetLayout(TButtonLayout::blGlyphLeft);
    buttons[i]->setAutoDefault(false);
  }
  btSearch->setToolTip(DlgText("Search for matching file or directory"));
  btSearchNext->setToolTip(DlgText("Search for next matching file or directory"));
  OKBtn->setMinimumWidth(90);
  OKBtn->setDefault(true);
  edSearch->setToolTip(DlgText("Search for matching file or directory"));
  edSearch->setPlaceholderText(DlgText("Search for matching file or directory"));

  auto* dirs = new QHBoxLayout(rgDirs);
  for (QRadioButton* b : {rbAll, rbSelected, rbNotEmpty}) {
    dirs->addWidget(b);
    // A toggle fires for both the button going off and the one going on; only the latter rebuilds.
    // The visibility check skips the rebuild while Prepare sets the choice, because Prepare calls
    // BuildRows itself afterwards.
    connect(b, &QRadioButton::toggled, this, [this](bool on) {
      if (on && isVisible()) BuildRows();
    });
  }
  auto* search = new QHBoxLayout;
  search->addWidget(edSearch, 1);
  search->addWidget(btSearch);
  search->addWidget(btSearchNext);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(rgDirs);
  bottom->addStretch();
  bottom->addWidget(OKBtn, 0, Qt::AlignBottom);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 10, 10, 10);
  layout->addWidget(lblBase);
  layout->addWidget(lvwFiles, 1);
  layout->addWidget(lblHinweis1);
  layout->addLayout(search);
  layout->addLayout(bottom);
  resize(620, 480);

  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(btSearch, &QPushButton::clicked, this, [this] { Search(true); });
  connect(btSearchNext, &QPushButton::clicked, this, [this] { Search(false); });
  connect(edSearch, &QLineEdit::returnPressed, this, [this] { Search(false); });
  AddHintKey(*this);
}

// Writes the geometry only when Init was given a settings file; any exception is swallowed so
// closing never fails.
TShowFilePreview::~TShowFilePreview() {
  if (FIniName.empty()) return;
  try {
    TMemIniFile ini(FIniName);
    ini.WriteInteger(kPreviewSection, "Top", y());
    ini.WriteInteger(kPreviewSection, "Left", x());
    ini.WriteInteger(kPreviewSection, "Height", height());
    ini.WriteInteger(kPreviewSection, "Width", width());
    ini.UpdateFile();
  } catch (const std::exception&) {
    // The place of a window is not worth an error at closing.
  }
}

// A second call or an empty name is ignored. The current geometry is passed as the default, so
// keys missing from the file leave the window as it is.
void TShowFilePreview::Init(const std::string& AIniName) {
  if (!FIniName.empty() || AIniName.empty()) return;
  FIniName = AIniName;
  try {
    TMemIniFile ini(FIniName);
    move(ini.ReadInteger(kPreviewSection, "Left", x()), ini.ReadInteger(kPreviewSection, "Top", y()));
    resize(ini.ReadInteger(kPreviewSection, "Width", width()),
           ini.ReadInteger(kPreviewSection, "Height", height()));
  } catch (const std::exception&) {
  }
}

// When neither of the first two buttons is checked, the choice falls back to "Only not empty".
TPreviewDirs TShowFilePreview::SelectedDirs() const {
  return rbAll->isChecked() ? pdAll : rbSelected->isChecked() ? pdSelected : pdNotEmpty;
}

// Leaves FFindIndex unchanged, so after the folder choice changes, Find next continues from the
// same row number within the new rows.
void TShowFilePreview::BuildRows() {
  if (!FileList) return;
  Model->SetRows(BuildPreviewRows(*FileList, SelectedDirs()));
}

void TShowFilePreview::Prepare(const QString& ATitle, const QString& Base, const QString& Hint,
                               TPreviewOptions AOptions, const std::vector<TPreviewLine>& AFL) {
  setWindowTitle(ATitle);
  // The label shows the path shortened to 45 characters, and its tooltip carries the full path.
  lblBase->setText(QString::fromStdString(ShortenPath(Base.toStdString(), 45)));
  lblBase->setToolTip(Base);
  lblHinweis1->setText(Hint);
  lblHinweis1->setVisible(!Hint.isEmpty());
  FileList = &AFL;
  Model->SetLines(&AFL, AOptions & poExclude, AOptions & poShowCrTm);
  rgDirs->setVisible(!(AOptions & poNoDirSel));
  ((AOptions & (poNoDirSel | poNotEmpty)) ? rbNotEmpty : rbSelected)->setChecked(true);
  FFindIndex = 0;
  BuildRows();
  if (FileCount() > 0) lvwFiles->scrollToTop();
  // Runs after any geometry restored by Init, so a saved place that lies off screen is pulled
  // back.
  KeepFormOnScreen(*this);
}

void TShowFilePreview::Execute(const QString& ATitle, const QString& Base, const QString& Hint,
                               TPreviewOptions AOptions, const std::vector<TPreviewLine>& AFL) {
  Prepare(ATitle, Base, Hint, AOptions, AFL);
  exec();
  // The vector belongs to the caller and may be gone after this returns, so the dialog and the
  // model forget it.
  FileList = nullptr;
  Model->SetLines(nullptr, false, false);
}

// FindPreviewRow returns a position in Model->Rows(), which is also the model row, so it indexes
// the model directly. With a hit at row 4, FFindIndex becomes 5 and Find next starts after it.
int TShowFilePreview::SearchFrom(int start) {
  if (!FileList) return -1;
  const std::string mask = PreviewSearchMask(edSearch->text().toStdString());
  const int row = FindPreviewRow(*FileList, Model->Rows(), mask, start);
  if (row < 0) return -1;
  const QModelIndex index = Model->index(row, 0);
  lvwFiles->selectionModel()->setCurrentIndex(
      index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  lvwFiles->scrollTo(index, QAbstractItemView::EnsureVisible);
  FFindIndex = row + 1;
  return row;
}

// Find starts from row 0, while Find next and Return continue from FFindIndex. A miss leaves
// FFindIndex where it was, so pressing Find next again repeats the message.
void TShowFilePreview::Search(bool from_start) {
  if (SearchFrom(from_start ? 0 : FFindIndex) < 0)
    InfoDialogAt(ControlTopRight(*btSearchNext), DlgText("No more matches found!").toStdString());
}

// The dialog lives on the stack: Init runs before Execute so the saved geometry applies, and the
// destructor stores the geometry when the function returns.
void ShowPreviewDialog(const QString& ATitle, const QString& Base, const QString& Hint,
                       const std::vector<TPreviewLine>& AFL, TPreviewOptions AOptions) {
  TShowFilePreview dialog;
  dialog.Init(TSuiteGlobals::Current().SettingsFileName);
  dialog.Execute(ATitle, Base, Hint, AOptions, AFL);
}

}  // namespace sv
