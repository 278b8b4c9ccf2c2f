/*
 * Turns a message into MIME text and passes it to an SMTP server through libcurl. SendSmtp checks
 * the message and the server name, has ComposeMime build the whole text in memory, and only then
 * starts curl, which fetches the text piece by piece through ReadUpload. Subject, body and
 * attachment names are converted from Windows-1252 to UTF-8 wherever they are encoded. The checks
 * and SendSmtp answer with a sentence for the user, or an empty string when all is well.
 * ComposeMime does not check for line breaks and throws on an unreadable attachment, so
 * CheckMessage has to come before it.
 */
#include "mail/smtp_mail.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#include "codepage/codepage.h"

namespace brev::mail {

namespace {

bool IsAscii(std::string_view text) {
  // Without the cast a signed char such as 0xE9 would be negative and count as ASCII.
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// A line_length of 0 gives one unbroken line; otherwise CR LF ends each full line and a shorter
// last one. The column grows by four, so 76 means 19 groups, or 57 input bytes, a line. Empty
// input gives an empty string.
std::string Base64(std::string_view bytes, size_t line_length) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t column = 0;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    // Missing bytes count as zero bits and their digits become '='. "Ma" makes the chunk 0x4D6100,
    // whose digits 19, 22 and 4 give "TWE=".
    uint32_t chunk = uint32_t(static_cast<unsigned char>(bytes[i])) << 16;
    if (i + 1 < bytes.size()) chunk |= uint32_t(static_cast<unsigned char>(bytes[i + 1])) << 8;
    if (i + 2 < bytes.size()) chunk |= uint32_t(static_cast<unsigned char>(bytes[i + 2]));
    out += kDigits[(chunk >> 18) & 63];
    out += kDigits[(chunk >> 12) & 63];
    out += i + 1 < bytes.size() ? kDigits[(chunk >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kDigits[chunk & 63] : '=';
    column += 4;
    if (line_length != 0 && column >= line_length) {
      out += "\r\n";
      column = 0;
    }
  }
  if (line_length != 0 && column != 0) out += "\r\n";
  return out;
}

// A header text: as it is when ASCII, else an RFC 2047 encoded word.
std::string HeaderText(std::string_view text1252) {
  if (IsAscii(text1252)) return std::string(text1252);
  // Length 0 keeps the base64 on one line, because a CR LF here would end the header.
  return "=?UTF-8?B?" + Base64(codepage::Cp1252ToUtf8(text1252), 0) + "?=";
}

std::string BaseName(const std::string& name) {
  const size_t slash = name.find_last_of("\\/");
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

// The file name parameter: quoted when ASCII, RFC 2231 percent-encoded UTF-8 otherwise.
std::string FileNameParameter(const std::string& name1252) {
  // A quote or backslash would need escaping inside the quotes, so a name with either takes the
  // encoded form even when it is ASCII.
  if (IsAscii(name1252) && name1252.find_first_of("\"\\") == std::string::npos) return "filename=\"" + name1252 + "\"";
  std::string encoded = "filename*=UTF-8''";
  for (unsigned char c : codepage::Cp1252ToUtf8(name1252)) {
    if (std::isalnum(c) || std::strchr("!#$&+-.^_`|~", c)) {
      encoded += static_cast<char>(c);
    } else {
      // Room for exactly three characters and the terminating null; é is the bytes C3 A9 and
      // becomes "%C3%A9".
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      encoded += hex;
    }
  }
  return encoded;
}

std::string Joined(const std::vector<std::string>& addresses) {
  std::string out;
  for (const std::string& address : addresses) out += (out.empty() ? "" : ", ") + address;
  return out;
}

std::string RfcDate() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  // The offset in the format is fixed text, so the time must be broken down as UTC and not as
  // local time.
  gmtime_r(&now, &utc);
  char text[64];
  std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S +0000", &utc);
  return text;
}

std::string NewBoundary() {
  std::random_device random;
  // Base64 has no underscore, so no encoded part can contain the boundary.
  return "=_brev_" + std::to_string(random()) + std::to_string(random());
}

// The text being sent and the position of its next unsent byte. Curl gets only a pointer to it, so
// it must outlive the transfer.
struct Upload {
  std::string text;
  size_t at = 0;
};

// Copies as much as fits and moves on; returning 0 tells curl that the upload is complete. With a
// 4-byte buffer a 10-byte text goes out as 4, 4, 2 and then 0.
size_t ReadUpload(char* buffer, size_t size, size_t count, void* user) {
  auto* upload = static_cast<Upload*>(user);
  const size_t n = std::min(size * count, upload->text.size() - upload->at);
  std::memcpy(buffer, upload->text.data() + upload->at, n);
  upload->at += n;
  return n;
}

}  // namespace

std::string CheckMessage(const MailMessage& message) {
  if (message.from.empty()) return "The message has no sender.";
  if (message.to.empty() && message.bcc.empty()) return "The message has no recipient.";
  return CheckHeaderLines(message);
}

// These texts end up in header lines or SMTP commands, where a CR or LF would start a new line: a
// subject "x\r\nBcc: y" would add a header. The body is not tested because it travels as base64.
std::string CheckHeaderLines(const MailMessage& message) {
  std::vector<std::string> headers{message.from, message.subject};
  headers.insert(headers.end(), message.to.begin(), message.to.end());
  headers.insert(headers.end(), message.bcc.begin(), message.bcc.end());
  for (const MailAttachment& attachment : message.attachments) headers.push_back(attachment.name);
  for (const std::string& text : headers)
    if (text.find_first_of("\r\n") != std::string::npos) return "A sender, recipient, subject or file name holds a line break.";
  return "";
}

// Bcc addresses are left out of the headers on purpose; they appear only in the envelope that
// SendSmtp builds. Boundary and date are passed in, so equal input and files give equal text.
std::string ComposeMime(const MailMessage& message, const std::string& boundary, const std::string& date) {
  std::string out;
  out += "From: " + message.from + "\r\n";
  if (!message.to.empty()) out += "To: " + Joined(message.to) + "\r\n";
  out += "Subject: " + HeaderText(message.subject) + "\r\n";
  out += "Date: " + date + "\r\n";
  out += "MIME-Version: 1.0\r\n";
  out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
  out += "--" + boundary + "\r\n";
  out += "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
  // The encoded body holds neither '-' nor '.', so none of its lines can pass for a boundary or
  // for the lone dot that ends SMTP data.
  out += Base64(codepage::Cp1252ToUtf8(message.body), 76);
  for (const MailAttachment& attachment : message.attachments) {
    std::ifstream in(attachment.path, std::ios::binary);
    if (!in) throw std::runtime_error("Cannot read the attachment " + attachment.path + ".");
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    out += "\r\n--" + boundary + "\r\n";
    out += "Content-Type: application/octet-stream\r\nContent-Transfer-Encoding: base64\r\n";
    out += "Content-Disposition: attachment; " + FileNameParameter(BaseName(attachment.name)) + "\r\n\r\n";
    out += Base64(bytes, 76);
  }
  out += "\r\n--" + boundary + "--\r\n";
  return out;
}

std::string SendSmtp(const std::string& server, const MailMessage& message) {
  if (std::string problem = CheckMessage(message); !problem.empty()) return problem;
  if (server.empty() || server.find_first_of(" \r\n/") != std::string::npos) return "No valid SMTP server is set.";
  Upload upload;
  // Composing comes before curl is started, so a failure here can return with nothing to free.
  try {
    upload.text = ComposeMime(message, NewBoundary(), RfcDate());
  } catch (const std::exception& error) {
    return error.what();
  }
  CURL* curl = curl_easy_init();
  if (!curl) return "The mail library could not start.";
  curl_slist* recipients = nullptr;
  // Both lists become envelope recipients, To first. Curl copies each string, so the temporary may
  // go at once.
  for (const auto* list : {&message.to, &message.bcc})
    for (const std::string& address : *list) recipients = curl_slist_append(recipients, ("<" + address + ">").c_str());
  const std::string url = "smtp://" + server;
  const std::string from = "<" + message.from + ">";
  // Starts empty so that the last line can tell whether curl wrote a detailed message or only the
  // general text for the code is available.
  char error[CURL_ERROR_SIZE] = "";
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.c_str());
  curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
  curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
  curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadUpload);
  curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
  curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
  // Seconds: 20 to connect, and 120 for the whole operation including the connecting.
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 20L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 120L);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
  const CURLcode code = curl_easy_perform(curl);
  // Curl keeps the recipient list by pointer without copying it, so it may be freed only after the
  // transfer.
  curl_slist_free_all(recipients);
  curl_easy_cleanup(curl);
  if (code == CURLE_OK) return "";
  return "The mail could not be sent through " + server + ": " + (error[0] ? error : curl_easy_strerror(code));
}

}  // namespace brev::mail
