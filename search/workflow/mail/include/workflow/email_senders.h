// The two e-mail senders both programs use: through the SMTP composition
// window, with the user's action officer address as sender, or through the
// desktop's mail client. Lists are texts of items separated by "|"; the first
// recipient is the To address, the others travel as Bcc.
#pragma once

#include <string>

namespace brev::workflow {

// AO must be open in the selected database. With `prompt` the window is shown
// modally for the user to complete and send; without it the message is sent
// as filled in. True when the message was sent.
bool SendsmtpEmail(const std::string& recipients, const std::string& subject, const std::string& body,
                   const std::string& attachment_paths, const std::string& server, bool prompt);

// Attachments: as many as the shorter of the two lists, each with its name
// and the file at its path. True when the composition reached the mail client.
bool SendMapiEmail(const std::string& recipients, const std::string& subject, const std::string& text,
                   const std::string& attachment_names, const std::string& attachment_paths, bool show_dialog);

}  // namespace brev::workflow
