// CompuServe message files turned into text at open, built here from their
// layout: counted strings and 6-byte dates.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/frame/host_path.h"
#include "engine/readers/formats/compuserve_message.h"
#include "reader_test_support.h"

namespace brev::engine {
namespace {

using namespace std::string_literals;

// The length is one byte in front of the text, so a text must stay below 256 bytes; Counted("Ann")
// is 03 followed by Ann.
std::string Counted(const std::string& text) { return static_cast<char>(text.size()) + text; }
// 2025-04-03 14:07:05.
const std::string kDate = std::string("\x05\x07\x0E\x03\x04\x37", 6);
const std::string kNoDate(6, '\0');

// The explicit length 9 keeps the two zero bytes at the end of the signature. The type byte picks
// the first header line: 1 gives Email, 5 gives News.
std::string Head(char type, const std::string& subject) {
  return std::string("VIS000\x1A\0\0", 9) + type + kDate + kNoDate + std::string(4, '\0') + Counted(subject);
}

// The 02 before the names counts the recipients, each a name, an address and four more bytes;
// adding a recipient means raising that count.
std::string Recipients() {
  return std::string(2, '\0') + kNoDate + kNoDate + Counted("a") + Counted("b") + Counted("c") + "\x02" +
         Counted("Bob") + Counted("1") + std::string(4, '\0') + Counted("Cy") + Counted("2") + std::string(4, '\0');
}

std::string Text(const std::string& bytes) {
  return Render_CompuServe_Message(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

// In the text @b becomes a tab and 03 becomes 02. The closing 00 1A ends the message, so the word
// "after" must not be rendered.
const std::string kEmail = Head(1, "Hello") + Counted("Ann") + Counted("70000,1") + Counted("x") + Recipients() +
                           std::string("\x01\x02\xFF", 3) + "Dear Bob,\r\nthe plan@bis ready\x03now" +
                           std::string("\0\x1A" "after", 7);

TEST(CompuServeMessageTest, MessagesOfEachTypeBecomeHeaderLinesAndText) {
  EXPECT_EQ(Text(kEmail), "Email: Hello\x0E" "Date: Apr-03-25  2:07:05 PM\x0E" "From: Ann, 70000,1\x0E"
                          "To: Bob, 1\x0ETo: Cy, 2\x0E\x0E\x02" "Dear Bob,\0\x0E" "the plan\tis ready\x02now\x1A"s);
  // News has no recipient block and its text ends at the zero byte. Here @x stays as it is, and CR
  // LF gives two 0E.
  const std::string news = Head(5, "Items") + Counted("Ed") + Counted("9") + Counted("x") +
                           std::string("first line\r\nsecond @xline\0ignored", 33);
  EXPECT_EQ(Text(news), "News: Items\x0E" "Date: Apr-03-25  2:07:05 PM\x0E" "From: Ed, 9\x0E" "first line\x0E\x0Esecond @xline");
  // The word short stands where kEmail has 01 02 FF, so the header lines are rendered but no
  // message text is found.
  const std::string cut = Head(1, "Hello") + Counted("Ann") + Counted("1") + Counted("x") + Recipients() + "short";
  EXPECT_NE(Text(cut).find("\x0E\x02" "Error: CIS interface could not find message contents ***\x0E"), std::string::npos);
}

TEST(CompuServeMessageTest, EveryCutOfAMessageEndsWithinItsData) {
  for (std::size_t n = 0; n <= kEmail.size(); ++n) {
    const std::string text = Text(kEmail.substr(0, n));
    EXPECT_LT(text.size(), 400u) << n;
  }
  std::string huge_count = Head(1, "Hello");
  huge_count += std::string(1, '\xFF');  // a counted string longer than the file
  EXPECT_LT(Text(huge_count).size(), 400u);
}

class CompuServeDocumentTest : public testing::ReaderFixture {};

TEST_F(CompuServeDocumentTest, OpensAsItsTextAndLeavesNoWorkFile) {
  ASSERT_EQ(Open(kEmail, 43, 0, "MAIL.CIS"), 0);
  // The name is taken while the document is open, so that the same file can be looked for after
  // the close.
  const std::string work = Host_Path(reader_.work_file_name);
  EXPECT_TRUE(std::filesystem::exists(work));
  EXPECT_NE(Characters().find("Email: Hello"), std::string::npos);
  Close_Document_Reader(reader_);
  EXPECT_FALSE(std::filesystem::exists(work));
  EXPECT_EQ(Open("plain text, no signature", 43), 2);
}

}  // namespace
}  // namespace brev::engine
