// The viewer link as both ends see it: the names of its objects, the words of
// its requests and replies, the one rule that splits them into fields, and
// the "pdf" URLs under which the module's viewer window opens a document.
//
// Header only and free of the system's libraries: the PDF module includes it,
// and so does the viewer plug-in, which links against nothing of the system.
// Texts are 8-bit bytes; "ignoring case" means a-z equal A-Z and nothing else.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace brev::viewerlink {

// The three named objects; the plug-in makes them, the module finds them.
inline constexpr std::string_view kLinkWindowName = "TARQACROBAT.WINDOW";  // class name and title
inline constexpr std::string_view kLinkMappingName = "TARQACROBAT.FILEMAPPING";
inline constexpr std::string_view kLinkEventName = "TARQACROBAT.EVENT";
inline constexpr std::size_t kTransferAreaSize = 0x20000;  // 131,072 bytes, requests and replies cut to it

inline constexpr std::string_view kExtensionName = "TARQACROBAT";
inline constexpr std::string_view kPluginFileName = "FENNICK.API";   // used in lower case on disk
inline constexpr std::string_view kPluginFolderName = "plug_ins";

inline constexpr char kSeparator = '|';
inline constexpr std::string_view kCmdShowHits = "SHOWHITS";
inline constexpr std::string_view kCmdNavHit = "NAVHIT";
inline constexpr std::string_view kCmdPrint = "PRINT";
inline constexpr std::string_view kCmdCopyText = "COPYTEXT";
inline constexpr std::string_view kCmdRemove = "REMOVE";
inline constexpr std::string_view kReplySuccess = "SUCCESS";
inline constexpr std::string_view kReplyError = "ERROR";
inline constexpr std::string_view kTextTrue = "TRUE";
inline constexpr std::string_view kTextFalse = "FALSE";

inline constexpr std::string_view kViewerUrlPrefix = "pdf://localhost/";
inline constexpr std::string_view kViewerUrlSuffix = "?from_tarq";  // a navigation the module started itself

inline char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

inline bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  }
  return true;
}

inline bool StartsWithIgnoreCase(std::string_view text, std::string_view start) {
  return text.size() >= start.size() && EqualsIgnoreCase(text.substr(0, start.size()), start);
}

inline bool EndsWithIgnoreCase(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && EqualsIgnoreCase(text.substr(text.size() - end.size()), end);
}

// Field `index` (from 0) of the text cut at every separator; empty when the
// index is negative or the text has fewer fields.
inline std::string Text_Field(int index, char separator, std::string_view text) {
  if (index < 0) return {};
  std::size_t start = 0;
  for (int field = 0; field < index; ++field) {
    std::size_t next = text.find(separator, start);
    if (next == std::string_view::npos) return {};
    start = next + 1;
  }
  std::size_t end = text.find(separator, start);
  return std::string(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

inline int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "%" and two more bytes become the byte they name in hex, or a blank when
// they are not both hex digits; a "%" nearer the end, and every other byte,
// stays.
inline std::string PercentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '%' && text.size() - i >= 3) {
      int high = HexDigitValue(text[i + 1]);
      int low = HexDigitValue(text[i + 2]);
      out += high >= 0 && low >= 0 ? static_cast<char>(high * 16 + low) : ' ';
      i += 3;
    } else {
      out += text[i++];
    }
  }
  return out;
}

// "pdf://localhost/" + the path with "\" turned into "/" and every byte but
// "-", ".", "/", digits, ":", letters and "_" written as "%XX" + "?from_tarq".
inline std::string Path_To_Viewer_URL(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string url(kViewerUrlPrefix);
  for (char c : path) {
    if (c == '\\') c = '/';
    bool plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' ||
                 c == '.' || c == '/' || c == ':' || c == '_';
    if (plain) {
      url += c;
    } else {
      auto byte = static_cast<unsigned char>(c);
      url += '%';
      url += kHex[byte >> 4];
      url += kHex[byte & 0x0F];
    }
  }
  url += kViewerUrlSuffix;
  return url;
}

// Whether a rebuilt path names something; the module asks for an existing
// file, the plug-in for a file or folder.
using PathTest = std::function<bool(const std::string& windows_path)>;

// The Windows path of a viewer URL. `user_navigated` is set when the URL is a
// viewer URL without the module's suffix (the user followed a link). A text
// that is not a viewer URL comes back unchanged, with the flag false.
inline std::string Viewer_URL_To_Path(std::string_view url, const PathTest& exists, bool* user_navigated = nullptr) {
  if (user_navigated != nullptr) *user_navigated = false;
  if (!StartsWithIgnoreCase(url, kViewerUrlPrefix)) return std::string(url);
  std::string s = PercentDecode(url.substr(kViewerUrlPrefix.size()));
  for (char& c : s) {
    if (c == '/') c = '\\';
  }
  if (EndsWithIgnoreCase(s, kViewerUrlSuffix)) {
    s.erase(s.size() - kViewerUrlSuffix.size());
  } else if (user_navigated != nullptr) {
    *user_navigated = true;
  }
  std::size_t run = s.find("\\\\\\");
  std::size_t colon = s.rfind(':');
  if (run != std::string::npos) {
    return s.substr(run + 1);  // a network path: keep two of the backslashes
  }
  if (colon != std::string::npos && colon > 0) {
    return s.substr(colon - 1);  // a drive path, whatever stood before the drive letter
  }
  if (s.size() > 1 && s[0] != '\\') {
    if (s[1] == '\\') {
      std::string network = "\\\\" + s;
      if (exists && exists(network)) return network;  // a server with a one-letter name
      return s.substr(0, 1) + ":" + s.substr(1);     // a drive letter that lost its colon
    }
    if (s[1] != ':') return "\\\\" + s;  // a network path that lost its backslashes
  }
  return s;
}

}  // namespace brev::viewerlink
