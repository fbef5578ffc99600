/*
 * Implements the shared test helpers: a self-removing temporary folder, whole-file reads and
 * writes, the fixture path, and shell commands run through popen with their output captured. Read,
 * write and popen failures add a gtest failure and return an empty or partial result, while
 * TempDir's constructor throws when it cannot make its folder.
 */
#include "tests/support/test_support.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace sv::test {

TempDir::TempDir() {
  // mkdtemp replaces the XXXXXX in place, so the buffer must be writable, and the folder is
  // created with mode 0700.
  std::string templ = (std::filesystem::temp_directory_path() / "svtest-XXXXXX").string();
  if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
  path_ = templ;
}

// Owner bits are added back so remove_all can enter and empty folders a test made read-only.
// Symlinks are skipped so their targets are not touched, and every error lands in ec, so the
// destructor does not throw.
TempDir::~TempDir() {
  std::error_code ec;
  // Restore owner write and search bits so that read-only fixtures go too.
  for (auto it = std::filesystem::recursive_directory_iterator(
           path_, std::filesystem::directory_options::skip_permission_denied, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_symlink(ec))
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ec);
  }
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::operator/(std::string_view relative) const {
  return (path_ / relative).string();
}

void WriteFile(const std::filesystem::path& file, std::string_view bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) ADD_FAILURE() << "cannot write " << file;
}

int PdfPageCount(const std::filesystem::path& file) {
  const std::string pdf = ReadFile(file);
  int pages = 0;
  // Searching from pos + 1 sees each occurrence once. A match that is really "/Type /Pages" (12
  // characters) is the page tree, not a page, and is not counted.
  for (size_t pos = pdf.find("/Type /Page"); pos != std::string::npos;
       pos = pdf.find("/Type /Page", pos + 1))
    if (pdf.compare(pos, 12, "/Type /Pages") != 0) ++pages;
  return pages;
}

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "cannot read " << file;
    return {};
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::filesystem::path DataPath(std::string_view relative) {
  const char* root = std::getenv("SV_TEST_DATA");
  // Without SV_TEST_DATA, the relative "tests/data" is resolved against the working directory.
  std::filesystem::path base = root ? root : "tests/data";
  return base / relative;
}

std::string CommandOutput(const std::string& command, int* exit_code) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) {
    ADD_FAILURE() << "cannot run " << command;
    if (exit_code) *exit_code = -1;
    return out;
  }
  char buffer[4096];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  const int status = ::pclose(pipe);
  // A command ended by a signal reports -1, as a command that could not start does.
  if (exit_code) *exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

std::string ShellQuote(std::string_view text) {
  std::string q = "'";
  // Each ' becomes '\'' (close the quote, an escaped quote, reopen), so it's turns into 'it'\''s'.
  for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string MountPointOf(const std::string& path) {
  std::string m = CommandOutput("stat -c %m " + ShellQuote(path));
  while (!m.empty() && (m.back() == '\n' || m.back() == '\r')) m.pop_back();
  return m;
}

}  // namespace sv::test
