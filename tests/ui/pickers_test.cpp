// The folder picker, the selection preview, the name-filter, time-comparison,
// password and external-programs dialogs on the offscreen platform.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

#include "foundation/mem_ini_file.h"
#include "foundation/shell_services.h"
#include "tests/support/test_support.h"
#include "ui/account_dialog.h"
#include "ui/add_programs_dialog.h"
#include "ui/check_boxes.h"
#include "ui/file_preview_dialog.h"
#include "ui/filter_dialog.h"
#include "ui/number_edits.h"
#include "ui/password_dialogs.h"
#include "ui/shell_dir_dialog.h"
#include "ui/show_msg_dialog.h"
#include "ui/time_compare_dialog.h"
#include "ui/zk_buttons.h"

namespace sv {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Closes the message that opens next with its close button and hands its
// text to `text` (when given).
void CloseMessageWhenShown(QString* text = nullptr) {
  // The timer fires from the event loop that the modal message runs, so this must be set up before
  // the call that shows the message. QTRY_VERIFY keeps processing events until a visible message
  // exists. The last visible one among the top-level windows is taken, its text is copied, and it
  // is closed with reject.
  QTimer::singleShot(0, [text] {
    TShowMsgDialog* dialog = nullptr;
    const auto shown = [&dialog] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<TShowMsgDialog*>(w); d && d->isVisible()) dialog = d;
      return dialog != nullptr;
    };
    QTRY_VERIFY(shown());
    if (text) *text = dialog->stInfo->text();
    dialog->reject();
  });
}

// A folder tree of a user's data: old folders, odd names, a read-only file.
class PickerTree : public ::testing::Test {
 protected:
  // The tree has a name with spaces and one with non-ASCII letters. Docs holds two folders, Docs
  // itself and Ünïcode, and one file; these are the counts the definite delete reports later.
  void SetUp() override {
    base = dir.path().string();
    fs::create_directories(base + "/Photos 2020/Summer holiday");
    fs::create_directories(base + "/Docs/Ünïcode");
    std::ofstream(base + "/Docs/letter.odt") << "letter";
    std::ofstream(base + "/Photos 2020/Summer holiday/beach.jpg") << "jpg";
  }
  // The temporary folder lives as long as the fixture, and base is its path as text.
  TempDir dir;
  std::string base;
};

// The default folder is empty, so the home button stays hidden. A local path puts the computer
// root down, and the volume hint comes from that folder.
TEST_F(PickerTree, OpensAtTheFolderWithItsVolumeHint) {
  TShellDirDialog dialog;
  dialog.Prepare("Select source", true, base + "/Docs", "", true, true);
  EXPECT_EQ(dialog.CurrentPath(), base + "/Docs");
  EXPECT_EQ(dialog.cbxSelectedDir->currentText().toStdString(), base + "/Docs");
  EXPECT_TRUE(dialog.btbOK->isEnabled());
  EXPECT_TRUE(dialog.spbComputer->Down());
  EXPECT_NE(dialog.laVolHint->text().indexOf(" free of "), -1);
  EXPECT_FALSE(dialog.spbHome->isVisibleTo(&dialog));
  // Typing a folder goes there; a folder that does not exist disables OK.
  dialog.cbxSelectedDir->setEditText(QString::fromStdString(base + "/Photos 2020"));
  EXPECT_EQ(dialog.CurrentPath(), base + "/Photos 2020");
  // A typed path that does not exist must leave OK unusable, so nothing can be accepted for it.
  dialog.cbxSelectedDir->setEditText(QString::fromStdString(base + "/nowhere"));
  EXPECT_FALSE(dialog.btbOK->isEnabled());
}

TEST_F(PickerTree, StartFolderFallbacks) {
  TShellDirDialog dialog;
  // Nothing given: the desktop, nothing selected, OK disabled.
  dialog.Prepare("Select", true, "", "", true, false);
  EXPECT_TRUE(dialog.spbDesktop->Down());
  EXPECT_EQ(dialog.CurrentPath(), "");
  EXPECT_FALSE(dialog.btbOK->isEnabled());
  // The default folder stands in for an empty one and shows its button.
  dialog.Prepare("Select", true, "", base + "/Docs", true, false);
  EXPECT_EQ(dialog.CurrentPath(), base + "/Docs");
  EXPECT_TRUE(dialog.spbHome->isVisibleTo(&dialog));
  // A folder that is gone opens the documents folder.
  const std::string docs = GetDocumentsFolder();
  // The documents folder depends on the machine, so this case runs only where it exists.
  if (fs::is_directory(docs)) {
    dialog.Prepare("Select", true, base + "/gone", "", true, false);
    EXPECT_EQ(dialog.CurrentPath(), docs);
  }
}

TEST_F(PickerTree, NewFolderIsMadeAndSelected) {
  TShellDirDialog dialog;
  // The spy is attached before Prepare, so the directoryLoaded signal for Docs cannot pass unseen.
  // Its first argument is the path that was listed.
  auto* model = qobject_cast<QFileSystemModel*>(dialog.ShellTreeView->model());
  ASSERT_NE(model, nullptr);
  QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
  dialog.Prepare("Select", true, base + "/Docs", "", true, false);
  ASSERT_TRUE(dialog.CreateFolderNamed("2020 reports/März"));
  const std::string made = base + "/Docs/2020 reports/März";
  EXPECT_TRUE(fs::is_directory(made));
  EXPECT_EQ(dialog.CurrentPath(), made);
  EXPECT_EQ(dialog.cbxSelectedDir->currentText().toStdString(), made);
  // The model lists folders in a thread of its own: its listing of "Docs"
  // may have been read before the new folder was made and arrive after it.
  // Once that listing is in, the new folder is still the one selected.
  const QString docs = QString::fromStdString(base + "/Docs");
  const auto docs_listed = [&] {
    for (const QList<QVariant>& args : loaded)
      if (args.value(0).toString() == docs) return true;
    return false;
  };
  // qWaitFor keeps the event loop running while it polls, for up to 30 seconds.
  ASSERT_TRUE(QTest::qWaitFor(docs_listed, 30000));
  EXPECT_EQ(dialog.CurrentPath(), made);
  EXPECT_EQ(dialog.cbxSelectedDir->currentText().toStdString(), made);
  // A name that cannot be made (a file is in the way) reports it and keeps
  // the selection.
  std::ofstream(base + "/Docs/2020 reports/März/blocked") << "file";
  QString message;
  CloseMessageWhenShown(&message);
  EXPECT_FALSE(dialog.CreateFolderNamed("blocked/inner"));
  EXPECT_TRUE(message.startsWith("Could not create directory:")) << message.toStdString();
  EXPECT_EQ(dialog.CurrentPath(), made);
}

TEST_F(PickerTree, DeleteGoesUpAndCountsOrTrashes) {
  // The trash is found through XDG_DATA_HOME, which is pointed into the temporary tree to keep the
  // user's own trash untouched; it is restored or removed at the end. The moved folder keeps its
  // content under share/Trash/files, and the selection steps up to base.
  const char* old_data = std::getenv("XDG_DATA_HOME");
  const std::string saved = old_data ? old_data : "";
  setenv("XDG_DATA_HOME", (base + "/share").c_str(), 1);
  TShellDirDialog dialog;
  dialog.Prepare("Select", true, base + "/Photos 2020", "", true, false);
  QString message;
  CloseMessageWhenShown(&message);
  EXPECT_TRUE(dialog.DeleteCurrentFolder(true));
  EXPECT_EQ(message.toStdString(), base + "/Photos 2020 moved to Recycle Bin!");
  EXPECT_FALSE(fs::exists(base + "/Photos 2020"));
  EXPECT_TRUE(fs::exists(base + "/share/Trash/files/Photos 2020/Summer holiday/beach.jpg"));
  EXPECT_EQ(dialog.CurrentPath(), base);

  // With false the folder is deleted outright. The message counts Docs and Ünïcode as 2
  // directories and letter.odt as 1 file.
  dialog.SelectFolder(base + "/Docs");
  CloseMessageWhenShown(&message);
  EXPECT_TRUE(dialog.DeleteCurrentFolder(false));
  EXPECT_EQ(message, "2 directories with 1 files deleted!");
  EXPECT_FALSE(fs::exists(base + "/Docs"));
  if (old_data) setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else unsetenv("XDG_DATA_HOME");
}

// The dialog lives in its own block, so the settings file is read only after the dialog is gone.
// Fifteen old entries fill the history; OK puts Docs in front and pushes /data/old14 out, which is
// why History14 reads /data/old13.
TEST_F(PickerTree, OkKeepsHistoryAndSettingsEnterDoesNotAddToIt) {
  const std::string ini = base + "/SvMain.ini";
  {
    TShellDirDialog dialog;
    dialog.LoadFromIni(ini, "Directories");
    std::vector<std::string> history;
    for (int i = 0; i < 15; ++i) history.push_back("/data/old" + std::to_string(i));
    dialog.SetHistory(history);
    dialog.Prepare("Select", true, base + "/Docs", "", true, false);
    // open returns at once, so the dialog is visible for the click and result can be read
    // afterwards.
    dialog.open();
    dialog.btbOK->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(dialog.History().size(), 15u);
    EXPECT_EQ(dialog.History().front(), base + "/Docs");
    // Enter takes the typed folder without remembering it.
    dialog.Prepare("Select", true, base + "/Photos 2020", "", true, false);
    dialog.open();
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.History().front(), base + "/Docs");
  }
  TMemIniFile stored(ini);
  EXPECT_EQ(stored.ReadString("Directories", "History0", ""), base + "/Docs");
  EXPECT_EQ(stored.ReadString("Directories", "History14", ""), "/data/old13");
  // A new dialog loading the same section sees the stored list.
  TShellDirDialog again;
  again.LoadFromIni(ini, "Directories");
  EXPECT_EQ(again.History().front(), base + "/Docs");
}

// Every third folder, from 0 on, has a count of 0 and no file lines. The others get
// files_per_folder files, alternating .doc and .txt, and every fifth folder is followed by a "#"
// line. ManyLines(3000, 30) gives 3000 folder lines, 60,000 file lines and 600 "#" lines, 63,600
// in all.
std::vector<TPreviewLine> ManyLines(int folders, int files_per_folder) {
  std::vector<TPreviewLine> lines;
  for (int f = 0; f < folders; ++f) {
    lines.push_back({"*Folder " + std::to_string(f), f % 3 == 0 ? 0 : files_per_folder});
    for (int i = 0; i < (f % 3 == 0 ? 0 : files_per_folder); ++i)
      lines.push_back({" file" + std::to_string(i) + (i % 2 ? ".txt" : ".doc") +
                           "|2020-03-14 09:30|1 KB",
                       0});
    if (f % 5 == 0) lines.push_back({"#Folder " + std::to_string(f) + "/.cache", 0});
  }
  return lines;
}

TEST(FilePreviewTest, LargeListsAreRowsOfAModelAndTheChoiceNarrowsThem) {
  const auto lines = ManyLines(3000, 30);  // about 60,000 lines
  TShowFilePreview dialog;
  dialog.Prepare("Preview", "/home/anna/Documents/Projects/very/long/path/to/the/source/folder",
                 "60,000 files, 58.6 MB", poNotEmpty | poShowCrTm, lines);
  // The view must show the dialog's own model. With poShowCrTm the first data column is headed
  // "Created", and the long base path is shortened to at most 45 characters.
  EXPECT_EQ(dialog.lvwFiles->model(), dialog.Model);
  EXPECT_TRUE(dialog.rbNotEmpty->isChecked());
  EXPECT_EQ(dialog.Model->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Created");
  EXPECT_LE(dialog.lblBase->text().size(), 45);
  const int not_empty = dialog.FileCount();
  dialog.rbAll->setChecked(true);
  dialog.BuildRows();
  EXPECT_EQ(dialog.FileCount(), static_cast<int>(lines.size()));
  EXPECT_GT(dialog.FileCount(), not_empty);
  // With all rows, the rows follow ManyLines: row 0 is "Folder 0" with no files, row 1 its "#"
  // line, row 2 "Folder 1", and row 3 its first file, whose size is in column 2.
  EXPECT_EQ(dialog.Model->index(0, 1).data().toString(), "No files");
  EXPECT_EQ(dialog.Model->index(1, 1).data().toString(), "excluded");
  EXPECT_EQ(dialog.Model->index(3, 0).data().toString(), "file0.doc");
  EXPECT_EQ(dialog.Model->index(3, 2).data().toString(), "1 KB");
}

TEST(FilePreviewTest, SearchFindsNextAndContinuesByRowAfterAChoiceChange) {
  const std::vector<TPreviewLine> lines = {
      {"*Reports", 2},
      {" summary.ods|2020-03-14 09:30|12 KB", 0},
      {" notes.txt|2020-03-15 10:00|1 KB", 0},
      {"#Reports/tmp", 0},
      {" draft.txt|2020-03-16 11:00|2 KB", 0},
  };
  TShowFilePreview dialog;
  // poExclude turns the text of the "#" row into "not excluded".
  dialog.Prepare("Preview", "/data", "", poExclude, lines);
  dialog.rbAll->setChecked(true);
  dialog.BuildRows();
  EXPECT_EQ(dialog.Model->index(3, 1).data().toString(), "not excluded");
  dialog.edSearch->setText("txt");
  // "txt" becomes "*txt*". The first match is notes.txt at row 2, and FindIndex then points at row
  // 3, where the next search starts.
  QTest::mouseClick(dialog.btSearch, Qt::LeftButton);
  EXPECT_EQ(dialog.lvwFiles->currentIndex().row(), 2);
  EXPECT_EQ(dialog.FindIndex(), 3);
  // Only selected: the "#" row goes; Find next goes on from row 3.
  dialog.rbSelected->setChecked(true);
  dialog.BuildRows();
  // The index counts rows, not lines. Once the "#" row goes, row 3 is draft.txt, so Find next
  // lands on it.
  EXPECT_EQ(dialog.FindIndex(), 3);
  QTest::mouseClick(dialog.btSearchNext, Qt::LeftButton);
  EXPECT_EQ(dialog.lvwFiles->currentIndex().data().toString(), "draft.txt");
  QString message;
  CloseMessageWhenShown(&message);
  // No row after draft.txt matches, so the second Find next only shows the message.
  QTest::mouseClick(dialog.btSearchNext, Qt::LeftButton);
  EXPECT_EQ(message, "No more matches found!");
}

TEST(FilePreviewTest, PlaceIsKeptOnlyWithASettingsFile) {
  TempDir dir;
  const std::string ini = dir.path().string() + "/SvMain.ini";
  {
    TShowFilePreview dialog;
    // Init with a file name ties the size to its Preview section. Leaving the block stores 700 by
    // 500, and the next dialog starts at that width.
    dialog.Init(ini);
    dialog.resize(700, 500);
  }
  TMemIniFile stored(ini);
  EXPECT_EQ(stored.ReadInteger("Preview", "Width", 0), 700);
  EXPECT_EQ(stored.ReadInteger("Preview", "Height", 0), 500);
  {
    TShowFilePreview dialog;
    dialog.Init(ini);
    EXPECT_EQ(dialog.width(), 700);
    dialog.Init("");
  }
}

TEST(FilterDialogTest, ModesEvaluationAndValidation) {
  TTextFilter filter(true, true);
  filter.SetFilter("*.doc|*.txt");
  filter.SetMode(fmInclude);
  TFilterDialog dialog;
  // The text has no "+", so OR is checked and the combo holds one entry. Switching to AND and back
  // adds and strips the "+".
  dialog.Prepare(QPoint(100, 100), "File filter", "Files to back up", true, true, filter);
  EXPECT_TRUE(dialog.IncMaskBtn->isChecked());
  EXPECT_TRUE(dialog.rbOr->isChecked());
  EXPECT_EQ(dialog.cbFilter->count(), 1);
  dialog.rbAnd->setChecked(true);
  EXPECT_EQ(dialog.cbFilter->currentText(), "+*.doc|*.txt");
  dialog.rbOr->setChecked(true);
  EXPECT_EQ(dialog.cbFilter->currentText(), "*.doc|*.txt");
  // "All" disables the text and the expression box.
  dialog.NoMaskBtn->setChecked(true);
  EXPECT_FALSE(dialog.cbFilter->isEnabled());
  EXPECT_EQ(dialog.cbFilter->currentText(), "*");
  dialog.IncMaskBtn->setChecked(true);
  // With masks, "[a" is refused on OK: the hint message appears and the dialog stays open.
  dialog.cbFilter->setEditText("[a");
  dialog.open();
  QString message;
  CloseMessageWhenShown(&message);
  dialog.OKBtn->click();
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(message, "Invalid filter mask!\r\nShould resemble * or [ab]*");
  dialog.cbFilter->setEditText("*");
  // Checking the expression box turns "*" into "." and hides the AND/OR group.
  dialog.RegExpCB->setChecked(true);
  EXPECT_EQ(dialog.cbFilter->currentText(), ".");
  EXPECT_FALSE(dialog.rgEval->isVisibleTo(&dialog));
  dialog.cbFilter->setEditText("\\.ods$");
  // A valid expression closes the dialog and is written to the filter as an expression.
  dialog.OKBtn->click();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_TRUE(filter.Regular());
  EXPECT_EQ(filter.Filter(), "\\.ods$");
}

// The history is kept under the section given to LoadFromIni. The new text goes first and the
// filter's earlier "*.jpg" second, while the exclude mode is left as it was.
TEST(FilterDialogTest, HistoryIsKeptInTheSection) {
  TempDir dir;
  const std::string ini = dir.path().string() + "/SvMain.ini";
  TTextFilter filter(true, true);
  filter.SetFilter("*.jpg");
  filter.SetMode(fmExclude);
  {
    TFilterDialog dialog;
    dialog.LoadFromIni(ini, "FileFilter");
    dialog.Prepare(QPoint(100, 100), "Filter", "Files", false, true, filter);
    dialog.open();
    dialog.cbFilter->setEditText("*.png|*.gif");
    dialog.OKBtn->click();
  }
  EXPECT_EQ(filter.Mode(), fmExclude);
  EXPECT_EQ(filter.Filter(), "*.png|*.gif");
  TMemIniFile stored(ini);
  EXPECT_EQ(stored.ReadString("FileFilter", "History0", ""), "*.png|*.gif");
  EXPECT_EQ(stored.ReadString("FileFilter", "History1", ""), "*.jpg");
}

// With no_size, mode 3 stays selected though its button is hidden. An unknown mode 9 falls back to
// 0. Outside a backup, the top panel and the size-only button are hidden and mode 2 also becomes
// 0.
TEST(TimeCompareDialogTest, ModesAndForms) {
  const struct {
    bool is_backup, no_size;
    int mode_in;
    int mode_out;
    bool size_visible;
  } cases[] = {
      {true, false, 2, 2, true},
      {true, true, 3, 3, false},  // hidden but checked
      {true, false, 9, 0, true},
      {false, false, 2, 0, false},
  };
  for (const auto& c : cases) {
    TTimeCompareDialog dialog;
    dialog.Prepare(QPoint(100, 100), false, c.is_backup, c.no_size, c.mode_in, 30, true);
    EXPECT_EQ(dialog.pnTop->isVisibleTo(&dialog), c.is_backup);
    EXPECT_EQ(dialog.rbSizeOnly->isVisibleTo(&dialog), c.size_visible);
    EXPECT_EQ(dialog.SelectedMode(), c.mode_out);
  }
}

TEST(TimeCompareDialogTest, ToleranceOfZeroIsLimitedAndNeverTrapsTheUser) {
  TTimeCompareDialog dialog;
  int mode = 1, diff = 2;
  bool dst = false;
  dialog.Prepare(QPoint(100, 100), false, true, false, mode, diff, dst);
  // Focus moves only inside an active window, so the dialog is shown and activated, and the test
  // waits until it is.
  dialog.show();
  dialog.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  dialog.reTimeDiff->setFocus();
  QApplication::processEvents();
  dialog.reTimeDiff->selectAll();
  // The typed 0 is below the range, whose lower end is 1; later, 99999 reads back as the upper
  // end, 7200.
  QTest::keyClicks(dialog.reTimeDiff, "0");
  // Leaving the field works and the value is put into the range.
  dialog.cbDstIgnore->setFocus();
  QApplication::processEvents();
  QApplication::processEvents();
  EXPECT_TRUE(dialog.cbDstIgnore->hasFocus());
  EXPECT_EQ(dialog.reTimeDiff->text(), "1");
  EXPECT_EQ(dialog.Tolerance(), 1);
  dialog.reTimeDiff->setText("99999");
  EXPECT_EQ(dialog.Tolerance(), 7200);
}

TEST(TimeCompareDialogTest, OkReturnsValuesCancelChangesNothing) {
  TTimeCompareDialog dialog;
  // Execute runs the dialog's own loop, so the answers come from a timer that fires inside it. A
  // tolerance of 0 comes back as 1, and rbTimeSize is mode 2.
  QTimer::singleShot(0, [&] {
    dialog.rbTimeSize->setChecked(true);
    dialog.reTimeDiff->setText("0");
    dialog.cbDstIgnore->setChecked(true);
    dialog.OKBtn->click();
  });
  int mode = 0, diff = 5;
  bool dst = false;
  ASSERT_TRUE(dialog.Execute(QPoint(100, 100), false, true, false, mode, diff, dst));
  EXPECT_EQ(mode, 2);
  EXPECT_EQ(diff, 1);
  EXPECT_TRUE(dst);
  // The shorter Execute is cancelled, and the tolerance passed in keeps its value.
  QTimer::singleShot(0, [&] { dialog.CancelBtn->click(); });
  EXPECT_FALSE(dialog.Execute(QPoint(100, 100), diff, dst));
  EXPECT_EQ(diff, 1);
}

// The mode passed in picks the checked key-depth button, found by object name. Modes 3 and 1 keep
// their buttons, while 2 shows the automatic button and comes back as 0.
TEST(PasswordDialogTest, KeyDepthAndSkip) {
  const struct {
    int mode_in;
    const char* shown;
    int mode_out;
  } cases[] = {{3, "rbEnc256", 3}, {2, "rbEncAuto", 0}, {1, "rbEnc128", 1}};
  for (const auto& c : cases) {
    TPasswordDialog dialog;
    QTimer::singleShot(0, [&] {
      EXPECT_TRUE(dialog.findChild<QRadioButton*>(c.shown)->isChecked());
      QTest::keyClicks(dialog.edtPwd, "s3cret pw");
      dialog.OKBtn->click();
    });
    std::string pwd;
    int mode = c.mode_in;
    EXPECT_EQ(dialog.Execute(QPoint(100, 100), "Restore", "Password of the archive:", false, true,
                             pwd, mode),
              mrOk);
    EXPECT_EQ(pwd, "s3cret pw");
    EXPECT_EQ(mode, c.mode_out);
    // The field is wiped once the password was handed over.
    EXPECT_TRUE(dialog.edtPwd->text().isEmpty());
  }
  TPasswordDialog dialog;
  // With the two flags swapped, Skip is shown and the key-depth group hidden. Skip answers mrYes,
  // leaves the password and mode untouched even with text typed, and still clears the field.
  QTimer::singleShot(0, [&] {
    EXPECT_TRUE(dialog.btnSkip->isVisible());
    EXPECT_FALSE(dialog.gbEncrypt->isVisible());
    QTest::keyClicks(dialog.edtPwd, "typed");
    dialog.btnSkip->click();
  });
  std::string pwd = "unchanged";
  int mode = 3;
  EXPECT_EQ(dialog.Execute(QPoint(100, 100), "FTP", "Password:", true, false, pwd, mode), mrYes);
  EXPECT_EQ(pwd, "unchanged");
  EXPECT_EQ(mode, 3);
  EXPECT_TRUE(dialog.edtPwd->text().isEmpty());
}

TEST(PasswordDialogTest, NewPasswordRepetitionRulesAndQualityBar) {
  // Both fields empty passes, so a new password may be left empty. A password shorter than the
  // minimum scores 0. The bar color runs from red at column 0 through yellow at the middle to
  // green at the last of 200 columns.
  EXPECT_EQ(CheckNewPassword("", "", 8), TNewPwdCheck::npOk);
  EXPECT_EQ(CheckNewPassword("abc", "abc", 8), TNewPwdCheck::npTooShort);
  EXPECT_EQ(CheckNewPassword("abcdefgh", "abcdefgX", 8), TNewPwdCheck::npMismatch);
  EXPECT_EQ(CheckNewPassword("äöüßäöüß", "äöüßäöüß", 8), TNewPwdCheck::npOk);
  EXPECT_EQ(PasswordQuality("Tr0ub4d", 8), 0);
  EXPECT_EQ(PasswordQuality("Tr0ub4dor&3", 8), 63);
  EXPECT_EQ(QualityBarColumnColor(0, 200), 0xFF0000u);
  EXPECT_EQ(QualityBarColumnColor(100, 200), 0xFFFF00u);
  EXPECT_EQ(QualityBarColumnColor(199, 200), 0x008000u);

  // Each case types both fields and checks the bar's score against PasswordQuality. OK must close
  // the dialog only when no message is due.
  const struct {
    const char *pwd, *rep;
    const char* message;  // nullptr: closes
  } cases[] = {
      {"", "", nullptr},
      {"abc", "abc", "Minimum length of password is 8 characters"},
      {"abcdefgh", "abcdefgX", "Passwords do not match!"},
      {"Tr0ub4dor&3", "Tr0ub4dor&3", nullptr},
  };
  for (const auto& c : cases) {
    TNewPwdDialog dialog;
    dialog.Prepare(QPoint(100, 100), "Task password", "", true, false, 8);
    dialog.open();
    QTest::keyClicks(dialog.edtPwd, c.pwd);
    QTest::keyClicks(dialog.edtRepPwd, c.rep);
    EXPECT_EQ(dialog.imgBar->Score(), PasswordQuality(c.pwd, 8));
    QString message;
    if (c.message) CloseMessageWhenShown(&message);
    dialog.OKBtn->click();
    EXPECT_EQ(dialog.isVisible(), c.message != nullptr) << c.pwd;
    if (c.message) {
      EXPECT_EQ(message, c.message);
    }
    dialog.reject();
  }
}

// The account dialog refuses what the new-password check refuses, with its
// message; unlike a new password, an account's password may not be empty
// when a minimum length is asked for.
TEST(PasswordDialogTest, AccountDialogRefusesAsTheNewPasswordCheck) {
  const struct {
    const char *pwd, *rep;
    int min_len;
    bool confirm;
  } cases[] = {
      {"", "", 8, true},           {"abc", "abc", 8, true},
      {"abc", "abd", 8, true},     {"abcdefgh", "abcdefgX", 8, true},
      {"äöüßäöüß", "äöüßäöüß", 8, true}, {"äöü", "äöü", 4, true},
      {"", "", 0, true},           {"x", "y", 0, true},
      {"Tr0ub4dor&3", "Tr0ub4dor&3", 8, true}, {"abc", "xyz", 8, false},
  };
  for (const auto& c : cases) {
    TNewPwdCheck expected = CheckNewPassword(c.pwd, c.rep, c.min_len);
    // For the account, an empty password counts as too short once a minimum length is set; the
    // four-argument check with false gives that result.
    if (*c.pwd == '\0' && c.min_len > 0) expected = TNewPwdCheck::npTooShort;
    EXPECT_EQ(CheckNewPassword(c.pwd, c.rep, c.min_len, false), expected) << c.pwd;
    if (!c.confirm) expected = TNewPwdCheck::npOk;  // nothing is checked
    TAccountDialog dialog;
    dialog.Prepare("Data backup", "User account", c.min_len, true, c.confirm, "", "anna");
    dialog.open();
    dialog.edtPwd->setText(QString::fromUtf8(c.pwd));
    dialog.edtRepPwd->setText(QString::fromUtf8(c.rep));
    QString message;
    // The message hook is set only when OK must be refused; otherwise OK closes the dialog.
    if (expected != TNewPwdCheck::npOk) CloseMessageWhenShown(&message);
    dialog.OKBtn->click();
    EXPECT_EQ(dialog.isVisible(), expected != TNewPwdCheck::npOk) << c.pwd << " " << c.min_len;
    if (expected == TNewPwdCheck::npTooShort) {
      EXPECT_EQ(message, QString("Minimum length of password is %1 characters").arg(c.min_len));
    } else if (expected == TNewPwdCheck::npMismatch) {
      EXPECT_EQ(message, "Passwords do not match!");
    }
    // What was typed is still there to be corrected.
    EXPECT_EQ(dialog.edtPwd->text(), QString::fromUtf8(c.pwd));
    dialog.reject();
  }
}

TEST(PasswordDialogTest, CryptPasswordNeedsBothEditsAndShowRevealsText) {
  // Both edits get the same text before OK. The password comes back, and both edits are cleared
  // afterwards.
  TCryptPwdDialog crypt;
  QTimer::singleShot(0, [&] {
    QTest::keyClicks(crypt.edtPwd, "correct horse");
    QTest::keyClicks(crypt.edtRepPwd, "correct horse");
    crypt.OKBtn->click();
  });
  std::string pwd;
  ASSERT_TRUE(crypt.Execute("Encryption", "Password for the backup:", pwd, 8));
  EXPECT_EQ(pwd, "correct horse");
  EXPECT_TRUE(crypt.edtPwd->text().isEmpty());
  EXPECT_TRUE(crypt.edtRepPwd->text().isEmpty());

  TNewPwdDialog dialog;
  // The first Prepare shows the given text hidden, and checking Show reveals it in both edits. The
  // second Prepare, with both flags false, drops the text and hides the confirmation panel.
  dialog.Prepare(QPoint(100, 100), "Password", "old value", true, true, 4);
  EXPECT_EQ(dialog.edtPwd->text(), "old value");
  EXPECT_EQ(dialog.edtPwd->echoMode(), QLineEdit::Password);
  dialog.btnShow->setChecked(true);
  EXPECT_EQ(dialog.edtPwd->echoMode(), QLineEdit::Normal);
  EXPECT_EQ(dialog.edtRepPwd->echoMode(), QLineEdit::Normal);
  dialog.Prepare(QPoint(100, 100), "Password", "old value", false, false, 4);
  EXPECT_TRUE(dialog.edtPwd->text().isEmpty());
  EXPECT_FALSE(dialog.paConfirm->isVisibleTo(&dialog));
}

TEST(AddProgramsDialogTest, RecordsShowAndComeBackUnchanged) {
  // The pre record's second field, 3, shows as the error level, and the post record's flags check
  // the skip and ignore boxes. -1 for encryption hides its box, and Post's Wait of 0 leaves its
  // seconds field disabled. Collecting with nothing changed gives back equal records.
  TAddProgramsDialog dialog;
  TExternalProg pre{"/usr/local/bin/mount-backup.sh", 3, epEnabled + 30};
  TExternalProg post{"", epSkipOnErrors | epIgnoreExitCode, 0};
  dialog.Prepare("/home/anna", pre, -1, post);
  EXPECT_TRUE(dialog.Pre.gb->Checked());
  EXPECT_TRUE(dialog.Pre.rbLimit->isChecked());
  EXPECT_EQ(dialog.Pre.edSeconds->Value(), 30);
  EXPECT_TRUE(dialog.Pre.edSeconds->parentWidget()->isEnabled());
  EXPECT_FALSE(dialog.Post.edSeconds->parentWidget()->isEnabled());
  EXPECT_EQ(dialog.edErrorLevel->Value(), 3);
  EXPECT_TRUE(dialog.cbNotErrors->isChecked());
  EXPECT_TRUE(dialog.cbIgnoreCode->isChecked());
  EXPECT_FALSE(dialog.cbEncrypt->isVisibleTo(&dialog));
  TExternalProg pre_out, post_out;
  dialog.Collect(pre_out, post_out);
  EXPECT_EQ(pre_out, pre);
  EXPECT_EQ(post_out, post);
  // Emptying a checked group's command stores it unchecked.
  dialog.Pre.edCmd->clear();
  dialog.Collect(pre_out, post_out);
  // The 30 seconds stay while epEnabled goes, as ExtProgFromView does for an empty command.
  EXPECT_EQ(pre_out.Wait, 30);
}

TEST(AddProgramsDialogTest, OkStoresRecordsHistoryAndEncoding) {
  TempDir dir;
  const std::string ini = dir.path().string() + "/SvMain.ini";
  TExternalProg pre{"", 1, 0}, post{"", 1, 0};
  int encrypt = 0;
  {
    TAddProgramsDialog dialog;
    dialog.Init(ini);
    QTimer::singleShot(0, [&] {
      // The history entry gains quotes on its way into the pre command. The post command, typed
      // with quotes, is stored in its own history section without them.
      dialog.ChooseHistoryEntry(false, "/opt/My Tool/run.sh");
      dialog.Pre.gb->SetChecked(true);
      dialog.Post.edCmd->setText("\"/opt/report tool/send.sh\"");
      dialog.Post.gb->SetChecked(true);
      dialog.Post.rbLimit->setChecked(true);
      dialog.Post.edSeconds->SetValue(120);
      dialog.cbEncrypt->setChecked(true);
      dialog.OKBtn->click();
    });
    ASSERT_TRUE(dialog.Execute("/home/anna", pre, encrypt, post));
  }
  EXPECT_EQ(pre.Command, "\"/opt/My Tool/run.sh\"");
  EXPECT_EQ(pre.Wait & epEnabled, epEnabled);
  // A limit of 120 seconds is stored as epEnabled with 120 in the seconds part.
  EXPECT_EQ(post.Wait, epEnabled | 120);
  EXPECT_EQ(encrypt, 1);
  TMemIniFile stored(ini);
  EXPECT_EQ(stored.ReadString("PreCommands", "History0", ""), "/opt/My Tool/run.sh");
  EXPECT_EQ(stored.ReadString("PostCommands", "History0", ""), "/opt/report tool/send.sh");
}

}  // namespace
}  // namespace sv
