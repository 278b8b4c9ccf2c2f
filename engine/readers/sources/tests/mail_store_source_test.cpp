/*
 * Runs the indexer and the document reader over a small Maildir tree and checks that both agree on
 * document names. A name carries a title, then a bracketed key of store, folder and file, with an
 * attachment number before the closing bracket where one is meant. UPDATE puts such names into the
 * catalogue, and Open_Document_Reader finds the message or attachment again from the name. The
 * fixture writes the tree and the rules before a command runs, and unloads the bridge after each
 * case because its loaded state outlives a test.
 */
#include "engine/readers/sources/mail_store_source.h"

#include <gtest/gtest.h>
#include <sys/time.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>

#include "engine/frame/dos_time.h"
#include "engine/frame/host_path.h"
#include "engine/readers/frame/document_open.h"
#include "indexing_test_support.h"
#include "mail_maker.h"
#include "module_test_support.h"

namespace brev::engine {
namespace {
namespace fs = std::filesystem;

// The part from the colon on holds the Maildir flags, which change when a mail program marks the
// message. Keys therefore use the name up to the colon, here 1700000001.M1P1.host-12.
constexpr char kPlainMessage[] = "1700000001.M1P1.host-12:2,S";
constexpr char kAttachmentMessage[] = "1700000002.M2P2.host:2,S";

// A Maildir store "Archive" at D:\MAIL: two messages in INBOX (one with a
// text and a ZIP attachment) and one in its "Sent" folder.
class MailStoreSourceTest : public testing::IndexingFixture {
 protected:
  void SetUp() override {
    IndexingFixture::SetUp();
    for (const char* folder : {"MAIL/cur", "MAIL/new", "MAIL/tmp", "MAIL/.Sent/cur", "MAIL/.Sent/new"})
      fs::create_directories(root_ / folder);
    Write(std::string("MAIL/cur/") + kPlainMessage,
          testing::Message("From: a@example.org\r\nSubject: Harbour report\r\n", testing::kPlain +
                                                                                   "the salvage of the harbour\r\n"));
    Write(std::string("MAIL/cur/") + kAttachmentMessage, testing::With_Attachments());
    // This message lies in "new" and has no flag suffix, so its key uses the whole file name. The
    // folder is .Sent on disk but plain Sent in the key.
    Write("MAIL/.Sent/new/1700000003.M3P3.host",
          testing::Message("Subject: Reply\r\n", testing::kPlain + "answered the lighthouse keeper\r\n"));
    Write("IDX/TARQ.CFG", "VERSION 6\r\nFORMATS ASCII ZIP\r\nUNDER D:\\\r\nASCII DOCS\\*.TXT\r\n");
    // Around the good rule stand a comment line, a store whose name contains the slash that
    // separates the parts of a key, and a line that is no rule. Archive must still be listed and
    // opened.
    Write("IDX/TARQ.MAL", "* mail stores\r\nSTORE Archive = D:\\MAIL\r\nSTORE bad/name = D:\\MAIL\r\nnonsense\r\n");
    testing::Use_Engine_Folder(BRIDGE_FOLDER);
  }
  void TearDown() override {
    // The bridge goes before the engine folder is cleared. If it stayed loaded, the case without a
    // bridge would find one left over from its predecessor.
    Unload_Mail_Store_Module();
    State().engine_folder.clear();
    IndexingFixture::TearDown();
  }
  // The limit of 4000 characters ends the loop even if a reader never reports its end.
  static std::string Read_All(ReaderState& r) { return testing::Read_Document_Text(r, 4000); }
  // Leaves the key open so that the caller picks its end: "]" gives the message, "-1]" its first
  // attachment, and "-2] (A.TXT)" a member of the ZIP that is the second attachment.
  static std::string Key(const std::string& folder, const std::string& file) {
    return "[Archive/" + folder + "/" + file.substr(0, file.find(':')) + "/";
  }
  // Gives the first catalogue name that contains the text. With no match it returns an empty
  // string, which then fails the caller's check of how the name starts.
  std::string Named(const std::string& key_start) {
    for (const auto& [number, name] : Catalogue())
      if (name.find(key_start) != std::string::npos) return name;
    return {};
  }
};

TEST_F(MailStoreSourceTest, UpdateIndexesMessagesAttachmentsAndZipMembers) {
  Command("CREATE");
  const auto lines = Command("UPDATE");
  // INBOX counts two messages and two attachments, which makes 4. The member inside pack.zip is
  // not in that figure, and Sent reports its single message on a line of its own.
  EXPECT_TRUE(Has(lines, "E-Mail Archive\t 4 files.")) << ::testing::PrintToString(lines);
  EXPECT_TRUE(Has(lines, "E-Mail Archive\t 1 files.")) << ::testing::PrintToString(lines);
  OpenForReading();
  std::set<std::string> names;
  for (const auto& [number, name] : Catalogue()) names.insert(name);
  const std::string plans = Key("INBOX", kAttachmentMessage);
  EXPECT_TRUE(names.count("INET: Harbour report    " + Key("INBOX", kPlainMessage) + "]"))
      << ::testing::PrintToString(names);
  EXPECT_TRUE(names.count("INET: Plans    " + plans + "]"));
  EXPECT_TRUE(names.count("INET: Plans (plan.txt)    " + plans + "-1]"));
  // The archive scan pads the container's name before the member part.
  const std::string member = Named(plans + "-2] (A.TXT)");
  // rfind with position 0 can match at the very start or not at all, so this is a test for a
  // prefix. Two blanks are enough here because the width of the padding is not fixed by the test.
  EXPECT_EQ(member.rfind("INET: Plans (pack.zip)  ", 0), 0u) << ::testing::PrintToString(names);
  EXPECT_TRUE(names.count("INET: Reply    [Archive/Sent/1700000003.M3P3.host/]"));
  // ZEBRA stands in the packed A.TXT. One posting means the member was indexed and the message
  // carrying the ZIP did not yield the word as well.
  for (const char* word : {"SALVAGE", "LIGHTHOUSE", "ZEBRA"}) EXPECT_EQ(Postings(word).size(), 1u) << word;
  // A message is read as its file's bytes, so a plain-text attachment's
  // words are found in the message and in the attachment.
  EXPECT_EQ(Postings("ITSELF").size(), 2u);

  const auto again = Command("UPDATE");
  EXPECT_TRUE(Has(again, "E-Mail Archive\t 4 files.")) << "listed again, found unchanged";
  OpenForReading();
  // Still one posting: the second run lists the same documents but must not index the member
  // twice.
  EXPECT_EQ(Postings("ZEBRA").size(), 1u);
}

TEST_F(MailStoreSourceTest, MessagesAndAttachmentsOpenAndLeaveNoWorkFile) {
  const std::string message = "INET: Harbour report    " + Key("INBOX", kPlainMessage) + "]";
  // The message's date as the store gives it: 5 April 2003 06:07:08.
  const std::int32_t dated = (23 << 25) | (4 << 21) | (5 << 16) | (6 << 11) | (7 << 5) | 4;
  // The packed date counts seconds in pairs, so the final 4 means 08. An even second is needed for
  // the stamp to come back equal after the trip through the file's time.
  const timeval times[2] = {{Time_Of_Dos(dated), 0}, {Time_Of_Dos(dated), 0}};
  ASSERT_EQ(utimes((root_ / "MAIL/cur" / kPlainMessage).c_str(), times), 0);
  ReaderState r;
  // The format has to be set before the open. These tests use 53 for a message name and 2 for an
  // attachment name.
  r.format = 53;
  ASSERT_EQ(Open_Document_Reader(r, message), open_result::kOpened);
  EXPECT_EQ(r.line_width, 92);
  EXPECT_NE(Read_All(r).find("the salvage of the harbour"), std::string::npos);
  EXPECT_EQ(Get_Current_Document_Time_Stamp(r), dated) << "the date noted when the message was fetched";
  Close_Document_Reader(r);

  const std::string plans = "INET: Plans (plan.txt)    " + Key("INBOX", kAttachmentMessage) + "-1]";
  ReaderState a;
  a.format = 2;
  ASSERT_EQ(Open_Document_Reader(a, plans), open_result::kOpened);
  // While the attachment is open, document_name is the path of the saved work file and not the
  // INET name. It is noted before the close so that the file can be looked for afterwards.
  const std::string copy = Host_Path(a.document_name);
  EXPECT_NE(Read_All(a).find("the plan itself"), std::string::npos);
  Close_Document_Reader(a);
  EXPECT_FALSE(fs::exists(copy)) << "the saved attachment goes at close";

  ReaderState z;
  z.format = 2;
  ASSERT_EQ(Open_Document_Reader(z, "INET: Plans (pack.zip)    " + Key("INBOX", kAttachmentMessage) + "-2] (A.TXT)"),
            open_result::kOpened);
  EXPECT_NE(Read_All(z).find("zebra in the pack"), std::string::npos);
  Close_Document_Reader(z);
}

TEST_F(MailStoreSourceTest, NamesTheStoreDoesNotHoldDoNotOpen) {
  const std::string unique = "1700000002.M2P2.host";
  // Each row spoils one part of a key. The rows with ".." and "." show that the folder part is not
  // followed as path steps: ../MAIL would lead from the store straight back to the store.
  // Attachments count from 1, so -0 names nothing.
  const struct {
    const char* name;
    std::uint8_t format;
  } cases[] = {
      {"INET: x    [Archive/INBOX/1700000009.M9P9.host/]", 53},  // no such message
      {"INET: x    [Nowhere/INBOX/1700000002.M2P2.host/]", 53},  // no such store
      {"INET: x    [Archive/../MAIL/1700000002.M2P2.host/]", 53},
      {"INET: x    [Archive/./1700000002.M2P2.host/]", 53},
      {"INET: x    [Archive/INBOX/1700000002.M2P2.host]", 53},  // a key without its end
      {"INET: x    [Archive/INBOX/1700000002.M2P2.host/-9]", 2},  // no ninth attachment
      {"INET: x    [Archive/INBOX/1700000002.M2P2.host/-0]", 2},
      {"INET: no key at all", 53},
  };
  for (const auto& c : cases) {
    ReaderState r;
    r.format = c.format;
    EXPECT_EQ(Open_Document_Reader(r, c.name), open_result::kCannotOpen) << c.name;
    Close_Document_Reader(r);
  }
  ReaderState attachment_as_message;
  attachment_as_message.format = 53;
  // An attachment key under the message format may fail with whatever result the reader chooses,
  // so the check excludes kOpened instead of asking for kCannotOpen as the loop does.
  EXPECT_NE(Open_Document_Reader(attachment_as_message, "INET: x    [Archive/INBOX/" + unique + "/-1]"),
            open_result::kOpened);
  Close_Document_Reader(attachment_as_message);
}

TEST_F(MailStoreSourceTest, WithoutTheBridgeNothingIsListedOrOpened) {
  // The test's own root holds the mail and the index but no bridge library, so the search for one
  // finds nothing.
  testing::Use_Engine_Folder(root_.path().string());
  Command("CREATE");
  const auto lines = Command("UPDATE");
  EXPECT_FALSE(Has(lines, "E-Mail")) << ::testing::PrintToString(lines);
  EXPECT_FALSE(Mail_Store_Module_Loaded());
  ReaderState r;
  r.format = 53;
  EXPECT_EQ(Open_Document_Reader(r, "INET: Harbour report    " + Key("INBOX", kPlainMessage) + "]"),
            open_result::kCannotOpen);
  Close_Document_Reader(r);
  // A bridge that turns up later is loaded then.
  testing::Use_Engine_Folder(BRIDGE_FOLDER);
  // No unload stands between the two opens; just the engine folder changed. A failed search must
  // therefore not be remembered as final.
  ReaderState later;
  later.format = 53;
  EXPECT_EQ(Open_Document_Reader(later, "INET: Harbour report    " + Key("INBOX", kPlainMessage) + "]"),
            open_result::kOpened);
  Close_Document_Reader(later);
}

TEST_F(MailStoreSourceTest, AnEmptyMessageOpensEmpty) {
  Write("MAIL/new/1700000004.M4P4.host", "");
  ReaderState r;
  r.format = 53;
  // The title is empty, which leaves the blank after the colon and the four blanks before the key:
  // five in a row.
  ASSERT_EQ(Open_Document_Reader(r, "INET:     [Archive/INBOX/1700000004.M4P4.host/]"), open_result::kOpened);
  const std::string text = Read_All(r);
  // The reader may still deliver line ends for a file of no bytes, so the check rules out letters
  // and digits but not other characters. The cast is needed because isalnum is undefined for
  // negative values.
  EXPECT_TRUE(std::none_of(text.begin(), text.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
      << text;
  Close_Document_Reader(r);
}

}  // namespace
}  // namespace brev::engine
