// The SMTP composition window: the sender's server and address, the
// recipients, subject, text and attachment files of one message; Send hands
// it to the SMTP server and closes the window, Cancel closes it unsent.
#pragma once

#include <string>

#include "forms/button_controls.h"
#include "forms/form.h"
#include "forms/text_controls.h"

namespace brev::workflow {

class frmSmtpMail : public forms::Form {
 public:
  frmSmtpMail();

  // Sends what the window holds; true when the server took the message.
  // A refusal or a failed send is told in a message box.
  bool SendMessage();
  // True once a message was sent from this window.
  bool SendStatus() const { return sent_; }

  forms::TextBox* txtServer = nullptr;
  forms::TextBox* txtFrom = nullptr;
  forms::TextBox* txtTo = nullptr;
  forms::TextBox* txtBcc = nullptr;
  forms::TextBox* txtSubject = nullptr;
  forms::MultiLineTextBox* txtBody = nullptr;
  forms::TextBox* txtAttachments = nullptr;  // paths, each followed by "; "
  forms::CommandButton* cmdSend = nullptr;
  forms::CommandButton* cmdCancel = nullptr;

 private:
  void cmdSend_Click();
  bool sent_ = false;
};

}  // namespace brev::workflow
