// The option pages of the task editor, after the page of the source
// folders. Each page lives in files of its own.
#include "backup/tasks/forms/backup_form_view.h"

#include <QEvent>
#include <QLabel>
#include <QTabWidget>

#include "backup/tasks/forms/method_page.h"
#include "backup/tasks/forms/other_options_page.h"
#include "backup/tasks/forms/view_support.h"

namespace sv {

using namespace view;

namespace {

// A click on the log line of "Task settings" opens "Log settings".
class TLogLineClick : public QObject {
 public:
  TLogLineClick(QTabWidget* pages, TOtherOptionsPage* other, QObject* parent)
      : QObject(parent), pages_(pages), other_(other) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonRelease) {
      pages_->setCurrentWidget(other_);
      other_->ShowOptionsPage(TOtherOptionsPage::opLogSettings);
      return true;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QTabWidget* pages_;
  TOtherOptionsPage* other_;
};

}  // namespace

void TBackupFormView::BuildOptionPages() {
  auto* method = new TMethodPage(*this);
  pcMain->addTab(method, Tr("Task settings"));
  OptionPages.push_back(method);
  auto* other = new TOtherOptionsPage(*this);
  pcMain->addTab(other, Tr("Other options"));
  OptionPages.push_back(other);
  method->paTaskLog->setCursor(Qt::PointingHandCursor);
  method->paTaskLog->setToolTip(Tr("Log settings"));
  method->paTaskLog->installEventFilter(new TLogLineClick(pcMain, other, method->paTaskLog));
}

void TBackupFormView::ShowOptionPages(const TOptionStates& states) {
  for (TOptionPage* page : OptionPages) page->Show(states);
}

}  // namespace sv
