// The text viewer's zip export, its code-page list and printing a file
// without a window.
#include <filesystem>

#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "foundation/mem_ini_file.h"
#include "tests/support/test_support.h"
#include "ui/code_page_list.h"
#include "ui/list_select_dialog.h"
#include "ui/print_text_file.h"
#include "ui/show_text_dialog.h"
#include "ui/text_export.h"
#include "ui/win_utils.h"
#include "ui/zk_buttons.h"

namespace sv {
namespace {

namespace fs = std::filesystem;

// A run log as a run leaves it: old file time, private mode, a name with a
// blank.
std::string WriteRunLog(const test::TempDir& dir, int lines) {
  // The path has a blank and a subfolder, and the lines end in CR LF.
  const std::string name = dir / "logs/My Task 2020-05-01.log";
  std::string text = "\xEF\xBB\xBF";
  for (int i = 1; i <= lines; ++i)
    text += "2020-05-01 10:00:" + std::to_string(i % 60) + " Copied /home/anna/Dokumente/Brief " +
            std::to_string(i) + ".odt\r\n";
  test::WriteFile(name, text);
  fs::permissions(name, fs::perms::owner_read | fs::perms::owner_write);
  // Six years back, so the export must not depend on a recent file time.
  fs::last_write_time(name, fs::file_time_type::clock::now() - std::chrono::hours(24 * 365 * 6));
  return name;
}

TEST(ViewerExportTest, TheZipOpensInTheStandardTools) {
  test::TempDir dir;
  const std::string log = WriteRunLog(dir, 3000);
  const std::string zip = dir / "export/My Task.zip";
  fs::create_directories(dir / "export");
  // An existing file at the zip's place must be replaced, not appended to.
  test::WriteFile(zip, "an older export to be replaced");
  ExportTextFileToZip(log, zip);
  int rc = -1;
  // unzip -t tests every entry, and its exit code 0 means the archive is intact.
  const std::string listing = test::CommandOutput("unzip -t " + test::ShellQuote(zip), &rc);
  EXPECT_EQ(rc, 0) << listing;
  EXPECT_NE(listing.find("My Task 2020-05-01.log"), std::string::npos) << listing;
  const std::string check = test::CommandOutput(
      "python3 -c 'import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
      "i = z.infolist()[0]; print(len(z.infolist()), i.filename, i.compress_type, "
      "z.read(i) == open(sys.argv[2], \"rb\").read())' " +
          test::ShellQuote(zip) + " " + test::ShellQuote(log),
      &rc);
  EXPECT_EQ(rc, 0);
  // One entry, named without its folder, compress type 8 (deflate), with content identical to the
  // log's bytes.
  EXPECT_EQ(check, "1 My Task 2020-05-01.log 8 True\n");
}

TEST(ViewerExportTest, TheProposedNameIsTheTextsNameAsZip) {
  EXPECT_EQ(ExportZipName("/var/log/sv/run.log", "/home/anna/Documents"),
            "/home/anna/Documents/run.zip");
  // Only the last extension is replaced, and an empty folder keeps the text's own folder.
  EXPECT_EQ(ExportZipName("/var/log/sv/run.2020.log", ""), "/var/log/sv/run.2020.zip");
  // A name without extension gets ".zip" added, and the folder's trailing slash is not doubled.
  EXPECT_EQ(ExportZipName("/var/log/sv/README", "/tmp/"), "/tmp/README.zip");
}

TEST(ViewerExportTest, TheViewerExportsAndRemembersTheFolder) {
  test::TempDir dir;
  const std::string log = WriteRunLog(dir, 10);
  const std::string ini = dir / "SvMain.ini";
  test::WriteFile(ini, "");
  fs::create_directories(dir / "sent");
  {
    // Scoped so the viewer is destroyed before the ini file is read back below.
    TShowTextDialog viewer;
    viewer.LoadViewSettings(QString::fromStdString(ini));
    viewer.Execute("Log", QString::fromStdString(log), "", "", "", "", "", "", "",
                   kCenterOnScreen, 1, TShowDlgType::stShow, sbExport | sbCodepage, 0);
    EXPECT_TRUE(viewer.ExportBtn->isVisibleTo(&viewer));
    EXPECT_FALSE(viewer.PrintBtn->isVisibleTo(&viewer));
    // A successful export remembers its folder in ExportPath.
    EXPECT_TRUE(viewer.ExportZip(QString::fromStdString(dir / "sent/log.zip")));
    EXPECT_EQ(viewer.ExportPath.toStdString(), dir / "sent");
    QString reported;
    // Replaces the error box with a capture, so the failure can be checked without a modal window.
    viewer.ReportError = [&reported](const QString& message, QPoint) { reported = message; };
    // The export does not create missing folders, so this fails and reports a message.
    EXPECT_FALSE(viewer.ExportZip(QString::fromStdString(dir / "missing/folder/log.zip")));
    EXPECT_FALSE(reported.isEmpty());
    viewer.close();
  }
  // The remembered folder is stored under View/ExportPath once the viewer is gone.
  EXPECT_EQ(TMemIniFile(ini).ReadString("View", "ExportPath", ""), dir / "sent");
  TShowTextDialog viewer;
  viewer.Execute("Log", QString::fromStdString(log), "", "", "", "", "", "", "", kCenterOnScreen,
                 1, TShowDlgType::stShow, sbOpen, 0);
  EXPECT_FALSE(viewer.ExportBtn->isVisibleTo(&viewer));
  viewer.close();
}

TEST(CodePageListTest, SupportedCodePagesByNameAfterTheAutomaticChoice) {
  std::vector<TCodePageEntry> list;
  ASSERT_TRUE(GetCodePageList(list, "Automatic"));
  ASSERT_GT(list.size(), 10u);
  EXPECT_EQ(list[0].Number, 0);
  EXPECT_EQ(list[0].Name, "Automatic");
  bool latin1 = false, oem850 = false, utf16 = false;
  for (size_t i = 1; i < list.size(); ++i) {
    EXPECT_TRUE(IsValidCodePage(list[i].Number)) << list[i].Name;
    // Each name carries its number in the form " - (number)"; from the second real entry on, the
    // names are in ascending order.
    EXPECT_NE(list[i].Name.find(" - (" + std::to_string(list[i].Number) + ")"), std::string::npos);
    if (i > 1) {
      EXPECT_LE(list[i - 1].Name, list[i].Name);
    }
    latin1 |= list[i].Name == "ANSI - Latin I - (1252)";
    oem850 |= list[i].Number == 850;
    utf16 |= list[i].Number == 1201;
  }
  EXPECT_TRUE(latin1 && oem850 && utf16);
  std::vector<TCodePageEntry> plain;
  ASSERT_TRUE(GetCodePageList(plain, ""));
  // Without an automatic label the list lacks only that first entry.
  EXPECT_EQ(plain.size() + 1, list.size());
  EXPECT_FALSE(IsValidCodePage(0));
  EXPECT_FALSE(IsValidCodePage(99999));
}

TEST(CodePageListTest, TheViewerOffersTheListWithCodePageButton) {
  test::TempDir dir;
  const std::string log = WriteRunLog(dir, 2);
  TShowTextDialog viewer;
  viewer.Execute("Log", QString::fromStdString(log), "", "", "", "", "", "", "", kCenterOnScreen,
                 1, TShowDlgType::stShow, sbCodepage, 0);
  // The code-page button fills the list dialog, with the automatic entry 0 first.
  viewer.EncBtn->click();
  EXPECT_GT(viewer.ListSelectDialog->Count(), 10);
  EXPECT_EQ(viewer.ListSelectDialog->ItemNumber(0), 0);
  viewer.ListSelectDialog->hide();
  viewer.close();
}

TEST(PrintTextFileTest, PrintsAFileOnPdfPagesAndNothingForAMissingOne) {
  test::TempDir dir;
  const std::string log = WriteRunLog(dir, 150);
  const std::string pdf = dir / "log.pdf";
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(pdf));
  printer.setPageSize(QPageSize(QPageSize::A4));
  TPrinterSettings settings;
  const int pages = PrintTextFileTo(printer, QString::fromStdString(log), settings, 0);
  // 68 lines fit a page under the header: 150 lines need 3 pages.
  EXPECT_EQ(pages, 3);
  EXPECT_EQ(test::PdfPageCount(pdf), 3);
  QPrinter other(QPrinter::HighResolution);
  other.setOutputFormat(QPrinter::PdfFormat);
  other.setOutputFileName(QString::fromStdString(dir / "none.pdf"));
  // A missing file prints 0 pages, and no PDF is written at all.
  EXPECT_EQ(PrintTextFileTo(other, QString::fromStdString(dir / "missing.log"), settings, 0), 0);
  EXPECT_FALSE(fs::exists(dir / "none.pdf"));
}

}  // namespace
}  // namespace sv
