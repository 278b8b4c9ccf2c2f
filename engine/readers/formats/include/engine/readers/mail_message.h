// The mail-message component: a MIME message (an e-mail or a web archive)
// parsed into what the engine reads of it. Texts are Windows-1252, with '?'
// for characters it lacks.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace brev::engine {

struct Mail_Address {
  std::string name;
  std::string address;
};

struct Mail_Attachment {
  std::string file_name;
  std::string decoded;  // the content with its transfer encoding undone
  std::string raw;      // the content as the message carries it
  bool decoded_ok = false;
};

struct Mail_Message {
  std::vector<Mail_Address> from, to, cc, bcc;
  std::string subject;
  std::string newsgroups;
  std::optional<std::tm> date;  // local time of the Date header
  std::string plain_body;       // the first plain-text body, lines as in the message
  std::string html_body;        // the first HTML body
  std::vector<Mail_Attachment> attachments;
};

// Parses a message from its bytes; none when they are no message.
std::optional<Mail_Message> Parse_Mail_Message(const std::string& bytes);
// Reads and parses a message file (Windows name).
std::optional<Mail_Message> Load_Mail_Message(const std::string& file_name);

}  // namespace brev::engine
