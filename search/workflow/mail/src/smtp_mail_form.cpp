/*
 * A window that composes one mail and sends it over SMTP. Its boxes are filled by the caller, the
 * user or both, and SendMessage builds the message from whatever they hold at that moment. The
 * Send button closes the window only after success, so a refused mail can be corrected and tried
 * again; Cancel closes it without sending.
 */
#include "workflow/smtp_mail_form.h"

#include <string_view>
#include <vector>

#include "core/help_contexts.h"
#include "core/show_message.h"
#include "core/texts.h"
#include "forms/ui_services.h"
#include "mail/smtp_mail.h"
#include "paths/paths.h"

namespace brev::workflow {

namespace {

constexpr char kTitle[] = "Send Mail";

// The items of a list the user typed, separated by ";" or ",", trimmed.
std::vector<std::string> Items(std::string_view text, std::string_view separators) {
  std::vector<std::string> items;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find_first_of(separators, start);
    std::string item = core::Trim(text.substr(start, end == std::string_view::npos ? end : end - start));
    // Blank items are dropped, so "a; b; " gives just "a" and "b".
    if (!item.empty()) items.push_back(std::move(item));
    if (end == std::string_view::npos) return items;
    start = end + 1;
  }
}

std::string BaseName(const std::string& path) {
  // Either slash counts as a separator, so "C:\PROG\tmp\a.txt" gives "a.txt". A path without one
  // is its own name.
  const size_t separator = path.find_last_of("\\/");
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

}  // namespace

frmSmtpMail::frmSmtpMail() : Form("frmSmtpMail") {
  SetHelpContextID(core::help::kWorkflow);
  SetCaption(kTitle);
  SetBorderStyle(3);
  Move(0, 0, 8400, 6600);
  const struct {
    const char* caption;
    int top;
  } labels[] = {{"Server:", 120}, {"From:", 540}, {"To:", 960}, {"Bcc:", 1380}, {"Subject:", 1800},
                {"Attachments:", 2220}};
  for (const auto& label : labels) {
    // The labels share one name and are told apart by their index in the array, 0 to 5.
    auto* caption = Add<forms::Label>("lblField", forms::Member(static_cast<int>(&label - labels)));
    caption->SetCaption(label.caption);
    caption->Move(120, label.top + 45, 1200, 255);
  }
  txtServer = Add<forms::TextBox>("txtServer");
  txtFrom = Add<forms::TextBox>("txtFrom");
  txtTo = Add<forms::TextBox>("txtTo");
  txtBcc = Add<forms::TextBox>("txtBcc");
  txtSubject = Add<forms::TextBox>("txtSubject");
  txtAttachments = Add<forms::TextBox>("txtAttachments");
  int top = 120;
  // The boxes must stand in the order of the labels above: steps of 420 from 120 give the same
  // tops, 120 to 2220, and a swapped box would sit beside the wrong caption.
  for (forms::TextBox* box : {txtServer, txtFrom, txtTo, txtBcc, txtSubject, txtAttachments}) {
    box->Move(1380, top, 6780, 315);
    top += 420;
  }
  txtBody = Add<forms::MultiLineTextBox>("txtBody");
  txtBody->Move(120, 2700, 8040, 2880);
  cmdSend = Add<forms::CommandButton>("cmdSend");
  cmdSend->SetCaption("&Send");
  cmdSend->Move(5700, 5700, 1155, 375);
  cmdSend->Click.Connect([this] { cmdSend_Click(); });
  cmdCancel = Add<forms::CommandButton>("cmdCancel");
  cmdCancel->SetCaption("&Cancel");
  cmdCancel->SetCancel(true);
  cmdCancel->Move(7005, 5700, 1155, 375);
  cmdCancel->Click.Connect([this] { Unload(); });
}

bool frmSmtpMail::SendMessage() {
  mail::MailMessage message;
  message.from = core::Trim(txtFrom->Text());
  message.to = Items(txtTo->Text(), ";,");
  message.bcc = Items(txtBcc->Text(), ";,");
  message.subject = txtSubject->Text();
  message.body = txtBody->Text();
  // Only ";" separates paths, because a file name may contain a comma.
  for (const std::string& path : Items(txtAttachments->Text(), ";"))
    message.attachments.push_back({BaseName(path), paths::ToPosix(path)});
  // An empty problem means success in both calls, so a message that fails the check never reaches
  // the server.
  std::string problem = mail::CheckMessage(message);
  if (problem.empty()) problem = mail::SendSmtp(core::Trim(txtServer->Text()), message);
  if (!problem.empty()) {
    core::ShowMessage(problem, forms::vbExclamation, kTitle);
    return false;
  }
  // Set only after a successful send, so a cancelled or refused mail leaves it as it was.
  sent_ = true;
  return true;
}

void frmSmtpMail::cmdSend_Click() {
  if (SendMessage()) Unload();
}

}  // namespace brev::workflow
