/*
 * Fills Delphi-style format strings such as "%1:-8.3f" from a list of FormatArg values, in one
 * left-to-right pass. Format and TryFormat build a Formatter that copies literal text, turns "%%"
 * into '%' and hands each specifier to Specifier. Specifier reads the index, '-', width and
 * precision, takes the next argument and lets Convert build its text. It then pads that text with
 * blanks up to the width, counted in code points. The number types take their separators from
 * TFormatSettings::Current(), which is read once per call: a ScopedFormatSettings when one is
 * installed, otherwise the process default.
 */
#include "foundation/format.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <limits>

#include "foundation/translate.h"
#include "foundation/unicode.h"

namespace sv {

namespace {

// Widths and precisions beyond this are taken for a broken format rather
// than a request for megabytes of blanks.
constexpr int kMaxWidth = 4096;

// A function-local static, so the default exists before its first use and SetDefault can overwrite
// it in place.
TFormatSettings& DefaultSettings() {
  static TFormatSettings settings;
  return settings;
}

// Points at the innermost live ScopedFormatSettings, or is null when none is, so that Current()
// falls back to the default; it is shared by the whole process, not per thread.
std::atomic<const TFormatSettings*> g_current{nullptr};

// Twenty-four bytes hold the largest 64-bit value in decimal (20 digits). Lower-case hex letters
// from to_chars are raised to upper case, so 255 in base 16 gives "FF".
std::string UnsignedDigits(uint64_t v, unsigned base) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v, base);
  std::string s(buf, r.ptr);
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

// Adds leading zeros only; a precision of -1 or 0, or one no longer than the digits, leaves them
// as they are. For example, "42" with precision 5 gives "00042".
std::string ZeroPad(std::string digits, int precision) {
  if (precision > 0 && digits.size() < static_cast<size_t>(precision))
    digits.insert(0, static_cast<size_t>(precision) - digits.size(), '0');
  return digits;
}

// Fixed notation with `decimals` digits after the point, separators of
// `settings`, grouped when `grouped`.
std::string FixedText(double v, int decimals, bool grouped, const TFormatSettings& settings) {
  if (std::isnan(v)) return "NAN";
  if (std::isinf(v)) return v < 0 ? "-INF" : "INF";
  // The largest double has 309 integer digits, so 400 bytes plus the decimals hold any fixed
  // result with its sign and point.
  std::string buf(400 + static_cast<size_t>(decimals), '\0');
  auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::fixed, decimals);
  std::string s(buf.data(), r.ptr);
  bool negative = !s.empty() && s[0] == '-';
  if (negative) s.erase(0, 1);
  const size_t dot = s.find('.');
  std::string int_part = s.substr(0, dot);
  std::string frac = dot == std::string::npos ? std::string() : s.substr(dot + 1);
  // A negative value that rounds to zero, such as -0.001 with 2 decimals, gives "-0.00" from
  // to_chars and is printed as "0.00".
  if (negative && int_part.find_first_not_of('0') == std::string::npos &&
      frac.find_first_not_of('0') == std::string::npos)
    negative = false;  // no "-0.00"
  std::string out = negative ? "-" : "";
  out += grouped ? GroupThousands(int_part, settings.ThousandSeparator) : int_part;
  if (!frac.empty()) out += settings.DecimalSeparator + frac;
  return out;
}

// Scientific notation: d.ddd...E+ddd with `digits` significant digits.
std::string ScientificText(double v, int digits, const TFormatSettings& settings) {
  if (std::isnan(v)) return "NAN";
  if (std::isinf(v)) return v < 0 ? "-INF" : "INF";
  if (digits < 1) digits = 1;
  if (digits > 18) digits = 18;
  char buf[64];
  // Taking digits-1 decimals in the mantissa yields `digits` significant digits in all. For
  // example, 1234.5 with 3 digits gives "1.23e+03", which the next lines turn into "1.23E+003":
  // the sign is kept and the exponent is padded to three digits.
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, digits - 1);
  std::string s(buf, r.ptr);
  const size_t e = s.find('e');
  std::string mant = s.substr(0, e);
  std::string exp = s.substr(e + 1);
  const char sign = exp[0];
  exp.erase(0, 1);
  while (exp.size() < 3) exp.insert(0, "0");
  const size_t dot = mant.find('.');
  if (dot != std::string::npos) mant.replace(dot, 1, settings.DecimalSeparator);
  return mant + "E" + sign + exp;
}

// General notation: the shorter of fixed and scientific, no trailing zeros.
std::string GeneralText(double v, int digits, const TFormatSettings& settings) {
  if (std::isnan(v)) return "NAN";
  if (std::isinf(v)) return v < 0 ? "-INF" : "INF";
  if (digits < 1) digits = 1;
  if (digits > 18) digits = 18;
  char buf[64];
  // to_chars picks scientific form only for very small or very large exponents and drops trailing
  // zeros. The exponent then loses its '+' and its leading zeros, so "1e+20" becomes "1E20" and
  // "1e-05" becomes "1E-5".
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, digits);
  std::string s(buf, r.ptr);
  const size_t e = s.find('e');
  if (e != std::string::npos) {
    std::string mant = s.substr(0, e);
    std::string exp = s.substr(e + 1);
    const bool neg = exp[0] == '-';
    exp.erase(0, 1);
    exp.erase(0, exp.find_first_not_of('0'));
    s = mant + "E" + (neg ? "-" : "") + exp;
  }
  const size_t dot = s.find('.');
  if (dot != std::string::npos) s.replace(dot, 1, settings.DecimalSeparator);
  return s;
}

class Formatter {
 public:
  Formatter(std::string_view fmt, const FormatArg* args, size_t count)
      : fmt_(fmt), args_(args), count_(count), settings_(TFormatSettings::Current()) {}

  // Stops at the first bad specifier and reports false, leaving `out` part-filled; Format then
  // discards it.
  bool Run(std::string& out) {
    out.clear();
    while (pos_ < fmt_.size()) {
      const size_t pct = fmt_.find('%', pos_);
      if (pct == std::string_view::npos) {
        out.append(fmt_.substr(pos_));
        break;
      }
      out.append(fmt_.substr(pos_, pct - pos_));
      pos_ = pct + 1;
      if (pos_ < fmt_.size() && fmt_[pos_] == '%') {
        out += '%';
        ++pos_;
        continue;
      }
      if (!Specifier(out)) return false;
    }
    return true;
  }

 private:
  // Reads digits or '*' at pos_; false on a broken number or '*' argument.
  bool Number(int& value, bool& present) {
    present = false;
    if (pos_ < fmt_.size() && fmt_[pos_] == '*') {
      ++pos_;
      const FormatArg* a = Next();
      if (!a || !a->IsInteger()) return false;
      const int64_t v = a->AsInt64();
      // A '*' value is rejected when it is negative or above kMaxWidth, as a digit value would be.
      if (v < 0 || v > kMaxWidth) return false;
      value = static_cast<int>(v);
      present = true;
      return true;
    }
    int64_t v = 0;
    while (pos_ < fmt_.size() && fmt_[pos_] >= '0' && fmt_[pos_] <= '9') {
      v = v * 10 + (fmt_[pos_] - '0');
      // Checked after each digit, so a long run of digits fails before the value can overflow.
      if (v > kMaxWidth) return false;
      ++pos_;
      present = true;
    }
    value = static_cast<int>(v);
    return true;
  }

  const FormatArg* Next() {
    if (next_ >= count_) return nullptr;
    return &args_[next_++];
  }

  bool Specifier(std::string& out) {
    int value = 0;
    bool present = false;
    if (!Number(value, present)) return false;
    // A number followed by ':' is an argument index, not a width. It moves next_, so this
    // specifier takes args[index] and later plain specifiers continue after it; an index past the
    // end makes Next() return null and so fails. For example, in "%1:-8s" index 1 is read here,
    // then '-' and width 8.
    if (present && pos_ < fmt_.size() && fmt_[pos_] == ':') {
      next_ = static_cast<size_t>(value);
      ++pos_;
      present = false;
      value = 0;
    }
    bool left = false;
    // '-' is only looked for when no width has been read yet, so in "%5-d" the '-' is taken as the
    // type and the specifier fails.
    if (!present && pos_ < fmt_.size() && fmt_[pos_] == '-') {
      left = true;
      ++pos_;
    }
    int width = 0;
    if (present) {
      width = value;
    } else {
      if (!Number(width, present)) return false;
    }
    int precision = -1;
    if (pos_ < fmt_.size() && fmt_[pos_] == '.') {
      ++pos_;
      int p = 0;
      if (!Number(p, present)) return false;
      precision = p;  // "%.f" means precision 0
    }
    if (pos_ >= fmt_.size()) return false;
    // OR-ing 0x20 folds an ASCII upper-case letter to lower case, which makes the types
    // case-insensitive.
    const char type = static_cast<char>(fmt_[pos_] | 0x20);
    ++pos_;
    const FormatArg* arg = Next();
    if (!arg) return false;
    std::string text;
    if (!Convert(type, *arg, precision, text)) return false;
    // Padding counts code points, so a two-byte 'é' counts as one character toward the width.
    const size_t len = Utf8Length(text);
    if (static_cast<size_t>(width) > len) {
      const std::string pad(static_cast<size_t>(width) - len, ' ');
      text = left ? text + pad : pad + text;
    }
    out += text;
    return true;
  }

  bool Convert(char type, const FormatArg& arg, int precision, std::string& text) {
    switch (type) {
      case 'd': {
        if (!arg.IsInteger()) return false;
        if (arg.kind() == FormatArg::Kind::kUInt64) {
          text = ZeroPad(UnsignedDigits(arg.AsUInt64(), 10), precision);
          return true;
        }
        const int64_t v = arg.AsInt64();
        // The magnitude is taken in unsigned arithmetic, so INT64_MIN has a magnitude too; -5 with
        // precision 3 gives "-005".
        const uint64_t magnitude = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
        text = (v < 0 ? "-" : "") + ZeroPad(UnsignedDigits(magnitude, 10), precision);
        return true;
      }
      case 'u':
        if (!arg.IsInteger()) return false;
        text = ZeroPad(UnsignedDigits(arg.AsUInt64(), 10), precision);
        return true;
      case 'x':
        if (!arg.IsInteger()) return false;
        text = ZeroPad(UnsignedDigits(arg.AsUInt64(), 16), precision);
        return true;
      case 'p':
        if (!arg.IsInteger()) return false;
        // Pads to 8 hex digits, or to 16 when the value needs more than 32 bits; the precision is
        // not used here.
        text = ZeroPad(UnsignedDigits(arg.AsUInt64(), 16), arg.AsUInt64() > 0xFFFFFFFFu ? 16 : 8);
        return true;
      case 'f':
      case 'n':
      case 'm':
        if (arg.kind() == FormatArg::Kind::kString) return false;
        // The number of decimals is capped at 18, and 'n' and 'm' group the thousands.
        text = FixedText(arg.AsDouble(), precision < 0 ? 2 : std::min(precision, 18), type != 'f',
                         settings_);
        return true;
      case 'e':
        if (arg.kind() == FormatArg::Kind::kString) return false;
        text = ScientificText(arg.AsDouble(), precision < 0 ? 15 : precision, settings_);
        return true;
      case 'g':
        if (arg.kind() == FormatArg::Kind::kString) return false;
        text = GeneralText(arg.AsDouble(), precision < 0 ? 15 : precision, settings_);
        return true;
      case 's':
        if (arg.kind() != FormatArg::Kind::kString) return false;
        text = precision >= 0 ? Utf8Substr(arg.AsString(), 0, static_cast<size_t>(precision))
                              : arg.AsString();
        return true;
      default:
        return false;
    }
  }

  std::string_view fmt_;
  const FormatArg* args_;
  size_t count_;
  const TFormatSettings& settings_;
  size_t pos_ = 0;
  size_t next_ = 0;
};

}  // namespace

uint64_t FormatArg::AsUInt64() const {
  switch (kind_) {
    // A negative 32-bit value keeps only its 32-bit pattern: -1 gives 0xFFFFFFFF, not
    // 0xFFFFFFFFFFFFFFFF.
    case Kind::kInt32: return static_cast<uint32_t>(static_cast<int32_t>(i_));
    case Kind::kInt64: return static_cast<uint64_t>(i_);
    case Kind::kUInt64: return u_;
    default: return 0;
  }
}

double FormatArg::AsDouble() const {
  switch (kind_) {
    case Kind::kDouble: return d_;
    case Kind::kUInt64: return static_cast<double>(u_);
    case Kind::kString: return 0;
    default: return static_cast<double>(i_);
  }
}

const TFormatSettings& TFormatSettings::Current() {
  // The acquire load pairs with the store of a ScopedFormatSettings, so its separators are visible
  // once its address is.
  const TFormatSettings* s = g_current.load(std::memory_order_acquire);
  return s ? *s : DefaultSettings();
}

void TFormatSettings::SetDefault(const TFormatSettings& settings) { DefaultSettings() = settings; }

// The constructor saves whichever settings were current before and points g_current at its own
// copy. The destructor puts the saved pointer back, so nested scopes restore correctly only when
// they end in reverse order.
ScopedFormatSettings::ScopedFormatSettings(const TFormatSettings& settings)
    : previous_(g_current.load()), settings_(settings) {
  g_current.store(&settings_);
}

ScopedFormatSettings::~ScopedFormatSettings() { g_current.store(previous_); }

std::string GroupThousands(std::string_view digits, std::string_view sep) {
  std::string out;
  const size_t n = digits.size();
  for (size_t i = 0; i < n; ++i) {
    // A separator goes before each digit that has a multiple of three digits after it. For
    // example, "1234567" (n=7) gets one before i=1 and one before i=4, giving "1,234,567".
    if (i > 0 && (n - i) % 3 == 0) out += sep;
    out += digits[i];
  }
  return out;
}

bool TryFormat(std::string_view fmt, const FormatArg* args, size_t count, std::string& out) {
  return Formatter(fmt, args, count).Run(out);
}

std::string FormatErrorText(std::string_view fmt) {
  return _("Format error: ") + std::string(fmt);
}

std::string Format(std::string_view fmt, std::initializer_list<FormatArg> args) {
  std::string out;
  if (TryFormat(fmt, args.begin(), args.size(), out)) return out;
  return FormatErrorText(fmt);
}

std::string Format(std::string_view fmt, const std::vector<FormatArg>& args) {
  std::string out;
  if (TryFormat(fmt, args.data(), args.size(), out)) return out;
  return FormatErrorText(fmt);
}

}  // namespace sv
