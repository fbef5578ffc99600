/*
 * Parses a gettext catalogue, either from a file or from bytes, into a map from message id to its
 * translation variants. The header entry, whose id is empty, is kept apart, and its Plural-Forms
 * rule is parsed into a TPluralRule that PluralIndex and FindPlural use. Every load first resets
 * the entries, the header and the rule, so one object can be reloaded. Context lookups build the
 * key from the context, byte 0x04 and the id, then go through the plain lookups. TPluralRule
 * parses by recursive descent and keeps the expression as nodes in one vector, where children
 * refer to each other by index, and evaluates it recursively from root_.
 */
#include "foundation/mo_catalog.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <strings.h>
#include <fstream>
#include <iterator>

#include "platform/win_errors.h"

namespace sv {

namespace {

// Returned when the input is too short, has an unknown magic or revision, or has tables or strings
// lying outside the bytes.
constexpr int kErrorInvalidData = 13;  // ERROR_INVALID_DATA
// The magic number as read in native byte order; reading kMagicSwapped instead means every 32-bit
// field of the file must be byte-swapped.
constexpr uint32_t kMagic = 0x950412de;
constexpr uint32_t kMagicSwapped = 0xde120495;
constexpr char kContextGlue = '\x04';

}  // namespace

// A parsed "plural=" expression of C syntax over the variable n: ?:, ||, &&,
// == != < > <= >=, + - * / %, unary !, parentheses and decimal numbers.
// Division or modulo by zero yields 0 instead of trapping.
class TPluralRule {
 public:
  // Parses the expression; false when it is not well formed.
  bool Parse(std::string_view text) {
    // Each parse starts from scratch. text_ only views the caller's text and is used during
    // parsing only; Evaluate works from nodes_ alone.
    text_ = text;
    pos_ = 0;
    nodes_.clear();
    try {
      // Ternary is the loosest level, and each level calls the next tighter one, so
      // "n%10==1&&n!=11" groups as ((n%10)==1)&&(n!=11).
      root_ = Ternary();
      SkipBlanks();
      // One ";" after the expression is skipped, as in "(n != 1);". After it only blanks may
      // follow; anything else makes the text not well formed.
      if (pos_ < text_.size() && text_[pos_] == ';') ++pos_;
      SkipBlanks();
      return pos_ == text_.size();
    } catch (const std::exception&) {
      // Syntax errors and the node limit arrive here as exceptions. Clearing nodes_ makes Evaluate
      // fall back to n != 1.
      nodes_.clear();
      return false;
    }
  }

  // Without a parsed rule the index is 0 for n == 1 and 1 otherwise, so n = 5 gives 1.
  uint64_t Evaluate(uint64_t n) const { return nodes_.empty() ? (n != 1) : Eval(root_, n, 0); }

 private:
  enum Op { kNum, kVar, kNot, kMul, kDiv, kMod, kAdd, kSub, kLt, kGt, kLe, kGe, kEq, kNe, kAnd, kOr, kIf };
  struct Node {
    Op op;
    uint64_t value = 0;
    // Indices of child nodes in nodes_: a and b hold the operands, c holds the else branch of kIf,
    // and -1 marks an unused slot.
    int a = -1, b = -1, c = -1;
  };

  // Appends a node and returns its index. Once there are more than 1000 nodes it throws, which
  // Parse turns into false.
  int Add(Node node) {
    if (nodes_.size() > 1000) throw std::runtime_error("plural expression too long");
    nodes_.push_back(node);
    return static_cast<int>(nodes_.size() - 1);
  }
  void SkipBlanks() {
    while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
  }
  bool Accept(std::string_view token) {
    SkipBlanks();
    if (text_.substr(pos_, token.size()) != token) return false;
    pos_ += token.size();
    return true;
  }
  void Expect(std::string_view token) {
    if (!Accept(token)) throw std::runtime_error("plural expression syntax");
  }

  // Both branches recurse into Ternary, so "a ? b : c ? d : e" nests to the right.
  int Ternary() {
    int cond = Or();
    if (!Accept("?")) return cond;
    int yes = Ternary();
    Expect(":");
    int no = Ternary();
    return Add({kIf, 0, cond, yes, no});
  }
  int Or() {
    int left = And();
    while (Accept("||")) left = Add({kOr, 0, left, And()});
    return left;
  }
  int And() {
    int left = Equality();
    while (Accept("&&")) left = Add({kAnd, 0, left, Equality()});
    return left;
  }
  int Equality() {
    int left = Relation();
    for (;;) {
      if (Accept("==")) left = Add({kEq, 0, left, Relation()});
      else if (Accept("!=")) left = Add({kNe, 0, left, Relation()});
      else return left;
    }
  }
  int Relation() {
    int left = Additive();
    for (;;) {
      // Two-character operators are tried first; otherwise "<=" would be read as "<" followed by a
      // stray "=", and the parse would fail.
      if (Accept("<=")) left = Add({kLe, 0, left, Additive()});
      else if (Accept(">=")) left = Add({kGe, 0, left, Additive()});
      else if (Accept("<")) left = Add({kLt, 0, left, Additive()});
      else if (Accept(">")) left = Add({kGt, 0, left, Additive()});
      else return left;
    }
  }
  int Additive() {
    int left = Multiplicative();
    for (;;) {
      if (Accept("+")) left = Add({kAdd, 0, left, Multiplicative()});
      else if (Accept("-")) left = Add({kSub, 0, left, Multiplicative()});
      else return left;
    }
  }
  int Multiplicative() {
    int left = Unary();
    for (;;) {
      if (Accept("*")) left = Add({kMul, 0, left, Unary()});
      else if (Accept("/")) left = Add({kDiv, 0, left, Unary()});
      else if (Accept("%")) left = Add({kMod, 0, left, Unary()});
      else return left;
    }
  }
  int Unary() {
    // ! binds tighter than every binary operator, so "!n%2" means (!n)%2.
    if (Accept("!")) return Add({kNot, 0, Unary()});
    if (Accept("(")) {
      int inner = Ternary();
      Expect(")");
      return inner;
    }
    SkipBlanks();
    if (Accept("n")) return Add({kVar});
    if (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) {
      uint64_t value = 0;
      while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) {
        value = value * 10 + static_cast<uint64_t>(text_[pos_] - '0');
        ++pos_;
      }
      return Add({kNum, value});
    }
    throw std::runtime_error("plural expression syntax");
  }

  uint64_t Eval(int i, uint64_t n, int depth) const {
    // Nesting deeper than 200 evaluates to 0 instead of recursing further.
    if (depth > 200) return 0;
    const Node& x = nodes_[static_cast<size_t>(i)];
    auto A = [&] { return Eval(x.a, n, depth + 1); };
    auto B = [&] { return Eval(x.b, n, depth + 1); };
    switch (x.op) {
      case kNum: return x.value;
      case kVar: return n;
      case kNot: return !A();
      case kMul: return A() * B();
      case kDiv: { uint64_t d = B(); return d ? A() / d : 0; }
      case kMod: { uint64_t d = B(); return d ? A() % d : 0; }
      case kAdd: return A() + B();
      // The arithmetic is unsigned, so 1 - 2 wraps to a huge value instead of going negative.
      case kSub: return A() - B();
      case kLt: return A() < B();
      case kGt: return A() > B();
      case kLe: return A() <= B();
      case kGe: return A() >= B();
      case kEq: return A() == B();
      case kNe: return A() != B();
      case kAnd: return A() && B();
      case kOr: return A() || B();
      // Only the chosen branch is evaluated.
      case kIf: return A() ? B() : Eval(x.c, n, depth + 1);
    }
    return 0;
  }

  std::string_view text_;
  size_t pos_ = 0;
  std::vector<Node> nodes_;
  int root_ = -1;
};

TMoCatalog::TMoCatalog() = default;
TMoCatalog::~TMoCatalog() = default;
TMoCatalog::TMoCatalog(TMoCatalog&&) noexcept = default;
TMoCatalog& TMoCatalog::operator=(TMoCatalog&&) noexcept = default;

// The catalogue is emptied first, so a failed open leaves it empty. errno is cleared so that an
// open failure which sets no errno reports ERROR_FILE_NOT_FOUND.
int TMoCatalog::LoadFromFile(const std::string& file_name) {
  entries_.clear();
  header_.clear();
  plural_.reset();
  errno = 0;
  std::ifstream in(file_name, std::ios::binary);
  if (!in) return errno ? ErrnoToWinError(errno) : ERROR_FILE_NOT_FOUND;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return ERROR_READ_FAULT;
  return LoadFromBytes(bytes);
}

int TMoCatalog::LoadFromBytes(std::string_view bytes) {
  entries_.clear();
  header_.clear();
  plural_.reset();
  // The header fields read below end at byte 20; any input under 28 bytes is rejected as not a
  // catalogue.
  if (bytes.size() < 28) return kErrorInvalidData;
  auto raw32 = [&](size_t off) {
    uint32_t v;
    std::memcpy(&v, bytes.data() + off, 4);
    return v;
  };
  bool swap;
  uint32_t magic = raw32(0);
  if (magic == kMagic) swap = false;
  else if (magic == kMagicSwapped) swap = true;
  else return kErrorInvalidData;
  auto u32 = [&](size_t off) {
    uint32_t v = raw32(off);
    return swap ? __builtin_bswap32(v) : v;
  };
  uint32_t revision = u32(4);
  // Only major revisions 0 and 1, held in the upper 16 bits, are accepted; any minor revision
  // passes.
  if ((revision >> 16) > 1) return kErrorInvalidData;
  // The values are widened to 64 bits so that offset + count * 8 cannot wrap: even the largest
  // count, about 4.3 billion, gives about 34 GB, which the size check catches.
  uint64_t count = u32(8), orig_table = u32(12), trans_table = u32(16);
  if (orig_table + count * 8 > bytes.size() || trans_table + count * 8 > bytes.size())
    return kErrorInvalidData;
  auto text_at = [&](uint64_t table, uint64_t index, std::string_view& out) {
    // Each table slot is 8 bytes, a length followed by an offset, read in the file's byte order.
    // The table bounds were checked above; the string bounds are checked here.
    uint64_t len = u32(static_cast<size_t>(table + index * 8));
    uint64_t off = u32(static_cast<size_t>(table + index * 8 + 4));
    if (off + len > bytes.size()) return false;
    out = bytes.substr(static_cast<size_t>(off), static_cast<size_t>(len));
    return true;
  };
  // Entries collect in a local map and replace entries_ only after every slot has been read, so a
  // bad slot leaves entries_ empty.
  std::unordered_map<std::string, std::vector<std::string>> entries;
  for (uint64_t i = 0; i < count; ++i) {
    std::string_view orig, trans;
    if (!text_at(orig_table, i, orig) || !text_at(trans_table, i, trans)) return kErrorInvalidData;
    // A plural entry holds "singular\0plural" and its variants NUL-separated;
    // it is found by the singular id.
    std::string_view key = orig.substr(0, orig.find('\0'));
    std::vector<std::string> variants;
    size_t start = 0;
    for (;;) {
      size_t end = trans.find('\0', start);
      // A translation without NUL gives one variant, "a\0b" gives two, and a trailing NUL adds an
      // empty last variant.
      variants.emplace_back(trans.substr(start, end == std::string_view::npos ? end : end - start));
      if (end == std::string_view::npos) break;
      start = end + 1;
    }
    // The entry with the empty id is the header. Its text is kept apart and is never returned by
    // Find.
    if (key.empty()) {
      header_ = variants.front();
      continue;
    }
    // A later entry with the same singular id replaces an earlier one.
    entries[std::string(key)] = std::move(variants);
  }
  entries_ = std::move(entries);

  // For "nplurals=2; plural=(n != 1);" the text after "plural=" is "(n != 1);". "nplurals=" does
  // not match because "s" follows "plural". A rule that fails to parse leaves plural_ null, so n
  // != 1 applies.
  std::string rule = HeaderField("Plural-Forms");
  size_t p = rule.find("plural=");
  if (p != std::string::npos) {
    auto parsed = std::make_unique<TPluralRule>();
    if (parsed->Parse(std::string_view(rule).substr(p + 7))) plural_ = std::move(parsed);
  }
  return 0;
}

std::string TMoCatalog::HeaderField(std::string_view name) const {
  size_t start = 0;
  while (start < header_.size()) {
    size_t end = header_.find('\n', start);
    if (end == std::string::npos) end = header_.size();
    std::string_view line(header_.data() + start, end - start);
    // A field matches only when ":" comes right after the name, and the name compares without
    // case. "plural-forms: x" matches "Plural-Forms"; "Plural-Forms-X: y" does not.
    if (line.size() > name.size() && line[name.size()] == ':' &&
        strncasecmp(line.data(), name.data(), name.size()) == 0) {
      std::string_view value = line.substr(name.size() + 1);
      while (!value.empty() && std::isspace(static_cast<unsigned char>(value.front()))) value.remove_prefix(1);
      while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back()))) value.remove_suffix(1);
      return std::string(value);
    }
    // Lines are split at LF; a CR left before it is removed by the trimming of the value.
    start = end + 1;
  }
  return {};
}

size_t TMoCatalog::PluralIndex(uint64_t n) const {
  return static_cast<size_t>(plural_ ? plural_->Evaluate(n) : (n != 1));
}

const std::string* TMoCatalog::Find(std::string_view msgid) const {
  // The empty id is the header entry, so it is never looked up as a message.
  if (msgid.empty()) return nullptr;
  auto it = entries_.find(std::string(msgid));
  // An empty first variant counts as untranslated, as gettext treats it.
  if (it == entries_.end() || it->second.front().empty()) return nullptr;
  return &it->second.front();
}

const std::string* TMoCatalog::FindContext(std::string_view context, std::string_view msgid) const {
  std::string key(context);
  key += kContextGlue;
  key += msgid;
  return Find(key);
}

const std::string* TMoCatalog::FindPlural(std::string_view msgid, uint64_t n) const {
  if (msgid.empty()) return nullptr;
  auto it = entries_.find(std::string(msgid));
  if (it == entries_.end()) return nullptr;
  size_t index = PluralIndex(n);
  // A rule giving index 2 for an entry with two variants, or an empty variant, yields nullptr.
  if (index >= it->second.size() || it->second[index].empty()) return nullptr;
  return &it->second[index];
}

const std::string* TMoCatalog::FindPluralContext(std::string_view context, std::string_view msgid,
                                                 uint64_t n) const {
  std::string key(context);
  key += kContextGlue;
  key += msgid;
  return FindPlural(key, n);
}

}  // namespace sv
