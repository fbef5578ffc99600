// The message box at a point, the information box, the string and status
// lists, the character table, the file-list editor, the check list of
// items, the history combo and menu, an owner-drawn menu and the text
// viewer with its export button.
#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "tests/ui/screenshots/renders.h"
#include "ui/char_table_dialog.h"
#include "ui/edit_file_list_dialog.h"
#include "ui/history_combo.h"
#include "ui/history_menu.h"
#include "ui/info_dialog.h"
#include "ui/input_text_dialog.h"
#include "ui/menu_utils.h"
#include "ui/msg_dialogs.h"
#include "ui/select_list_items_dialog.h"
#include "ui/show_text_dialog.h"
#include "ui/string_list_dialog.h"

namespace sv::shots {

namespace {

// Sizes the menu to its actions and opens it at a fixed point. It then lets events run so the menu
// is painted before the grab, and hides it again.
void RenderMenu(Shot& shot, QMenu& menu, const QString& name) {
  menu.adjustSize();
  menu.popup(QPoint(100, 100));
  QCoreApplication::processEvents();
  shot.Save(menu, name);
  menu.hide();
}

}  // namespace

void RenderDialogs2(Shot& shot) {
  {
    // Builds a warning box whose buttons are OK and Cancel, combined as a set of MsgDlgButton
    // values, with mbOK passed as the last argument.
    auto box = CreateMessageDialog(
        "", "Backup|The medium in /media/anna/Backup is full.\nInsert the next medium.",
        TMsgDlgType::mtWarning,
        MsgDlgButton(TMsgDlgBtn::mbOK) | MsgDlgButton(TMsgDlgBtn::mbCancel), TMsgDlgBtn::mbOK);
    Show(*box);
    shot.Save(*box, "message-dialog-pos");
  }
  {
    TShowInfoDialog dialog;
    // The callback adds one file path to the list it is given. ShowStatus then fills the status
    // line before the picture is taken.
    dialog.Prepare("Scheduled backup",
                   "The task \"Documents\" starts at 22:00.\nFiles changed since the last "
                   "backup: 12.",
                   "Open desktop", [](QStringList& files) { files << "/home/anna/a.odt"; }, true,
                   true, false, QPoint(100, 100));
    dialog.ShowStatus("Next run: today 22:00", "12 files");
    Show(dialog);
    shot.Save(dialog, "info-dialog");
  }
  {
    TShowStringListDialog dialog;
    dialog.Prepare(QPoint(100, 100), "Files not copied", "These files could not be read:",
                   {"/home/anna/Documents/locked.odt", "/home/anna/.cache/tmp.db",
                    "/home/anna/Pictures/Holiday 2020/IMG_0001.jpg"},
                   "3 files were skipped. The backup is incomplete until they can be read.");
    Show(dialog);
    shot.Save(dialog, "string-list");
    // The same dialog is reused: it is hidden after the first picture, then reopened through
    // OpenStatus as a status list at the top left.
    dialog.hide();
    dialog.OpenStatus(TStatusListPos::spTopLeft, "Copying", "Tasks started:");
    dialog.AddLine("Documents");
    dialog.AddLine("Pictures");
    // OpenStatus and AddLine are not followed by Show, so processEvents lets the lines paint
    // before the grab.
    QCoreApplication::processEvents();
    shot.Save(dialog, "status-list");
    dialog.hide();
  }
  {
    TCharTableDialog dialog;
    dialog.Prepare(QPoint(100, 100), QString());
    // The text E9 and SelectValue(0xE9) name the same value, so the field and the table selection
    // agree.
    dialog.leValue->setText("E9");
    dialog.SelectValue(0xE9);
    Show(dialog);
    shot.Save(dialog, "char-table");
  }
  {
    TInputTextDialog dialog;
    dialog.Prepare(QPoint(100, 100), "Archive name", "Backup-Café", "", "Name of the archive:",
                   true);
    Show(dialog);
    shot.Save(dialog, "input-text-table");
  }
  {
    TEditFileListDialog dialog;
    // One entry carries its own quotes around a name that holds a space.
    dialog.Prepare(QPoint(100, 100), "Tasks to run", "These tasks run one after the other:",
                   eoAdd | eoEdit | eoDelete | eoOrder,
                   {"Documents.buj", "\"Pictures 2020.buj\"", "/srv/tasks/Mail.buj"},
                   "Tasks (*.buj)", "/home/anna/SvMain", "task");
    Show(dialog);
    shot.Save(dialog, "edit-file-list");
  }
  {
    TSelectListItemsDialog dialog;
    dialog.Prepare(QPoint(100, 100), "Select tasks", "Tick the tasks to run now.",
                   {{"Documents", 1}, {"Pictures", 0}, {"Mail", 1}, {"Music", 0}}, "Tasks:");
    Show(dialog);
    shot.Save(dialog, "select-list-items");
  }
  {
    auto panel = Panel("History combo");
    auto* layout = new QVBoxLayout(panel.get());
    layout->addWidget(new QLabel("Destination:"));
    auto* combo = new THistoryCombo(panel.get());
    combo->setMinimumWidth(280);
    // AssignList fills the history, and index 0 then shows its first entry.
    combo->AssignList({"/media/anna/Backup", "/srv/nas/backup", "ftp://backup.example.org"});
    combo->setCurrentIndex(0);
    layout->addWidget(combo);
    panel->resize(320, 80);
    Show(*panel);
    shot.Save(*panel, "history-combo");
  }
  {
    QMenu menu;
    menu.addAction("Open task ...");
    menu.addAction("Save task");
    // The history menu is attached in radio mode to a plain menu with two actions. The last added
    // path is marked as selected.
    THistoryMenu history;
    history.SetRadioMenu(true);
    history.SetMenu(&menu);
    for (const char* t : {"/home/anna/SvMain/Mail.buj", "/home/anna/SvMain/Pictures.buj",
                          "/home/anna/SvMain/Documents.buj"})
      history.AddString(t);
    history.SelectMenuItem("/home/anna/SvMain/Documents.buj");
    RenderMenu(shot, menu, "history-menu");
  }
  {
    QMenu menu;
    menu.addAction("Home");
    menu.addAction("Documents");
    menu.addMenu("Mounted drives")->addAction("/media/anna/Backup");
    // The size callback widens each item by 24 and makes it 6 taller. The paint callback fills the
    // item, draws a square mark and the text, and returns true.
    SetOwnerDrawMenu(
        menu, [](const QAction*, QSize size) { return QSize(size.width() + 24, size.height() + 6); },
        [](QPainter& painter, const QStyleOptionMenuItem& option, const QAction* action) {
          const bool selected = option.state & QStyle::State_Selected;
          painter.fillRect(option.rect, option.palette.color(selected ? QPalette::Highlight
                                                                      : QPalette::Base));
          // The mark starts 6 pixels in and is made square from its height, which is the item
          // height minus 12. The text begins 8 pixels to the right of it.
          QRect mark = option.rect.adjusted(6, 6, 0, -6);
          mark.setWidth(mark.height());
          painter.fillRect(mark, option.palette.color(QPalette::Mid));
          painter.setPen(option.palette.color(selected ? QPalette::HighlightedText
                                                       : QPalette::Text));
          painter.drawText(option.rect.adjusted(mark.right() + 8, 0, 0, 0), Qt::AlignVCenter,
                           action ? action->text() : option.text);
          return true;
        });
    RenderMenu(shot, menu, "owner-draw-menu");
  }
  {
    QTemporaryDir dir;
    const QString log = dir.filePath("Documents 2020-05-01.log");
    QFile file(log);
    // The file is written only when it opens.
    if (file.open(QIODevice::WriteOnly)) {
      file.write("\xEF\xBB\xBF*** Backup \"Documents\" 2020-05-01 22:00\n"
                 "Copied /home/anna/Documents/Brief.odt\n"
                 "Error: /home/anna/Documents/locked.odt cannot be read\n"
                 "Copied /home/anna/Documents/Café.txt\n");
      file.close();
    }
    TShowTextDialog viewer;
    viewer.Execute("Run log", log, "Previous run", "Next run", "***", "Previous error",
                   "Next error", "Error", "", QPoint(100, 100), 1, TShowDlgType::stShow,
                   sbOpen | sbExport | sbFont | sbCodepage | sbPrint | sbErase | sbSearch |
                       sbSection | sbError,
                   0);
    // The viewer is resized after Execute, and events run so the new size is laid out before the
    // grab.
    viewer.resize(820, 360);
    QCoreApplication::processEvents();
    shot.Save(viewer, "text-viewer-export");
    viewer.close();
  }
}

}  // namespace sv::shots
