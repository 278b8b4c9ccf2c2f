/*
 * Writes small sample files to a temporary folder and checks the detected type of each, then the
 * text shown for plain, binary, hex and missing files.
 */
#include <gtest/gtest.h>

#include "doccontrol/document_control.h"
#include "testsupport/files.h"
#include "testsupport/temp_dir.h"

namespace brev::doccontrol {
namespace {

TEST(DocumentText, TypesAndTextsByContents) {
  testsupport::TempDir dir;
  const struct {
    const char* name;
    // Samples with NUL bytes are built with an explicit length, since a plain C string would end
    // at the first NUL.
    std::string bytes;
    int type;
  } cases[] = {
      {"a.txt", "plain lines\r\nof text\r\n", 1},
      {"a.zip", std::string("PK\x03\x04rest", 8), 13},
      {"a.doc", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(8, '\0'), 5},
      {"a.wav", std::string("RIFF\x10\0\0\0WAVEfmt ", 16), 16},
      {"a.bin", std::string("\0\x01\x02 hidden words here\0\x03", 24), 0},
  };
  for (const auto& c : cases) {
    testsupport::WriteFileBytes(dir / c.name, c.bytes);
    EXPECT_EQ(DetectDocumentType((dir / c.name).string()), c.type) << c.name;
  }
  EXPECT_EQ(DocumentText((dir / "a.txt").string(), 0), "plain lines\r\nof text\r\n");
  // The control bytes on both sides end the run, but the leading blank is printable and stays.
  EXPECT_EQ(DocumentText((dir / "a.bin").string(), 0), " hidden words here\n");
  const auto hex = DocumentText((dir / "a.zip").string(), 2);
  ASSERT_TRUE(hex);
  // Eight offset digits, two blanks and eight bytes at three characters each, less the last blank,
  // make 33.
  EXPECT_EQ(hex->substr(0, 33), "00000000  50 4B 03 04 72 65 73 74");
  EXPECT_FALSE(DocumentText((dir / "missing").string(), 0));
  EXPECT_EQ(DetectDocumentType((dir / "missing").string()), 0);
}

}  // namespace
}  // namespace brev::doccontrol
