/*
 * Sends a mail by one of two routes: through an SMTP server, by filling a composition form, or
 * through the desktop's mail client. Both take lists separated by "|", make the first recipient
 * that is not blank To and the others Bcc, and strip square brackets from attachment paths. Both
 * answer true only after success. A standard exception on the way is shown in a message box and
 * becomes false, so callers need no handler for it.
 */
#include "workflow/email_senders.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/record_layer.h"
#include "core/rights.h"
#include "core/scope_exit.h"
#include "core/show_message.h"
#include "core/texts.h"
#include "forms/forms_collection.h"
#include "forms/run_time_error.h"
#include "forms/screen.h"
#include "forms/ui_services.h"
#include "mail/desktop_mail.h"
#include "paths/paths.h"
#include "workflow/smtp_mail_form.h"

namespace brev::workflow {

namespace {


// Empty items are kept, so that a list of names and a list of paths stay aligned by index: "a||b"
// gives "a", "" and "b". An empty list gives no items, not one empty item.
std::vector<std::string> SplitList(const std::string& list) {
  std::vector<std::string> items;
  if (list.empty()) return items;
  size_t start = 0;
  for (;;) {
    const size_t end = list.find('|', start);
    items.push_back(list.substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos) return items;
    start = end + 1;
  }
}

// A stored path may carry the bracketed share form; the brackets go.
std::string WithoutBrackets(std::string path) {
  std::erase(path, '[');
  std::erase(path, ']');
  return path;
}

void ReportFault(const std::exception& error, const char* routine) {
  core::ShowMessage("Error " + std::to_string(forms::ErrorNumberOf(error)) + ": " + error.what(), forms::vbCritical,
                    routine);
}

// The recipients that are not blank: the first is To, the others Bcc.
void SplitRecipients(const std::string& recipients, std::vector<std::string>& to, std::vector<std::string>& bcc) {
  for (std::string& address : SplitList(recipients)) {
    // Trimmed before the test, so that a blank first item cannot take the place of To.
    address = core::Trim(address);
    if (address.empty()) continue;
    (to.empty() ? to : bcc).push_back(std::move(address));
  }
}

std::string Joined(const std::vector<std::string>& items) {
  std::string out;
  // The form splits its recipient boxes at ";" and trims the items, which undoes this joining.
  for (const std::string& item : items) out += (out.empty() ? "" : "; ") + item;
  return out;
}

}  // namespace

bool SendsmtpEmail(const std::string& recipients, const std::string& subject, const std::string& body,
                   const std::string& attachment_paths, const std::string& server, bool prompt) {
  constexpr char kRoutine[] = "SendsmtpEmail";
  try {
    // The read finds the record through the buffer: clear it, set the officer number, then read.
    // The address is later taken from the same buffer.
    core::ClearRecordBuffer(kAo);
    core::SetField(core::AO_no, core::UserActionOfficerNumber());
    core::db_io_read(kAo, 0, 0);
    if (core::db_io_erc != 0) {
      core::ShowMessage("Error retrieving your email address.", forms::vbCritical, kRoutine);
      return false;
    }
    std::string address;
    core::GetField(core::AO_email, address);
    if (core::IsBlank(address)) {
      core::ShowMessage("There is no email address in your action officer's profile.", forms::vbCritical, kRoutine);
      return false;
    }
    std::vector<std::string> to, bcc;
    SplitRecipients(recipients, to, bcc);
    // Two paths give "a; b; ". The form drops the empty item after the last separator.
    std::string attachments;
    for (const std::string& path : SplitList(attachment_paths))
      if (!core::IsBlank(path)) attachments += WithoutBrackets(path) + "; ";

    auto& window = forms::Load<frmSmtpMail>();
    window.txtServer->SetText(core::Trim(server));
    window.txtFrom->SetText(core::Trim(address));
    window.txtSubject->SetText(subject);
    window.txtBody->SetText(body);
    window.txtTo->SetText(Joined(to));
    window.txtBcc->SetText(Joined(bcc));
    window.txtAttachments->SetText(attachments);
    // Without a prompt the form is filled and sent from but never shown. It is unloaded on failure
    // too; SendMessage has by then told the user why.
    if (!prompt) {
      const bool sent = window.SendMessage();
      window.Unload();
      return sent;
    }
    window.Show(forms::vbModal);
    const bool sent = window.SendStatus();
    // Both buttons can already have unloaded the form by the time Show returns, so it is unloaded
    // here only if it is still loaded.
    if (window.IsLoaded()) window.Unload();
    return sent;
  } catch (const std::exception& error) {
    ReportFault(error, kRoutine);
    return false;
  }
}

namespace {

// Where a desktop without a mail client learns to send through a server.
constexpr char kSmtpInstead[] =
    "\n\nTo send through an SMTP server instead, set conf_email_method to \"SMTP\" and conf_smtp_server to the "
    "server in the configuration record \"C00\" of this records database, as the README describes (README, section "
    "\"Settings worth knowing\", E-mail).";

}  // namespace

bool SendMapiEmail(const std::string& recipients, const std::string& subject, const std::string& text,
                   const std::string& attachment_names, const std::string& attachment_paths, bool) {
  // The desktop's client always opens its composition for the user.
  try {
    mail::MailMessage message;
    SplitRecipients(recipients, message.to, message.bcc);
    message.subject = subject;
    message.body = text;
    const auto names = SplitList(attachment_names), files = SplitList(attachment_paths);
    // Names and paths are paired by index and the shorter list sets the count: two names and three
    // paths give two attachments.
    for (size_t i = 0; i < std::min(names.size(), files.size()); ++i)
      message.attachments.push_back({names[i], paths::ToPosix(WithoutBrackets(files[i]))});
    std::string problem;
    {
      // The desktop's search for a mail client takes seconds.
      forms::Screen::SetMousePointer(forms::vbHourglass);
      // Puts the pointer back even when the call throws. The inner block ends before the message
      // boxes below, so they appear with the default pointer.
      const core::ScopeExit default_pointer([] { forms::Screen::SetMousePointer(forms::vbDefault); });
      problem = mail::ComposeInMailClient(message);
    }
    // Tested before the general case, which throws: a missing client gets advice on the SMTP
    // setting, not an error number.
    if (mail::IsNoMailClient(problem)) {
      core::ShowMessage(problem + kSmtpInstead, forms::vbExclamation, "");
      return false;
    }
    // Thrown to the handler below, so that the problem is shown in the same form as other faults.
    if (!problem.empty()) throw forms::RunTimeError(forms::kErrInvalidCall, problem);
    return true;
  } catch (const std::exception& error) {
    ReportFault(error, "SendMapiEmail");
    return false;
  }
}

}  // namespace brev::workflow
