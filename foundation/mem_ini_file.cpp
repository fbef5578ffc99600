/*
 * Holds an INI file in memory as an ordered list of sections, each an ordered list of lines. The
 * constructor loads it once, and it is written back only when UpdateFile is called. Loading
 * detects a byte-order mark to choose UTF-8, UTF-16 LE, UTF-16 BE or ANSI text, remembers that
 * choice and converts the text to UTF-8. Storing rebuilds the text with CRLF line ends and
 * re-encodes it with the same mark. Lookups compare trimmed, case-folded names and take the first
 * match. Blank lines, comments and lines before the first section are dropped on load.
 */
#include "foundation/mem_ini_file.h"

#include <unistd.h>

#include <atomic>
#include <charconv>
#include <filesystem>
#include <memory>

#include "foundation/date_time.h"
#include "foundation/exceptions.h"
#include "foundation/format.h"
#include "foundation/string_utils.h"
#include "foundation/ini_text.h"
#include "foundation/translate.h"
#include "foundation/unicode.h"
#include "platform/file_system.h"
#include "platform/win_errors.h"

namespace sv {
namespace {

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// Hex digits of at most bits/4 digits; 32-bit values wrap into the sign as
// the stored files expect ("$FFFFFFFF" is -1).
bool ParseHex(std::string_view digits, int bits, int64_t* out) {
  // At most bits/4 digits are allowed: 8 for 32 bits and 16 for 64. So "$1FFFFFFFF" fails instead
  // of wrapping.
  if (digits.empty() || digits.size() > static_cast<size_t>(bits / 4)) return false;
  uint64_t v = 0;
  // from_chars must consume every digit, so "12G" fails.
  auto r = std::from_chars(digits.data(), digits.data() + digits.size(), v, 16);
  if (r.ec != std::errc() || r.ptr != digits.data() + digits.size()) return false;
  *out = bits == 32 ? static_cast<int32_t>(static_cast<uint32_t>(v)) : static_cast<int64_t>(v);
  return true;
}

// Text of an integer value in the stored forms: "0x" hex when longer than two
// characters, else an optional sign and decimal or "$" hex digits.
bool ParseInteger(std::string_view text, int bits, int64_t* out) {
  // The "0x" form takes no sign. "-0x10" falls through to the decimal branch, where "0x10" fails
  // because 'x' is left over.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    return ParseHex(text.substr(2), bits, out);
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return false;
  // A sign before "$" negates the wrapped value. For 32 bits, "-$FFFFFFFF" first reads as -1 and
  // then becomes 1.
  if (text[0] == '$') {
    int64_t v = 0;
    if (!ParseHex(text.substr(1), bits, &v)) return false;
    *out = negative ? static_cast<int64_t>(0ULL - static_cast<uint64_t>(v)) : v;
    return true;
  }
  uint64_t v = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v, 10);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return false;
  // The range is checked before the sign is applied. 2147483648 is accepted only with a minus
  // sign, which gives INT32_MIN for 32 bits.
  uint64_t limit = bits == 32 ? (negative ? 0x80000000ULL : 0x7FFFFFFFULL)
                              : (negative ? 0x8000000000000000ULL : 0x7FFFFFFFFFFFFFFFULL);
  if (v > limit) return false;
  *out = negative ? static_cast<int64_t>(0ULL - v) : static_cast<int64_t>(v);
  return true;
}

[[noreturn]] void RaiseWriteError(const std::string& file_name, int code) {
  throw EWriteError(Format(_("Error writing to \"%s\""), {file_name}), code);
}

// The file a store replaces: a symbolic link is kept and the file it points
// to is replaced, so that linked settings stay linked.
std::string StoreTarget(FileSystem& fs, const std::string& file_name) {
  FileStat st;
  std::string target;
  if (fs.Stat(file_name, false, &st) == 0 && st.IsSymlink() &&
      fs.RealPath(file_name, &target) == 0)
    return target;
  return file_name;
}

// Writes `bytes` to a fresh file beside `target`, flushes it to the disk and
// renames it over `target`. Returns 0 or the Windows error code; on failure
// the temporary file is gone and `target` is untouched.
int ReplaceFile(FileSystem& fs, const std::string& target, const std::string& bytes) {
  // The counter is shared by all calls in the process, and the process id is added, so each
  // attempt gets its own temporary name.
  static std::atomic<unsigned> counter{0};
  std::filesystem::path path(target);
  std::string dir = path.parent_path().string();
  // The temporary is a dot file in the target's own folder, so the final rename stays inside that
  // folder. For example, "/etc/app/x.ini" gives "/etc/app/.x.ini.1234-0.tmp".
  std::string prefix =
      (dir.empty() ? std::string() : dir + "/") + "." + path.filename().string() + ".";

  FileStat old_st;
  // Stat follows links here. Only an existing regular file lends its mode and owner to the new
  // file.
  bool had_old = fs.Stat(target, true, &old_st) == 0 && old_st.IsRegular();

  std::string temp;
  std::unique_ptr<FileHandle> file;
  OpenOptions options;
  options.access = OpenAccess::kWrite;
  options.disposition = OpenDisposition::kCreateNew;
  // With an old file, 0600 keeps the new content private until the old mode is copied below.
  options.permissions = had_old ? 0600 : 0666;
  // kCreateNew never opens an existing file, so a leftover name is skipped. Up to 100 names are
  // tried, and any error other than "exists" ends the store at once.
  for (int attempt = 0; attempt < 100 && !file; ++attempt) {
    temp = prefix + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp";
    int rc = fs.Open(temp, options, &file);
    if (rc != 0 && rc != ERROR_FILE_EXISTS && rc != ERROR_ALREADY_EXISTS) return rc;
  }
  if (!file) return ERROR_FILE_EXISTS;

  // Every failure after creation closes the handle and removes the temporary, which leaves target
  // untouched.
  auto fail = [&](int code) {
    file.reset();
    fs.RemoveFile(temp);
    return code;
  };
  if (had_old) {
    // The new file keeps the old one's permissions (a private settings file
    // stays private) and, where allowed, its owner.
    if (int rc = fs.Chmod(temp, old_st.mode & 07777); rc != 0) return fail(rc);
    // Chown runs only when the owner or group differs from the process's own. ERROR_ACCESS_DENIED
    // is passed over, so without privilege the mode is kept but the writer owns the file.
    if (old_st.uid != ::geteuid() || old_st.gid != ::getegid()) {
      int rc = fs.Chown(temp, false, old_st.uid, old_st.gid);
      if (rc != 0 && rc != ERROR_ACCESS_DENIED) return fail(rc);
    }
  }
  size_t done = 0;
  if (int rc = file->Write(bytes.data(), bytes.size(), &done); rc != 0) return fail(rc);
  // The content reaches the disk before the rename, so the target holds either the old bytes or
  // the complete new ones.
  if (int rc = file->SyncAndDropCache(); rc != 0) return fail(rc);
  if (int rc = file->Close(); rc != 0) return fail(rc);
  // On a failed rename the temporary is removed and target keeps its old content.
  if (int rc = fs.Rename(temp, target); rc != 0) return fail(rc);

  // Makes the rename itself durable. A folder that cannot be opened for
  // reading (mode 0300) cannot be synced; the file is in place all the same.
  std::unique_ptr<FileHandle> folder;
  if (fs.Open(dir.empty() ? "." : dir, OpenOptions{}, &folder) == 0) {
    int rc = folder->SyncAndDropCache();
    // ERROR_INVALID_PARAMETER from the folder sync is passed over. Any other sync error is
    // returned even though the new content is already in place.
    if (rc != 0 && rc != ERROR_INVALID_PARAMETER) return rc;
  }
  return 0;
}

}  // namespace

TMemIniFile::TMemIniFile(std::string file_name) : file_name_(std::move(file_name)) {
  // An empty name gives empty content and no file access.
  if (file_name_.empty()) return;
  FileSystem& fs = FileSystem::Current();
  std::unique_ptr<FileHandle> file;
  std::string bytes;
  int rc = fs.Open(file_name_, OpenOptions{}, &file);
  // A missing file gives empty content, so new settings can be built and stored. Any other open or
  // read error raises below.
  if (rc == ERROR_FILE_NOT_FOUND) return;
  // The file is read in 64 KiB pieces until a read returns zero bytes. If the open failed, rc
  // carries that error straight to the check below.
  while (rc == 0) {
    char buffer[65536];
    size_t done = 0;
    rc = file->Read(buffer, sizeof buffer, &done);
    if (rc != 0 || done == 0) break;
    bytes.append(buffer, done);
  }
  if (rc != 0) {
    throw EInOutError(Format(_("Cannot open file \"%s\""), {file_name_}) + ". " +
                          SystemErrorText(rc),
                      rc);
  }
  LoadBytes(bytes);
}

TMemIniFile::~TMemIniFile() noexcept(false) = default;

void TMemIniFile::LoadBytes(const std::string& bytes) {
  std::string_view b(bytes);
  std::string text;
  // The mark is stripped before conversion, and EncodedBytes adds the same mark back. Text without
  // a mark goes through DecodeTextBytes and is stored back without one.
  if (b.size() >= 3 && b.substr(0, 3) == "\xEF\xBB\xBF") {
    encoding_ = TIniEncoding::ieUtf8;
    text = ini_text::DecodeUtf8(b.substr(3));
  } else if (b.size() >= 2 && b.substr(0, 2) == "\xFF\xFE") {
    encoding_ = TIniEncoding::ieUtf16LE;
    text = ini_text::Utf16ToUtf8(b.substr(2), false);
  } else if (b.size() >= 2 && b.substr(0, 2) == "\xFE\xFF") {
    encoding_ = TIniEncoding::ieUtf16BE;
    text = ini_text::Utf16ToUtf8(b.substr(2), true);
  } else {
    encoding_ = TIniEncoding::ieAnsi;
    text = DecodeTextBytes(b);
  }
  SetText(text);
}

void TMemIniFile::SetText(std::string_view text) {
  // Replaces all content but leaves encoding_ as it is, so text set here is stored in the encoding
  // last loaded.
  sections_.clear();
  Section* current = nullptr;
  size_t pos = 0;
  // The "<=" test also reads a final line that has no line break. Empty text runs the loop once,
  // on an empty line.
  while (pos <= text.size()) {
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = TrimView(text.substr(pos, end - pos));
    // CR LF counts as one break, and a lone CR or LF counts as one each. "a\r\n\r\nb" gives the
    // lines a, an empty line, and b.
    if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
      ++end;
    pos = end + 1;
    // Blank lines and ';' comments are dropped, so they do not survive a store.
    if (line.empty() || line[0] == ';') continue;
    // A repeated header creates a second section with the same folded name. Lookups find only the
    // first, but ReadSections and GetText keep both.
    if (line.front() == '[' && line.back() == ']' && line.size() >= 2) {
      Section s;
      s.name = std::string(TrimView(line.substr(1, line.size() - 2)));
      s.folded = FoldCase(s.name);
      sections_.push_back(std::move(s));
      // current points into sections_, and it is reset after each push_back that could move the
      // vector's storage.
      current = &sections_.back();
      continue;
    }
    if (current == nullptr) continue;  // lines before the first section
    Line l;
    size_t eq = line.find('=');
    // A line without '=' becomes a bare key with no folded name. FindLine never matches it, and
    // GetText writes it back as it was.
    if (eq == std::string_view::npos) {
      l.key = std::string(line);
    } else {
      l.has_equals = true;
      // Only the first '=' splits the line, so "a=b=c" gives key "a" and value "b=c". Both parts
      // are trimmed.
      l.key = std::string(TrimView(line.substr(0, eq)));
      l.value = std::string(TrimView(line.substr(eq + 1)));
      l.folded = FoldCase(l.key);
    }
    current->lines.push_back(std::move(l));
  }
}

// Each section, including an empty one, ends with a blank line. Line ends are always CR LF,
// whatever the loaded file used.
std::string TMemIniFile::GetText() const {
  std::string out;
  for (const Section& s : sections_) {
    out += '[';
    out += s.name;
    out += "]\r\n";
    for (const Line& l : s.lines) {
      out += l.key;
      if (l.has_equals) {
        out += '=';
        out += l.value;
      }
      out += "\r\n";
    }
    out += "\r\n";
  }
  return out;
}

std::string TMemIniFile::EncodedBytes() const {
  std::string text = GetText();
  switch (encoding_) {
    case TIniEncoding::ieUtf16LE:
      // Each mark is put before the converted text, matching what LoadBytes strips.
      return "\xFF\xFE" + ini_text::Utf8ToUtf16(text, false);
    case TIniEncoding::ieUtf16BE:
      return "\xFE\xFF" + ini_text::Utf8ToUtf16(text, true);
    case TIniEncoding::ieUtf8:
      return "\xEF\xBB\xBF" + text;
    case TIniEncoding::ieAnsi:
      break;
  }
  return text;
}

void TMemIniFile::UpdateFile() const {
  // The bytes are built first, then ReplaceFile writes them to the link target when file_name_ is
  // a link. A non-zero code raises EWriteError naming file_name_.
  std::string bytes = EncodedBytes();
  FileSystem& fs = FileSystem::Current();
  if (int rc = ReplaceFile(fs, StoreTarget(fs, file_name_), bytes); rc != 0)
    RaiseWriteError(file_name_, rc);
}

const TMemIniFile::Section* TMemIniFile::FindSection(std::string_view name) const {
  // Names are trimmed and case-folded as on load, so " Sales " finds [sales].
  std::string folded = FoldCase(TrimView(name));
  for (const Section& s : sections_)
    if (s.folded == folded) return &s;
  return nullptr;
}

TMemIniFile::Section* TMemIniFile::FindSection(std::string_view name) {
  // The cast only removes the const that was added for the call one step earlier.
  return const_cast<Section*>(static_cast<const TMemIniFile*>(this)->FindSection(name));
}

const TMemIniFile::Line* TMemIniFile::FindLine(std::string_view section,
                                               std::string_view ident) const {
  const Section* s = FindSection(section);
  if (s == nullptr) return nullptr;
  std::string folded = FoldCase(TrimView(ident));
  // Only keyed lines match, and the first one wins, so a later duplicate key is never read or
  // updated.
  for (const Line& l : s->lines)
    if (l.has_equals && l.folded == folded) return &l;
  return nullptr;
}

std::string TMemIniFile::ReadString(std::string_view section, std::string_view ident,
                                    std::string_view default_value) const {
  const Line* l = FindLine(section, ident);
  return l ? l->value : std::string(default_value);
}

void TMemIniFile::WriteString(std::string_view section, std::string_view ident,
                              std::string_view value) {
  std::string_view key = TrimView(ident);
  std::string_view name = TrimView(section);
  // The rejected inputs would change the file's structure when stored. A line break would start a
  // new line, an '=' in the key would move the split, and a leading '[' or ';' would read back as
  // a header or comment. Section names are checked only for line breaks.
  if (HasLineBreak(section) || HasLineBreak(ident) || HasLineBreak(value) ||
      key.find('=') != std::string_view::npos ||
      (!key.empty() && (key[0] == '[' || key[0] == ';'))) {
    throw EWriteError(
        Format(_("The value of \"%s\" in section [%s] cannot be stored: keys and values "
                 "must not hold line breaks, and keys no \"=\""),
               {key, name}),
        ERROR_INVALID_PARAMETER);
  }
  Section* s = FindSection(name);
  // A missing section is appended at the end under the trimmed name.
  if (s == nullptr) {
    Section ns;
    ns.name = std::string(name);
    ns.folded = FoldCase(ns.name);
    sections_.push_back(std::move(ns));
    s = &sections_.back();
  }
  std::string folded = FoldCase(key);
  // Stored values are trimmed when read back; keeping them trimmed in memory
  // makes a write read back the same before and after a store.
  std::string stored(TrimView(value));
  // An existing key keeps its stored spelling; only its value changes.
  for (Line& l : s->lines) {
    if (l.has_equals && l.folded == folded) {
      l.value = std::move(stored);
      return;
    }
  }
  Line l;
  l.has_equals = true;
  l.key = std::string(key);
  l.folded = std::move(folded);
  l.value = std::move(stored);
  s->lines.push_back(std::move(l));
}

int32_t TMemIniFile::ReadInteger(std::string_view section, std::string_view ident,
                                 int32_t default_value) const {
  const Line* l = FindLine(section, ident);
  int64_t v = 0;
  // A missing key gives default_value, and so does a value that does not parse or does not fit.
  // For example, "3000000000" does not fit in 32 bits.
  if (l == nullptr || !ParseInteger(l->value, 32, &v)) return default_value;
  return static_cast<int32_t>(v);
}

void TMemIniFile::WriteInteger(std::string_view section, std::string_view ident, int32_t value) {
  WriteString(section, ident, std::to_string(value));
}

int64_t TMemIniFile::ReadInt64(std::string_view section, std::string_view ident,
                               int64_t default_value) const {
  const Line* l = FindLine(section, ident);
  int64_t v = 0;
  if (l == nullptr || !ParseInteger(l->value, 64, &v)) return default_value;
  return v;
}

void TMemIniFile::WriteInt64(std::string_view section, std::string_view ident, int64_t value) {
  WriteString(section, ident, std::to_string(value));
}

bool TMemIniFile::ReadBool(std::string_view section, std::string_view ident,
                           bool default_value) const {
  // Any non-zero integer reads as true. Text such as "true" does not parse and gives the default.
  return ReadInteger(section, ident, default_value ? 1 : 0) != 0;
}

void TMemIniFile::WriteBool(std::string_view section, std::string_view ident, bool value) {
  WriteString(section, ident, value ? "1" : "0");
}

double TMemIniFile::ReadDate(std::string_view section, std::string_view ident,
                             double default_value) const {
  const Line* l = FindLine(section, ident);
  double v = 0;
  // A value that TryStrToDate rejects yields default_value.
  return l && TryStrToDate(l->value, v) ? v : default_value;
}

double TMemIniFile::ReadTime(std::string_view section, std::string_view ident,
                             double default_value) const {
  const Line* l = FindLine(section, ident);
  double v = 0;
  return l && TryStrToTime(l->value, v) ? v : default_value;
}

double TMemIniFile::ReadDateTime(std::string_view section, std::string_view ident,
                                 double default_value) const {
  const Line* l = FindLine(section, ident);
  double v = 0;
  return l && TryStrToDateTime(l->value, v) ? v : default_value;
}

void TMemIniFile::WriteDate(std::string_view section, std::string_view ident, double value) {
  WriteString(section, ident, DateToStr(value));
}

void TMemIniFile::WriteTime(std::string_view section, std::string_view ident, double value) {
  WriteString(section, ident, TimeToStr(value));
}

void TMemIniFile::WriteDateTime(std::string_view section, std::string_view ident, double value) {
  WriteString(section, ident, DateTimeToStr(value));
}

std::vector<std::string> TMemIniFile::ReadSection(std::string_view section) const {
  std::vector<std::string> keys;
  if (const Section* s = FindSection(section))
    for (const Line& l : s->lines)
      if (l.has_equals) keys.push_back(l.key);
  return keys;
}

std::vector<std::string> TMemIniFile::ReadSections() const {
  std::vector<std::string> names;
  names.reserve(sections_.size());
  for (const Section& s : sections_) names.push_back(s.name);
  return names;
}

std::vector<std::string> TMemIniFile::ReadSectionValues(std::string_view section) const {
  std::vector<std::string> lines;
  if (const Section* s = FindSection(section))
    for (const Line& l : s->lines) lines.push_back(l.has_equals ? l.key + "=" + l.value : l.key);
  return lines;
}

bool TMemIniFile::SectionExists(std::string_view section) const {
  return FindSection(section) != nullptr;
}

bool TMemIniFile::ValueExists(std::string_view section, std::string_view ident) const {
  return FindLine(section, ident) != nullptr;
}

void TMemIniFile::DeleteKey(std::string_view section, std::string_view ident) {
  Section* s = FindSection(section);
  if (s == nullptr) return;
  std::string folded = FoldCase(TrimView(ident));
  for (auto it = s->lines.begin(); it != s->lines.end(); ++it) {
    if (it->has_equals && it->folded == folded) {
      // Only the first matching line is removed. Returning right after erase means the invalidated
      // iterator is never used again.
      s->lines.erase(it);
      return;
    }
  }
}

void TMemIniFile::EraseSection(std::string_view section) {
  std::string folded = FoldCase(TrimView(section));
  // Every section with that folded name is erased, repeated headers included.
  std::erase_if(sections_, [&](const Section& s) { return s.folded == folded; });
}

// Empties the content in memory only; the file changes when UpdateFile is called.
void TMemIniFile::Clear() { sections_.clear(); }

}  // namespace sv
