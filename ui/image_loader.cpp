/*
 * Loads per-group icon archives into memory and applies them to image lists. TZipImageCollection
 * reads each zip archive whole into a TZipImages map keyed by lower-cased entry name, so later
 * lookups never touch the file. ReadIconStyle settles the style from the command line or a
 * configuration file. TImageLoader calls ReadIconStyle, builds each group's archive path from the
 * style and adds the archives. LoadGroupIcons then copies matching SVG texts into a form's lists,
 * so LoadIconArchives has to run before any form asks for its icons.
 */
#include "ui/image_loader.h"

#include <exception>

#include "engine/zip_reader.h"
#include "foundation/long_path_files.h"
#include "foundation/mem_ini_file.h"
#include "foundation/path_utils.h"
#include "foundation/stream.h"
#include "foundation/string_utils.h"
#include "foundation/unicode.h"
#include "ui/svg_image_list.h"

namespace sv {

bool TZipImages::Find(const std::string& name, std::string& data) const {
  // Keys were lower-cased when the archive was read, so lower-casing the query makes the lookup
  // ignore case.
  const auto it = Entries.find(AnsiLowerCase(name));
  if (it == Entries.end()) return false;
  data = it->second;
  return true;
}

const TZipImages* TZipImageCollection::AddZipImages(const std::string& AImgGroup,
                                                    const std::string& AZipName) {
  // Only a missing file returns nullptr; the caller uses this to fall back from a dark archive to
  // the light one.
  if (!XlFileExists(AZipName)) return nullptr;
  auto item = std::make_unique<TZipImages>();
  item->ImgGroup = AImgGroup;
  item->FileName = AZipName;
  try {
    TZipRead zip(AZipName, 0, 0, "");
    zip.ReadDirectory();
    for (int i = 0; i < static_cast<int>(zip.Directory().size()); ++i) {
      TMemoryStream data;
      // An entry that fails to extract is skipped, and the rest of the archive is still loaded.
      if (!zip.ExtractToStream(i, data)) continue;
      const auto& bytes = data.Bytes();
      // Two entries whose names differ only in case land on the same key, and the later one
      // overwrites the earlier.
      item->Entries[AnsiLowerCase(zip.Filename(i))] = std::string(bytes.begin(), bytes.end());
    }
    item->Loaded = true;
  } catch (const std::exception& e) {
    // A failure partway through discards the entries already read, so a group is either wholly
    // loaded or not loaded at all.
    item->Entries.clear();
    item->Error = e.what();
  }
  // Unreadable archives are kept too, with Loaded false and Error set, so a lookup for their group
  // finds them and stops there.
  items_.push_back(std::move(item));
  return items_.back().get();
}

const TZipImages* TZipImageCollection::GetZipFile(const std::string& AImgGroup) const {
  for (const auto& item : items_) {
    // The search stops at the first item of the group even when that item failed to load, so a
    // later readable archive of the same group is never reached.
    if (SameText(item->ImgGroup, AImgGroup)) return item->Loaded ? item.get() : nullptr;
  }
  return nullptr;
}

namespace {

// [Config] IconStyle of `file_name`: the style, and whether the key exists.
bool ReadStyleFromConfig(const std::string& file_name, TIconStyleChoice& choice) {
  // Returns false only for a missing file, so the caller can go on to the next candidate; an
  // unreadable file still ends the search.
  if (!XlFileExists(file_name)) return false;
  try {
    TMemIniFile ini(file_name);
    const int value = ini.ReadInteger("Config", "IconStyle", 0);
    // Any stored value other than 1, such as 2 or -1, gives style 0.
    choice.Style = value == 1 ? 1 : 0;
    // Source keeps its value of 1 when the key exists and drops to 0 when it is missing.
    if (!ini.ValueExists("Config", "IconStyle")) choice.Source = 0;
  } catch (const std::exception&) {
    // An unreadable file gives the defaults, as a missing key would.
    choice.Source = 0;
  }
  return true;
}

}  // namespace

TIconStyleChoice ReadIconStyle(const std::vector<std::string>& args,
                               const std::string& cfg_file_name, const std::string& program_dir) {
  TIconStyleChoice choice;
  std::string design;
  for (const std::string& arg : args) {
    if (arg.empty() || (arg[0] != '/' && arg[0] != '-')) continue;
    // "/home/me/x" is a path, not an option.
    if (arg[0] == '/' && arg.substr(1, arg.find(':') - 1).find('/') != std::string::npos) continue;
    std::string value = arg.substr(1);
    // Each match overwrites design, so the last matching option is the one used.
    if (MatchOptionKey(value, "design")) design = value;
  }
  if (!design.empty()) {
    choice.Source = 2;
    // Each name is tested in turn and a later match overrides an earlier one; when neither
    // matches, Style keeps its default of 0.
    for (uint8_t i = 0; i < 2; ++i) {
      if (IsAbbrevOf(design, IconStyleNames[i])) choice.Style = i;
    }
    return choice;
  }
  // A named file that exists wins, even when it lacks the key. Only a missing or unnamed file
  // moves the search to the program folder.
  if (!cfg_file_name.empty() && ReadStyleFromConfig(cfg_file_name, choice)) return choice;
  // When this file is missing too, the defaults stay: Style 0, Source 1.
  ReadStyleFromConfig(CombinePath(program_dir, ExtractFileName(cfg_file_name)), choice);
  return choice;
}

TImageLoader::TImageLoader(std::string program_dir) : program_dir_(std::move(program_dir)) {}

std::string TImageLoader::GetIconArchiveName(const std::string& Group, bool dark) const {
  // With program_dir "/opt/sv", icon dir "icons", group "default", style 1 and dark, the result is
  // "/opt/sv/icons/default-plain-dark.zip".
  return CombinePath(MakeAbsolutePath(program_dir_, icon_dir_), Group) + "-" +
         IconStyleNames[style_.Style] + (dark ? "-dark" : "") + ".zip";
}

void TImageLoader::LoadIconArchives(const std::string& IconDir,
                                    const std::vector<std::string>& Groups,
                                    const std::vector<std::string>& args,
                                    const std::string& cfg_file_name, bool dark) {
  icon_dir_ = IconDir;
  // The style must be known before any archive name is built, because the name contains the
  // style's name.
  style_ = ReadIconStyle(args, cfg_file_name, program_dir_);
  // "default" always comes first, so it is found before any duplicate of it in Groups. The
  // collection is not cleared, so a second call appends after the archives already loaded.
  std::vector<std::string> groups{"default"};
  groups.insert(groups.end(), Groups.begin(), Groups.end());
  for (const std::string& group : groups) {
    // The light archive is tried only when dark is off or the dark file does not exist. A dark
    // file that exists but cannot be read still counts as added.
    if (!dark || !archives_.AddZipImages(group, GetIconArchiveName(group, true)))
      archives_.AddZipImages(group, GetIconArchiveName(group));
  }
}

void TImageLoader::LoadGroupIcons(const std::string& Group,
                                  const std::vector<TSvgImageList*>& Collections) const {
  // Style "none" keeps the built-in images, so no archive is consulted.
  if (style_.Style == 0) return;
  const TZipImages* zip = archives_.GetZipFile(Group.empty() ? "default" : Group);
  if (!zip) return;
  for (TSvgImageList* list : Collections) {
    if (!list) continue;
    for (int i = 0; i < list->Count(); ++i) {
      std::string svg;
      // The lookup key is the list's image name plus ".svg"; images without a matching entry are
      // left as they are.
      if (zip->Find(list->Name(i).toStdString() + ".svg", svg)) list->SetSvgText(i, svg);
    }
  }
}

}  // namespace sv
