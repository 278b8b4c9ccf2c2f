// Outlook messages and annotation files read as text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compound_file_maker.h"
#include "reader_test_support.h"

namespace brev::engine {
namespace {

using testing::Compound_Node;
using testing::ReaderFixture;

// Builds a compound file with one root stream per property, named by the prefix and the tag. For
// example, {"0037001E", "Plans"} becomes the stream "__substg1.0_0037001E" holding six bytes, the
// text and its closing zero.
std::string Message_File(const std::vector<std::pair<std::string, std::string>>& properties) {
  std::vector<Compound_Node> root;
  for (const auto& [tag, value] : properties) root.push_back(Compound_Node::Stream("__substg1.0_" + tag, value + '\0'));
  const std::vector<std::uint8_t> bytes = testing::Make_Compound_File(root);
  return std::string(bytes.begin(), bytes.end());
}

class MessageReadersTest : public ReaderFixture {};

TEST_F(MessageReadersTest, OutlookMessagesGiveTheirHeaderLinesAndBody) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> properties;
    std::string text;
  };
  // The separators differ by line. From and To end with 0x0E, while CC and BCC, when present, end
  // with CR, so the second case reads "CC: C", CR, "BCC: D", CR, "Subject: S". The HTML case has
  // one 0x0E more before its body than the plain ones.
  const Case cases[] = {
      {"no CC or BCC: From, To and Subject, then the body's lines and paragraphs",
       {{"001A001E", "IPM.Note"}, {"0C1A001E", "Ann Lee"}, {"0E04001E", "Bob Ray"}, {"0037001E", "Plans"},
        {"1000001E", "line one\r\nline two\r\n\r\nnext part"}},
       "From: Ann Lee\x0ETo: Bob Ray\x0ESubject: Plans\x0E\x0Eline one\x01\rline two\x01\r\x01\x0Enext part"},
      {"CC and BCC lines end with CR",
       {{"001A001E", "IPM.NOTE.X"}, {"0C1A001E", "A"}, {"0E04001E", "B"}, {"0E03001E", "C"}, {"0E02001E", "D"},
        {"0037001E", "S"}, {"1000001E", "body"}},
       "From: A\x0ETo: B\x0E" "CC: C\rBCC: D\rSubject: S\x0E\x0E" "body"},
      {"an HTML body through the HTML reader",
       {{"001A001E", "IPM.Note"}, {"0037001E", "S"}, {"1013001E", "<p>html <b>words</b></p>"}},
       "Subject: S\x0E\x0E\x0Ehtml words"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Open(Message_File(c.properties), 54, 0, "MAIL.MSG"), 0) << c.what;
    const std::string text = Characters();
    EXPECT_NE(text.find(c.text), std::string::npos) << c.what << ": " << ::testing::PrintToString(text);
    EXPECT_EQ(reader_.line_width, 92);
  }
  // The class decides whether the file is a message: "IPM.Note" and "IPM.NOTE.X" open above, so
  // neither letter case nor a further suffix matters, while another class or none is refused.
  EXPECT_NE(Open(Message_File({{"001A001E", "IPM.Appointment"}, {"0037001E", "S"}}), 54, 0, "MAIL.MSG"), 0)
      << "another class";
  EXPECT_NE(Open(Message_File({{"0037001E", "S"}}), 54, 0, "MAIL.MSG"), 0) << "no message class";
}

TEST_F(MessageReadersTest, AnnotationFilesGiveTheTextOfTheirNotesOnly) {
  // Only the item headed "30 40 NOTE 2" is a note, and two lines of text follow it. The others are
  // near misses: "QUERY NOTES 7" contains the word, and the DDA item has an indented line ending
  // in "NOTE 9" that must not start a note.
  const std::string file =
      "TARQ Document Annotation File\r\n"
      "10 20 QUERY NOTES 7 and more\r\n\r\n"
      "30 40 NOTE 2\r\nfirst note line\r\nsecond line\r\n\r\n"
      "1 2 DDA some text\r\n    C:\\X\\NOTE 9\r\n    third\r\n\r\n"
      "5 6 GRAPHIC PIC.TIF\r\nIcon star\r\n\r\n";
  const std::string text = Read(file, 44);
  EXPECT_NE(text.find("first note line\x0E"), std::string::npos) << ::testing::PrintToString(text);
  EXPECT_NE(text.find("second line\x0E"), std::string::npos);
  // These words come from the file's first line, the item headings and the bodies of the other
  // items.
  for (const char* left_out : {"QUERY", "NOTES", "more", "some text", "third", "PIC", "star", "Annotation"})
    EXPECT_EQ(text.find(left_out), std::string::npos) << left_out;
  EXPECT_NE(Open("TARQ Document Annotation File\r\n30 40 NOTE 9\r\ncut", 44), 1) << "opens";
  // The heading announces 9 lines but only one follows, without a line end; it is still delivered.
  EXPECT_NE(Characters().find("cut"), std::string::npos) << "a cut note ends with the data";
  EXPECT_NE(Open("not an annotation file\r\n", 44), 0);
}

}  // namespace
}  // namespace brev::engine
