// The question before a changed task is left: what each answer does, and
// that a save that does not happen never lets the window go.
#include "backup/tasks/query_save_task.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "tests/backup/tasks/task_test_support.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

class QuerySaveTaskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(tmp_.path() / "src");
    std::filesystem::create_directories(tmp_.path() / "dest");
    form_.SetPrompts(&prompts_);
    form_.NewEmptyTask();
    TTimePeriod p;
    auto e = std::make_unique<TExtensionList>(p, sdmNormal);
    e->VPath = e->SPath = tmp_ / "src";
    e->IsAvailable = true;
    form_.AddDir(std::move(e));
    form_.Task.Destination = tmp_ / "dest";
    form_.SetEditStatus(esChanged);
  }
  int Query(TSaveAnswer answer, const std::string& name = std::string()) {
    return QuerySaveTask(
        form_,
        [&](const std::string& q) {
          questions_.push_back(q);
          return answer;
        },
        [&] { return name; });
  }
  test::TempDir tmp_;
  test::RecordingPrompts prompts_;
  TBackupForm form_;
  std::vector<std::string> questions_;
};

TEST_F(QuerySaveTaskTest, Answers) {
  EXPECT_EQ(Query(saCancel), 2);
  EXPECT_EQ(questions_.back(), "Save new backup task?");
  EXPECT_EQ(Query(saNo), 1);
  // A new task whose name dialog is cancelled stays open.
  EXPECT_EQ(Query(saYes, ""), 2);
  EXPECT_EQ(form_.EditStatus, esChanged);
  const std::string file = tmp_ / "task one.buj";
  EXPECT_EQ(Query(saYes, file), 0);
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(form_.ActTaskName, file);
  EXPECT_EQ(form_.EditStatus, esSaved);
  EXPECT_EQ(Query(saYes), 0);  // nothing changed: no question
  form_.SetEditStatus(esChanged);
  EXPECT_EQ(Query(saNo), 0);
  EXPECT_EQ(questions_.back(), "Save changed task to \"task one.buj\"?");
  EXPECT_EQ(form_.EditStatus, esSaved);
}

TEST_F(QuerySaveTaskTest, FailedSaveKeepsTheWindow) {
  const std::string file = tmp_ / "task.buj";
  ASSERT_EQ(Query(saYes, file), 0);
  // The task's file can no longer be written (its folder became a file).
  test::WriteFile(tmp_.path() / "blocked", "x");
  form_.ActTaskName = tmp_ / "blocked/task.buj";
  form_.SetEditStatus(esChanged);
  EXPECT_EQ(Query(saYes), 2);
  EXPECT_EQ(form_.EditStatus, esChanged);
  EXPECT_FALSE(prompts_.Errors.empty());
  // Without a source folder the checks refuse, and the window stays.
  form_.ActTaskName = file;
  form_.ClearDirList();
  EXPECT_EQ(Query(saYes), 2);
  EXPECT_EQ(form_.EditStatus, esChanged);
}

// Every state and answer: the result, whether the question came, the status
// afterwards and whether the file was written.
TEST_F(QuerySaveTaskTest, Table) {
  const std::string file = tmp_ / "table.buj";
  const struct {
    TEditStatus status;
    bool named;
    TSaveAnswer answer;
    std::string name;  // of the name dialog of a new task
    bool sources;      // the checks pass
    int result;
    bool asked;
    TEditStatus after;
    bool written;
  } cases[] = {
      {esNew, false, saYes, "", true, 0, false, esNew, false},
      {esSaved, true, saYes, "", true, 0, false, esSaved, false},
      {esChanged, true, saCancel, "", true, 2, true, esChanged, false},
      {esChanged, false, saCancel, "", true, 2, true, esChanged, false},
      {esChanged, true, saNo, "", true, 0, true, esSaved, false},
      {esChanged, false, saNo, "", true, 1, true, esChanged, false},
      {esChanged, true, saYes, "", true, 0, true, esSaved, true},
      {esChanged, true, saYes, "", false, 2, true, esChanged, false},
      {esChanged, false, saYes, "", true, 2, true, esChanged, false},
      {esChanged, false, saYes, "table.buj", true, 0, true, esSaved, true},
  };
  int n = 0;
  for (const auto& c : cases) {
    std::filesystem::remove(file);
    SetUp();
    if (!c.sources) form_.ClearDirList();
    form_.ActTaskName = c.named ? file : std::string();
    form_.SetEditStatus(c.status);
    questions_.clear();
    const int r = Query(c.answer, c.name.empty() ? std::string() : tmp_ / c.name);
    EXPECT_EQ(r, c.result) << "case " << n;
    EXPECT_EQ(!questions_.empty(), c.asked) << "case " << n;
    EXPECT_EQ(form_.EditStatus, c.after) << "case " << n;
    EXPECT_EQ(std::filesystem::exists(file), c.written) << "case " << n;
    ++n;
  }
}

}  // namespace
}  // namespace sv
