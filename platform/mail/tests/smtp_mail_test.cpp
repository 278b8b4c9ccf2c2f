/*
 * Sends messages with SendSmtp to a small SMTP server inside the test and compares what arrives
 * with what was given. The server runs on its own thread, answers one connection and keeps the
 * envelope apart from the data, which shows that Bcc addresses travel in the envelope only.
 * PartBytes and DecodeBase64 then recover the attachments for a byte-by-byte comparison. The
 * refusal cases need no server, because they fail before a connection or on a port where none is
 * expected.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <thread>

#include "mail/smtp_mail.h"
#include "testsupport/temp_dir.h"

namespace brev::mail {
namespace {

// A one-message SMTP listener on 127.0.0.1 and a free port: keeps the
// envelope and the data it receives.
class SmtpSink {
 public:
  // The port is left 0, so the system picks a free one and getsockname reads it back. Listening
  // starts before the constructor returns, so a client can connect even if the thread has not
  // reached accept yet.
  SmtpSink() {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener_, 1);
    socklen_t length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~SmtpSink() {
    // Wakes an accept that is still waiting; without it the join would hang when no client ever
    // connected.
    shutdown(listener_, SHUT_RDWR);
    close(listener_);
    thread_.join();
  }
  std::string Server() const { return "127.0.0.1:" + std::to_string(port_); }

  // Written by the server thread without a lock. They are complete once the data is answered with
  // "250 queued", so a test reads them only after SendSmtp has reported success.
  std::string mail_from;
  std::vector<std::string> rcpt_to;
  std::string data;

 private:
  void Serve() {
    const int peer = accept(listener_, nullptr, nullptr);
    if (peer < 0) return;
    Say(peer, "220 sink ready");
    // A read may end in the middle of a line or bring several at once. Whole lines are taken off
    // the front and the rest waits: "DA" stays here until "TA\r\n" arrives.
    std::string pending;
    bool in_data = false;
    char buffer[4096];
    for (ssize_t n; (n = read(peer, buffer, sizeof buffer)) > 0;) {
      pending.append(buffer, static_cast<size_t>(n));
      for (size_t end; (end = pending.find("\r\n")) != std::string::npos;) {
        const std::string line = pending.substr(0, end);
        pending.erase(0, end + 2);
        if (in_data) {
          if (line == ".") {
            in_data = false;
            Say(peer, "250 queued");
          } else {
            // The sender doubles a dot at the start of a line so that it is not taken for the end
            // of the data; "..x" is stored as ".x".
            data += (line.starts_with("..") ? line.substr(1) : line) + "\r\n";
          }
        } else if (line.starts_with("EHLO") || line.starts_with("HELO")) {
          // The reply offers no extension, so the client has no STARTTLS to use and continues in
          // plain text.
          Say(peer, "250 sink");
        } else if (line.starts_with("MAIL FROM:")) {
          // Ten is the length of "MAIL FROM:"; the angle brackets stay in the stored address.
          mail_from = line.substr(10);
          Say(peer, "250 ok");
        } else if (line.starts_with("RCPT TO:")) {
          rcpt_to.push_back(line.substr(8));
          Say(peer, "250 ok");
        } else if (line == "DATA") {
          in_data = true;
          Say(peer, "354 go on");
        } else if (line == "QUIT") {
          Say(peer, "221 bye");
          close(peer);
          return;
        } else {
          Say(peer, "502 no");
        }
      }
    }
    close(peer);
  }
  static void Say(int peer, const std::string& line) {
    const std::string text = line + "\r\n";
    (void)!write(peer, text.data(), text.size());
  }

  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
};

// Collects six bits a digit and emits a byte whenever eight are there; line breaks and '=' are
// skipped. For "TWE=", T and W give 12 bits, so 0x4D goes out and 4 remain; E makes 10, so 0x61
// goes out and the last 2 are dropped.
std::string DecodeBase64(const std::string& text) {
  std::string out;
  uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // The test for null is needed because strchr also finds the terminating null of the digits.
    const char* at = c ? std::strchr(digits, c) : nullptr;
    if (!at) continue;
    bits = (bits << 6) | static_cast<uint32_t>(at - digits);
    if ((count += 6) >= 8) {
      count -= 8;
      out += static_cast<char>((bits >> count) & 0xFF);
    }
  }
  return out;
}

// The base64 body of the part whose headers contain `marker`.
std::string PartBytes(const std::string& data, const std::string& marker) {
  const size_t header = data.find(marker);
  if (header == std::string::npos) return "<no part>";
  // The body lies between the blank line after the marker and the CR LF before the next boundary.
  // For an empty body both positions coincide and the result is empty.
  const size_t body = data.find("\r\n\r\n", header) + 4;
  return DecodeBase64(data.substr(body, data.find("\r\n--", body) - body));
}

class SmtpMail : public ::testing::Test {
 protected:
  SmtpMail() {
    // The length is given because the leading null would otherwise end the string. The bytes also
    // hold 0xFF and a line with a lone dot, which would suffer if sent unencoded.
    binary_ = std::string("\0\x01\x02\xff\r\n.\r\nend", 12);
    std::ofstream(folder_ / "report.bin", std::ios::binary) << binary_;
    std::ofstream(folder_ / "cv.txt", std::ios::binary) << "curriculum";
  }
  MailMessage Message() {
    MailMessage message;
    message.from = "clerk@example.org";
    message.to = {"boss@example.org"};
    message.bcc = {"archive@example.org", "audit@example.org"};
    message.subject = "R\xE9gistration 00000042";  // Windows-1252
    message.body = "";
    // The first name is a full Windows path and the second is not ASCII, so both forms of the file
    // name parameter are used.
    message.attachments = {{"C:\\IMAGES\\report.bin", (folder_ / "report.bin").string()},
                           {"R\xE9sum\xE9.txt", (folder_ / "cv.txt").string()}};
    return message;
  }
  testsupport::TempDir folder_;
  std::string binary_;
};

TEST_F(SmtpMail, DeliversOneMessageWithBccInTheEnvelopeOnly) {
  SmtpSink sink;
  ASSERT_EQ(SendSmtp(sink.Server(), Message()), "");
  EXPECT_EQ(sink.mail_from, "<clerk@example.org>");
  EXPECT_EQ(sink.rcpt_to,
            (std::vector<std::string>{"<boss@example.org>", "<archive@example.org>", "<audit@example.org>"}));
  const std::string& data = sink.data;
  EXPECT_NE(data.find("To: boss@example.org\r\n"), std::string::npos) << data;
  EXPECT_EQ(data.find("archive@"), std::string::npos) << "Bcc never in the headers";
  EXPECT_EQ(data.find("Bcc"), std::string::npos);
  // The é becomes C3 A9 in UTF-8, so "Ré" is the bytes 52 C3 A9, which encode as "UsOp".
  EXPECT_NE(data.find("Subject: =?UTF-8?B?UsOpZ2lzdHJhdGlvbiAwMDAwMDA0Mg==?=\r\n"), std::string::npos) << data;
  EXPECT_EQ(PartBytes(data, "filename=\"report.bin\""), binary_);
  EXPECT_EQ(PartBytes(data, "filename*=UTF-8''R%C3%A9sum%C3%A9.txt"), "curriculum");
  EXPECT_EQ(PartBytes(data, "text/plain"), "");
}

TEST_F(SmtpMail, RefusesWhatCannotTravel) {
  const struct {
    const char* name;
    std::function<void(MailMessage&)> change;
    const char* error;
  } cases[] = {
      {"no sender", [](MailMessage& m) { m.from.clear(); }, "The message has no sender."},
      {"no recipient", [](MailMessage& m) { m.to.clear(), m.bcc.clear(); }, "The message has no recipient."},
      {"line break in the subject", [](MailMessage& m) { m.subject += "\r\nBcc: x@y"; },
       "A sender, recipient, subject or file name holds a line break."},
      {"line break in a recipient", [](MailMessage& m) { m.to[0] += "\nX: y"; },
       "A sender, recipient, subject or file name holds a line break."},
  };
  for (const auto& c : cases) {
    MailMessage message = Message();
    c.change(message);
    EXPECT_EQ(CheckMessage(message), c.error) << c.name;
    // SendSmtp must give the same answer as CheckMessage, which shows that it checks before it
    // tries the server.
    EXPECT_EQ(SendSmtp("127.0.0.1:1", message), c.error) << c.name;
  }
  MailMessage missing = Message();
  missing.attachments[0].path = (folder_ / "gone.bin").string();
  EXPECT_EQ(SendSmtp("127.0.0.1:1", missing), "Cannot read the attachment " + missing.attachments[0].path + ".");
  EXPECT_EQ(SendSmtp("", Message()), "No valid SMTP server is set.");
  // A search limited to position 0 tests the beginning only, since the reason that follows comes
  // from curl.
  EXPECT_EQ(SendSmtp("127.0.0.1:1", Message()).rfind("The mail could not be sent through 127.0.0.1:1: ", 0), 0u);
}

}  // namespace
}  // namespace brev::mail
