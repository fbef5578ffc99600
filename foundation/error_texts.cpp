/*
 * Turns numeric failure codes into display texts. Windows and COM codes get their message with the
 * code in hexadecimal behind it. Engine result words are split into reason, severity and operation
 * fields, and each field is looked up in its own table. GetCopyErrorText joins those texts with a
 * file name into one line, and GetCopyErrorTextFor picks which name to show. IsFileExistsErrorText
 * reads such a line back to find the code it carries.
 */
#include "foundation/error_texts.h"

#include "foundation/format.h"
#include "foundation/string_utils.h"
#include "foundation/translate.h"
#include "platform/win_errors.h"

namespace sv {

namespace {

// Returns the untranslated English text; callers pass it through _(). Any reason not listed, such
// as 39, gives nullptr.
const char* ReasonSource(int reason) {
  switch (reason) {
    case 1: return "Could not create file";
    case 2: return "Could not open file";
    case 3: return "Could not close file";
    case 4: return "Could not read from file";
    case 5: return "Could not write to file";
    case 6: return "Attributes could not be set";
    case 7: return "Low disk space";
    case 8: return "Illegal file header";
    case 9: return "Corrupt file";
    case 10: return "Encryption failed";
    case 11: return "Decryption failed";
    case 12: return "Verification failed";
    case 13: return "Path too long";
    case 14: return "File not found";
    case 15: return "Timestamp could not be set";
    case 16: return "Error copying document summary";
    case 17: return "Timeout error on copying file";
    case 18: return "Undefined stream";
    case 19: return "Permissions could not be copied";
    case 20: return "File already exists";
    case 21: return "Size mismatch";
    case 22: return "Could not open destination file for verification";
    case 23: return "Could not create directory";
    case 24: return "Could not read from FTP";
    case 25: return "Could not write to FTP";
    case 26: return "Could not connect to FTP server";
    case 27: return "FTP connection was closed by server";
    case 28: return "Could not open FTP data connection";
    case 29: return "Timeout error on copying file via FTP";
    case 30: return "Different content";
    case 31: return "Error creating new zip segment";
    case 32: return "Illegal zip signature";
    case 33: return "Could not extract file";
    case 34: return "Unsupported file format";
    case 35: return "Could not rename temporary file";
    case 36: return "Error reading next zip segment";
    case 37: return "Error copying alternate data streams";
    case 38: return "Error deleting file";
    case 40: return "Invalid zip format";
    case 128: return "Terminated by user";
    default: return nullptr;
  }
}

// These are the reasons that concern the file being written, so GetCopyErrorTextFor names the
// destination for them.
bool IsDestinationReason(int reason) {
  switch (reason) {
    case 1: case 5: case 6: case 13: case 15: case 20: case 23: case 25: case 35:
      return true;
    default:
      return false;
  }
}

// The code as eight lowercase hexadecimal digits padded with zeros, for example 80 becomes
// "00000050".
std::string Hex8(uint32_t code) { return Format("%.8x", {code}); }

// The text of a severity on its own, for a result word without a reason.
std::string SeverityWord(int severity) {
  switch (severity) {
    case 1: return _("Error");
    case 2: return _("Warning");
    case 3: return _("Error(2)");
    default: return std::string();
  }
}

}  // namespace

// Bits above 16 of code are dropped, so MakeResultCode(7, 0x12345) gives 0x00072345.
uint32_t MakeResultCode(uint32_t facility, uint32_t code) { return (facility << 16) | (code & 0xFFFF); }
// These tests look only at the low 16 bits and ignore the facility.
bool SucceededCode(uint32_t code) { return (code & 0xFFFF) == 0; }
bool FailedCode(uint32_t code) { return (code & 0xFFFF) != 0; }
bool MatchesCode(uint32_t code, uint32_t value) { return (code & 0xFFFF) == value; }

std::string SystemErrorMessage(uint32_t code) {
  // Eleven facility bits sit above the low word. For 0x80070005 the facility is 0x8007 & 0x7FF =
  // 7, and the message then comes from code 5.
  const uint32_t facility = (code >> 16) & 0x7FF;
  std::string text;
  if (facility == 0) {
    text = SystemErrorText(static_cast<int>(code));
  } else if (facility == 7) {
    text = SystemErrorText(static_cast<int>(code & 0xFFFF));
  } else {
    switch (facility) {
      case 1: text = _("Remote procedure call error"); break;
      case 2: text = _("Dispatch error"); break;
      case 3: text = _("Storage error"); break;
      case 8: text = _("Windows error"); break;
      case 128: text = _("Error in SHFileOperation"); break;
      case 129: text = _("ShellExecute error"); break;
      default: break;
    }
  }
  // A facility outside the table, or a code the platform has no message for, falls back to the
  // bare hexadecimal form.
  if (text.empty()) return _("Error code") + " = 0x" + Hex8(code);
  return text + " (0x" + Hex8(code) + ")";
}

std::string FormatSystemErrorText(uint32_t code) {
  const uint32_t facility = (code >> 16) & 0x7FF;
  // As in SystemErrorMessage, only facility 7 is reduced to its low word before the lookup.
  std::string message =
      SystemErrorText(static_cast<int>(facility == 7 ? (code & 0xFFFF) : code));
  if (message.empty()) message = _("Error code");
  return Format(_("System error: %s"), {message}) + " (0x" + Hex8(code) + ")";
}

std::string LastSystemErrorText() { return FormatSystemErrorText(static_cast<uint32_t>(LastOsError())); }

std::string CopyReasonText(int code) {
  // The reason is the low byte of the word. Severity and operation are read from the higher
  // nibbles by the functions below.
  const int reason = code & 0xFF;
  if (reason == 0) return SystemErrorText(0);
  if (const char* text = ReasonSource(reason)) return _(text);
  // An unknown reason shows the whole word, not only the reason byte.
  return Format(_("Unknown error code ($%.8x)"), {static_cast<uint32_t>(code)});
}

std::string CopySeverityPrefix(int code) {
  switch ((code >> 8) & 0xF) {
    case 1: return _("Error - ");
    case 2: return _("Warning - ");
    case 3: return _("Error(2) - ");
    default: return std::string();
  }
}

std::string CopyOperationName(int code) {
  switch ((code >> 12) & 0xF) {
    case 1: return _("Copy");
    case 2: return _("gzip");
    case 3: return _("gunzip");
    case 4: return _("Zip");
    case 5: return _("Encrypt");
    case 6: return _("Decrypt");
    case 7: return _("Unzip");
    default: return std::string();
  }
}

std::string GetCopyErrorText(int code, std::string_view file_name, std::string_view detail) {
  std::string s;
  // Reason 0 would read as a success text, so a set severity is shown on its own word instead.
  if ((code & 0xFF) == 0) {
    s = SeverityWord((code >> 8) & 0xF);
    if (s.empty()) s = SystemErrorText(0);
  } else {
    s = CopySeverityPrefix(code) + CopyReasonText(code);
  }
  const std::string op = CopyOperationName(code);
  // Example: 0x1205 has reason 5, severity 2 and operation 1. With no file name this gives
  // "Warning - Could not write to file (-> Copy)".
  if (file_name.empty()) return op.empty() ? s : s + " (-> " + op + ")";

  // The texts so far become part of a format string: keep their '%' literal.
  std::string fmt = ReplaceStr(s, "%", "%%");
  // SafeFormat fills the placeholders in order, so each branch lists its arguments in the order of
  // its pattern.
  if (!op.empty() && !detail.empty()) {
    fmt += ": \"%s\" (%s) (-> %s)";
    return SafeFormat(fmt, {file_name, detail, op});
  }
  if (!op.empty()) {
    fmt += ": \"%s\" (-> %s)";
    return SafeFormat(fmt, {file_name, op});
  }
  if (!detail.empty()) {
    fmt += ": \"%s\" (%s)";
    return SafeFormat(fmt, {file_name, detail});
  }
  fmt += ": \"%s\"";
  return SafeFormat(fmt, {file_name});
}

std::string GetCopyErrorTextFor(std::string_view source, std::string_view dest, int code) {
  // Only the reason byte decides which name is used. The detail is always left empty.
  return GetCopyErrorText(code, IsDestinationReason(code & 0xFF) ? dest : source);
}

bool IsFileExistsErrorText(std::string_view text) {
  const size_t at = text.find("0x");
  if (at == std::string_view::npos) return false;
  // This takes up to eight characters. Any non-hexadecimal character among them returns false, so
  // a shorter number must end the text.
  const std::string_view digits = text.substr(at + 2, 8);
  if (digits.empty()) return false;
  uint32_t value = 0;
  for (char c : digits) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return false;
    value = value * 16 + static_cast<uint32_t>(d);
  }
  // For example, "... (0x00000050)" parses to 80 and matches.
  return value == ERROR_FILE_EXISTS;
}

std::string SlashToBackslash(std::string_view s) { return ReplaceStr(s, "/", "\\"); }
std::string BackslashToSlash(std::string_view s) { return ReplaceStr(s, "\\", "/"); }

}  // namespace sv
