// The progress window alone: what its buttons tell the run's owner, the
// result display's wait and codes, and how it shows long texts.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "backup/run/forms/progress_window.h"
#include "foundation/mem_ini_file.h"
#include "tests/support/test_support.h"
#include "ui/zk_buttons.h"

namespace sv {
namespace {

// Records the messages the window posts to the owner of the run.
class TRecordingOwner : public TProgressOwner {
 public:
  // The window's calls land here as short words in call order; the tests compare the whole vector,
  // so an extra, missing or reordered message fails them.
  void PauseRun(bool pause) override { messages.push_back(pause ? "pause" : "resume"); }
  void CancelRun(bool all) override { messages.push_back(all ? "cancel all" : "cancel"); }
  void StopExternalWait() override { messages.push_back("stop waiting"); }
  std::vector<std::string> messages;
};

// The options each test opens with. The tests that need the end-action radio buttons or the
// "Cancel all" question add poAction or poAutoTask to these.
const TProgressOptions kOptions =
    ProgressOptionBit(poBackup) | ProgressOptionBit(poPause) | ProgressOptionBit(poMinimize);

class ProgressWindowTest : public ::testing::Test {
 protected:
  // Owner is set before any Open, so the first button click already reaches owner_.
  ProgressWindowTest() { window_.Owner = &owner_; }
  void Open(TProgressOptions options = kOptions, int selected = 0) {
    window_.ShowProgress("Backup task: Docs", "Destination:", "/media/backup", options, selected, false,
                         false);
  }
  // Runs ShowStatus while `during` acts on the waiting window.
  int Status(TResultStatus mode, int wait, const std::function<void()>& during) {
    // The timer fires inside the event loop that ShowStatus runs while it shows the result, so
    // `during` acts on the displayed result before ShowStatus returns its code.
    QTimer::singleShot(50, during);
    // The log flag is true for every mode but psOK, which is why the OK countdown test expects
    // btnLog to be hidden.
    return window_.ShowStatus(mode, "Backup completed", "line 1", " ", mode != psOK, wait);
  }
  TZeigFortschritt window_;
  TRecordingOwner owner_;
};

TEST_F(ProgressWindowTest, PauseHoldsTheRunAndLocksCancelUntilResumed) {
  Open();
  ASSERT_TRUE(window_.btnPause->isVisible());
  // A click with no lock pauses: the caption turns to "Continue" and Cancel is disabled until the
  // second click resumes.
  window_.btnPause->click();
  EXPECT_TRUE(window_.Paused());
  EXPECT_FALSE(window_.btnCancel->isEnabled());
  EXPECT_EQ(window_.btnPause->text(), "Continue");
  window_.btnPause->click();
  EXPECT_FALSE(window_.Paused());
  EXPECT_TRUE(window_.btnCancel->isEnabled());
  EXPECT_EQ(owner_.messages, (std::vector<std::string>{"pause", "resume"}));
  // While a question of the window is open (or an external program runs)
  // Pause does nothing.
  window_.SetLockStatus(1);
  window_.btnPause->click();
  window_.SetLockStatus(2);
  window_.btnPause->click();
  EXPECT_EQ(owner_.messages.size(), 2u);
  window_.Terminate();
}

TEST_F(ProgressWindowTest, CancelDuringAnExternalProgramOnlyEndsThatWait) {
  Open();
  window_.SetLockStatus(2);
  // Under lock 2, Cancel only asks the owner to stop waiting for the program. The run is not
  // stopped, and no question opens that would block this click.
  window_.btnCancel->click();  // no question opens
  EXPECT_EQ(owner_.messages, (std::vector<std::string>{"stop waiting"}));
  EXPECT_FALSE(window_.Stopped());
  // A question of the window is open: Cancel is ignored.
  window_.SetLockStatus(1);
  window_.btnCancel->click();
  EXPECT_EQ(owner_.messages.size(), 1u);
  window_.Terminate();
}

TEST_F(ProgressWindowTest, AnAutomaticRunCanCancelAllTasks) {
  Open(kOptions | ProgressOptionBit(poAutoTask));
  // The click below opens a modal question whose own loop runs this timer. It polls for up to 400
  // × 25 ms for the "Cancel all" button, with '&' removed from the caption.
  QTimer::singleShot(0, [] {
    for (int i = 0; i < 400; ++i) {
      if (QWidget* modal = QApplication::activeModalWidget()) {
        for (TZkButton* b : modal->findChildren<TZkButton*>())
          if (b->text().remove('&') == "Cancel all") {
            b->click();
            return;
          }
      }
      QTest::qWait(25);
    }
  });
  window_.btnCancel->click();
  EXPECT_TRUE(window_.Stopped());
  // "pause" comes first because the window holds the run while its question is open; the answer
  // then sends cancel with all set.
  EXPECT_EQ(owner_.messages, (std::vector<std::string>{"pause", "cancel all"}));
  window_.Terminate();
}

TEST_F(ProgressWindowTest, ResultReturnsAtOnceWithoutAWait) {
  Open();
  // A wait of -1 returns at once with 1 for psOK and leaves the window visible.
  EXPECT_EQ(window_.ShowStatus(psOK, "Backup completed", "done", " ", false, -1), 1);
  // -1 leaves the window to its caller; -2 after success closes it.
  EXPECT_TRUE(window_.isVisible());
  Open();
  // With -2, this psWarning result also returns 1 and hides the window.
  EXPECT_EQ(window_.ShowStatus(psWarning, "Backup completed", "done", " ", true, -2), 1);
  EXPECT_FALSE(window_.isVisible());
  // The preselected end action is the answer.
  Open(kOptions, 2);
  // Preselecting end action 2 makes the immediate answer 10 instead of 1.
  EXPECT_EQ(window_.ShowStatus(psOK, "Backup completed", "done", " ", false, -1), 10);
}

TEST_F(ProgressWindowTest, ResultAfterAnErrorWaitsForTheUserWhenAsked) {
  Open();
  QString caption;
  bool log_shown = false, repeat_shown = false;
  // The result waits for the user here: 30 is combined with kWaitAfterError, and the mode is
  // psError. The button shows a plain "Done" with no countdown, and both the log button and the
  // repeat box are shown.
  const int code = Status(psError, 30 | kWaitAfterError, [&] {
    caption = window_.btnCancel->text();
    log_shown = window_.btnLog->isVisible();
    repeat_shown = window_.cbRepeat->isVisible();
    window_.cbRepeat->setChecked(true);
    window_.btnLog->click();
  });
  EXPECT_EQ(caption, "Done");  // no countdown
  EXPECT_TRUE(log_shown);
  EXPECT_TRUE(repeat_shown);
  EXPECT_EQ(code, 13 + 0x100);
  EXPECT_FALSE(window_.isVisible());
}

TEST_F(ProgressWindowTest, ResultCountsDownAndClosesByItself) {
  Open();
  QString caption;
  bool log_shown = true;
  // A wait of 1 shows a one-second countdown in the caption, after which the window closes by
  // itself with code 1.
  const int code = Status(psOK, 1, [&] {
    caption = window_.btnCancel->text();
    log_shown = window_.btnLog->isVisible();
  });
  EXPECT_EQ(caption, "Done (1 s)");
  EXPECT_FALSE(log_shown);
  EXPECT_EQ(code, 1);
}

TEST_F(ProgressWindowTest, CancelledResultKeepsTheTotalAndAnswersSeven) {
  Open(kOptions | ProgressOptionBit(poAction));
  window_.SetTotalProgress(100);
  // Progress is held at 99 while the run goes on; only the result display of a success shows 100.
  EXPECT_EQ(window_.GesamtBalken->Position(), 99);  // 100 only at the end
  window_.SetTotalProgress(40);
  int total = -1;
  // A cancelled result leaves the total bar where it was (40). The window answers 7, which
  // StatusToBuResult maps to brError.
  const int code = Status(psCancel, 0, [&] {
    total = window_.GesamtBalken->Position();
    window_.findChild<QRadioButton*>("rgAction1")->setChecked(true);
    window_.btnCancel->click();
  });
  EXPECT_EQ(total, 40);
  EXPECT_EQ(code, 7);
  EXPECT_EQ(StatusToBuResult(code), brError);
  // After success the chosen end action is the answer.
  Open(kOptions | ProgressOptionBit(poAction));
  int success_total = -1;
  // After success the total bar reads 100, and choosing rgAction4 makes the answer 12, which maps
  // to brHibernate.
  const int action = Status(psOK, 0, [&] {
    success_total = window_.GesamtBalken->Position();
    window_.findChild<QRadioButton*>("rgAction4")->setChecked(true);
    window_.btnCancel->click();
  });
  EXPECT_EQ(success_total, 100);
  EXPECT_EQ(action, 12);
  EXPECT_EQ(StatusToBuResult(action), brHibernate);
}

TEST_F(ProgressWindowTest, ALongHintShowsItsEndAndTheFullTextAsTooltip) {
  Open();
  // A long path loses folders in its middle first.
  const std::string folder(300, 'x');
  const std::string path = "/home/anna/" + folder + "/report.txt";
  window_.UpdatePrompt(ssFile, "is being copied", path, 5000);
  window_.UpdateView();
  EXPECT_EQ(window_.laHint->text(), "/home/anna/.../report.txt");
  EXPECT_EQ(window_.laHint->toolTip().toStdString(), path);
  // A name that is too long itself shows its end.
  const std::string hint = "/home/anna/" + folder + "-end-of-name.txt";
  window_.UpdatePrompt(ssFile, "is being copied", hint, 5000);
  window_.UpdateView();
  const QString shown = window_.laHint->text();
  EXPECT_TRUE(shown.startsWith("...")) << shown.toStdString();
  EXPECT_TRUE(shown.endsWith("end-of-name.txt"));
  EXPECT_EQ(window_.laHint->toolTip().toStdString(), hint);
  EXPECT_EQ(window_.laSubject->text(), "File ");
  EXPECT_EQ(window_.laAction->text(), "is being copied");
  window_.Terminate();
}

TEST_F(ProgressWindowTest, StatusLinesFollowTheFirstIndexWritten) {
  Open();
  // The first index written takes the first line. Once index 1 has been written, laStatus1 shows
  // index 1 and index 2 moves to laStatus2.
  window_.WriteStatus(2, "sync: 3 files deleted");
  EXPECT_EQ(window_.laStatus1->text(), "sync: 3 files deleted");
  window_.WriteStatus(1, "12 files copied");
  window_.WriteStatus(2, "sync: 4 files deleted");
  EXPECT_EQ(window_.laStatus1->text(), "12 files copied");
  EXPECT_EQ(window_.laStatus2->text(), "sync: 4 files deleted");
  window_.Terminate();
}

TEST_F(ProgressWindowTest, PositionAndWidthAreKeptInTheSettingsFile) {
  test::TempDir dir;
  const std::string ini = dir / "SvMain.ini";
  // The existing [Config] key checks that saving the window's geometry keeps the other sections of
  // the file.
  test::WriteFile(ini, "[Config]\nWaitTime=7\n");
  window_.LoadFromIni(ini);
  Open();
  const int width = window_.width() + 40;
  window_.resize(width, window_.height());
  window_.move(120, 90);
  // Terminate is what writes the width and position; the file is read only after it.
  window_.Terminate();
  {
    TMemIniFile file(ini);
    EXPECT_EQ(file.ReadInteger("Config", "WaitTime", 0), 7);
    EXPECT_EQ(file.ReadInteger("StatusWindow", "Width", 0), width);
    // Either key is accepted for the horizontal position.
    EXPECT_TRUE(file.ValueExists("StatusWindow", "Left") || file.ValueExists("StatusWindow", "Left2"));
  }
  // A new window takes the width back.
  TZeigFortschritt again;
  // LoadFromIni alone restores the width, before any Open.
  again.LoadFromIni(ini);
  EXPECT_EQ(again.width(), width);
}

}  // namespace
}  // namespace sv
