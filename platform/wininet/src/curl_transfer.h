// One libcurl transfer as a WinInet call makes it: the endpoint's credentials,
// proxy, time limits and TLS checks set as options, the server's replies kept,
// and libcurl's result turned into a WinInet error.
#pragma once

#include <curl/curl.h>

#include <string>
#include <string_view>

#include "internet_objects.h"

namespace brev::wininet {

// The server's reply lines of one transfer; `last` is the last whole reply
// (all lines of a multi-line reply), without its final line break.
struct ReplyCapture {
  std::string pending;
  std::string last;
};

// Sets every option an endpoint asks for; FTP replies go into `replies` when given.
void ApplyEndpoint(CURL* curl, const Endpoint& endpoint, ReplyCapture* replies);

// "ftp://host:port/" + the path, percent-encoded, backslashes as "/", a leading
// "/" kept as the server's root.
std::string FtpUrl(const Endpoint& endpoint, std::string_view path);

// The WinInet error of a finished transfer (0 when it succeeded); the text is
// libcurl's error text of the transfer.
DWORD ErrorOfTransfer(CURL* curl, CURLcode code, const char* error_text);

// Runs the transfer and reports its outcome: on failure sets the error, and
// for a refusal of the server the server's last reply; TRUE on success.
BOOL Perform(CURL* curl, ReplyCapture& replies);

}  // namespace brev::wininet
