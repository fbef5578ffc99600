// Icon sets from zip archives. The images built into the forms are the icon
// style "none"; the style "plain" is delivered as zip archives of SVG files
// in a folder below the program folder, one per icon group:
// "<group>-plain.zip" (light) and "<group>-plain-dark.zip" (the same names
// drawn for the dark look). At start the program decides the style, loads
// the archives of the groups it needs into memory, and each form then
// replaces the images of its image lists by the same-named entries
// ("<icon name>.svg") of its group's archive; images without an entry keep
// their built-in image.
//
// The archive reading is Qt-free (TZipImageCollection, ReadIconStyle); only
// LoadGroupIcons touches the forms' image lists.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sv {

class TSvgImageList;

// Style indexes and their names: 0 "none", 1 "plain".
inline constexpr const char* IconStyleNames[] = {"none", "plain"};

// One loaded archive. The engine's reader works on files, so the archive is
// read once, wholly: `Entries` holds every entry's text by its name
// (lower-cased), and no file stays open. `Loaded` is false when the file
// could not be read as a zip archive (`Error` says why); the group then has
// no archive and its forms keep their built-in images.
struct TZipImages {
  std::string ImgGroup;
  std::string FileName;
  bool Loaded = false;
  std::string Error;
  std::map<std::string, std::string> Entries;

  // The text of entry `name` ("ok.svg", ignoring case); false when absent.
  bool Find(const std::string& name, std::string& data) const;
};

class TZipImageCollection {
 public:
  // Adds the archive `AZipName` as group `AImgGroup`. A file that does not
  // exist adds nothing (nullptr). An archive that cannot be read is added
  // with Loaded false.
  const TZipImages* AddZipImages(const std::string& AImgGroup, const std::string& AZipName);
  // The first loaded archive of the group (ignoring case); nullptr when none.
  const TZipImages* GetZipFile(const std::string& AImgGroup) const;
  size_t Count() const { return items_.size(); }
  const TZipImages& Item(size_t i) const { return *items_[i]; }
  void Clear() { items_.clear(); }

 private:
  std::vector<std::unique_ptr<TZipImages>> items_;
};

// The style chosen at start and where it came from: Source 2 the command
// line ("design:<value>"), 1 a configuration file that holds [Config]
// IconStyle or no configuration file at all, 0 a configuration file
// without the key (the program then still has to write it).
struct TIconStyleChoice {
  uint8_t Style = 0;
  uint8_t Source = 1;
};
// The style from the command line (`args` without the program name; "design:"
// may be abbreviated; "p".."plain" select plain, "n".."none" and anything
// else none; the last option wins), else from [Config] IconStyle of
// `cfg_file_name`, else of the file with the same name in `program_dir`.
// A stored value other than 0 or 1 selects "none".
TIconStyleChoice ReadIconStyle(const std::vector<std::string>& args,
                               const std::string& cfg_file_name, const std::string& program_dir);

// The program's icon state: one object, made at start and kept while the
// program runs; forms are handed to it when they are created.
class TImageLoader {
 public:
  // `program_dir` is the folder the icon folder is relative to.
  explicit TImageLoader(std::string program_dir);

  // Sets the style by ReadIconStyle, then adds the archives of the group
  // "default" and of each of `Groups` in order (a group given twice is
  // added twice; the first one is used). With `dark` the dark archive of a
  // group is taken where it exists, else its light one.
  void LoadIconArchives(const std::string& IconDir, const std::vector<std::string>& Groups,
                        const std::vector<std::string>& args, const std::string& cfg_file_name,
                        bool dark);
  uint8_t GetIconStyle() const { return style_.Style; }
  uint8_t GetIconStyleSource() const { return style_.Source; }
  // <program dir>/<icon dir>/<group>-<style name>.zip ("-dark" before ".zip"
  // for the dark set).
  std::string GetIconArchiveName(const std::string& Group, bool dark = false) const;

  // Replaces the images of the lists by the entries of the group's archive
  // (an empty group is "default"). Nothing happens in the style "none" or
  // when the group has no archive; images without an entry keep theirs.
  void LoadGroupIcons(const std::string& Group, const std::vector<TSvgImageList*>& Collections) const;
  void LoadDefaultIcons(const std::vector<TSvgImageList*>& Collections) const {
    LoadGroupIcons("", Collections);
  }
  void CloseIconArchives() { archives_.Clear(); }
  const TZipImageCollection& IconArchives() const { return archives_; }

 private:
  std::string program_dir_;
  std::string icon_dir_;
  TIconStyleChoice style_;
  TZipImageCollection archives_;
};

}  // namespace sv
