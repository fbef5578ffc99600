// Where the editor opens the log dialog of "Show log": at the top-right
// corner of the schedule button (of the log button when the editor has no
// schedules), moved back onto the screen when it would leave it.
#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>

#include "backup/tasks/backup_form.h"
#include "backup/tasks/editor_host.h"
#include "backup/tasks/forms/backup_form_view.h"
#include "backup/tasks/forms/other_options_page.h"
#include "tests/backup/tasks/forms/modal_answers.h"
#include "tests/backup/tasks/task_test_support.h"

namespace sv {
namespace {

struct TScheduleHost : TEditorHost {
  bool schedules = true;
  bool OffersSchedules() const override { return schedules; }
};

class LogDialogPlaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form_.SetPrompts(&prompts_);
    view_ = std::make_unique<TBackupFormView>(form_);
    view_->SetHost(&host_);
  }
  void ShowAt(QPoint window_pos) {
    view_->resize(900, 640);
    view_->show();
    view_->move(window_pos);
    QApplication::processEvents();
  }
  // The frame rectangle of the log dialog as it opens (then cancelled).
  QRect OpenedDialog() {
    QRect where;
    test::OnNextModal([&where](QWidget* w) {
      where = w->frameGeometry();
      w->close();
    }, view_.get());
    int32_t mode = 1;
    std::string name;
    EXPECT_FALSE(view_->LogViewUi.EditLogSettings(mode, name));
    return where;
  }
  QRect Screen() const { return QGuiApplication::primaryScreen()->availableGeometry(); }

  test::RecordingPrompts prompts_;
  TBackupForm form_;
  TScheduleHost host_;
  std::unique_ptr<TBackupFormView> view_;
};

TEST_F(LogDialogPlaceTest, OpensAtTheScheduleButtonsTopRightCorner) {
  ShowAt(QPoint(0, 0));
  ASSERT_TRUE(view_->sbAuto->isVisible());
  // The view placed so that the dialog fits below and right of the button.
  const QPoint corner = view_->sbAuto->mapToGlobal(QPoint(view_->sbAuto->width(), 0));
  view_->move(view_->pos() - corner + QPoint(20, 10));
  QApplication::processEvents();
  const QPoint expected = view_->sbAuto->mapToGlobal(QPoint(view_->sbAuto->width(), 0));
  const QRect dialog = OpenedDialog();
  ASSERT_TRUE(dialog.isValid());
  if (!Screen().contains(QRect(expected, dialog.size())))
    GTEST_SKIP() << "the screen is too small for the dialog";
  EXPECT_EQ(dialog.topLeft(), expected);
}

TEST_F(LogDialogPlaceTest, IsKeptOnTheScreenNearItsEdge) {
  ShowAt(QPoint(0, 0));
  // The button's corner at the screen's bottom-right corner.
  const QPoint corner = view_->sbAuto->mapToGlobal(QPoint(view_->sbAuto->width(), 0));
  view_->move(view_->pos() - corner + Screen().bottomRight() - QPoint(2, 2));
  QApplication::processEvents();
  const QRect dialog = OpenedDialog();
  ASSERT_TRUE(dialog.isValid());
  EXPECT_TRUE(Screen().contains(dialog)) << dialog.x() << "," << dialog.y() << " "
                                         << dialog.width() << "x" << dialog.height();
}

TEST_F(LogDialogPlaceTest, WithoutSchedulesTheLogButtonIsTheAnchor) {
  host_.schedules = false;
  ShowAt(QPoint(0, 0));
  EXPECT_FALSE(view_->sbAuto->isVisible());
  TOtherOptionsPage* other = nullptr;
  for (TOptionPage* p : view_->OptionPages)
    if (auto* o = dynamic_cast<TOtherOptionsPage*>(p)) other = o;
  ASSERT_TRUE(other);
  view_->pcMain->setCurrentWidget(other);
  QApplication::processEvents();
  ASSERT_TRUE(other->ProtBtn->isVisible());
  const QPoint corner = other->ProtBtn->mapToGlobal(QPoint(other->ProtBtn->width(), 0));
  view_->move(view_->pos() - corner + QPoint(20, 10));
  QApplication::processEvents();
  const QPoint expected = other->ProtBtn->mapToGlobal(QPoint(other->ProtBtn->width(), 0));
  const QRect dialog = OpenedDialog();
  ASSERT_TRUE(dialog.isValid());
  if (!Screen().contains(QRect(expected, dialog.size())))
    GTEST_SKIP() << "the screen is too small for the dialog";
  EXPECT_EQ(dialog.topLeft(), expected);
}

}  // namespace
}  // namespace sv
