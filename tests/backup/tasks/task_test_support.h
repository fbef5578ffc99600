// Helpers of the task tests: prompts that record what they were asked, and
// the raw text of a task file.
#pragma once

#include <string>
#include <vector>

#include "backup/tasks/task_prompts.h"
#include "foundation/ini_file.h"

namespace sv::test {

class RecordingPrompts : public TTaskPrompts {
 public:
  void ShowError(const std::string& message) override { Errors.push_back(message); }
  bool Confirm(const std::string& question) override {
    Questions.push_back(question);
    return Answer;
  }
  bool ConfirmError(const std::string& message) override {
    Errors.push_back(message);
    return Answer;
  }
  std::vector<std::string> Errors;
  std::vector<std::string> Questions;
  bool Answer = false;
};

// The keys of a section in file order.
inline std::vector<std::string> SectionKeys(const std::string& file, const std::string& section) {
  TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(file);
  return ini.ReadSection(section);
}

inline std::string ReadValue(const std::string& file, const std::string& section,
                             const std::string& key) {
  TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(file);
  return ini.ReadString(section, key, "<missing>");
}

}  // namespace sv::test
