// Prints lines of text on a QPrinter with the layout of TPrinterSettings:
// every page starts with the title and "Page: n" in bold, the file name
// and a rule; lines too wide for the page are wrapped (WrapPrintLine).
#pragma once

#include <QString>
#include <QStringList>

#include "ui/printer_settings.h"

class QPrinter;

namespace sv {

// Returns the number of pages printed (0 when the printer cannot start).
int PrintLines(QPrinter& printer, const QStringList& lines, const QString& title,
               const QString& file_name, const TPrinterSettings& settings);

}  // namespace sv
