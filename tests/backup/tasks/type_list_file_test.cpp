/*
 * Tests the type list file: the fixture is parsed into name, mode and types and turned into an
 * extension list, a written list is read back and its raw ini keys checked, the file's types
 * replace one side of an existing list, and a file without name or mode still loads. In these
 * tests mode 0 yields buInclude, and a missing mode yields buExclude.
 */
#include <gtest/gtest.h>

#include "backup/tasks/backup_form.h"
#include "backup/tasks/type_list_file.h"
#include "foundation/ini_file.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

TEST(TypeListFileTest, ReadsTheFixture) {
  const TTypeListFile f = ReadTypeListFile(test::DataPath("tasks/types.but").string());
  EXPECT_EQ(f.Name, "Office files");
  EXPECT_TRUE(f.HasMode);
  EXPECT_EQ(f.Mode, 0);
  EXPECT_EQ(f.Types, (std::vector<std::string>{"DOC", "XLS", "MY TYPE"}));
  const auto list = MakeTypeList(f, TBackupForm::DefaultPeriod());
  EXPECT_EQ(list->InclMode, buInclude);
  EXPECT_EQ(list->Include.Names(), (std::vector<std::string>{"DOC", "XLS", "MY TYPE"}));
  EXPECT_TRUE(list->Exclude.Empty());
}

TEST(TypeListFileTest, WriteAndReadBack) {
  test::TempDir dir;
  TExtensionList list(TBackupForm::DefaultPeriod(), sdmNormal);
  list.InclMode = buExclude;
  list.Exclude.Add("TMP");
  // The comma inside this type makes the writer quote it, giving TMP,"A,B" in the Exclude key, and
  // reading splits it back into two types.
  list.Exclude.Add("A,B");
  // Only the side chosen by InclMode is written, so this entry must not reach the file.
  list.Include.Add("NOT WRITTEN");
  WriteTypeListFile(dir / "x.but", "Junk", list);
  TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(dir / "x.but");
  EXPECT_EQ(ini.ReadString("Unicode", "Encoding", ""), "UTF-16LE");
  EXPECT_EQ(ini.ReadString("Unicode", "Program", ""), "Savrin");
  EXPECT_EQ(ini.ReadSection("Filter"), (std::vector<std::string>{"Name", "Mode", "Exclude"}));
  EXPECT_EQ(ini.ReadString("Filter", "Exclude", ""), "TMP,\"A,B\"");
  const TTypeListFile f = ReadTypeListFile(dir / "x.but");
  EXPECT_EQ(f.Name, "Junk");
  EXPECT_EQ(f.Types, (std::vector<std::string>{"TMP", "A,B"}));
}

TEST(TypeListFileTest, OverwriteKeepsTheOtherList) {
  TExtensionList list(TBackupForm::DefaultPeriod(), sdmNormal);
  list.InclMode = buExclude;
  list.Exclude.Add("OLD");
  list.Include.Add("KEEP");
  TTypeListFile f;
  f.HasMode = true;
  f.Mode = 0;
  f.Types = {"NEW"};
  // Only the side named by the file's mode is replaced and InclMode follows it, so OLD stays in
  // Exclude.
  OverwriteTypeList(f, list);
  EXPECT_EQ(list.InclMode, buInclude);
  EXPECT_EQ(list.Include.Names(), (std::vector<std::string>{"NEW"}));
  EXPECT_EQ(list.Exclude.Names(), (std::vector<std::string>{"OLD"}));
}

TEST(TypeListFileTest, FileWithoutNameOrMode) {
  test::TempDir dir;
  // There is no Name key, no Mode key and no Unicode section, only the types.
  test::WriteFile(dir / "n.but", "[Filter]\r\nExclude=BAK\r\n");
  const TTypeListFile f = ReadTypeListFile(dir / "n.but");
  EXPECT_TRUE(f.Name.empty());
  EXPECT_FALSE(f.HasMode);
  const auto list = MakeTypeList(f, TBackupForm::DefaultPeriod());
  EXPECT_EQ(list->InclMode, buExclude);
  EXPECT_EQ(list->Exclude.Names(), (std::vector<std::string>{"BAK"}));
}

}  // namespace
}  // namespace sv
