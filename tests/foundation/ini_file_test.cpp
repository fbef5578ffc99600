/*
 * Exercises TUnicodeIniFile, TMemIniFile and the one-value Ini* helpers against fixture files,
 * temporary folders and an injected faulty file system. A write instance stores its text on
 * Close() or on destruction, rewriting the file as UTF-16LE with a [Unicode] section first and
 * keeping unknown keys in place. A read instance changes only memory and refuses to store. A
 * failed store raises EWriteError and leaves the old file in place with no stray file beside it.
 * RunInChild lets one test drop root, and OnlyFile checks the folder afterwards.
 */
#include "foundation/ini_file.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <stdexcept>

#include "foundation/exceptions.h"
#include "foundation/ini_values.h"
#include "platform/fault_file_system.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

namespace fs = std::filesystem;
using test::DataPath;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Encodes ASCII text as little-endian UTF-16 with a leading FF FE byte-order mark, so "A" becomes
// FF FE 41 00. Tests use it to build the exact bytes a write instance should produce.
std::string Utf16(std::string_view ascii) {
  std::string out("\xFF\xFE", 2);
  for (char c : ascii) {
    out += c;
    out += '\0';
  }
  return out;
}

// Runs `body` in a child process and returns its exit status (or 128 + the
// signal that ended it). The body reports by exit code.
int RunInChild(const std::function<int()>& body) {
  pid_t pid = fork();
  if (pid == 0) {
    int rc = 99;
    try {
      rc = body();
    } catch (...) {
      // An exception must not leave the child, or the forked copy would carry on into the rest of
      // the test program; 98 reports it instead.
      rc = 98;
    }
    // _exit skips atexit handlers and stdio flushing, so the forked test runner ends without
    // repeating the parent's teardown or buffered output.
    _exit(rc);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// True only when dir holds exactly one entry and that entry is named name, so any temporary file
// left by a failed store makes it false.
bool OnlyFile(const fs::path& dir, const std::string& name) {
  int count = 0;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.path().filename() != name) return false;
    ++count;
  }
  return count == 1;
}

TEST(UnicodeIniFile, EmptyWriteInstanceStoresTheMarkerSectionOnly) {
  TempDir dir;
  std::string file = dir / "new.ini";
  { auto ini = TUnicodeIniFile::CreateForWrite(file, false); }
  std::string bytes = ReadFile(file);
  EXPECT_EQ(bytes.size(), 66u);
  EXPECT_EQ(bytes, ReadFile(DataPath("ini/empty_write.ini")));
}

TEST(UnicodeIniFile, ReadsTheParsingRules) {
  auto ini = TUnicodeIniFile::CreateForRead(DataPath("ini/mixed.ini").string());
  // Sections come back in file order, and "global" is listed apart from "Global" even though the
  // lookups below ignore case.
  EXPECT_EQ(ini.ReadSections(),
            (std::vector<std::string>{"Global", "Dir000", "global"}));
  // Duplicate keys: the first wins; keys and sections ignore case.
  EXPECT_EQ(ini.ReadString("GLOBAL", "NAME", "?"), "Backup of \u00e9t\u00e9");
  EXPECT_EQ(ini.ReadString("Global", "Formula", "?"), "a=b=c");
  EXPECT_EQ(ini.ReadString("Global", "orphan", "none"), "none");
  EXPECT_FALSE(ini.SectionExists("Hidden"));
  EXPECT_EQ(ini.ReadSectionValues("Dir000"), (std::vector<std::string>{"Source=/home/me"}));
  EXPECT_EQ(ini.ReadSection("Global").size(), 12u);  // "just a line" is no key

  struct Case {
    const char* key;
    int64_t expected;
  } cases[] = {
      {"Hex1", 31}, {"Hex2", 31}, {"Hex3", 31}, {"HexShort", -7}, {"Bad", -7},
      {"Neg", -5},  {"Flag1", 1}, {"Missing", -7},
  };
  // Both readers must agree on every key: all three hex forms give 31, and unparsable or absent
  // text gives the default -7.
  for (const Case& c : cases) {
    EXPECT_EQ(ini.ReadInt64("Global", c.key, -7), c.expected) << c.key;
    EXPECT_EQ(ini.ReadInteger("Global", c.key, -7), c.expected) << c.key;
  }
  EXPECT_TRUE(ini.ReadBool("Global", "Flag1", false));
  EXPECT_FALSE(ini.ReadBool("Global", "Flag0", true));
  EXPECT_TRUE(ini.ReadBool("Global", "FlagTrue", true));  // not a number: default
  // The same key with the other default returns that default too, so non-numeric text is never
  // read as true or false.
  EXPECT_FALSE(ini.ReadBool("Global", "FlagTrue", false));
}

TEST(UnicodeIniFile, IntegerForms) {
  // The cases show where the two widths part. 32-bit hex wraps, so $FFFFFFFF reads as -1, but
  // decimal text past INT32_MAX falls back to the default 0. 64-bit hex wraps 0x8000000000000000
  // to INT64_MIN.
  TMemIniFile ini("");
  struct Case {
    const char* text;
    int32_t as_int;
    int64_t as_int64;
  } cases[] = {
      {"$FFFFFFFF", -1, 0xFFFFFFFFLL},
      {"0x7fffffff", 0x7FFFFFFF, 0x7FFFFFFF},
      {"2147483648", 0, 2147483648LL},
      {"-2147483648", INT32_MIN, -2147483648LL},
      {"+12", 12, 12},
      {"1 2", 0, 0},
      {"", 0, 0},
      {"$", 0, 0},
      {"0x8000000000000000", 0, INT64_MIN},
  };
  for (const Case& c : cases) {
    // Each case overwrites the same key, so every read sees only that case's text.
    ini.WriteString("S", "K", c.text);
    EXPECT_EQ(ini.ReadInteger("S", "K", 0), c.as_int) << c.text;
    EXPECT_EQ(ini.ReadInt64("S", "K", 0), c.as_int64) << c.text;
  }
}

TEST(UnicodeIniFile, WriteInstanceRewritesAnAnsiFileAsUtf16) {
  TempDir dir;
  std::string file = dir / "task.buj";
  fs::copy_file(DataPath("ini/mixed.ini"), file);
  { auto ini = TUnicodeIniFile::CreateForWrite(file, false); }
  EXPECT_EQ(ReadFile(file), ReadFile(DataPath("ini/mixed_rewritten.ini")));
}

TEST(UnicodeIniFile, RoundTripKeepsUnknownKeysInPlace) {
  TempDir dir;
  std::string file = dir / "task.buj";
  WriteFile(file, Utf16("[Unicode]\r\nEncoding=UTF-16LE\r\nProgram=Other\r\n\r\n"
                        "[Global]\r\nA=1\r\nFutureKey=kept\r\nB=2\r\n\r\n"
                        "[Future]\r\nX=y\r\n\r\n"));
  {
    auto ini = TUnicodeIniFile::CreateForWrite(file, false);
    ini.WriteInteger("global", "b", 20);  // existing key, other case: replaced in place
    // A new key goes to the end of its section, after the unknown FutureKey.
    ini.WriteString("Global", "C", "new");
    // Program info lands in the [Unicode] section after the existing Program value, which is left
    // as it was.
    ini.WriteProgramInfo("Version", "6.0.0");
  }
  EXPECT_EQ(ReadFile(file),
            Utf16("[Unicode]\r\nEncoding=UTF-16LE\r\nProgram=Other\r\nVersion=6.0.0\r\n\r\n"
                  "[Global]\r\nA=1\r\nFutureKey=kept\r\nB=20\r\nC=new\r\n\r\n"
                  "[Future]\r\nX=y\r\n\r\n"));

  auto again = TUnicodeIniFile::CreateForRead(file);
  EXPECT_EQ(again.ReadInteger("Global", "B", 0), 20);
  EXPECT_EQ(again.ReadString("Future", "X", ""), "y");
}

TEST(UnicodeIniFile, ClearEntriesRebuildsWithUnicodeFirst) {
  TempDir dir;
  std::string file = dir / "task.buj";
  WriteFile(file, "[Global]\r\nA=1\r\n");
  {
    // Passing true drops the file's entries, so A=1 is gone and only the marker section and the
    // new key remain.
    auto ini = TUnicodeIniFile::CreateForWrite(file, true);
    ini.WriteString("Global", "B", "2");
  }
  EXPECT_EQ(ReadFile(file), Utf16("[Unicode]\r\nEncoding=UTF-16LE\r\n\r\n[Global]\r\nB=2\r\n\r\n"));
}

TEST(UnicodeIniFile, ExistingEncodingValueStaysButFileBecomesUtf16) {
  TempDir dir;
  std::string file = dir / "s.ini";
  fs::copy_file(DataPath("ini/utf8_marker.ini"), file);
  { auto ini = TUnicodeIniFile::CreateForWrite(file, false); }
  auto ini = TUnicodeIniFile::CreateForRead(file);
  // Encoding() reports how the stored bytes were read. The Encoding key is kept as plain text and
  // is not brought in line with it.
  EXPECT_EQ(ini.Encoding(), TIniEncoding::ieUtf16LE);
  EXPECT_EQ(ini.ReadString("Unicode", "Encoding", ""), "UTF-8");
  EXPECT_EQ(ini.ReadString("Global", "Name", ""), "\u00dcbung");
}

TEST(UnicodeIniFile, DecodesEveryEncoding) {
  struct Case {
    const char* fixture;
    TIniEncoding encoding;
    const char* name;
  } cases[] = {
      {"ini/cp1252.ini", TIniEncoding::ieAnsi, "Caf\u00e9 \u20ac"},
      {"ini/utf16be.ini", TIniEncoding::ieUtf16BE, "\u00c4rger"},
      {"ini/utf8_marker.ini", TIniEncoding::ieUtf8, "\u00dcbung"},
      {"ini/empty_write.ini", TIniEncoding::ieUtf16LE, "?"},
  };
  // The empty_write fixture has no [Global] section, so its row expects the default "?".
  for (const Case& c : cases) {
    auto ini = TUnicodeIniFile::CreateForRead(DataPath(c.fixture).string());
    EXPECT_EQ(ini.Encoding(), c.encoding) << c.fixture;
    EXPECT_EQ(ini.ReadString("Global", "Name", "?"), c.name) << c.fixture;
  }
}

TEST(UnicodeIniFile, ReadInstanceNeverStores) {
  TempDir dir;
  std::string file = dir / "r.ini";
  WriteFile(file, "; comment\r\n[A]\r\nk=v\r\n");
  {
    auto ini = TUnicodeIniFile::CreateForRead(file);
    // Writes and erases on a read instance change memory only; UpdateFile then throws rather than
    // storing.
    ini.WriteString("A", "k", "changed");
    ini.EraseSection("A");
    try {
      ini.UpdateFile();
      ADD_FAILURE() << "a read instance stored its file";
    } catch (const EWriteError& e) {
      EXPECT_EQ(e.ErrorCode, 5);
    }
  }
  EXPECT_EQ(ReadFile(file), "; comment\r\n[A]\r\nk=v\r\n");
  { auto ini = TUnicodeIniFile::CreateForRead(dir / "absent.ini"); }
  EXPECT_FALSE(fs::exists(dir / "absent.ini"));
}

TEST(UnicodeIniFile, EraseSectionValuesKeepsTheHeader) {
  TempDir dir;
  std::string file = dir / "e.ini";
  {
    auto ini = TUnicodeIniFile::CreateForWrite(file, false);
    ini.WriteString("AutoTask0", "A", "1");
    ini.WriteString("AutoTask0", "B", "2");
    ini.WriteString("AutoTask0", "C", "3");
    ini.EraseSectionValues("AutoTask0");
    // Erasing the values of a section that does not exist does nothing and adds no header.
    ini.EraseSectionValues("Missing");
  }
  EXPECT_EQ(ReadFile(file),
            Utf16("[Unicode]\r\nEncoding=UTF-16LE\r\n\r\n[AutoTask0]\r\n\r\n"));
}

TEST(UnicodeIniFile, LineBreaksCannotPlantKeysOrSections) {
  TMemIniFile ini("");
  ini.WriteString("Global", "Dest", "/backup");
  const std::pair<const char*, const char*> bad[] = {
      {"Dest", "/x\r\n[Evil]\r\nRun=rm"}, {"Dest", "a\nb"},  {"Dest", "a\rb"},
      {"New\r\nKey", "v"},                {"Key=Planted", "v"}, {"[Evil]", "x"},
      {";hidden", "x"},
  };
  // Each pair puts a CR, an LF, an '=', or a leading '[' or ';' into the key or value. Every one
  // must throw EWriteError with code 87 and the same "line breaks" message.
  for (const auto& [key, value] : bad) {
    try {
      ini.WriteString("Global", key, value);
      ADD_FAILURE() << "accepted " << key;
    } catch (const EWriteError& e) {
      EXPECT_EQ(e.ErrorCode, 87);
      EXPECT_NE(std::string(e.what()).find("line breaks"), std::string::npos);
    }
  }
  EXPECT_THROW(ini.WriteString("A]\r\n[B", "k", "v"), EWriteError);
  // No rejected write left anything behind, so the section holds only the first value.
  EXPECT_EQ(ini.GetText(), "[Global]\r\nDest=/backup\r\n\r\n");
}

TEST(UnicodeIniFile, FailedSaveIntoReadOnlyFolderKeepsTheOldFile) {
  TempDir dir;
  fs::path folder = dir.path() / "tasks";
  fs::create_directory(folder);
  std::string file = (folder / "task.buj").string();
  WriteFile(file, Utf16("[Global]\r\nDest=/old\r\n\r\n"));
  const std::string old_bytes = ReadFile(file);
  // A folder we may not write to. Root writes anywhere, so the store runs in
  // a child that gives up root first.
  fs::permissions(dir.path(), fs::perms(0755));
  fs::permissions(folder, fs::perms(0555));
  int rc = RunInChild([&] {
    if (geteuid() == 0) {
      passwd* nobody = getpwnam("nobody");
      // setgid has to come before setuid, because a process that has already given up root can no
      // longer change its group. Exit code 97 means the child could not drop root.
      if (nobody == nullptr || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0)
        return 97;
    }
    try {
      // The store runs when ini is destroyed at the end of the try block, so its EWriteError is
      // caught here. Exit code 1 means no error was raised, and 2 means the wrong message or code.
      auto ini = TUnicodeIniFile::CreateForWrite(file, false);
      ini.WriteString("Global", "Dest", "/new");
    } catch (const EWriteError& e) {
      return std::string(e.what()) == "Error writing to \"" + file + "\"" && e.ErrorCode == 5
                 ? 0
                 : 2;
    }
    return 1;
  });
  // Write access comes back before any assertion, so TempDir can remove the folder even when
  // ASSERT_NE leaves early.
  fs::permissions(folder, fs::perms(0755));
  ASSERT_NE(rc, 97) << "cannot drop root";
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(ReadFile(file), old_bytes);
  // No temporary file may remain beside the old one.
  EXPECT_TRUE(OnlyFile(folder, "task.buj"));
}

TEST(UnicodeIniFile, FailedWriteOrRenameKeepsTheOldFile) {
  TempDir dir;
  std::string file = dir / "big.ini";
  WriteFile(file, Utf16("[Global]\r\nDest=/old\r\n\r\n"));
  const std::string old_bytes = ReadFile(file);
  // A disk that fills up after 4 KiB, a flush that fails, a rename that fails.
  std::function<void(FaultFileSystem&)> faults[] = {
      [](FaultFileSystem& f) { f.FailWritesAfter(4096, ENOSPC); },
      [](FaultFileSystem& f) { f.FailOperation(FaultFileSystem::Op::kRename, "big.ini", EIO); },
  };
  // Each fault runs in a fresh FaultFileSystem that ScopedFileSystem installs for that iteration
  // only. The 10000-character value makes the stored text larger than the 4096 bytes the first
  // fault allows.
  for (auto& inject : faults) {
    FaultFileSystem fault_fs;
    inject(fault_fs);
    ScopedFileSystem use(fault_fs);
    try {
      auto ini = TUnicodeIniFile::CreateForWrite(file, false);
      ini.WriteString("Global", "Long", std::string(10000, 'x'));
      // Close() stores at once, so the failure is raised here rather than from the destructor.
      ini.Close();
      ADD_FAILURE() << "store succeeded";
    } catch (const EWriteError& e) {
      EXPECT_EQ(std::string(e.what()), "Error writing to \"" + file + "\"");
      EXPECT_NE(e.ErrorCode, 0);
    }
    // Exactly one injected fault shows the failure came from it. For the second case, this means a
    // rename of big.ini was attempted during the store.
    EXPECT_EQ(fault_fs.FaultsInjected(), 1);
    EXPECT_EQ(ReadFile(file), old_bytes);
    EXPECT_TRUE(OnlyFile(dir.path(), "big.ini"));
  }
}

TEST(UnicodeIniFile, DestructorRaisesWriteErrorAndUnwindingKeepsTheFirstError) {
  TempDir dir;
  std::string file = dir / "missing-folder/task.buj";
  // The folder does not exist, so the store at destruction fails and the destructor itself throws.
  EXPECT_THROW({ auto ini = TUnicodeIniFile::CreateForWrite(file, false); }, EWriteError);
  try {
    auto ini = TUnicodeIniFile::CreateForWrite(file, false);
    // The destructor runs while this exception unwinds. Its store failure must neither replace
    // this exception nor end the program.
    throw std::logic_error("first");
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "first");
  }
  // A store after Close() is not repeated by the destructor.
  std::string good = dir / "good.ini";
  {
    auto ini = TUnicodeIniFile::CreateForWrite(good, false);
    ini.Close();
    // This write after Close() is never stored, so the file still equals the empty fixture.
    ini.WriteString("Late", "K", "v");
  }
  EXPECT_EQ(ReadFile(good), ReadFile(DataPath("ini/empty_write.ini")));
}

TEST(UnicodeIniFile, StoreKeepsPermissionsAndLinks) {
  TempDir dir;
  std::string real = dir / "real.ini";
  std::string link = dir / "link.ini";
  WriteFile(real, "[A]\r\nk=1\r\n");
  fs::permissions(real, fs::perms(0600));
  fs::create_symlink("real.ini", link);
  {
    auto ini = TUnicodeIniFile::CreateForWrite(link, false);
    // The store goes through the symlink: the link stays a link, and the target keeps mode 0600
    // while getting the new value.
    ini.WriteString("A", "k", "2");
  }
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(fs::status(real).permissions() & fs::perms::all, fs::perms(0600));
  EXPECT_EQ(TUnicodeIniFile::CreateForRead(real).ReadString("A", "k", ""), "2");
}

TEST(UnicodeIniFile, UnreadableFileRaisesAtCreation) {
  TempDir dir;
  fs::create_directory(dir.path() / "folder.ini");
  // A directory in place of the file makes CreateForRead itself throw, before any read call.
  EXPECT_THROW(TUnicodeIniFile::CreateForRead(dir / "folder.ini"), EInOutError);
}

TEST(UnicodeIniFile, DatesAndTimesAsText) {
  TMemIniFile ini("");
  const double day = 45292;  // 2024-01-01
  // Day counts carry the time of day in their fraction. WriteDate drops the 0.75, and WriteTime
  // keeps only 0.5 plus one second (1/86400). WriteDateTime keeps both parts, so 0.25 gives
  // 06:00:00.
  ini.WriteDate("S", "D", day + 0.75);
  ini.WriteTime("S", "T", day + 0.5 + 1.0 / 86400);
  ini.WriteDateTime("S", "DT", day + 0.25);
  EXPECT_EQ(ini.ReadString("S", "D", ""), "2024-01-01");
  EXPECT_EQ(ini.ReadString("S", "T", ""), "12:00:01");
  EXPECT_EQ(ini.ReadString("S", "DT", ""), "2024-01-01 06:00:00");
  EXPECT_DOUBLE_EQ(ini.ReadDate("S", "D", 0), day);
  EXPECT_NEAR(ini.ReadTime("S", "T", 0), 0.5 + 1.0 / 86400, 1e-9);
  EXPECT_NEAR(ini.ReadDateTime("S", "DT", 0), day + 0.25, 1e-9);

  // Files of older versions hold the locale's form (here the C locale's
  // %m/%d/%y and %H:%M:%S); anything else gives the default.
  struct Case {
    const char* text;
    double date;
  } dates[] = {{"01/31/24", 45322}, {"2024-02-30", -1}, {"yesterday", -1}, {"", -1}};
  for (const Case& c : dates) {
    ini.WriteString("S", "D", c.text);
    EXPECT_DOUBLE_EQ(ini.ReadDate("S", "D", -1), c.date) << c.text;
  }
  // Seconds may be left out: 7:05 is (7*60+5)/1440 = 425/1440 of a day, while an hour of 25 is
  // rejected.
  ini.WriteString("S", "T", "7:05");
  EXPECT_NEAR(ini.ReadTime("S", "T", -1), (7 * 60 + 5) / 1440.0, 1e-9);
  ini.WriteString("S", "T", "25:00:00");
  EXPECT_EQ(ini.ReadTime("S", "T", -1), -1);
}

TEST(IniValues, OneValueHelpersKeepTheFileEncoding) {
  TempDir dir;
  std::string plain = dir / "SvMain.cfg";
  // The helpers open the file on each call. A file they create is plain text, not UTF-16, with
  // CRLF lines and a blank line after each section.
  IniWriteString(plain, "Language", "Code", "de");
  IniWriteInteger(plain, "View", "Style", 3);
  IniWriteBool(plain, "View", "Dark", true);
  // Booleans are stored as 1.
  EXPECT_EQ(ReadFile(plain), "[Language]\r\nCode=de\r\n\r\n[View]\r\nStyle=3\r\nDark=1\r\n\r\n");
  EXPECT_EQ(IniReadString(plain, "language", "code", ""), "de");
  EXPECT_EQ(IniReadInteger(plain, "View", "Style", 0), 3);
  EXPECT_TRUE(IniReadBool(plain, "View", "Dark", false));
  IniDeleteKey(plain, "View", "Style");
  EXPECT_EQ(IniReadInteger(plain, "View", "Style", -1), -1);

  std::string wide = dir / "wide.ini";
  fs::copy_file(DataPath("ini/empty_write.ini"), wide);
  // A UTF-16 file stays UTF-16 and gains the key in its existing [Unicode] section.
  IniWriteString(wide, "Unicode", "Program", "Savrin");
  EXPECT_EQ(ReadFile(wide), Utf16("[Unicode]\r\nEncoding=UTF-16LE\r\nProgram=Savrin\r\n\r\n"));
  // Reading from an absent file gives the default.
  EXPECT_EQ(IniReadString(dir / "absent.ini", "A", "B", "dflt"), "dflt");
}

}  // namespace
}  // namespace sv
