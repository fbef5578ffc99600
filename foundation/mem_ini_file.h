// TMemIniFile: an INI file held wholly in memory. The file is loaded when the
// object is made, every read and write works on memory, and UpdateFile stores
// it. Section names and keys compare without regard to case; values are kept
// verbatim (no quoting, no escapes).
//
// Reading: a byte-order mark selects UTF-8, UTF-16LE or UTF-16BE; text without
// one is UTF-8 when it decodes, else Windows-1252. Lines end with CR LF, LF or
// CR and are trimmed of blanks and control characters; empty lines, lines that
// begin with ";" and lines before the first section are dropped. A section
// name that occurs twice gives two sections; lookups find the first.
//
// Storing: each section as "[name]", its lines, one empty line, every line
// ended by CR LF, in the save encoding. A store replaces the file as a whole
// (temporary file in the same folder, flushed, renamed over the old one), so a
// failed store leaves the old file as it was.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sv {

// Text encodings of INI files. ieAnsi has no byte-order mark; on Linux it is
// stored as UTF-8 (the locale's code page), which reads back without loss
// also where the loaded file was Windows-1252.
enum class TIniEncoding { ieAnsi, ieUtf8, ieUtf16LE, ieUtf16BE };

class TMemIniFile {
 public:
  // Loads `file_name` when it exists; an absent file gives an empty object.
  // A file that exists but cannot be read raises EInOutError with the code.
  explicit TMemIniFile(std::string file_name);
  // Does not store: only UpdateFile stores. May be overridden by classes that
  // store when freed, which is why it may throw.
  virtual ~TMemIniFile() noexcept(false);
  TMemIniFile(const TMemIniFile&) = delete;
  TMemIniFile& operator=(const TMemIniFile&) = delete;

  const std::string& FileName() const { return file_name_; }
  // The encoding the file was loaded in (ieAnsi for a new file); UpdateFile
  // stores in it.
  TIniEncoding Encoding() const { return encoding_; }
  void SetEncoding(TIniEncoding encoding) { encoding_ = encoding; }

  std::string ReadString(std::string_view section, std::string_view ident,
                         std::string_view default_value) const;
  // Raises EWriteError (code 87) when the section, the key or the value holds
  // a line break, when the key holds "=", or when the trimmed key begins with
  // "[" or ";": such an entry would not read back as written and could plant
  // keys or sections of its own. Nothing is changed then.
  void WriteString(std::string_view section, std::string_view ident, std::string_view value);

  // Decimal, "$hex", or "0x"/"0X" hex longer than two characters; the
  // default when absent or not a number. Hex up to 8 digits wraps into the
  // sign as the stored files expect ("$FFFFFFFF" is -1).
  int32_t ReadInteger(std::string_view section, std::string_view ident,
                      int32_t default_value) const;
  void WriteInteger(std::string_view section, std::string_view ident, int32_t value);
  // As ReadInteger, 64 bits (hex up to 16 digits).
  int64_t ReadInt64(std::string_view section, std::string_view ident,
                    int64_t default_value) const;
  void WriteInt64(std::string_view section, std::string_view ident, int64_t value);
  // An integer that is not 0; stored as "1" or "0".
  bool ReadBool(std::string_view section, std::string_view ident, bool default_value) const;
  void WriteBool(std::string_view section, std::string_view ident, bool value);

  // Dates and times as text. Written in one fixed form ("yyyy-mm-dd",
  // "hh:nn:ss", "yyyy-mm-dd hh:nn:ss"), read in that form first, then in the
  // form of the current locale (files written by older versions); the
  // default when neither reads. Values are TDateTime (days since 1899-12-30).
  double ReadDate(std::string_view section, std::string_view ident, double default_value) const;
  double ReadTime(std::string_view section, std::string_view ident, double default_value) const;
  double ReadDateTime(std::string_view section, std::string_view ident,
                      double default_value) const;
  void WriteDate(std::string_view section, std::string_view ident, double value);
  void WriteTime(std::string_view section, std::string_view ident, double value);
  void WriteDateTime(std::string_view section, std::string_view ident, double value);

  // Keys of the section in file order (lines without "=" are no keys).
  std::vector<std::string> ReadSection(std::string_view section) const;
  // Section names in file order (a repeated name appears twice).
  std::vector<std::string> ReadSections() const;
  // The lines of the section as stored: "key=value" or the bare line.
  std::vector<std::string> ReadSectionValues(std::string_view section) const;
  bool SectionExists(std::string_view section) const;
  bool ValueExists(std::string_view section, std::string_view ident) const;
  // Removes the first line with this key; nothing when absent.
  void DeleteKey(std::string_view section, std::string_view ident);
  // Removes every section of this name with its lines and header.
  void EraseSection(std::string_view section);
  void Clear();

  // Stores the file now in the save encoding. Raises EWriteError "Error
  // writing to \"<file>\"" with the Windows error code when the file cannot
  // be written; the old file is then unchanged.
  virtual void UpdateFile() const;

  // The file as text (UTF-8, lines ended by CR LF), as UpdateFile would store
  // it before encoding; and the reverse, replacing the content (the parsing
  // rules above apply).
  std::string GetText() const;
  void SetText(std::string_view text);

  // The bytes UpdateFile writes: byte-order mark and encoded text.
  std::string EncodedBytes() const;

 private:
  struct Line {
    std::string key;     // the whole line when !has_equals
    std::string value;
    std::string folded;  // key in folded case, for lookups
    bool has_equals = false;
  };
  struct Section {
    std::string name;
    std::string folded;
    std::vector<Line> lines;
  };

  const Section* FindSection(std::string_view name) const;
  Section* FindSection(std::string_view name);
  const Line* FindLine(std::string_view section, std::string_view ident) const;
  void LoadBytes(const std::string& bytes);

  std::string file_name_;
  TIniEncoding encoding_ = TIniEncoding::ieAnsi;
  std::vector<Section> sections_;
};

}  // namespace sv
