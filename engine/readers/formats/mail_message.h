// The mail-message component: a MIME message (an e-mail or a web archive)
// parsed into what the engine reads of it. Texts are Windows-1252, with '?'
// for characters it lacks.
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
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

struct Mail_Message;

// One piece of a message's body, in the order the message holds them: an
// inline text part (plain, lines as in the message, or HTML) or an embedded
// message (a forward, a digest's item). Inline text of any other subtype,
// or typed only "text", is read as plain text but is not the plain version
// an alternative prefers; in a multipart/related only the root's is read
// (the others are its style sheets and scripts).
struct Mail_Body_Part {
  enum Kind { kPlain, kHtml, kMessage, kOtherText };
  Kind kind = kPlain;
  std::string text;
  std::shared_ptr<const Mail_Message> message;
};

struct Mail_Message {
  std::vector<Mail_Address> from, to, cc, bcc;
  std::string subject;
  std::string newsgroups;
  std::optional<std::tm> date;  // local time of the Date header
  // Every inline text part and embedded message; of the versions of one
  // alternative, the plain-text one when there is one.
  std::vector<Mail_Body_Part> body;
  // Attachments of the message and of the messages embedded in it, in order.
  std::vector<Mail_Attachment> attachments;
};

// Parses a message from its bytes; none when they are no message.
std::optional<Mail_Message> Parse_Mail_Message(const std::string& bytes);
// Reads and parses a message file (Windows name).
std::optional<Mail_Message> Load_Mail_Message(const std::string& file_name);

}  // namespace brev::engine
