#include "ui/print_text_file.h"

#include <QFileInfo>
#include <QPrinter>

#include "ui/show_text_dialog.h"

namespace sv {

namespace {

// A viewer holding the file, ready to print; false for a missing file.
bool LoadForPrinting(TShowTextDialog& viewer, const QString& FileName,
                     const TPrinterSettings& Settings, int CodePage) {
  if (!QFileInfo::exists(FileName)) return false;
  // Nobody is there to answer a question about the code page: the viewer
  // falls back to its default silently.
  viewer.ReportError = [](const QString&, QPoint) {};
  viewer.PrinterSettings = Settings;
  if (!viewer.LoadTextFile(FileName)) return false;
  if (CodePage > 0) viewer.SetCodePage(CodePage);
  viewer.setWindowTitle(QFileInfo(FileName).fileName());
  return true;
}

}  // namespace

int PrintTextFileTo(QPrinter& printer, const QString& FileName, const TPrinterSettings& Settings,
                    int CodePage) {
  TShowTextDialog viewer;
  if (!LoadForPrinting(viewer, FileName, Settings, CodePage)) return 0;
  return viewer.PrintTo(printer, false);
}

void PrintTextFile(const QString& FileName, const TPrinterSettings& Settings, int CodePage) {
  TShowTextDialog viewer;
  if (LoadForPrinting(viewer, FileName, Settings, CodePage)) viewer.PrintText(true, false);
}

}  // namespace sv
