/*
 * Gives the suite's INI files read or write behaviour on top of TMemIniFile. A write instance
 * switches the save encoding to UTF-16LE and makes sure that the [Unicode] section holds the
 * Encoding marker. The instance stores the file once, either in Close() or in the destructor, and
 * the closed_ flag keeps it from storing a second time. A read instance refuses to store at all.
 */
#include "foundation/ini_file.h"

#include <exception>

#include "foundation/exceptions.h"
#include "foundation/format.h"
#include "foundation/translate.h"
#include "platform/win_errors.h"

namespace sv {
namespace {

constexpr std::string_view kUnicodeSection = "Unicode";
constexpr std::string_view kEncodingKey = "Encoding";
constexpr std::string_view kUtf16Le = "UTF-16LE";

}  // namespace

TUnicodeIniFile TUnicodeIniFile::CreateForRead(const std::string& file_name) {
  return TUnicodeIniFile(file_name, false, false);
}

TUnicodeIniFile TUnicodeIniFile::CreateForWrite(const std::string& file_name,
                                                bool clear_entries) {
  return TUnicodeIniFile(file_name, true, clear_entries);
}

TUnicodeIniFile::TUnicodeIniFile(const std::string& file_name, bool for_write,
                                 bool clear_entries)
    : TMemIniFile(file_name),
      FReadOnly(!for_write),
      uncaught_at_create_(std::uncaught_exceptions()) {
  if (FReadOnly) return;
  if (clear_entries) Clear();
  SetEncoding(TIniEncoding::ieUtf16LE);
  // An existing Encoding value is left as it is, unless the entries were just cleared.
  if (clear_entries || !SectionExists(kUnicodeSection) ||
      !ValueExists(kUnicodeSection, kEncodingKey))
    WriteString(kUnicodeSection, kEncodingKey, kUtf16Le);
}

TUnicodeIniFile::~TUnicodeIniFile() noexcept(false) {
  if (FReadOnly || closed_) return;
  // Marked closed before the store, so a store that throws is never tried a second time.
  closed_ = true;
  // This compares with the count at construction rather than with zero, so an object made inside a
  // catch block or a destructor still raises its own store error when the count has not grown.
  if (std::uncaught_exceptions() > uncaught_at_create_) {
    // Unwinding: a second exception would end the program. The store is
    // atomic, so a failure here leaves the old file as it was.
    try {
      UpdateFile();
    } catch (const std::exception&) {
    }
    return;
  }
  UpdateFile();
}

void TUnicodeIniFile::UpdateFile() const {
  if (FReadOnly)
    throw EWriteError(Format(_("Error writing to \"%s\""), {FileName()}), ERROR_ACCESS_DENIED);
  TMemIniFile::UpdateFile();
}

void TUnicodeIniFile::Close() {
  if (FReadOnly || closed_) return;
  closed_ = true;
  // closed_ is already set, so when this throws the destructor does not retry the store.
  UpdateFile();
}

void TUnicodeIniFile::WriteProgramInfo(std::string_view ident, std::string_view value) {
  WriteString(kUnicodeSection, ident, value);
}

void TUnicodeIniFile::EraseSectionValues(std::string_view section) {
  for (const std::string& key : ReadSection(section)) DeleteKey(section, key);
}

}  // namespace sv
