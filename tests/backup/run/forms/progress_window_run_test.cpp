// Real backup runs through the progress window: a generated tree with a
// large file, the run in a thread of its own as in SvMain, the user's
// Pause, Cancel and answers given on the window.
#include <filesystem>
#include <fstream>
#include <thread>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "backup/run/forms/progress_window.h"
#include "backup/run/forms/window_run_interface.h"
#include "tests/backup/run/run_test_support.h"
#include "ui/zk_buttons.h"

namespace sv::test {
namespace {

namespace fs = std::filesystem;

constexpr int64_t kLargeSize = 24 << 20;

// A file of `size` bytes that no compressor or hole-keeping copy shortens.
void WriteLargeFile(const fs::path& file, int64_t size, uint32_t seed) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  std::string block(1 << 16, '\0');
  uint32_t x = seed | 1;
  for (int64_t done = 0; done < size; done += static_cast<int64_t>(block.size())) {
    for (char& c : block) {
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      c = static_cast<char>(x);
    }
    out.write(block.data(), static_cast<std::streamsize>(std::min<int64_t>(block.size(), size - done)));
  }
}

// Bytes of all files below `dir` (what the run has written so far).
int64_t BytesBelow(const fs::path& dir) {
  int64_t total = 0;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    std::error_code size_ec;
    if (it->is_regular_file(size_ec)) {
      const auto size = it->file_size(size_ec);
      if (!size_ec) total += static_cast<int64_t>(size);
    }
  }
  return total;
}

std::vector<std::string> FilesBelow(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) names.push_back(fs::relative(e.path(), dir).string());
  std::sort(names.begin(), names.end());
  return names;
}

// Events of the window thread for `ms` milliseconds.
void Spin(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Clicks the button captioned `caption` of the modal dialog open now.
bool ClickModalButton(const QString& caption) {
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal) return false;

  for (TZkButton* b : modal->findChildren<TZkButton*>()) {
    if (b->isVisible() && b->text().remove('&') == caption) {
      b->click();
      return true;
    }
  }
  return false;
}

// Clicks that button of the modal dialog that opens next (the dialog runs
// its own event loop, in which this timer fires).
void ClickWhenShown(const QString& caption) {
  QTimer::singleShot(0, [caption] {
    for (int i = 0; i < 800 && !ClickModalButton(caption); ++i) QTest::qWait(25);
  });
}

bool InResult(const TZeigFortschritt& w) {
  return w.isVisible() && w.laTotal->text() == "Status:";
}

// What the result display showed; it waits for the user inside the
// window's own event loop, so a timer looks at it and presses "Done".
struct TResultSeen {
  bool Seen = false;
  QString Action, Status1, Button;
  int Total = -1;
  bool Repeat = false;
};

class ResultWatcher {
 public:
  explicit ResultWatcher(TZeigFortschritt& window) : window_(window) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (seen_.Seen || !InResult(window_)) return;
      seen_.Seen = true;
      seen_.Action = window_.laAction->text();
      seen_.Status1 = window_.laStatus1->text();
      seen_.Button = window_.btnCancel->text();
      seen_.Total = window_.GesamtBalken->Position();
      seen_.Repeat = window_.cbRepeat->isVisible();
      window_.btnCancel->click();
    });
    timer_.start(50);
  }
  const TResultSeen& Seen() const { return seen_; }

 private:
  TZeigFortschritt& window_;
  QTimer timer_;
  TResultSeen seen_;
};

class ProgressWindowRunTest : public BackupRunFixture {
 protected:
  ProgressWindowRunTest() : window_(), ui_(window_) {}

  void SetUp() override {
    WriteFile(fs::path(src_) / "a.txt", "alpha");
    WriteFile(fs::path(src_) / "sub/b.txt", "bravo bravo");
    WriteLargeFile(fs::path(src_) / "sub/big.bin", kLargeSize, 7);
  }

  // Plain copies at a speed limit that makes the large file take a few
  // seconds, in small buffers.
  void WriteSlowTask(const TaskChange& change = nullptr) {
    WritePlainTask({src_}, [&](TBackupTaskData& t) {
      t.MaxRate = 6 * 1024;  // kB/s
      t.TaskBufferSize = 128 * 1024;
      if (change) change(t);
    });
  }

  // Starts the run in a thread of its own, as the windowed SvMain does.
  void StartRun(TInteraction ia) {
    worker_ = std::thread([this, ia] {
      TBackupForm form;
      TBackupRun run(form, ui_);
      result_ = run.DoBackupJob(0, ia, task_);
      exit_state_ = run.ExitState();
      done_ = true;
    });
  }

  void JoinRun() {
    QTRY_VERIFY_WITH_TIMEOUT(done_.load(), 60000);
    worker_.join();
  }

  void TearDown() override {
    if (worker_.joinable()) {
      // A failed case must not leave the run waiting for the window.
      ui_.CancelRun(true);
      QTimer answer;
      QObject::connect(&answer, &QTimer::timeout, [this] {
        if (InResult(window_)) window_.btnCancel->click();
        ClickModalButton("Yes");
      });
      answer.start(50);
      while (!done_) Spin(50);
      worker_.join();
    }
  }

  TZeigFortschritt window_;
  TWindowRunInterface ui_;
  std::thread worker_;
  std::atomic<bool> done_{false};
  int exit_state_ = -1;
};

TEST_F(ProgressWindowRunTest, BarMovesWhilePauseHoldsTheCopyAndResumeFinishesIt) {
  WriteSlowTask();
  const fs::path dest_dir = fs::path(dest_) / "Docs";
  StartRun(iaNone);
  // The large file's copy runs: its bytes reach the step bar.
  QTRY_VERIFY_WITH_TIMEOUT(window_.isVisible(), 20000);
  QTRY_VERIFY_WITH_TIMEOUT(window_.EinzelBalken->Position() > 0 && window_.EinzelBalken->Position() < 60 &&
                               window_.laHint->text().contains("big.bin"),
                           30000);
  const int before_pause = window_.EinzelBalken->Position();
  ASSERT_TRUE(window_.btnPause->isVisible());
  window_.btnPause->click();
  EXPECT_TRUE(ui_.Paused());
  EXPECT_FALSE(window_.btnCancel->isEnabled());
  // The buffer on its way is written, then nothing more.
  int64_t held = BytesBelow(dest_dir);
  for (int stable = 0; stable < 3;) {
    Spin(250);
    const int64_t now = BytesBelow(dest_dir);
    stable = now == held ? stable + 1 : 0;
    held = now;
  }
  const int bar_held = window_.EinzelBalken->Position();
  Spin(1200);
  EXPECT_EQ(BytesBelow(dest_dir), held);
  EXPECT_EQ(window_.EinzelBalken->Position(), bar_held);
  EXPECT_GE(bar_held, before_pause);
  EXPECT_LT(held, kLargeSize);
  // Resume: the copy goes on and the run ends with its result.
  ResultWatcher result(window_);
  window_.btnPause->click();
  EXPECT_FALSE(ui_.Paused());
  EXPECT_TRUE(window_.btnCancel->isEnabled());
  JoinRun();
  ASSERT_TRUE(result.Seen().Seen);
  EXPECT_EQ(result.Seen().Action, "Backup completed");
  EXPECT_TRUE(result.Seen().Status1.contains("3 of 3 files copied")) << result.Seen().Status1.toStdString();
  EXPECT_EQ(result.Seen().Total, 100);
  EXPECT_EQ(result.Seen().Button, "Done");
  EXPECT_FALSE(result.Seen().Repeat);
  EXPECT_FALSE(window_.isVisible());
  EXPECT_EQ(exit_state_, 0);
  EXPECT_EQ(result_, brOK);
  EXPECT_EQ(ReadFile(dest_dir / "sub/big.bin"), ReadFile(fs::path(src_) / "sub/big.bin"));
  EXPECT_TRUE(Has(Log(), "Status: OK"));
}

TEST_F(ProgressWindowRunTest, PauseHoldsTheZipWriterToo) {
  WriteSlowTask([](TBackupTaskData& t) {
    t.DestMode = 4;
    t.ZipName = "Docs";
    t.Compress = true;
  });
  StartRun(iaNone);
  QTRY_VERIFY_WITH_TIMEOUT(window_.isVisible() && window_.EinzelBalken->Position() > 0 &&
                               window_.EinzelBalken->Position() < 60 &&
                               window_.laHint->text().contains("big.bin"),
                           30000);
  window_.btnPause->click();
  int bar = window_.EinzelBalken->Position();
  int64_t bytes = BytesBelow(dest_);
  for (int stable = 0; stable < 3;) {
    Spin(250);
    const int now = window_.EinzelBalken->Position();
    const int64_t now_bytes = BytesBelow(dest_);
    stable = now == bar && now_bytes == bytes ? stable + 1 : 0;
    bar = now;
    bytes = now_bytes;
  }
  Spin(1200);
  EXPECT_EQ(window_.EinzelBalken->Position(), bar);
  EXPECT_EQ(BytesBelow(dest_), bytes);
  EXPECT_LT(bar, 100);
  ResultWatcher result(window_);
  window_.btnPause->click();
  JoinRun();
  EXPECT_TRUE(result.Seen().Status1.contains("3 of 3 files copied")) << result.Seen().Status1.toStdString();
  EXPECT_EQ(exit_state_, 0);
  EXPECT_TRUE(fs::exists(fs::path(dest_) / "Docs.zip"));
}

TEST_F(ProgressWindowRunTest, CancelEndsTheRunAsCancelledAndKeepsThePreviousBackup) {
  // A previous backup, then a changed large file.
  WriteSlowTask([](TBackupTaskData& t) { t.MaxRate = 0; });
  {
    THeadlessRunInterface headless;
    ASSERT_EQ(RunTask(headless), 0);
  }
  const fs::path dest_dir = fs::path(dest_) / "Docs";
  const std::string previous = ReadFile(dest_dir / "sub/big.bin");
  const std::vector<std::string> previous_files = FilesBelow(dest_dir);
  WriteLargeFile(fs::path(src_) / "sub/big.bin", kLargeSize + 4096, 11);
  fs::last_write_time(fs::path(src_) / "sub/big.bin",
                      fs::last_write_time(fs::path(src_) / "sub/big.bin") + std::chrono::hours(1));
  WriteSlowTask();
  const size_t log_before = Log().size();
  StartRun(iaNone);
  QTRY_VERIFY_WITH_TIMEOUT(window_.isVisible() && window_.EinzelBalken->Position() > 0 &&
                               window_.laHint->text().contains("big.bin"),
                           30000);
  // Cancel asks first (the run is held meanwhile), Yes cancels.
  ClickWhenShown("Yes");
  ResultWatcher result(window_);
  window_.btnCancel->click();
  EXPECT_TRUE(window_.Stopped());
  EXPECT_TRUE(ui_.Stopped());
  EXPECT_FALSE(ui_.CancelAll());
  JoinRun();
  ASSERT_TRUE(result.Seen().Seen);
  EXPECT_TRUE(result.Seen().Status1.startsWith("Canceled by user")) << result.Seen().Status1.toStdString();
  EXPECT_TRUE(result.Seen().Repeat);
  EXPECT_LT(result.Seen().Total, 100);
  EXPECT_EQ(exit_state_, 5);
  EXPECT_EQ(result_, brError);
  // The previous copy stands whole under its name; nothing half written.
  EXPECT_EQ(ReadFile(dest_dir / "sub/big.bin"), previous);
  EXPECT_EQ(FilesBelow(dest_dir), previous_files);
  const std::string log = Log().substr(log_before);
  EXPECT_TRUE(Has(log, "Canceled by user"));
  EXPECT_FALSE(Has(log, "Status: OK"));
}

TEST_F(ProgressWindowRunTest, AnsweringNoToTheCancelQuestionLetsTheRunFinish) {
  WriteSlowTask([](TBackupTaskData& t) { t.MaxRate = 12 * 1024; });
  StartRun(iaNone);
  QTRY_VERIFY_WITH_TIMEOUT(window_.isVisible() && window_.EinzelBalken->Position() > 0 &&
                               window_.laHint->text().contains("big.bin"),
                           30000);
  bool held_while_asked = false;
  QTimer::singleShot(0, [&] {
    QTRY_VERIFY(QApplication::activeModalWidget() != nullptr);
    held_while_asked = ui_.Paused();
    QVERIFY(ClickModalButton("No"));
  });
  ResultWatcher result(window_);
  window_.btnCancel->click();
  EXPECT_TRUE(held_while_asked);
  EXPECT_FALSE(ui_.Paused());
  EXPECT_FALSE(ui_.Stopped());
  JoinRun();
  EXPECT_TRUE(result.Seen().Status1.contains("3 of 3 files copied"));
  EXPECT_EQ(exit_state_, 0);
}

TEST_F(ProgressWindowRunTest, ThePasswordTheRunAsksForIsAnsweredInTheWindowsDialog) {
  WritePlainTask({src_}, [](TBackupTaskData& t) { t.Encrypt = true; });
  // The run in its own thread through the executor SvMain uses; the
  // answers come from the window thread meanwhile.
  bool asked = false;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal->objectName() == "PasswordDialog") {
      asked = true;
      modal->findChild<QLineEdit*>("edtPwd")->setText("correct horse");
      modal->findChild<TZkButton*>("OKBtn")->click();
    } else if (InResult(window_)) {
      window_.btnCancel->click();
    }
  });
  answer.start(50);
  int exit_state = -1;
  RunOffWindowThread([&] {
    TBackupForm form;
    TBackupRun run(form, ui_);
    result_ = run.DoBackupJob(0, iaPrompt, task_);
    exit_state = run.ExitState();
  });
  answer.stop();
  EXPECT_TRUE(asked);
  EXPECT_EQ(exit_state, 0);
  EXPECT_TRUE(Has(Log(), "(Encrypted)"));
  // What was written is not the plain source.
  const fs::path dest_dir = fs::path(dest_) / "Docs";
  bool plain_copy = false;
  for (const std::string& f : FilesBelow(dest_dir))
    if (ReadFile(dest_dir / f) == ReadFile(fs::path(src_) / "sub/big.bin")) plain_copy = true;
  EXPECT_FALSE(plain_copy);
}

// A task that writes one zip archive, started by hand, asks in the
// window's dialog before it replaces the archive of the last run.
TEST_F(ProgressWindowRunTest, AStartByHandAsksBeforeReplacingTheArchive) {
  WritePlainTask({src_}, [](TBackupTaskData& t) {
    t.DestMode = dmZipTask;
    t.ZipName = "Docs";
  });
  const fs::path archive = fs::path(dest_) / "Docs.zip";
  WriteFile(archive, "the archive of the last run");
  QString asked;
  std::string answer = "No";
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      if (auto* text = modal->findChild<QLabel*>("stInfo"); text && asked.isEmpty()) {
        asked = text->text();
        ClickModalButton(QString::fromStdString(answer));
      }
    } else if (InResult(window_)) {
      window_.btnCancel->click();
    }
  });
  watch.start(50);
  // No: nothing runs, the archive stays.
  EXPECT_EQ(StartDirectBackupInWindow(ui_, task_), brError);
  EXPECT_TRUE(asked.contains("Archive \"Docs.zip\" already exists.")) << asked.toStdString();
  EXPECT_EQ(ReadFile(archive), "the archive of the last run");
  EXPECT_FALSE(fs::exists(log_));
  // Yes: the run writes the new archive in its place.
  asked.clear();
  answer = "Yes";
  EXPECT_EQ(StartDirectBackupInWindow(ui_, task_), brOK);
  EXPECT_FALSE(asked.isEmpty());
  EXPECT_NE(ReadFile(archive), "the archive of the last run");
  EXPECT_TRUE(Has(Log(), "Status: OK"));
}

}  // namespace
}  // namespace sv::test
