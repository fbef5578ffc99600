// TRunMailSender: the mail report of a run (backup, verify, restore,
// clean-up), sent through the program's TmMailer. The run hands over its
// subject start ("Backup on "), times, status and body lines; the task's
// mail settings and send mode decide whether a mail goes out, to whom, and
// whether the run log (the run log's temporary copy, plain or zipped,
// optionally encrypted) is attached.
//
// Every outcome ends as a line in the run log; a mail that cannot be sent
// never changes the run's result, and the zip made for the mail is deleted
// afterwards. The mail password never reaches the run log (nor the SMTP
// protocol log, see TmMailer).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backup/run/backup_run.h"
#include "foundation/bu_consts.h"
#include "net/mail_data.h"

namespace sv {

class TmMailer;
class TRunLog;

class TRunMailSender : public TRunMailReport {
 public:
  // All four are borrowed and must outlive the sender: the mailer, the run
  // log (its temporary copy is the attached log), and the task's mail
  // settings and send mode, read at the time of sending.
  TRunMailSender(TmMailer& mailer, TRunLog& log, const TMailData& data, const TMailMode& mode);

  bool Available() const override { return true; }
  // Sends when the send mode asks for it (mmAlways, or mmError after
  // errors) and a recipient is left; closes the log's temporary copy in any
  // case. False when a mail was due and could not be sent; every outcome
  // is logged here, so `error` stays empty.
  bool SendMail(const std::string& subject, const std::string& task_file, TDateTime start,
                TDateTime end, const std::string& status, const std::string& summary,
                const std::vector<std::string>& body, bool had_errors, std::string& error) override;

  // How the run runs: iaPrompt and iaErrorPrompt show a failure through
  // ShowError; quiet runs only log it.
  TInteraction IaMode = iaQuiet;
  std::function<void(const std::string&)> ShowError;
  // Folder of "SvSmtp.log" (with trailing "/"); the protocol log is
  // written when WriteSmtpLog is set.
  std::string LogFolder;
  bool WriteSmtpLog = false;

 private:
  TmMailer& mailer_;
  TRunLog& log_;
  const TMailData& data_;
  const TMailMode& mode_;
};

// The program's mailer (the certificate files of the program folder) with
// the report sender of one run: the protocol log "SvSmtp.log" goes to the
// log folder when the program setting SMTPLog is on. The arguments are
// borrowed as by TRunMailSender.
class TProgramMailReport {
 public:
  TProgramMailReport(TRunLog& log, const TMailData& data, const TMailMode& mode,
                     TInteraction interaction);
  ~TProgramMailReport();
  TProgramMailReport(const TProgramMailReport&) = delete;
  TProgramMailReport& operator=(const TProgramMailReport&) = delete;
  TRunMailSender& Sender() { return *sender_; }

 private:
  std::unique_ptr<TmMailer> mailer_;
  std::unique_ptr<TRunMailSender> sender_;
};

// The subject of a report: "Savrin: " + subject start + the start time
// for an empty template, else the template with its placeholders replaced
// (case-insensitive): %taskname%, %username%, %computername%, %computer%,
// %start%, %end% ("yyyy-mm-dd hh:nn"), %duration% ("h:nn:ss"), %status%.
std::string ReportSubject(const std::string& Template, const std::string& SubjectStart,
                          const std::string& TaskFile, TDateTime Start, TDateTime End,
                          const std::string& Status);

// The recipients of a report (the marks of ReportRecipients) with
// "%username%" replaced by the user's login name, joined with ",".
std::string ReportRecipientText(TMailMode SendMode, const std::string& Recipients, bool HadErrors);

}  // namespace sv
