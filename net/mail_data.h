// The mail-report settings of a task: the record TMailData, its task-file
// section "Mail" (backup, verify, restore and clean-up tasks alike) and the
// recipient marks that decide who gets a report.
//
// Recipients are a comma list; an address may carry one mark in front:
// none = receives every report, "#" = only reports of runs with errors,
// "*" = none (kept in the list, switched off).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/mem_ini_file.h"

namespace sv {

// When a report is sent (the task's send mode) or the log attached.
enum TMailMode { mmNone, mmAlways, mmError };
// How the attached log is packed.
enum TZipMode { zmNo, zmYes, zmEncrypt };
// TLS mode of the SMTP connection.
enum TSecTransfer { stNone, stExplicit, stRequired, stImplicit };

struct TMailData {
  std::string SMTP;
  std::string Username;
  std::string Password;  // plain in memory, encoded only in the file
  std::string Sender;    // display name, or an address when it holds "@"
  std::string ReplyTo;
  std::string Recipients;  // comma list with marks
  std::string Subject;     // empty: the run's default subject
  std::string Attachments; // comma text of up to 10 file names
  std::string CryptKey;    // password of the encrypted log zip
  int32_t Port = 25;
  TSecTransfer SecureMode = stNone;
  TMailMode LogMode = mmNone;
  TZipMode ZipMode = zmNo;
  bool operator==(const TMailData&) const = default;
};

// The most attachments a task keeps.
constexpr int kMaxMailAttachments = 10;

// Port 25, no TLS, no log attached, no zip, all texts empty.
void InitMailData(TMailData& MailData);

// Reads `Section` (callers pass "Mail") over MailData; missing keys give
// the defaults of InitMailData. An older SendLog=1 without AttachLog reads
// as mmAlways; an encrypted zip without a key reads as zmYes; Attachments
// joins the non-empty values of Attachment0 .. Attachment9.
void ReadMailData(const TMemIniFile& IniFile, const std::string& Section, TMailData& MailData);

// Erases `Section` and writes every key; passwords through the INI password
// codec with padding 64; Attachments cut at every ',' into Attachment0, ...
// without gaps (empty pieces skipped).
void WriteMailData(TMemIniFile& IniFile, const std::string& Section, const TMailData& MailData);

// "STARTTLS", "TLS", "SSL" or the translated "No".
std::string MailSecurityName(TSecTransfer SecureMode);

enum TRecipientMark { rmAlways, rmOnError, rmNever };

struct TRecipient {
  std::string Address;
  TRecipientMark Mark = rmAlways;
  bool operator==(const TRecipient&) const = default;
};

// The list cut at ',', empty items skipped, marks taken off.
std::vector<TRecipient> ParseRecipients(std::string_view Recipients);
// The list form again: items joined with ',', "#" or "*" in front.
std::string JoinRecipients(const std::vector<TRecipient>& List);

// Who receives the report of a run: first the send mode decides whether a
// report goes out at all (mmAlways always, mmError only after errors,
// mmNone never), then the marks pick the addresses.
std::vector<std::string> ReportRecipients(TMailMode SendMode, std::string_view Recipients,
                                          bool HadErrors);

}  // namespace sv
