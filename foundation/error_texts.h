// Error texts: a Windows or COM code turned into a text with the code in
// hexadecimal behind it, and the transfer engine's 16-bit result word
// (reason in bits 0-7, severity in bits 8-11, operation in bits 12-15)
// turned into a log line. Every text goes through _().
//
// The plain message of a Windows code (the FormatMessage stand-in) is
// SystemErrorText in platform/win_errors.h; FormatSystemErrorText below is
// the "System error: ..." form the logs show.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sv {

// facility << 16 | the low 16 bits of code. Facility 7 marks a plain
// Windows error; 128 and 129 results of the shell's file operation and
// program start.
uint32_t MakeResultCode(uint32_t facility, uint32_t code);
// Tests on the low 16 bits of a result code.
bool SucceededCode(uint32_t code);
bool FailedCode(uint32_t code);
bool MatchesCode(uint32_t code, uint32_t value);

// The message of a Windows or COM code followed by " (0x%.8x)"; for a code
// without a message "Error code = 0x%.8x".
std::string SystemErrorMessage(uint32_t code);
// "System error: <message> (0x<code>)".
std::string FormatSystemErrorText(uint32_t code);
// FormatSystemErrorText of the calling thread's errno, mapped.
std::string LastSystemErrorText();

// The reason, severity-prefix and operation texts of a result word.
std::string CopyReasonText(int code);
std::string CopySeverityPrefix(int code);
std::string CopyOperationName(int code);

// The text of an engine result word: severity prefix, reason text, then
// ": "name"" with " (detail)" and " (-> operation)" when present; without a
// file name only " (-> operation)" is appended. A warning or error with
// reason 0 reads "Warning", "Error" or "Error(2)", never as success.
std::string GetCopyErrorText(int code, std::string_view file_name, std::string_view detail = {});
// GetCopyErrorText naming the destination for reasons that concern it
// (1, 5, 6, 13, 15, 20, 23, 25, 35), else the source; no detail.
std::string GetCopyErrorTextFor(std::string_view source, std::string_view dest, int code);
// The first "0x" of the text is followed by hexadecimal digits (up to
// eight) whose value is 80 (file exists).
bool IsFileExistsErrorText(std::string_view text);

std::string SlashToBackslash(std::string_view s);
std::string BackslashToSlash(std::string_view s);

}  // namespace sv
