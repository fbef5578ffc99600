/*
 * Builds and sends the mail report of a run. ReportSubject fills the subject template, and
 * ReportRecipientText joins the chosen addresses. TProgramMailReport owns the program's mailer and
 * a TRunMailSender bound to it, with the log folder and SMTP log setting filled in. SendMail
 * closes the temporary log, decides from the send mode whether a mail is due, and builds the body
 * from a title line, the start line, the run's lines and the summary. It attaches the log (plain,
 * or zipped and optionally encrypted) and any listed extra files, sends, and logs the outcome.
 * Afterwards the password is cleared and the temporary zip is deleted.
 */
#include "backup/run/mail_report.h"

#include <cmath>

#include "backup/run/run_log.h"
#include "engine/zip_records.h"
#include "engine/zip_writer.h"
#include "foundation/date_time.h"
#include "foundation/long_path_files.h"
#include "foundation/format.h"
#include "foundation/path_utils.h"
#include "foundation/program_identity.h"
#include "foundation/settings_location.h"
#include "foundation/shared_texts.h"
#include "foundation/string_utils.h"
#include "foundation/translate.h"
#include "foundation/win_api_services.h"
#include "net/mail_test.h"
#include "net/mailer.h"

namespace sv {

namespace {

// Prefix of the subject when the task has no subject template.
constexpr const char* kProduct = "Savrin";

// "h:nn:ss" of a span of days (hours may pass 24 and are not padded).
std::string DurationText(TDateTime span) {
  // Days become rounded seconds, and a negative span counts as zero; 1.25 days gives 108000
  // seconds and so "30:00:00".
  const int64_t seconds = std::max<int64_t>(0, std::llround(span * 86400.0));
  return Format("%d:%.2d:%.2d", {seconds / 3600, (seconds / 60) % 60, seconds % 60});
}

// The action of the title line, by the subject start the run gave.
std::string ActionOfSubject(const std::string& subject_start) {
  // Both texts are translated before comparing, so the run's subject start must equal the
  // translated key exactly; no match leaves the title line without an action.
  static const char* const kPairs[][2] = {{"Backup on ", "Data backup"},
                                          {"Verified on ", "Verify backed-up files"},
                                          {"Restore on ", "Restore files from backup"},
                                          {"Cleanup on ", "Clean up backup directory"}};
  for (const auto& p : kPairs)
    if (subject_start == _(p[0])) return _(p[1]);
  return std::string();
}

// The status text without the log's "  Status: " in front.
std::string BareStatus(const std::string& status) {
  // Example: "  Status: Completed " becomes "Completed"; text without the label is only trimmed.
  std::string s = Trim(status);
  const std::string label = Trim(_("Status: "));
  if (StartsText(label, s)) s = Trim(s.substr(label.size()));
  return s;
}

// An empty path is rejected before the file system is asked.
bool FileExistsHere(const std::string& path) { return !path.empty() && XlFileExists(path, true); }

}  // namespace

std::string ReportSubject(const std::string& Template, const std::string& SubjectStart,
                          const std::string& TaskFile, TDateTime Start, TDateTime End,
                          const std::string& Status) {
  if (Template.empty()) return std::string(kProduct) + ": " + SubjectStart + TimeStampToText(Start);
  std::string s = Template;
  // %computername% before %computer%, which is a prefix of it.
  const std::pair<const char*, std::string> kValues[] = {
      {"%taskname%", RemoveExt(ExtractFileName(TaskFile))},
      {"%username%", GetUserLoginName()},
      {"%computername%", GetLocalComputerName()},
      {"%computer%", GetLocalComputerName()},
      {"%start%", FormatDateTime("yyyy-mm-dd hh:nn", Start)},
      {"%end%", FormatDateTime("yyyy-mm-dd hh:nn", End)},
      {"%duration%", DurationText(End - Start)},
      {"%status%", BareStatus(Status)},
  };
  // Each replacement works on the result of the previous one, so the order of the table is the
  // order applied.
  for (const auto& [key, value] : kValues) s = ReplaceText(s, key, value);
  return s;
}

std::string ReportRecipientText(TMailMode SendMode, const std::string& Recipients, bool HadErrors) {
  // Addresses are joined by a bare comma with no space; no addresses give an empty text, which
  // SendMail treats as nobody to send to.
  std::string out;
  for (const std::string& address : ReportRecipients(SendMode, Recipients, HadErrors)) {
    if (!out.empty()) out += ',';
    out += ReplaceText(address, "%username%", GetUserLoginName());
  }
  return out;
}

TProgramMailReport::TProgramMailReport(TRunLog& log, const TMailData& data, const TMailMode& mode,
                                       TInteraction interaction)
    : mailer_(MakeProgramMailer(AppPath())),
      sender_(std::make_unique<TRunMailSender>(*mailer_, log, data, mode)) {
  // These are set after construction, overriding the member defaults of the sender.
  sender_->IaMode = interaction;
  sender_->LogFolder = GetLogDir();
  sender_->WriteSmtpLog = TSuiteGlobals::Current().ProgramSettings.OtherSettings.SMTPLog;
}

TProgramMailReport::~TProgramMailReport() = default;

TRunMailSender::TRunMailSender(TmMailer& mailer, TRunLog& log, const TMailData& data,
                               const TMailMode& mode)
    : mailer_(mailer), log_(log), data_(data), mode_(mode) {}

bool TRunMailSender::SendMail(const std::string& subject, const std::string& task_file,
                              TDateTime start, TDateTime end, const std::string& status,
                              const std::string& summary, const std::vector<std::string>& body,
                              bool had_errors, std::string& /*error*/) {
  // 1. The temporary copy ends here, whatever follows.
  log_.CloseTempLog();
  const TMailMode mode = mode_;
  // A mail that is not due counts as success, so the run's result is unchanged.
  if (mode == mmNone || (mode == mmError && !had_errors)) return true;
  const TMailData& d = data_;
  const bool log_due = d.LogMode == mmAlways || (d.LogMode == mmError && had_errors);
  {
    // The logged mode is the mode's number, raised by 4 when the run had errors.
    std::string line = "  ==> " + Format(_("Preparing mail delivery (Mode: %u - SMTP: %s:%u - Security: %s)"),
                                         {static_cast<int>(mode) + (had_errors ? 4 : 0), d.SMTP, d.Port,
                                          MailSecurityName(d.SecureMode)});
    if (log_due) line += " " + _("with attached log") + (d.ZipMode != zmNo ? " (" + _("zip") + ")" : "");
    log_.WriteToLog(3, line);
  }
  const std::string recipients = ReportRecipientText(mode, d.Recipients, had_errors);
  if (recipients.empty()) {
    log_.WriteToLog(1, "  *** " + _("No recipients specified to receive a mail after backup without errors"));
    // Missing recipients are only logged and also return true.
    return true;
  }
  // Body: the title and start lines, the run's lines, the final text.
  mailer_.ClearBody();
  const std::string action = ActionOfSubject(subject);
  mailer_.AddToBody(ProgramTitle() + GetBitnessText() + " (" + GetProgramVersionText(4, "") + ")" +
                    (action.empty() ? std::string() : " - " + action));
  mailer_.AddToBody("  ==> " + _("Start: ") + TimeStampToText(start) + " - " + ExtractFileName(task_file));
  for (const std::string& line : body) mailer_.AddToBody(line);
  if (!summary.empty()) mailer_.AddToBody(summary);
  mailer_.Subject = ReportSubject(d.Subject, subject, task_file, start, end, status);
  mailer_.ContentType = ctUtf8;
  SetMailServer(mailer_, d, recipients);
  mailer_.Priority = had_errors ? TMailPriority::High : TMailPriority::Normal;
  // LogFolder already ends with a delimiter; an empty folder keeps the protocol log off even when
  // WriteSmtpLog is set.
  mailer_.SetLogname(LogFolder + "SvSmtp.log");
  mailer_.SetWriteLogFile(WriteSmtpLog && !LogFolder.empty());
  // Attachments: the log, then the task's further files that exist.
  mailer_.Attachments.Clear();
  std::string zip_name;
  if (log_due && FileExistsHere(log_.TempLogName)) {
    if (d.ZipMode != zmNo) {
      // The zip sits beside the temporary log, with the same name and the extension replaced.
      zip_name = ReplaceExt(log_.TempLogName, "zip");
      try {
        const std::string password = d.ZipMode == zmEncrypt ? d.CryptKey : std::string();
        // Encryption is used only for zmEncrypt with a non-empty CryptKey; otherwise the zip has
        // no password.
        TZipWrite zip(zip_name, 0, password.empty() ? 0 : 3, password, ExtractFilePath(log_.TempLogName));
        zip.SetTempDir(GetWorkTempDir());
        zip.AddFile(log_.TempLogName, ExtractFileName(log_.TempLogName), true);
        zip.WriteDirectory();
      } catch (const std::exception& e) {
        log_.WriteToLog(1, "  *** " + Format(_("Error creating zip compressed log file as mail attachment (%s)"),
                                             {std::string(e.what())}));
        // A half-written zip is removed, so the check below finds nothing and the log goes out
        // unattached.
        XlDeleteFileIfExists(zip_name, true);
      }
      // The text after "|" gives the attachment's content type; the plain log below is marked as
      // UTF-8 text.
      if (FileExistsHere(zip_name)) mailer_.Attachments.AttachedFiles.push_back(zip_name + "|zip");
    } else {
      mailer_.Attachments.AttachedFiles.push_back(log_.TempLogName + "|text/plain; charset=utf-8");
    }
  }
  std::string rest = d.Attachments;
  // The setting is a comma-separated list: each item is trimmed, surrounding quotes are dropped,
  // and files that do not exist are skipped without a log line.
  while (!rest.empty()) {
    std::string file = TakeItem(rest, ',');
    file = Trim(file);
    if (file.size() >= 2 && file.front() == '"' && file.back() == '"') file = file.substr(1, file.size() - 2);
    if (FileExistsHere(file)) mailer_.Attachments.AttachedFiles.push_back(file);
  }
  bool sent = false;
  try {
    // An exception from Send counts as a failed delivery.
    sent = mailer_.Send();
  } catch (...) {
    sent = false;
  }
  // Success is logged only when Send returned true and the mailer listed no errors.
  if (sent && mailer_.ErrorList().empty()) {
    log_.WriteToLog(1, "  ==> " + Format(_("Mail notifications were sent to: %s"), {recipients}));
  } else {
    // Logged here, so `error` stays empty for the caller.
    const std::string text = Format(_("Error during mail delivery (SMTP: %s:%u)"), {d.SMTP, d.Port});
    log_.WriteToLog(1, "  *** " + text);
    // The mailer's individual errors appear only at log mode 3 or above.
    if (log_.CurrentLogMode() >= 3) {
      for (const TSendError& e : mailer_.ErrorList())
        log_.WriteToLog(1, "      - " + SendErrorText(e.ErrType, e.ErrMsg));
    }
    // The message is shown only in prompting modes, and only when a ShowError handler was set.
    if ((IaMode == iaPrompt || IaMode == iaErrorPrompt) && ShowError) ShowError(text);
  }
  mailer_.SetWriteLogFile(false);
  // The SMTP log is switched off and the password is cleared on every path after sending, so the
  // mailer does not keep them.
  mailer_.SetPassword(std::string());
  // The temporary zip is deleted whether or not the mail went out.
  if (!zip_name.empty()) XlDeleteFileIfExists(zip_name, true);
  return sent;
}

}  // namespace sv
