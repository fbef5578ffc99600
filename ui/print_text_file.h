// Printing a text file without showing it: the file is loaded into a
// hidden text viewer in the given code page (0 or less: by byte-order mark)
// and printed with the viewer's page layout, titled with the file's name.
#pragma once

#include <QString>

#include "ui/printer_settings.h"

class QPrinter;

namespace sv {

// Prints on `printer`; the pages printed, 0 for a missing file.
int PrintTextFileTo(QPrinter& printer, const QString& FileName, const TPrinterSettings& Settings,
                    int CodePage);
// Prints on the printer of Settings (the default printer when it names
// none); nothing for a missing file.
void PrintTextFile(const QString& FileName, const TPrinterSettings& Settings, int CodePage);

}  // namespace sv
