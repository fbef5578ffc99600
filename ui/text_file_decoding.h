// Reading and writing the text files the viewer shows, without a window:
// decoding by byte-order mark or by a chosen code page (through iconv),
// the search of the viewer over the decoded text, and saving.
#pragma once

#include <string>
#include <string_view>

namespace sv {

// Code page numbers as the viewer's list names them; 0 is automatic.
inline constexpr int kCpAutomatic = 0;
inline constexpr int kCpUtf16Le = 1200;
inline constexpr int kCpUtf16Be = 1201;
inline constexpr int kCpWindows1252 = 1252;
inline constexpr int kCpUtf8 = 65001;

// The iconv name of a code page ("CP850", "UTF-16LE", ...); "" for 0.
std::string CodePageCharset(int code_page);

struct TDecodedText {
  std::string Text;      // UTF-8
  int CodePage = 0;      // the code page that decoded it
  bool Fallback = false; // the chosen code page failed: Windows-1252 was used
};

// Decodes file bytes. Every byte counts, zero bytes too (UTF-16 text is
// mostly zero bytes). code_page 0: by the byte-order mark (UTF-8,
// UTF-16LE, UTF-16BE), else UTF-8 when the bytes are valid UTF-8, else
// Windows-1252. A chosen code page decodes the bytes after its own
// byte-order mark; bytes it cannot decode make the result Windows-1252
// with Fallback set. Zero characters are left out of the text only after
// decoding (a text control ends at them).
TDecodedText DecodeTextFile(std::string_view bytes, int code_page);

// The bytes the viewer writes when it saves edited lines: UTF-8 with a
// byte-order mark, whichever way it saves.
std::string EncodeTextFileUtf8Bom(std::string_view text);

// Searches `pattern` in `text` (UTF-16 code units, as the text control
// counts): forward from sel_end or backward from sel_start (the match must
// end at or before it). Returns the match's start, -1 when none or when
// text or pattern is empty. Case is compared folded unless match_case;
// whole_word wants no letter, digit or '_' on either side.
int SearchTextPos(std::u16string_view text, std::u16string_view pattern, int sel_start,
                  int sel_end, bool forward, bool match_case, bool whole_word);

}  // namespace sv
