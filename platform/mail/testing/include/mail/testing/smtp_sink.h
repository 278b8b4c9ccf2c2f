// The SMTP sink of the tests: the aiosmtpd handler of smtp_sink.py run under
// Debian's python3 on 127.0.0.1 and a free port, stopped with the object.
// Each message it received is read back from the sink's folder.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "testsupport/temp_dir.h"
#include "testsupport/wait.h"

extern char** environ;

namespace brev::mail::testing {

struct ReceivedMail {
  std::string mail_from;
  std::vector<std::string> rcpt_to;
  std::string data;  // the message as received, CR LF lines
};

class SmtpSink {
 public:
  SmtpSink() {
    const std::string folder = folder_.path().string();
    std::vector<std::string> argv{"/usr/bin/python3", SMTP_SINK_SCRIPT, folder};
    std::vector<char*> args;
    for (std::string& arg : argv) args.push_back(arg.data());
    args.push_back(nullptr);
    if (posix_spawn(&pid_, args[0], nullptr, nullptr, args.data(), environ) != 0)
      throw std::runtime_error("the SMTP sink could not start");
    bool ended = false;
    const bool listening = testsupport::WaitUntil([&] {
      ended = ended || waitpid(pid_, nullptr, WNOHANG) != 0;
      return ended || std::filesystem::exists(folder_.path() / "port");
    }, std::chrono::seconds(20), std::chrono::milliseconds(20));
    if (!listening || ended) {
      Stop();
      throw std::runtime_error("the SMTP sink did not start listening");
    }
    std::ifstream(folder_.path() / "port") >> port_;
  }
  ~SmtpSink() { Stop(); }
  SmtpSink(const SmtpSink&) = delete;
  SmtpSink& operator=(const SmtpSink&) = delete;

  // "127.0.0.1:port", as the programs name a server.
  std::string Server() const { return "127.0.0.1:" + std::to_string(port_); }

  // The messages received so far, in order.
  std::vector<ReceivedMail> Messages() const {
    std::vector<ReceivedMail> mails;
    for (int n = 1;; ++n) {
      std::ifstream envelope(folder_.path() / (std::to_string(n) + ".envelope"));
      if (!envelope) return mails;
      ReceivedMail mail;
      std::getline(envelope, mail.mail_from);
      for (std::string line; std::getline(envelope, line);) mail.rcpt_to.push_back(line);
      std::ifstream data(folder_.path() / (std::to_string(n) + ".eml"), std::ios::binary);
      std::ostringstream bytes;
      bytes << data.rdbuf();
      mail.data = bytes.str();
      mails.push_back(std::move(mail));
    }
  }

 private:
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }

  testsupport::TempDir folder_;
  pid_t pid_ = 0;
  int port_ = 0;
};

// The bytes of the MIME part whose headers contain `marker` (base64 decoded).
inline std::string PartBytes(const std::string& data, const std::string& marker) {
  const size_t header = data.find(marker);
  if (header == std::string::npos) return "<no part>";
  const size_t body = data.find("\r\n\r\n", header) + 4;
  const std::string text = data.substr(body, data.find("\r\n--", body) - body);
  static constexpr std::string_view kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    const size_t at = kDigits.find(c);
    if (at == std::string_view::npos) continue;
    bits = (bits << 6) | static_cast<uint32_t>(at);
    if ((count += 6) >= 8) {
      count -= 8;
      out += static_cast<char>((bits >> count) & 0xFF);
    }
  }
  return out;
}

}  // namespace brev::mail::testing
