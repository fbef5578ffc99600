// Build-time tool: builds the suite's icon archives from an icon theme.
//
//   sv_make_icon_archives <icon map> <theme's scalable folder> <output folder>
//
// Reads the icon map (see icon_map.txt), recolours each symbolic SVG for the
// light and the dark set and writes "<group>-plain.zip" and
// "<group>-plain-dark.zip" with one "<icon name>.svg" entry per line through
// the engine's zip writer, so the archives are exactly what the program's
// reader expects. Exits 1 with a message on a malformed line, a missing
// source file or a failed write.
#include <cstdio>
#include <exception>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/zip_writer.h"
#include "foundation/stream.h"
#include "foundation/string_utils.h"

namespace {

// The theme's own foreground greys; every one becomes the set's glyph colour.
const char* const kThemeGreys[] = {"#2e3436", "#2e3434", "#474747", "#222222",
                                   "rgb(18.039216%,20.392157%,20.392157%)",
                                   "rgb(18.039216%,20.392157%,21.176471%)"};
const char* const kLightGlyph = "#2e3436";
const char* const kDarkGlyph = "#e8e8e7";

struct Icon {
  std::string name, source, light, dark;
};

std::string ReadWhole(const std::string& file_name) {
  std::ifstream in(file_name, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file_name);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Recolour(std::string svg, const std::string& colour) {
  for (const char* grey : kThemeGreys) svg = sv::ReplaceText(svg, grey, colour);
  return svg;
}

void WriteArchive(const std::string& file_name, const std::vector<Icon>& icons,
                  const std::string& theme_dir, bool dark) {
  std::remove(file_name.c_str());
  sv::TZipWrite zip(file_name, 0, 0, "", "");
  for (const Icon& icon : icons) {
    std::string svg = ReadWhole(theme_dir + "/" + icon.source);
    svg = Recolour(svg, dark ? icon.dark : icon.light);
    auto stream = std::make_unique<sv::TMemoryStream>(std::vector<uint8_t>(svg.begin(), svg.end()));
    zip.AddStream(std::move(stream), icon.name + ".svg", true);
  }
  zip.WriteDirectory();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s <icon map> <theme scalable folder> <output folder>\n", argv[0]);
    return 2;
  }
  try {
    std::map<std::string, std::vector<Icon>> groups;
    std::istringstream map(ReadWhole(argv[1]));
    std::string line;
    int line_no = 0;
    while (std::getline(map, line)) {
      ++line_no;
      if (line.empty() || line[0] == '#') continue;
      std::istringstream fields(line);
      std::string group;
      Icon icon;
      if (!(fields >> group)) continue;
      if (!(fields >> icon.name >> icon.source))
        throw std::runtime_error("line " + std::to_string(line_no) + ": group, name and source expected");
      if (!(fields >> icon.light >> icon.dark)) {
        icon.light = kLightGlyph;
        icon.dark = kDarkGlyph;
      }
      groups[group].push_back(icon);
    }
    const std::string out_dir = argv[3];
    for (const auto& [group, icons] : groups) {
      WriteArchive(out_dir + "/" + group + "-plain.zip", icons, argv[2], false);
      WriteArchive(out_dir + "/" + group + "-plain-dark.zip", icons, argv[2], true);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "sv_make_icon_archives: %s\n", e.what());
    return 1;
  }
  return 0;
}
