/*
 * Prints lines on a page laid out in tenths of a millimetre. Each line is wrapped to the width
 * between the margins, and each page opens with a bold header of title, page number and file name
 * under a rule. Returns the number of pages begun, or 0 when painting cannot start.
 */
#include "ui/text_printer.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>

#include "foundation/format.h"
#include "ui/dialog_support.h"

namespace sv {

int PrintLines(QPrinter& printer, const QStringList& lines, const QString& title,
               const QString& file_name, const TPrinterSettings& settings) {
  printer.setPageOrientation(settings.Orientation == 1 ? QPageLayout::Landscape
                                                       : QPageLayout::Portrait);
  printer.setDocName(title);
  // Points are converted to millimetres: A4's 595-point width is 210 mm, which makes 2100 units.
  // An empty layout falls back to 2000 x 2900.
  const QSizeF mm = printer.pageLayout().fullRectPoints().size() * (25.4 / 72.0);
  const int page_height = mm.height() > 0 ? static_cast<int>(mm.height() * 10) : 2900;
  const int page_width = mm.width() > 0 ? static_cast<int>(mm.width() * 10) : 2000;
  printer.setFullPage(true);
  QPainter painter;
  if (!painter.begin(&printer)) return 0;
  // Printer pixels per tenth of a millimetre. At 600 dpi that is about 2.36.
  const double scale = printer.resolution() / 254.0;
  painter.scale(scale, scale);
  const int F = PrintFontHeight(settings.FontSize);
  QFont font(QString::fromStdString(settings.FontName));
  font.setStyleHint(QFont::TypeWriter);
  font.setPixelSize(F);
  font.setItalic(settings.FontStyle & 2);
  font.setUnderline(settings.FontStyle & 4);
  font.setStrikeOut(settings.FontStyle & 8);
  // bold is copied before the style's own bold bit is applied, so the header is bold whatever
  // FontStyle holds.
  QFont bold = font;
  bold.setBold(true);
  font.setBold(settings.FontStyle & 1);
  const int B = page_height - settings.Margins.Bottom;
  const int R = page_width - settings.Margins.Right;
  const int L = settings.Margins.Left;
  int y = settings.Margins.Top;
  int page = 1;
  const QFontMetrics metrics(font);
  auto draw = [&](const QString& text) {
    painter.drawText(QPointF(L, y + metrics.ascent()), text);
    // Every line, headers included, advances by the font height plus 3 units.
    y += F + 3;
  };
  auto page_check = [&] {
    // A new page starts once y reaches the bottom margin. The header is drawn whenever y sits at
    // the top margin, which also covers the first page.
    if (y >= B) {
      y = settings.Margins.Top;
      printer.newPage();
      ++page;
    }
    if (y != settings.Margins.Top) return;
    painter.setFont(bold);
    const QFontMetrics bold_metrics(bold);
    painter.drawText(QPointF(L, y + bold_metrics.ascent()), title);
    const QString number = QString::fromStdString(
        Format(DlgText("Page: %u").toStdString(), {FormatArg(page)}));
    painter.drawText(QPointF(R - bold_metrics.horizontalAdvance(number), y + bold_metrics.ascent()),
                     number);
    y += F + 3;
    const QString label = DlgText("File: ");
    painter.drawText(QPointF(L, y + bold_metrics.ascent()),
                     label + bold_metrics.elidedText(file_name, Qt::ElideMiddle, R - L -
                                                     bold_metrics.horizontalAdvance(label)));
    y += F + 3;
    painter.drawLine(L, y, R, y);
    painter.setFont(font);
    // Leaves 20 units (2 mm) between the rule and the text.
    y += 20;
  };
  painter.setFont(font);
  const TTextMeasure measure = [&](const std::string& s) {
    return metrics.horizontalAdvance(QString::fromStdString(s));
  };
  for (const QString& line : lines) {
    page_check();
    // WrapPrintLine splits the line into pieces that measure no wider than R - L.
    const auto pieces = WrapPrintLine(line.toStdString(), R - L, measure);
    for (size_t i = 0; i < pieces.size(); ++i) {
      draw(QString::fromStdString(pieces[i]));
      // Checks for a page break between pieces only. The check before the next line covers the
      // last piece.
      if (i + 1 < pieces.size()) page_check();
    }
  }
  // Empty input still prints one header page and returns 1.
  if (lines.isEmpty()) page_check();
  painter.end();
  return page;
}

}  // namespace sv
