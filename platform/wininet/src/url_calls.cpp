// Splitting and combining URLs.
#include <strings.h>

#include <cstring>
#include <string>
#include <string_view>

#include "curl_transfer.h"
#include "internet_objects.h"

using namespace brev::wininet;

namespace {

// An offset and a length within the URL, so that a part can be pointed to or copied. A part that
// the URL lacks has length 0.
struct Part {
  size_t start = 0;
  size_t length = 0;
};

// Hands one part to the caller: a pointer into the URL when the caller gave a
// length but no buffer, a copy when it gave a buffer; nothing when neither.
bool HandOver(const char* url, const Part& part, char*& pointer, DWORD& length) {
  if (length == 0) return true;
  if (!pointer) {
    // This points into the caller's own URL: the part has no terminator and lasts only as long as
    // that string.
    pointer = const_cast<char*>(url + part.start);
    length = static_cast<DWORD>(part.length);
    return true;
  }
  // A host of 4 characters needs a length of at least 5 for the terminator. The failed call
  // answers 5, a successful one 4.
  if (length <= part.length) {
    length = static_cast<DWORD>(part.length + 1);
    return false;
  }
  std::memcpy(pointer, url + part.start, part.length);
  pointer[part.length] = '\0';
  length = static_cast<DWORD>(part.length);
  return true;
}

int SchemeNumber(std::string_view scheme, INTERNET_PORT& default_port) {
  auto is = [&](const char* name) {
    // Sizes are compared first, so strncasecmp stays inside the view and "http" does not match
    // "https".
    return scheme.size() == std::strlen(name) && strncasecmp(scheme.data(), name, scheme.size()) == 0;
  };
  if (is("http")) {
    default_port = INTERNET_DEFAULT_HTTP_PORT;
    return INTERNET_SCHEME_HTTP;
  }
  if (is("https")) {
    default_port = INTERNET_DEFAULT_HTTPS_PORT;
    return INTERNET_SCHEME_HTTPS;
  }
  if (is("ftp")) {
    default_port = INTERNET_DEFAULT_FTP_PORT;
    return INTERNET_SCHEME_FTP;
  }
  default_port = 0;
  return is("file") ? INTERNET_SCHEME_FILE : INTERNET_SCHEME_UNKNOWN;
}

}  // namespace

extern "C" BOOL InternetCrackUrlA(const char* url, DWORD url_length, DWORD, URL_COMPONENTSA* components) {
  if (!url || !components || components->dwStructSize < sizeof(URL_COMPONENTSA)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  const std::string_view text(url, url_length ? url_length : std::strlen(url));
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0) return Fail(ERROR_INTERNET_UNRECOGNIZED_SCHEME);
  Part scheme{0, colon}, user, password, host, path, extra;
  INTERNET_PORT port = 0;
  const int scheme_number = SchemeNumber(text.substr(0, colon), port);
  size_t position = colon + 1;
  // Without the slashes, as in "mailto:x", there is no host, and all that follows the colon is
  // path and extra.
  if (text.substr(position, 2) == "//") {
    position += 2;
    const size_t authority_end = std::min(text.find_first_of("/?#", position), text.size());
    std::string_view authority = text.substr(position, authority_end - position);
    // The last @ ends the login and the first colon splits it, so a password may hold both
    // characters.
    const size_t at = authority.rfind('@');
    if (at != std::string_view::npos) {
      const size_t split = authority.substr(0, at).find(':');
      user = {position, split == std::string_view::npos ? at : split};
      if (split != std::string_view::npos) password = {position + split + 1, at - split - 1};
      position += at + 1;
      authority = text.substr(position, authority_end - position);
    }
    size_t host_length = authority.size();
    // A bracketed IPv6 address holds colons of its own. "[::1]:443" gives the host "::1" without
    // brackets, and host_length 5 leads to the colon before the port.
    if (!authority.empty() && authority[0] == '[') {
      const size_t close = authority.find(']');
      if (close == std::string_view::npos) return Fail(ERROR_INTERNET_INVALID_URL);
      host = {position + 1, close - 1};
      host_length = close + 1;
    } else {
      const size_t port_colon = authority.rfind(':');
      host_length = port_colon == std::string_view::npos ? authority.size() : port_colon;
      host = {position, host_length};
    }
    if (host_length < authority.size()) {
      if (authority[host_length] != ':') return Fail(ERROR_INTERNET_INVALID_URL);
      const std::string digits(authority.substr(host_length + 1));
      // These checks come before std::stoul so that it cannot throw: at most five digits reach it,
      // and 65536 then fails the range. A colon with no digits after it is refused.
      if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos ||
          std::stoul(digits) > 65535) {
        return Fail(ERROR_INTERNET_INVALID_URL);
      }
      port = static_cast<INTERNET_PORT>(std::stoul(digits));
    }
    position = authority_end;
  }
  const size_t extra_start = std::min(text.find_first_of("?#", position), text.size());
  path = {position, extra_start - position};
  extra = {extra_start, text.size() - extra_start};

  URL_COMPONENTSA& out = *components;
  out.nScheme = scheme_number;
  out.nPort = port;
  // A single & calls HandOver for every part even after one fails, so one call tells the caller
  // the needed length of each short buffer.
  const bool fits = HandOver(url, scheme, out.lpszScheme, out.dwSchemeLength) &
                    HandOver(url, host, out.lpszHostName, out.dwHostNameLength) &
                    HandOver(url, user, out.lpszUserName, out.dwUserNameLength) &
                    HandOver(url, password, out.lpszPassword, out.dwPasswordLength) &
                    HandOver(url, path, out.lpszUrlPath, out.dwUrlPathLength) &
                    HandOver(url, extra, out.lpszExtraInfo, out.dwExtraInfoLength);
  if (!fits) return Fail(ERROR_INSUFFICIENT_BUFFER);
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

extern "C" BOOL InternetCombineUrlA(const char* base_url, const char* relative_url, char* buffer,
                                    DWORD* buffer_length, DWORD) {
  if (!base_url || !relative_url || !buffer_length) return Fail(ERROR_INVALID_PARAMETER);
  CURLU* url = curl_url();
  if (!url) return Fail(ERROR_NOT_ENOUGH_MEMORY);
  // Lets libcurl take schemes it has no support for itself.
  const unsigned flags = CURLU_NON_SUPPORT_SCHEME;
  char* combined = nullptr;
  const bool ok = curl_url_set(url, CURLUPART_URL, base_url, flags) == CURLUE_OK &&
                  curl_url_set(url, CURLUPART_URL, relative_url, flags) == CURLUE_OK &&
                  curl_url_get(url, CURLUPART_URL, &combined, 0) == CURLUE_OK;
  curl_url_cleanup(url);
  if (!ok) return Fail(ERROR_INTERNET_INVALID_URL);
  const std::string result(combined);
  curl_free(combined);
  // The length needed counts the terminator here, while the length answered on success does not.
  if (!buffer || *buffer_length <= result.size()) {
    *buffer_length = static_cast<DWORD>(result.size() + 1);
    return Fail(ERROR_INSUFFICIENT_BUFFER);
  }
  std::memcpy(buffer, result.c_str(), result.size() + 1);
  *buffer_length = static_cast<DWORD>(result.size());
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}
