// Mail through the desktop's mail client (xdg-email): the client opens a
// composition with the recipients, subject, text and attachments filled in,
// and the user sends it from there. The attachments are copied first into a
// private folder of the user that outlives the call (the client reads them
// later); folders older than a day are removed on the next call.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "mail/smtp_mail.h"

namespace brev::mail {

inline constexpr char kNoMailClient[] = "A default MAPI profile name could not be found.";

// Runs a program (argv[0] looked up on PATH) and gives its exit status, or
// -1 when it cannot start. Tests put in one that records the call.
using ProgramRunner = std::function<int(const std::vector<std::string>& argv)>;
void SetMailClientRunner(ProgramRunner runner);

// "" when the composition was handed to the mail client, else the error text:
// without a display, xdg-email or a mail client, kNoMailClient followed by
// an empty line and what failed on this desktop. The recipients of
// `message.to` become the To addresses, `message.bcc` Bcc; `from` is the
// client's own. Each copy is named by its attachment's name with its file's
// extension.
std::string ComposeInMailClient(const MailMessage& message);

// True for a refusal of ComposeInMailClient that means this desktop has no
// way to hand mail to a client.
bool IsNoMailClient(const std::string& problem);

// The private folder that holds the copies: $XDG_RUNTIME_DIR (or /tmp) +
// "/brevmail-" + uid, created owner-only and checked to be the user's own.
std::string MailCopiesFolder();

}  // namespace brev::mail
