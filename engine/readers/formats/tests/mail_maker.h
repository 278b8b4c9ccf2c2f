// Mail messages built in a test: header lines and a MIME body, and a note
// with a plain-text attachment and a ZIP attachment holding A.TXT.
#pragma once

#include <string>

#include "zip_maker.h"

namespace brev::engine::testing {

inline const std::string kPlain = "Content-Type: text/plain; charset=us-ascii\r\n\r\n";

// A message of header lines and a body, lines ending in CR LF.
inline std::string Message(const std::string& headers, const std::string& body) {
  return headers + "MIME-Version: 1.0\r\n" + body;
}

inline std::string Base64(const std::string& bytes) {
  static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const unsigned b0 = static_cast<unsigned char>(bytes[i]);
    const unsigned b1 = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0;
    const unsigned b2 = i + 2 < bytes.size() ? static_cast<unsigned char>(bytes[i + 2]) : 0;
    out += kAlphabet[b0 >> 2];
    out += kAlphabet[((b0 & 3) << 4) | (b1 >> 4)];
    out += i + 1 < bytes.size() ? kAlphabet[((b1 & 15) << 2) | (b2 >> 6)] : '=';
    out += i + 2 < bytes.size() ? kAlphabet[b2 & 63] : '=';
  }
  return out;
}

// Attachment 0: plan.txt ("the plan itself"); 1: pack.zip with A.TXT.
inline std::string With_Attachments() {
  const std::string zip = Make_Zip({Member{"A.TXT", "zebra in the pack\n"}});
  return Message("From: Ann Lee <ann@example.org>\r\nSubject: Plans\r\nDate: Tue, 01 Apr 2025 10:20:30 +0000\r\n"
                 "Content-Type: multipart/mixed; boundary=\"M\"\r\n",
                 "\r\n--M\r\n" + kPlain + "see the plan\r\n\r\nbye\r\n--M\r\n"
                 "Content-Type: text/plain; name=\"plan.txt\"\r\nContent-Disposition: attachment; filename=\"plan.txt\"\r\n"
                 "\r\nthe plan itself\r\nin two lines\r\n--M\r\n"
                 "Content-Type: application/zip\r\nContent-Disposition: attachment; filename=\"pack.zip\"\r\n"
                 "Content-Transfer-Encoding: base64\r\n\r\n" + Base64(zip) + "\r\n--M--\r\n");
}

}  // namespace brev::engine::testing
