#include "foundation/wildcards.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <vector>

#include "foundation/translate.h"

namespace sv {
namespace {

// A mask becomes an anchored PCRE2 pattern matched with the DFA matcher: it
// follows every way a "*" can split the name at once, so time grows with
// name length times mask length and no mask can make it backtrack for ages.
// PCRE2 also gives us Unicode case folding without depending on the locale.
// The DFA matcher refuses subjects that are not UTF-8, so such names are
// repaired first (see Matches).
constexpr uint32_t kMaskOptions = PCRE2_UTF | PCRE2_UCP | PCRE2_CASELESS | PCRE2_DOTALL |
                                  PCRE2_ANCHORED | PCRE2_NEVER_BACKSLASH_C;

bool IsAsciiAlnum(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Appends one character of the mask as a literal of the pattern. ASCII
// punctuation is escaped (a backslash before a non-alphanumeric ASCII
// character is always a literal in PCRE2); UTF-8 bytes pass as they are.
void AppendLiteral(std::string& pattern, unsigned char c) {
  if (c < 0x80 && !IsAsciiAlnum(c)) pattern += '\\';
  pattern += static_cast<char>(c);
}

[[noreturn]] void ThrowInvalidMask(std::string_view mask) {
  throw EMaskError(_("Invalid mask") + ": \"" + std::string(mask) + "\"");
}

// Length in bytes of the UTF-8 sequence that starts with `lead` (1 for a
// stray byte, which PCRE2's UTF check then refuses).
size_t Utf8Length(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

// Translates the set that starts after '[' at `pos`; leaves `pos` after ']'.
void AppendSet(std::string& pattern, std::string_view mask, size_t& pos) {
  pattern += '[';
  if (pos < mask.size() && mask[pos] == '!') {
    pattern += '^';
    ++pos;
  }
  bool empty = true;
  while (pos < mask.size() && mask[pos] != ']') {
    unsigned char c = static_cast<unsigned char>(mask[pos]);
    // '-' between two characters of the set makes a range; anywhere else it
    // is a literal.
    if (c == '-' && !empty && pos + 1 < mask.size() && mask[pos + 1] != ']') {
      pattern += '-';
      ++pos;
      continue;
    }
    size_t len = Utf8Length(c);
    if (len == 1) {
      AppendLiteral(pattern, c);
    } else {
      pattern.append(mask.substr(pos, len));
    }
    pos += len;
    empty = false;
  }
  if (pos >= mask.size() || empty) ThrowInvalidMask(mask);
  ++pos;  // the ']'
  pattern += ']';
}

std::string MaskToPattern(std::string_view mask) {
  std::string pattern;
  pattern.reserve(mask.size() * 2 + 4);
  size_t pos = 0;
  while (pos < mask.size()) {
    unsigned char c = static_cast<unsigned char>(mask[pos]);
    if (c == '*') {
      // A run of stars means the same as one; keep the DFA small.
      if (pattern.size() < 2 || pattern.compare(pattern.size() - 2, 2, ".*") != 0)
        pattern += ".*";
      ++pos;
    } else if (c == '?') {
      pattern += '.';
      ++pos;
    } else if (c == '[') {
      ++pos;
      AppendSet(pattern, mask, pos);
    } else {
      AppendLiteral(pattern, c);
      ++pos;
    }
  }
  pattern += "\\z";
  return pattern;
}

// A name with bytes that are not UTF-8, with each stray byte replaced by
// U+FFFD, so that "*" and "?" still cover it.
std::string RepairUtf8(std::string_view name) {
  std::string out;
  out.reserve(name.size() + 8);
  size_t pos = 0;
  while (pos < name.size()) {
    unsigned char c = static_cast<unsigned char>(name[pos]);
    size_t len = c < 0x80 ? 1 : Utf8Length(c);
    bool ok = c < 0x80 || (c >= 0xC2 && c <= 0xF4 && pos + len <= name.size());
    for (size_t i = 1; ok && i < len; ++i)
      ok = (static_cast<unsigned char>(name[pos + i]) & 0xC0) == 0x80;
    if (ok) {
      out.append(name.substr(pos, len));
      pos += len;
    } else {
      out += "\xEF\xBF\xBD";
      ++pos;
    }
  }
  return out;
}

}  // namespace

struct TMask::Compiled {
  pcre2_code* code = nullptr;
  ~Compiled() { pcre2_code_free(code); }
};

TMask::TMask(std::string_view mask) : text_(mask), compiled_(std::make_unique<Compiled>()) {
  std::string pattern = MaskToPattern(mask);
  int error = 0;
  PCRE2_SIZE offset = 0;
  compiled_->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                  kMaskOptions, &error, &offset, nullptr);
  if (compiled_->code == nullptr) ThrowInvalidMask(mask);
}

TMask::~TMask() = default;
TMask::TMask(TMask&& other) noexcept = default;
TMask& TMask::operator=(TMask&& other) noexcept = default;

bool TMask::Matches(std::string_view name) const {
  if (!compiled_ || compiled_->code == nullptr) return false;
  std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> data(
      pcre2_match_data_create(1, nullptr), &pcre2_match_data_free);
  if (!data) return false;
  std::string repaired;
  std::string_view subject = name;
  std::vector<int> workspace(256);
  for (int attempt = 0; attempt < 6; ++attempt) {
    int rc = pcre2_dfa_match(compiled_->code, reinterpret_cast<PCRE2_SPTR>(subject.data()),
                             subject.size(), 0, 0, data.get(), nullptr, workspace.data(),
                             workspace.size());
    if (rc >= 0) return true;
    if (rc == PCRE2_ERROR_NOMATCH) return false;
    if (rc == PCRE2_ERROR_DFA_WSSIZE) {
      workspace.resize(workspace.size() * 4);
    } else if (rc <= PCRE2_ERROR_UTF8_ERR1 && rc >= PCRE2_ERROR_UTF8_ERR21 &&
               repaired.empty()) {
      repaired = RepairUtf8(name);
      subject = repaired;
    } else {
      return false;
    }
  }
  return false;
}

bool MatchesMask(std::string_view name, std::string_view mask) {
  return TMask(mask).Matches(name);
}

}  // namespace sv
