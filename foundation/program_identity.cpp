/*
 * Reads the program's folder and name once, on first use, into one static record that
 * ScopedProgramIdentity can overwrite for a scope. The same record holds the version information
 * that InitProgramInfo fills. Version texts come from that record, else from the compiled-in
 * macros, else from a caller's default. The folder helpers build on GetKnownFolder and fall back
 * to the program folder.
 */
#include "foundation/program_identity.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <vector>

#include "foundation/date_time.h"
#include "foundation/shell_services.h"
#include "foundation/translate.h"

namespace sv {

namespace {

struct Identity {
  std::string path, name;
  TFileVersionInfo version_info;
};

Identity& TheIdentity() {
  static Identity id = [] {
    Identity i;
    std::vector<char> buf(4096);
    // One byte of the buffer is kept spare; readlink writes no terminator, so n bounds the string.
    // On failure exe is empty and the folder becomes "./".
    ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    std::string exe = n > 0 ? std::string(buf.data(), static_cast<size_t>(n)) : std::string();
    size_t slash = exe.find_last_of('/');
    i.path = slash == std::string::npos ? "./" : exe.substr(0, slash + 1);
    std::string file = slash == std::string::npos ? exe : exe.substr(slash + 1);
    size_t dot = file.find_last_of('.');
    // A dot at index 0 is no extension, so ".hidden" stays whole, while "SvMain.bin" gives
    // "SvMain".
    i.name = dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
    return i;
  }();
  return id;
}

std::string ExeFile() { return AppPath() + AppName(); }

}  // namespace

const std::string& AppPath() { return TheIdentity().path; }
const std::string& AppName() { return TheIdentity().name; }

ScopedProgramIdentity::ScopedProgramIdentity(std::string app_path, std::string app_name)
    : path_(TheIdentity().path), name_(TheIdentity().name) {
  // The old values were saved by the initialisers for the destructor. A non-empty folder gets a
  // trailing '/' to match AppPath().
  if (!app_path.empty() && app_path.back() != '/') app_path += '/';
  TheIdentity().path = std::move(app_path);
  TheIdentity().name = std::move(app_name);
}

ScopedProgramIdentity::~ScopedProgramIdentity() {
  TheIdentity().path = std::move(path_);
  TheIdentity().name = std::move(name_);
}

std::string CompiledProgramVersion() {
#if defined(SV_VERSION_MAJOR) && defined(SV_VERSION_MINOR) && defined(SV_VERSION_PATCH)
  return std::to_string(SV_VERSION_MAJOR) + "." + std::to_string(SV_VERSION_MINOR) + "." +
         std::to_string(SV_VERSION_PATCH) + ".0";
#else
  return {};
#endif
}

const TFileVersionInfo& ProgramVersionInfo() { return TheIdentity().version_info; }

std::string GetUserAppDataDir() { return GetKnownFolder(TKnownFolder::kfRoamingAppData); }

std::string GetAppDataSubDir(const std::string& sub_dir, bool create) {
  std::string base = GetUserAppDataDir();
  if (base.empty()) return AppPath();
  std::string dir = base + "/" + sub_dir;
  if (create) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // A failed creation, or a path that exists but is no folder, falls back to AppPath().
    if (ec || !std::filesystem::is_directory(dir, ec)) return AppPath();
  }
  return dir;
}

std::string GetUserDocumentsDir() { return GetKnownFolder(TKnownFolder::kfDocuments); }
std::string GetProgramFilesDir() { return GetKnownFolder(TKnownFolder::kfProgramFiles); }

std::string FormatVersionText(const std::string& version, int parts) {
  std::string cut = version;
  size_t pos = 0;
  for (int i = 0; i < parts; ++i) {
    pos = cut.find('.', pos);
    if (pos == std::string::npos) break;
    if (i == parts - 1) {
      cut.erase(pos);
      break;
    }
    ++pos;
  }
  return _("Version") + " " + cut;
}

std::string GetProgramVersionText(int parts, const std::string& default_version) {
  std::string v = ProgramVersionInfo().Version;
  if (v.empty()) v = CompiledProgramVersion();
  if (v.empty()) v = default_version;
  return FormatVersionText(v, parts);
}

TProgramInfoText InitProgramInfo(const std::string& title, const std::string& default_version,
                                 const std::string& default_legal_text, int parts) {
  TFileVersionInfo& info = TheIdentity().version_info;
  info = TFileVersionInfo{};
  info.Version = CompiledProgramVersion();
  if (info.Version.empty()) info.Version = default_version;
  info.InternalName = title;
  info.ProductName = "Savrin";
  info.Copyright = default_legal_text;
  info.Comments = GetProgramVersionText(parts, "0.0.0.0");

  TProgramInfoText out;
  out.Title = info.InternalName;
  out.VersionSuffix = " (" + info.Comments + ")";
  struct stat st;
  // When stat fails, Date stays empty.
  if (stat(ExeFile().c_str(), &st) == 0)
    out.Date = FormatDateTime("yyyy-mm-dd", UtcToLocal(UnixTimeToDateTime(st.st_mtime)));
  return out;
}

std::string GetTitleWithVersion(const std::string& title, const std::string& default_version,
                                const std::string& default_legal_text, int parts, std::string* date) {
  TProgramInfoText t = InitProgramInfo(title, default_version, default_legal_text, parts);
  if (date) *date = t.Date;
  return t.Title + t.VersionSuffix;
}

}  // namespace sv
