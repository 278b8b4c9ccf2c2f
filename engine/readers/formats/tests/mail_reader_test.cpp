// E-mail files and web archives as documents: header lines, bodies,
// attachments by name, and the scanner's listing of a mail file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/frame/host_path.h"
#include "engine/frame/international.h"
#include "engine/readers/formats/mail_reader.h"
#include "engine/readers/frame/document_open.h"
#include "reader_test_support.h"
#include "mail_maker.h"
#include "office_fixtures.h"

namespace brev::engine {
namespace {

using testing::kPlain;
using testing::Message;
using testing::ReaderFixture;
using testing::With_Attachments;

// Parses the bytes and renders the message into a MemoryImage, so the MailRenderTest cases check
// the text without opening a document. A failed parse records a non-fatal failure and gives an
// empty string; the early return keeps the empty optional from being dereferenced.
std::string Rendered(const std::string& bytes) {
  const std::optional<Mail_Message> message = Parse_Mail_Message(bytes);
  EXPECT_TRUE(message.has_value());
  if (!message) return {};
  MemoryImage image;
  Render_Mail_Message(*message, image);
  // The text ends at length, not at the end of the buffer, so only that many bytes are copied.
  return std::string(image.buffer.begin(), image.buffer.begin() + image.length);
}


TEST(MailRenderTest, HeaderLinesAndTheBodyTheMessageHas) {
  // The text is a piece that must occur in the output, not the whole of it; what only labels a
  // failure.
  struct Case {
    const char* what;
    std::string message;
    std::string text;
  };
  // Expected texts are single bytes per character: the UTF-8 bytes C3 A9 come out as E9, and the
  // quoted-printable =E2=82=AC as 80. The soft line break in "so=", "ft" joins to "soft". Literals
  // are split after \x0E where the next letter is a hex digit, since "\x0Ebody" would take the b
  // into the escape.
  const Case cases[] = {
      {"a From without a name gives no From line",
       Message("From: bob@example.org\r\nSubject: Hi\r\n", kPlain + "body\r\n"), "\x0ESubject: Hi\x0E\x0E" "body\r\n"},
      {"three recipients on one line",
       Message("From: Ann Lee <ann@example.org>\r\nTo: A One <a@x.org>, B Two <b@x.org>, C Three <c@x.org>\r\n"
               "Cc: D Four <d@x.org>\r\n",
               kPlain + "x\r\n"),
       "From: Ann Lee <ann@example.org>\x0ETo: A One <a@x.org>; B Two <b@x.org>; C Three <c@x.org>"
       "\x0E" "CC: D Four <d@x.org>\x0E\x0Ex\r\n"},
      {"newsgroups",
       Message("Newsgroups: comp.lang.c\r\n", kPlain + "y\r\n"), "\x0ENewsgroups: comp.lang.c\x0E\x0Ey\r\n"},
      {"both bodies: the plain one",
       Message("Content-Type: multipart/alternative; boundary=\"B\"\r\n",
               "\r\n--B\r\n" + kPlain + "plain words\r\n--B\r\nContent-Type: text/html\r\n\r\n<p>html words</p>\r\n--B--\r\n"),
       "\x0E\x0Eplain words"},
      {"an HTML body through the HTML reader",
       Message("", "Content-Type: text/html; charset=utf-8\r\n\r\n<html><body><p>caf\xC3\xA9 <b>au</b> lait</p></body></html>\r\n"),
       "caf\xE9 au lait"},
      {"quoted-printable and an encoded subject",
       Message("Subject: =?utf-8?q?na=C3=AFve?=\r\n",
               "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\nso=\r\nft =E2=82=AC\r\n"),
       "\x0ESubject: na\xEFve\x0E\x0Esoft \x80\r\n"},
  };
  // EXPECT rather than ASSERT lets the later cases run after one fails.
  for (const Case& c : cases) {
    const std::string text = Rendered(c.message);
    EXPECT_NE(text.find(c.text), std::string::npos) << c.what << ": " << ::testing::PrintToString(text);
  }
  // With a start position of 0, rfind can match only at the very beginning, so this asks whether
  // the text starts with "From". The table's search cannot show it, because it would also succeed
  // with a From line in front of the piece it looks for.
  EXPECT_EQ(Rendered(Message("From: bob@example.org\r\nSubject: Hi\r\n", kPlain + "body\r\n")).rfind("From", 0),
            std::string::npos);
  // Finding the plain words in the table does not prove that the HTML version was left out. Here
  // the HTML part's only word is "html", so one occurrence in the output is enough to fail.
  EXPECT_EQ(Rendered(Message("Content-Type: multipart/alternative; boundary=\"B\"\r\n",
                             "\r\n--B\r\n" + kPlain + "plain\r\n--B\r\nContent-Type: text/html\r\n\r\n<p>html</p>\r\n--B--\r\n"))
                .find("html"),
            std::string::npos);
}

TEST(MailRenderTest, TheDateInTheUsersShortDateAndTime) {
  // With the zone set to UTC, the header's +0000 time stays 10:20:30 on a machine in any zone.
  // tzset makes the C library take up the new value, which holds for the rest of the process.
  setenv("TZ", "UTC", 1);
  tzset();
  const std::string text = Rendered(Message("Date: Tue, 01 Apr 2025 10:20:30 +0000\r\n", kPlain + "x\r\n"));
  std::tm when{};
  // tm_year counts from 1900 and tm_mon from 0, so 125 and 3 stand for April 2025.
  when.tm_year = 125;
  when.tm_mon = 3;
  when.tm_mday = 1;
  when.tm_hour = 10;
  when.tm_min = 20;
  when.tm_sec = 30;
  // The expected line is built with Format_Short_Date_Long_Time instead of being written out, so
  // the test does not tie the date to one layout. The check after it fixes the digits of the time.
  EXPECT_NE(text.find("\x0E" "Date: " + Format_Short_Date_Long_Time(when)), std::string::npos) << text;
  EXPECT_NE(text.find("10:20:30"), std::string::npos);
}

// A mailing list's MIME digest: a masthead, a multipart/digest of two
// messages (one typed message/rfc822, one by the digest's default type, the
// second with an alternative and an attachment of its own) and a footer.
TEST(MailRenderTest, EveryInlineTextPartAndEveryEmbeddedMessage) {
  const std::string bytes = testing::Office_Fixture_Bytes("DIGEST.EML");
  ASSERT_FALSE(bytes.empty());
  const std::string text = Rendered(bytes);
  // Each phrase is looked for on its own, so this loop proves presence but not order.
  for (const char* words : {"Today's Topics:", "Compost heap too wet (Jane Roe)",
                            "From: Jane Roe <jane@example.net>", "Subject: Re: Compost heap too wet", "earthworms",
                            "Caf\xE9 grounds", "From: Tom Poe <tom@example.com>", "Subject: Seed swap in May",
                            "spare tomato seeds", "unsubscribe at the allotment office"})
    EXPECT_NE(text.find(words), std::string::npos) << words << " in " << ::testing::PrintToString(text);
  // The first and last positions agree when the word occurs once, and also when it is missing; the
  // loop above has already found "spare tomato seeds", which rules out the second.
  EXPECT_EQ(text.find("tomato"), text.rfind("tomato")) << "one version of an alternative";
  EXPECT_EQ(text.find("marigold"), std::string::npos) << "an embedded message's attachment is a document of its own";
  // Rendered gives back only text, so the message is parsed again to look at its attachment list.
  const std::optional<Mail_Message> message = Parse_Mail_Message(bytes);
  ASSERT_TRUE(message.has_value());
  // ASSERT, because the next line indexes element 0.
  ASSERT_EQ(message->attachments.size(), 1u);
  EXPECT_EQ(message->attachments[0].file_name, "list.txt");
  // Pieces never run together: a paragraph mark stands before each.
  EXPECT_NE(text.find("\x0E\x0E_____"), std::string::npos);
}


// Inline text of any other subtype, or typed only "text", is read as plain
// text; an alternative still takes its text/plain version first, else its
// first version with text (HTML before a calendar after it); the resources
// of a related part's root are no text of their own.
TEST(MailRenderTest, OtherInlineTextPartsReadAsPlainText) {
  struct Case {
    const char* what;
    std::string message;
    // Words that must be in the output.
    const char* present;
    // Words that must not be in it, or null where the case has nothing to exclude.
    const char* absent;
  };
  // The order of the parts matters. The calendar follows the HTML, and the plain part follows the
  // enriched one, so taking simply the last version fails the first of these cases and taking
  // simply the first version fails the second. The absent words stand only in the part that must
  // be dropped.
  const Case cases[] = {
      {"a whole body typed text/enriched", Message("", "Content-Type: text/enriched\r\n\r\nthe tide turns\r\n"),
       "the tide turns", nullptr},
      {"a whole body typed only text", Message("", "Content-Type: text\r\n\r\nlow water\r\n"), "low water", nullptr},
      {"an inline text/csv beside a plain part",
       Message("Content-Type: multipart/mixed; boundary=\"B\"\r\n",
               "\r\n--B\r\n" + kPlain +
                   "see the list\r\n--B\r\nContent-Type: text/csv\r\n\r\nberth,pontoon\r\n--B--\r\n"),
       "berth,pontoon", nullptr},
      {"an alternative of HTML and a calendar keeps the HTML",
       Message("Content-Type: multipart/alternative; boundary=\"B\"\r\n",
               "\r\n--B\r\nContent-Type: text/html\r\n\r\n<p>meeting words</p>\r\n--B\r\n"
               "Content-Type: text/calendar\r\n\r\nBEGIN:VCALENDAR\r\n--B--\r\n"),
       "meeting words", "VCALENDAR"},
      {"a web archive's style sheet is a resource of its page, not text",
       Message("Content-Type: multipart/related; boundary=\"B\"; type=\"text/html\"\r\n",
               "\r\n--B\r\nContent-Type: text/html\r\nContent-Location: http://x.org/\r\n\r\n<p>page words</p>\r\n"
               "--B\r\nContent-Type: text/css\r\nContent-Location: http://x.org/s.css\r\n\r\n"
               "p { colour: teal }\r\n--B--\r\n"),
       "page words", "teal"},
      {"an alternative whose plain part comes after an enriched one",
       Message("Content-Type: multipart/alternative; boundary=\"B\"\r\n",
               "\r\n--B\r\nContent-Type: text/enriched\r\n\r\n<bold>rich</bold>\r\n--B\r\n" + kPlain +
                   "plain words\r\n--B--\r\n"),
       "plain words", "rich"},
  };
  for (const Case& c : cases) {
    const std::string text = Rendered(c.message);
    EXPECT_NE(text.find(c.present), std::string::npos) << c.what << ": " << ::testing::PrintToString(text);
    // A null pointer must not reach find, which would read it as a C string.
    if (c.absent) {
      EXPECT_EQ(text.find(c.absent), std::string::npos) << c.what << ": " << ::testing::PrintToString(text);
    }
  }
}
class MailDocumentTest : public ReaderFixture {};

TEST_F(MailDocumentTest, AMailFileOpensAsItsRenderedTextWithParagraphs) {
  // Unlike Rendered, this goes through the whole document reader, which also turns the body's line
  // ends into its own marks.
  const std::string text = Read(With_Attachments(), 64);
  EXPECT_NE(text.find("From: Ann Lee <ann@example.org>\x0ESubject: Plans"), std::string::npos)
      << ::testing::PrintToString(text);
  // The body "see the plan", blank line, "bye" keeps one CR and then a single 0x0E in place of the
  // line feeds and the second CR.
  EXPECT_NE(text.find("see the plan\r\x0E" "bye"), std::string::npos) << "a blank line is a paragraph";
  EXPECT_EQ(text.find("the plan itself"), std::string::npos) << "attachments are documents of their own";
  EXPECT_EQ(reader_.line_width, kMailLineWidth);
  EXPECT_NE(Open("", 64), 0) << "an empty file is no message";
}

TEST_F(MailDocumentTest, AttachmentsOpenByNameAndLeaveNoWorkFile) {
  Write("NOTE.EML", With_Attachments());
  Write("PAGE.MHT", With_Attachments());
  // The names below are full Windows paths, made from the host's current directory.
  const std::string folder = Windows_Path(std::filesystem::current_path().string()) + "\\";
  struct Case {
    std::string name;
    std::uint8_t format;
    std::string text;
  };
  // A name is the mail file, the attachment's name in parentheses, three spaces and its index in
  // brackets; a member of an attached ZIP follows in parentheses. With_Attachments puts plan.txt
  // at 0 and pack.zip at 1. The format given belongs to the text being opened, not to the mail
  // file around it.
  const Case cases[] = {
      {folder + "NOTE.EML (plan.txt)   [0]", 2, "the plan itself"},
      {folder + "NOTE.EML (pack.zip)   [1] (A.TXT)", 2, "zebra in the pack"},
      {folder + "PAGE.MHT (plan.txt)   [0]", 2, "the plan itself"},
  };
  for (const Case& c : cases) {
    // A fresh state for each case keeps the work file name and date of the case before from
    // satisfying the checks.
    reader_ = ReaderState();
    reader_.format = c.format;
    ASSERT_EQ(Open_Document_Reader(reader_, c.name), 0) << c.name;
    EXPECT_NE(Characters().find(c.text), std::string::npos) << c.name;
    EXPECT_NE(reader_.time_stamp_override, 0) << "the message's date";
    // Copied before the close, so the check that the file is gone does not depend on what closing
    // leaves in the reader.
    const std::string work = reader_.work_file_name;
    EXPECT_FALSE(work.empty());
    Close_Document_Reader(reader_);
    EXPECT_FALSE(std::filesystem::exists(Host_Path(work))) << work;
  }
  // The file and attachment name are right in all three; what fails is the index: missing, beyond
  // the two attachments, or not a number.
  for (const std::string& bad : {folder + "NOTE.EML (plan.txt)", folder + "NOTE.EML (plan.txt)   [7]",
                                 folder + "NOTE.EML (plan.txt)   [x]"}) {
    reader_ = ReaderState();
    reader_.format = 2;
    EXPECT_NE(Open_Document_Reader(reader_, bad), 0) << bad;
  }
}

}  // namespace
}  // namespace brev::engine
