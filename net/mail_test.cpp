/*
 * Checks the mail settings, points a TmMailer at their server and runs the test send, turning the
 * mailer's error list into the status text. SendTestMail builds a plain comma list of addresses
 * and sets subject, body, log and priority before SetMailServer. Whether the send succeeds or
 * throws, it then turns the log off and clears the password held by the mailer.
 */
#include "net/mail_test.h"

#include "foundation/date_time.h"
#include "foundation/format.h"
#include "foundation/program_identity.h"
#include "foundation/shared_texts.h"
#include "foundation/string_utils.h"
#include "foundation/translate.h"
#include "net/mailer.h"

namespace sv {

// Trim makes a server or user name of only blanks count as missing. The reply check passes when
// either Sender or ReplyTo holds "@".
TMailField CheckMailSettings(const TMailData& Data, std::string& Message) {
  Message.clear();
  if (Trim(Data.SMTP).empty()) {
    Message = _("Please specify an SMTP server!");
    return TMailField::Server;
  }
  if (Trim(Data.Username).empty()) {
    Message = _("Please specify a user name!");
    return TMailField::User;
  }
  if (ParseRecipients(Data.Recipients).empty()) {
    Message = _("Please specify at least one recipient!");
    return TMailField::Recipients;
  }
  if (Data.Sender.find('@') == std::string::npos && Data.ReplyTo.find('@') == std::string::npos) {
    Message = _("Please specify a valid reply address!");
    return TMailField::Reply;
  }
  return TMailField::None;
}

// Only stImplicit gives 465; stExplicit and stRequired start plain and get 25 as well.
int PortForSecurity(TSecTransfer Mode) { return Mode == stImplicit ? 465 : 25; }

void SetMailServer(TmMailer& Mailer, const TMailData& Data, const std::string& Recipients) {
  Mailer.Recipients = Recipients;
  Mailer.CCList.clear();
  Mailer.BCCList.clear();
  Mailer.ContinueOnFailedRecipient = true;
  Mailer.Host = Data.SMTP;
  Mailer.Port = Data.Port;
  Mailer.UserId = Data.Username;
  Mailer.SetPassword(Data.Password);
  Mailer.SetSecureTransfer(Data.SecureMode);
  Mailer.HeloName = "Savrin";
  // With an "@" in Sender it becomes the address under the name "Savrin"; otherwise Sender is the
  // display name and ReplyTo the address, and the Sender header below follows that choice.
  if (Data.Sender.find('@') != std::string::npos) Mailer.From = {"Savrin", Data.Sender};
  else Mailer.From = {Data.Sender, Data.ReplyTo};
  // Clearing first keeps a Reply-To from an earlier call when ReplyTo is now empty out of this
  // mail.
  Mailer.ClearExtraHeaders();
  Mailer.AddExtraHeader("User-Agent", GetProgramTitle(3));
  Mailer.AddExtraHeader("Sender", Mailer.From.Address);
  if (!Data.ReplyTo.empty()) Mailer.AddExtraHeader("Reply-To", Data.ReplyTo);
}

std::string SendErrorText(TSendErrorType Type, const std::string& Message) {
  return Type == seFailedRecipient ? Format(_("Could not deliver mail to %s!"), {Message}) : Message;
}

bool SendTestMail(TmMailer& Mailer, const TMailData& Data, const std::string& LogFolder,
                  std::string& Text) {
  std::string recipients;
  for (const TRecipient& r : ParseRecipients(Data.Recipients)) {
    if (!recipients.empty()) recipients += ',';
    recipients += r.Address;
  }
  Mailer.ClearBody();
  Mailer.Subject = "Savrin: " + _("Mail delivery test on ") + TimeStampToText(Now());
  Mailer.AddToBody(_("This is a test mail from ") + ProgramTitle() + " (" + GetProgramVersionText(3, "") + ")");
  Mailer.SetLogname(LogFolder + "SvSmtp.log");
  Mailer.SetWriteLogFile(true);
  Mailer.Attachments.Clear();
  Mailer.Priority = TMailPriority::Normal;
  SetMailServer(Mailer, Data, recipients);
  bool ok = false;
  try {
    ok = Mailer.Send();
  } catch (...) {
    ok = false;
  }
  Mailer.SetWriteLogFile(false);
  Mailer.SetPassword(std::string());
  // Both are checked: a true result with errors left still counts as a failure.
  if (ok && Mailer.ErrorList().empty()) {
    // Every ": " in the translated text becomes ":\r\n", putting the recipient list on its own
    // line.
    Text = ReplaceStr(Format(_("Mail notifications were sent to: %s"), {recipients}), ": ", ":\r\n");
    return true;
  }
  Text = Format(_("Error during mail delivery (SMTP: %s:%u)"), {Data.SMTP, Data.Port});
  for (const TSendError& e : Mailer.ErrorList()) Text += "\r\n - " + SendErrorText(e.ErrType, e.ErrMsg);
  return false;
}

}  // namespace sv
