// The backward scan for the packet and the walk that flattens it.
#include "pdfmodule/xmp.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string_view>
#include <vector>

#include "codepage/codepage.h"

namespace brev::pdfmodule {
namespace {

constexpr std::size_t kWindow = 65536;
constexpr std::size_t kSearchBuffer = 2 * kWindow;
constexpr std::size_t kPacketLimit = 65535;
constexpr std::string_view kStartMarker = "<?xpacket begin=";
constexpr std::string_view kPacketId = "W5M0MpCehiHzreSzNTczkc9d";
constexpr std::string_view kEndMarker = "<?xpacket end=";

// The start of the last occurrence whose final byte lies at `lower` or
// later; 0 when there is none (an occurrence at 0 counts as none too).
std::size_t Find_Backwards(const std::vector<char>& buffer, std::string_view pattern, std::size_t lower) {
  const std::size_t first_end = std::max(lower, pattern.size() - 1);
  for (std::size_t end = buffer.size() - 1; end >= first_end; --end) {
    const std::size_t start = end + 1 - pattern.size();
    if (std::memcmp(buffer.data() + start, pattern.data(), pattern.size()) == 0) return start;
    if (end == 0) break;
  }
  return 0;
}

// The packet in the search buffer, up to its first zero byte; empty when the
// buffer holds no whole packet.
std::string Find_Packet(const std::vector<char>& buffer) {
  const std::size_t b = Find_Backwards(buffer, kStartMarker, 0);
  if (b == 0) return {};
  const std::size_t m = Find_Backwards(buffer, kPacketId, b);
  if (m <= b) return {};
  const std::size_t e = Find_Backwards(buffer, kEndMarker, m);
  if (e <= m) return {};
  std::size_t last = e;
  while (last + 1 < buffer.size() && buffer[last] != '>') ++last;
  const std::size_t size = std::min(last - b + 1, kPacketLimit);
  const std::string packet(buffer.data() + b, size);
  return packet.substr(0, packet.find('\0'));
}

std::string Scan_File(const std::string& host_path) {
  std::ifstream file(host_path, std::ios::binary | std::ios::ate);
  if (!file) return {};
  const std::streamoff size = file.tellg();
  std::vector<char> buffer(kSearchBuffer, '\0');
  std::streamoff window_start = std::max<std::streamoff>(size - static_cast<std::streamoff>(kWindow), 0);
  while (window_start >= 0) {
    std::memmove(buffer.data() + kWindow, buffer.data(), kWindow);
    file.seekg(window_start);
    file.read(buffer.data(), kWindow);
    const std::streamoff read = file.gcount();
    file.clear();
    if (read <= 0) break;  // an empty file: nothing to scan, and no endless loop
    window_start -= read;
    std::string packet = Find_Packet(buffer);
    if (!packet.empty()) return packet;
  }
  return {};
}

std::string_view Trim(std::string_view text) {
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// Names of text, comment and document nodes, of the RDF structure, language
// tags and namespace declarations leave no part in a line name.
bool Skipped(std::string_view name) {
  if (name.empty() || name.front() == '#') return true;
  for (std::string_view prefix : {std::string_view("rdf:"), std::string_view("xml:"), std::string_view("xmlns")}) {
    if (name.size() >= prefix.size() && codepage::EqualsNoCase1252(name.substr(0, prefix.size()), prefix)) return true;
  }
  return false;
}

std::string Line_Name(std::string joined) {
  for (char& c : joined) {
    if (c == ':') c = '_';
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return joined;
}

std::string Node_Line_Name(pugi::xml_node node) {
  std::string joined;
  for (; node; node = node.parent()) {
    const std::string_view name = Trim(node.name());
    if (Skipped(name)) continue;
    joined = joined.empty() ? std::string(name) : std::string(name) + "_" + joined;
  }
  return Line_Name(joined);
}

void Append_Line(const std::string& name, std::string_view raw_value, char line_end, std::string& out) {
  const std::string_view value = Trim(raw_value);
  if (value.empty() || name.empty() || name == "XPACKET") return;
  out += codepage::Utf8ToCp1252(name) + ": " + codepage::Utf8ToCp1252(value) + line_end;
}

// Value, attributes, children, then the next sibling, as the caller's loop
// does.
void Walk(pugi::xml_node node, char line_end, std::string& out) {
  for (; node; node = node.next_sibling()) {
    Append_Line(Node_Line_Name(node), node.value(), line_end, out);
    for (pugi::xml_attribute attribute : node.attributes()) {
      const std::string_view name = Trim(attribute.name());
      if (!Skipped(name)) Append_Line(Line_Name(std::string(name)), attribute.value(), line_end, out);
    }
    Walk(node.first_child(), line_end, out);
  }
}

}  // namespace

std::string Read_XMP_Metadata(const std::string& host_path, char line_end) {
  try {
    const std::string packet = Scan_File(host_path);
    if (packet.empty()) return {};
    pugi::xml_document document;
    const unsigned options = pugi::parse_default | pugi::parse_pi | pugi::parse_comments;
    if (!document.load_buffer(packet.data(), packet.size(), options, pugi::encoding_utf8)) return {};
    std::string lines;
    Walk(document.first_child(), line_end, lines);
    return lines;
  } catch (...) {
    return {};
  }
}

}  // namespace brev::pdfmodule
