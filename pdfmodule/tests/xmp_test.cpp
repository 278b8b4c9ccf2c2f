/*
 * Checks how an XMP packet inside a file's bytes is found and flattened into named text lines.
 * Packet wraps a body in a complete packet, and Lines writes the given bytes to a temporary file
 * and reads them back with '|' as line separator, so each expected result is one string. An empty
 * result stands for a packet that was not found or not accepted.
 */
#include "pdfmodule/xmp.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "testsupport/temp_dir.h"

namespace brev::pdfmodule {
namespace {

// The Producer attribute gives every accepted packet at least one line, so an empty result cannot
// come from a packet that was read but held nothing.
std::string Packet(const std::string& body) {
  return "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
         "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
         "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
         "xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\" pdf:Producer=\"Writer 2\">" +
         body + "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
}

const std::string kTitle =
    "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">Annual report</rdf:li></rdf:Alt></dc:title>";

class XmpTest : public ::testing::Test {
 protected:
  std::string Lines(const std::string& bytes) {
    const std::string path = (temp_ / "x.pdf").string();
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before it is read.
    std::ofstream(path, std::ios::binary) << bytes;
    return Read_XMP_Metadata(path, '|');
  }
  testsupport::TempDir temp_;
};

TEST_F(XmpTest, ValuesBecomeLinesNamedByTheirElementPath) {
  const std::string lines = Lines("%PDF-1.4\n" + Packet(kTitle +
                                                        "<dc:creator><rdf:Seq><rdf:li>Ann</rdf:li><rdf:li>Bob</rdf:li>"
                                                        "</rdf:Seq></dc:creator><dc:format>   </dc:format>"
                                                        "<!-- checked --><dc:rights>caf\xC3\xA9</dc:rights>") +
                                  "\n%%EOF\n");
  // Names join the element path in upper case without the rdf elements, so dc:title becomes
  // X_XMPMETA_DC_TITLE. The blank format gives no line, a comment is reported under its enclosing
  // path, and the UTF-8 pair C3 A9 comes out as the single byte E9.
  EXPECT_EQ(lines,
            "PDF_PRODUCER: Writer 2|X_XMPMETA_DC_TITLE: Annual report|X_XMPMETA_DC_CREATOR: Ann|"
            "X_XMPMETA_DC_CREATOR: Bob|X_XMPMETA: checked|X_XMPMETA_DC_RIGHTS: caf\xE9|");
}

TEST_F(XmpTest, OnlyTheLastWindowIsSearchedAndTheNearestPacketWins) {
  const std::string packet = Packet(kTitle);
  const std::string other = Packet("<dc:format>other</dc:format>");
  // In a file of 100,000 bytes the last 65,536 start at byte 34,464. The padding keeps the size
  // fixed while the packet moves. A leading "x" keeps a packet off the first byte, where it would
  // not be found. The packet across two windows starts 40 bytes before byte 131,072 of 196,608.
  const struct {
    const char* what;
    std::string bytes;
    std::string expected;
  } cases[] = {
      {"at byte 34,464 of 100,000", std::string(34464, ' ') + packet + std::string(100000 - 34464 - packet.size(), ' '), ""},
      {"before byte 34,464 of 100,000", "x" + packet + std::string(100000 - packet.size() - 1, ' '), ""},
      {"just after byte 34,464 of 100,000 (the window's first byte counts as none)",
       std::string(34465, ' ') + packet + std::string(100000 - 34465 - packet.size(), ' '),
       "PDF_PRODUCER: Writer 2|X_XMPMETA_DC_TITLE: Annual report|"},
      {"at the first byte of a short file", packet + "\n", ""},
      {"two packets", "x" + other + packet, "PDF_PRODUCER: Writer 2|X_XMPMETA_DC_TITLE: Annual report|"},
      {"across two windows", std::string(131072 - 40, ' ') + packet + std::string(65536 - packet.size() + 40, ' '),
       "PDF_PRODUCER: Writer 2|X_XMPMETA_DC_TITLE: Annual report|"},
      {"cut packet", "x" + packet.substr(0, packet.size() - 20), ""},
      {"empty file", "", ""},
      {"over 65,535 bytes", "x" + Packet("<dc:format>" + std::string(70000, 'a') + "</dc:format>"), ""},
      {"not well-formed", "x" + Packet("<dc:format>open"), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Lines(c.bytes), c.expected) << c.what;
}

TEST_F(XmpTest, UnusualPacketsGiveNoLines) {
  std::string utf16;
  // Each byte is followed by a zero, as UTF-16 little endian stores ASCII, so the packet's markers
  // no longer appear as consecutive bytes.
  for (char c : "x" + Packet(kTitle)) {
    utf16.push_back(c);
    utf16.push_back('\0');
  }
  EXPECT_EQ(Lines(utf16), "");
  EXPECT_EQ(Read_XMP_Metadata((temp_ / "missing.pdf").string(), '|'), "");
}

}  // namespace
}  // namespace brev::pdfmodule
