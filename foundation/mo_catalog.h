// TMoCatalog: one GNU gettext ".mo" catalogue held in memory.
//
// The reader takes both byte orders, keeps every translation (singular,
// plural variants, message contexts) and evaluates the catalogue's
// "Plural-Forms" expression itself, so no system gettext is involved and a
// catalogue string never reaches printf. Contexts are stored as gettext
// stores them: context, byte 0x04, message id.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sv {

class TPluralRule;

class TMoCatalog {
 public:
  TMoCatalog();
  ~TMoCatalog();
  TMoCatalog(TMoCatalog&&) noexcept;
  TMoCatalog& operator=(TMoCatalog&&) noexcept;
  TMoCatalog(const TMoCatalog&) = delete;
  TMoCatalog& operator=(const TMoCatalog&) = delete;

  // Reads the catalogue file. Returns 0, or a Windows error code: the file's
  // open/read error, or ERROR_INVALID_DATA (13) for a file that is not a
  // well-formed catalogue. On failure the catalogue is left empty.
  int LoadFromFile(const std::string& file_name);
  // Same for a catalogue already in memory.
  int LoadFromBytes(std::string_view bytes);

  bool Empty() const { return entries_.empty(); }
  size_t Count() const { return entries_.size(); }

  // The translation of a message id, or nullptr when the catalogue has none
  // (or only an empty one, which gettext treats as untranslated).
  const std::string* Find(std::string_view msgid) const;
  // The translation of a message id within a context.
  const std::string* FindContext(std::string_view context, std::string_view msgid) const;
  // The plural variant for count n of the entry whose singular id is msgid,
  // nullptr when there is none; the variant index comes from Plural-Forms
  // (the Germanic rule n != 1 when the header gives none).
  const std::string* FindPlural(std::string_view msgid, uint64_t n) const;
  const std::string* FindPluralContext(std::string_view context, std::string_view msgid,
                                       uint64_t n) const;

  // The variant index that the catalogue's plural rule gives for n.
  size_t PluralIndex(uint64_t n) const;
  // A header field ("Language", "Plural-Forms", ...), empty when absent.
  std::string HeaderField(std::string_view name) const;

 private:
  // All variants of one entry (one element when it has no plural).
  std::unordered_map<std::string, std::vector<std::string>> entries_;
  std::string header_;
  std::unique_ptr<TPluralRule> plural_;
};

}  // namespace sv
