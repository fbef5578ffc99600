// TUnicodeIniFile: the INI file of every task file, settings file and program
// INI file of the suite. A read instance never stores its file; a write
// instance stores it in UTF-16LE with a byte-order mark when it is freed and
// carries the marker section [Unicode] with Encoding=UTF-16LE.
//
// Use it on the stack, as the pattern of every caller is: make it, read or
// write, let it go out of scope. The destructor of a write instance stores
// the file and raises EWriteError "Error writing to \"<file>\"" when that
// fails (the old file then stays as it was). Call Close() to store at a
// chosen point instead; the destructor then has nothing left to do.
#pragma once

#include <string>
#include <string_view>

#include "foundation/mem_ini_file.h"

namespace sv {

class TUnicodeIniFile : public TMemIniFile {
 public:
  // Loads the file when it exists; an absent file gives an empty object. The
  // instance may be changed in memory but never stores the file.
  static TUnicodeIniFile CreateForRead(const std::string& file_name);
  // Loads the file when it exists, drops everything loaded when
  // `clear_entries`, switches the save encoding to UTF-16LE and makes sure
  // that [Unicode] holds Encoding (an existing value is kept). Stores the
  // file when freed.
  static TUnicodeIniFile CreateForWrite(const std::string& file_name, bool clear_entries);

  // What the two factories do, for callers that keep the object elsewhere
  // (std::optional, a member). Beware that std::unique_ptr's deleter cannot
  // pass on a store error: call Close() before such an owner lets go.
  TUnicodeIniFile(const std::string& file_name, bool for_write, bool clear_entries);

  // A write instance stores the file unless Close() did. While another
  // exception is unwinding the store is still tried, but its failure cannot
  // be raised: that first exception goes on and the old file stays whole.
  ~TUnicodeIniFile() noexcept(false) override;

  bool ReadOnly() const { return FReadOnly; }

  // Write instances store as TMemIniFile does. A read instance never stores:
  // asking it to raises EWriteError (code 5) and leaves the file alone.
  void UpdateFile() const override;

  // Stores the file now (write instances) and ends the instance's duty to
  // store; raises EWriteError on failure. Further changes are not stored.
  void Close();

  // Writes Ident=Value into section [Unicode] ("Program", "Version").
  void WriteProgramInfo(std::string_view ident, std::string_view value);

  // Deletes every key of the section but keeps the section itself, so it is
  // stored as an empty section. A missing section stays missing.
  void EraseSectionValues(std::string_view section);

 private:
  bool FReadOnly;
  bool closed_ = false;
  int uncaught_at_create_;
};

}  // namespace sv
