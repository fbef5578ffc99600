#include "ui/image_loader.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <QPainter>
#include <QImage>
#include <gtest/gtest.h>

#include "engine/zip_writer.h"
#include "foundation/stream.h"
#include "tests/support/test_support.h"
#include "ui/svg_image_list.h"

namespace sv {
namespace {

// A square SVG image filled with one colour, so a test can tell images apart
// by rendering them.
std::string Svg(const char* colour) {
  return std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\">"
                     "<rect width=\"16\" height=\"16\" fill=\"") +
         colour + "\"/></svg>";
}

void WriteArchive(const std::string& file, const std::map<std::string, std::string>& entries) {
  TZipWrite zip(file, 0, 0, "", "");
  for (const auto& [name, text] : entries)
    zip.AddStream(std::make_unique<TMemoryStream>(std::vector<uint8_t>(text.begin(), text.end())),
                  name, true);
  zip.WriteDirectory();
}

QRgb Colour(const QIcon& icon) {
  if (icon.isNull()) return 0;
  return icon.pixmap(16, 16).toImage().pixel(8, 8) & 0xFFFFFF;
}

// A program folder with images/ holding the archives of the groups.
class ImageLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir.path() / "images");
    WriteArchive(dir / "images/default-plain.zip", {{"ok.svg", Svg("#00ff00")}});
    WriteArchive(dir / "images/dialogs-plain.zip",
                 {{"ok.svg", Svg("#0000ff")}, {"cancel.svg", Svg("#ff0000")}});
    WriteArchive(dir / "images/dialogs-plain-dark.zip", {{"ok.svg", Svg("#ffff00")}});
  }
  std::string ProgramDir() const { return dir.path().string() + "/"; }

  test::TempDir dir;
};

TEST_F(ImageLoaderTest, LooksIconsUpByNameAndKeepsBuiltInImagesOtherwise) {
  const struct {
    const char* args;  // design option or ""
    bool dark;
    const char* group;
    QRgb ok, cancel, help;  // expected colours, 0 = no image
  } cases[] = {
      // plain: entries replace, a missing entry keeps the built-in image
      {"/design:plain", false, "dialogs", 0x0000ff, 0xff0000, 0x808080},
      {"/design:plain", false, "DIALOGS", 0x0000ff, 0xff0000, 0x808080},  // ignoring case
      {"/design:plain", false, "", 0x00ff00, 0x808080, 0x808080},         // "" is "default"
      // the dark set where it exists; its missing entries keep the built-in image
      {"/design:plain", true, "dialogs", 0xffff00, 0x808080, 0x808080},
      // a group without archive, and the style "none": all built in
      {"/design:plain", false, "status", 0x808080, 0x808080, 0x808080},
      {"/design:none", false, "dialogs", 0x808080, 0x808080, 0x808080},
      {"", false, "dialogs", 0x808080, 0x808080, 0x808080},
  };
  for (const auto& c : cases) {
    TImageLoader loader(ProgramDir());
    std::vector<std::string> args;
    if (*c.args) args.push_back(c.args);
    loader.LoadIconArchives("images", {"dialogs", "status"}, args, "", c.dark);
    TSvgImageList list;
    for (const char* name : {"ok", "cancel", "help"})
      list.Add(name, QByteArray::fromStdString(Svg("#808080")));
    loader.LoadGroupIcons(c.group, {&list});
    EXPECT_EQ(Colour(list.Icon(0)), c.ok) << c.args << " " << c.group << " dark " << c.dark;
    EXPECT_EQ(Colour(list.Icon(1)), c.cancel) << c.args << " " << c.group << " dark " << c.dark;
    EXPECT_EQ(Colour(list.Icon(2)), c.help) << c.args << " " << c.group << " dark " << c.dark;
  }
}

TEST_F(ImageLoaderTest, ArchiveNamesAndGroupsGivenTwice) {
  TImageLoader loader(ProgramDir());
  loader.LoadIconArchives("images", {"dialogs", "dialogs"}, {"-design:p"}, "", false);
  EXPECT_EQ(loader.GetIconArchiveName("dialogs"), ProgramDir() + "images/dialogs-plain.zip");
  EXPECT_EQ(loader.GetIconArchiveName("dialogs", true), ProgramDir() + "images/dialogs-plain-dark.zip");
  // default, dialogs, dialogs: the first dialogs item answers.
  ASSERT_EQ(loader.IconArchives().Count(), 3u);
  EXPECT_EQ(loader.IconArchives().GetZipFile("Dialogs"), &loader.IconArchives().Item(1));
  EXPECT_EQ(loader.IconArchives().GetZipFile("status"), nullptr);
}

TEST_F(ImageLoaderTest, AnArchiveThatIsNoZipLeavesTheGroupWithoutIcons) {
  test::WriteFile(dir.path() / "images/status-plain.zip", "this is not a zip archive");
  TZipImageCollection archives;
  const TZipImages* item = archives.AddZipImages("status", dir / "images/status-plain.zip");
  ASSERT_NE(item, nullptr);
  EXPECT_FALSE(item->Loaded);
  EXPECT_FALSE(item->Error.empty());
  EXPECT_EQ(archives.GetZipFile("status"), nullptr);
  EXPECT_EQ(archives.AddZipImages("status", dir / "images/missing.zip"), nullptr);
  EXPECT_EQ(archives.Count(), 1u);
}

TEST_F(ImageLoaderTest, StyleFromCommandLineThenConfigurationFiles) {
  const std::string cfg = dir / "settings/SvMain.cfg";
  const std::string beside = dir / "SvMain.cfg";
  const struct {
    std::vector<std::string> args;
    const char* cfg_text;     // nullptr: no file in the settings folder
    const char* beside_text;  // nullptr: none beside the program
    int style, source;
  } cases[] = {
      {{"/design:p"}, "[Config]\nIconStyle=0\n", nullptr, 1, 2},
      {{"/des:x"}, "[Config]\nIconStyle=1\n", nullptr, 0, 2},
      {{"/design:none", "-design:pl"}, nullptr, nullptr, 1, 2},  // the last option wins
      {{"/design"}, "[Config]\nIconStyle=1\n", nullptr, 1, 1},   // no ":": no option
      {{"/home/x/design:plain"}, nullptr, nullptr, 0, 1},        // a path, not an option
      {{}, nullptr, nullptr, 0, 1},                               // no file anywhere
      {{}, "[Config]\nLangID=de\n", nullptr, 0, 0},               // file without the key
      {{}, "[Config]\nIconStyle=7\n", nullptr, 0, 1},             // unknown value: none
      {{}, nullptr, "[Config]\nIconStyle=1\n", 1, 1},             // the program folder's file
  };
  for (const auto& c : cases) {
    std::filesystem::remove(cfg);
    std::filesystem::remove(beside);
    if (c.cfg_text) test::WriteFile(cfg, c.cfg_text);
    if (c.beside_text) test::WriteFile(beside, c.beside_text);
    const TIconStyleChoice choice = ReadIconStyle(c.args, cfg, ProgramDir());
    EXPECT_EQ(choice.Style, c.style) << (c.args.empty() ? "" : c.args[0]);
    EXPECT_EQ(choice.Source, c.source) << (c.args.empty() ? "" : c.args[0]);
  }
}

// The archives the build makes from the icon theme: every name of the map in
// both sets, each a valid SVG image.
TEST(ShippedIconArchivesTest, HoldEveryIconOfTheMapInBothSets) {
  const char* icon_dir = std::getenv("SV_ICON_DIR");
  if (!icon_dir || !std::filesystem::exists(std::string(icon_dir) + "/default-plain.zip"))
    GTEST_SKIP() << "no icon archives built (icon theme not installed)";
  std::map<std::string, std::set<std::string>> names;
  std::ifstream map(test::DataPath("../../ui/icons/icon_map.txt"));
  std::string line;
  while (std::getline(map, line)) {
    std::istringstream fields(line);
    std::string group, name;
    if (line.empty() || line[0] == '#' || !(fields >> group >> name)) continue;
    names[group].insert(name);
  }
  ASSERT_EQ(names.size(), 3u);
  EXPECT_TRUE(std::filesystem::exists(std::string(icon_dir) + "/adwaita-COPYING"));
  for (const auto& [group, icons] : names) {
    for (const char* set : {"-plain.zip", "-plain-dark.zip"}) {
      TZipImageCollection archives;
      const TZipImages* zip = archives.AddZipImages(group, std::string(icon_dir) + "/" + group + set);
      ASSERT_NE(zip, nullptr) << group << set;
      ASSERT_TRUE(zip->Loaded) << zip->Error;
      EXPECT_EQ(zip->Entries.size(), icons.size()) << group << set;
      for (const std::string& name : icons) {
        std::string svg;
        ASSERT_TRUE(zip->Find(name + ".svg", svg)) << group << set << " " << name;
        EXPECT_FALSE(IconFromSvg(QByteArray::fromStdString(svg)).isNull()) << name;
      }
    }
  }
}

}  // namespace
}  // namespace sv
