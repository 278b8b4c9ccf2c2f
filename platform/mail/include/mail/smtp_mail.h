// Mail through an SMTP server: a message of the programs (texts in
// Windows-1252) composed as MIME and sent with libcurl. Recipients in Bcc
// travel in the envelope only; STARTTLS is used when the server offers it.
#pragma once

#include <string>
#include <vector>

namespace brev::mail {

struct MailAttachment {
  std::string name;  // the name the recipient sees; reduced to its base name
  std::string path;  // POSIX path of the file whose bytes travel
};

struct MailMessage {
  std::string from;
  std::vector<std::string> to;
  std::vector<std::string> bcc;
  std::string subject;
  std::string body;
  std::vector<MailAttachment> attachments;
};

// "" when the message can travel, else why not: a sender and a recipient
// are needed, and no header text may hold a line break.
std::string CheckMessage(const MailMessage& message);
// Only the rule on line breaks (a mail client adds its own sender and lets
// the user name the recipients).
std::string CheckHeaderLines(const MailMessage& message);

// The message as MIME text (CR LF lines): headers, the body as text/plain,
// each attachment base64-encoded under its base name (RFC 2231 when it is not
// ASCII). `boundary` separates the parts; `date` is the Date header.
// Throws std::runtime_error when an attachment cannot be read.
std::string ComposeMime(const MailMessage& message, const std::string& boundary, const std::string& date);

// Sends the message to the server "host[:port]" (port 25 by default); ""
// on success, else the error text.
std::string SendSmtp(const std::string& server, const MailMessage& message);

}  // namespace brev::mail
