/*
 * Builds small presentation files in memory and compares the characters read from them with the
 * exact text expected. Each case wraps hand-made streams in a compound file, and the stream's name
 * decides which way of finding text is exercised: plain text content, blocks found by a signature,
 * or a walk over nested records. In the expected strings \x0E is the paragraph mark.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compound_file_maker.h"
#include "engine/readers/formats/presentation_reader.h"
#include "reader_test_support.h"
#include "test_bytes.h"

namespace brev::engine {
namespace {

using testing::Compound_Node;
using testing::Le16;
using testing::Le32;
using testing::ReaderFixture;
using testing::Wide;

// A record is an eight byte header, made of a zero word, the type and the data length, followed by
// the data; "kept" thus takes 12 bytes.
std::string Atom(unsigned type, const std::string& data) { return Le16(0) + Le16(type) + Le32(static_cast<unsigned>(data.size())) + data; }
// The 0x000F in the first word is what marks a record as holding other records instead of data.
std::string Container(unsigned type, const std::string& children) {
  return Le16(0x000F) + Le16(type) + Le32(static_cast<unsigned>(children.size())) + children;
}
// The length is given because the literal contains zero bytes, at which the plain constructor
// would stop.
const std::string kSignature("\x0F\x00\x00\x01\x00\x4B\x00\x00\x00\x00", 10);

class PresentationReaderTest : public ReaderFixture {
 protected:
  std::string ReadShow(const std::vector<Compound_Node>& streams) {
    const auto file = testing::Make_Compound_File(streams);
    EXPECT_EQ(Open(std::string(file.begin(), file.end()), 47, 0, "SHOW.PPT"), 0);
    return Characters();
  }
};

TEST_F(PresentationReaderTest, TextContentStream) {
  // Two CRs give a paragraph mark and nothing; a third gives a mark again.
  EXPECT_EQ(ReadShow({Compound_Node::Stream("Text_Content", "a\r\r\rb\x01" "c\r")}), "a\x0E\x0E" "b c\x0E");
}

TEST_F(PresentationReaderTest, PP40BlocksFoundBySignature) {
  // A signature with a zero length is passed over; the search resumes one
  // byte after it and finds the block that starts inside what it skipped.
  const std::string block = kSignature + std::string(15, '\0') + Le16(6) + Le16(0) + "Hi\x19s\x0D\x01";
  // The lone \x0F before the signature is a false start the search must survive. Read from the
  // first signature, the length word falls on zeros inside the block. The real block's length of 6
  // covers "Hi", \x19, "s", \x0D and \x01, so " tail" is not read.
  const std::string stream = "junk\x0F" + kSignature + block + "\x0A tail";
  EXPECT_EQ(ReadShow({Compound_Node::Stream("PP40", stream)}), "\x0EHi's\x0E ");
  // Same layout, but the word after the length is 1 instead of 0, and the block gives no text.
  const std::string bad_word = kSignature + std::string(15, '\0') + Le16(3) + Le16(1) + "abc";
  EXPECT_EQ(ReadShow({Compound_Node::Stream("PP40", bad_word)}), "");
  EXPECT_EQ(ReadShow({Compound_Node::Stream("PP40", kSignature + "cut")}), "");
}

TEST_F(PresentationReaderTest, RecordWalkFromTheCurrentEdit) {
  const std::string skipped = Atom(0x0FA8, "before the edit's start");
  // Covers one rule per record: \x0B becomes \r and \x1A a blank, wide text stops at its zero so
  // the x is lost, container 0x138A is dropped whole, and an unknown record longer than 65535
  // bytes is stepped over.
  const std::string body =
      Container(0x03E8, Atom(0x0FA8, "Title\x0Bline\x1A") + Atom(0x0FA0, Wide(u"Wide \u2019s") + Le16(0) + Le16('x'))) +
      Container(0x138A, Atom(0x0FBA, Wide(u"dropped"))) + Container(0x0FF0, Atom(0x0FA8, "kept")) +
      Atom(0x1234, std::string(70000, '\xFA')) + Atom(0x0FA8, "after big");
  const std::string user_edit = Atom(0x0FF5, Le32(0) + Le32(0) + Le32(static_cast<unsigned>(skipped.size())) + Le32(0));
  const std::string document = skipped + body + user_edit;
  // Two steps lead to the start: the value at byte 16 gives the offset of the edit record, whose
  // third value gives the offset where the walk begins, just past the skipped text.
  const std::string current_user = std::string(16, '\0') + Le32(static_cast<unsigned>(skipped.size() + body.size()));
  const std::string expected = "Title\rline \x0EWide \x92s\x0Ekept\x0E" "after big\x0E";
  EXPECT_EQ(ReadShow({Compound_Node::Stream("PowerPoint Document", document),
                      Compound_Node::Stream("Current User", current_user)}),
            expected);
  // Without "Current User" or with an offset outside the stream: from the start.
  EXPECT_EQ(ReadShow({Compound_Node::Stream("PowerPoint Document", document)}), "before the edit's start\x0E" + expected);
  EXPECT_EQ(ReadShow({Compound_Node::Stream("PowerPoint Document", document),
                      Compound_Node::Stream("Current User", std::string(16, '\0') + Le32(0x7FFFFFF0))}),
            "before the edit's start\x0E" + expected);
  // A cut stream keeps what was gathered.
  EXPECT_EQ(ReadShow({Compound_Node::Stream("PowerPoint Document", skipped + body.substr(0, 30))}),
            "before the edit's start\x0E" "Title\rline \x0E");
  const auto none = testing::Make_Compound_File({Compound_Node::Stream("Other", "x")});
  EXPECT_EQ(Open(std::string(none.begin(), none.end()), 47, 0, "SHOW.PPT"), 1);
}

}  // namespace
}  // namespace brev::engine
