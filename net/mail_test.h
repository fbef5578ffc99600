// The rules behind the mail settings dialog that do not need a window: the
// check of the settings before OK and before a test mail, the port that
// goes with a security choice, and the test mail itself with the text its
// status dialog shows.
#pragma once

#include <string>

#include "net/mail_data.h"
#include "net/mailer.h"

namespace sv {

// Which field a failed settings check points at.
enum class TMailField { None, Server, User, Recipients, Reply };

// The first failure of the settings check, in this order: no server
// ("Please specify an SMTP server!"), no user name, no recipient, neither
// sender nor reply-to holds "@" ("Please specify a valid reply address!").
// TMailField::None and an empty text when all is well.
TMailField CheckMailSettings(const TMailData& Data, std::string& Message);

// The port a change of the security choice sets: 465 for TLS from the
// first byte, else 25.
int PortForSecurity(TSecTransfer Mode);

// Points the mailer at the server of a task's mail settings: host, port,
// account, security, greeting "Savrin", the recipients (`Recipients`, a
// comma list without marks), the sender (the display name and ReplyTo when
// Sender holds no "@", else "Savrin" and Sender) and the headers
// User-Agent, Sender and Reply-To. Failed recipients do not stop a mail.
void SetMailServer(TmMailer& Mailer, const TMailData& Data, const std::string& Recipients);

// The text of one send error: "Could not deliver mail to %s!" for a
// refused recipient, else the error's own text.
std::string SendErrorText(TSendErrorType Type, const std::string& Message);

// Sends the test mail of the settings dialog to every listed recipient
// (marks ignored) through `Mailer`, with the protocol log LogFolder +
// "SvSmtp.log" on for the send. True on success; `Text` is what the status
// dialog shows: the recipients, or the error with one line per failure.
bool SendTestMail(TmMailer& Mailer, const TMailData& Data, const std::string& LogFolder,
                  std::string& Text);

}  // namespace sv
