/*
 * Checks documents that lie inside other files: message attachments, archive members, database
 * memos and XML records. The tests build such files on disk, let CREATE scan and index them, then
 * go from a word's posting to the document number and from there to the composite name in the
 * catalogue. That route shows both that the scan listed the right name and that the reader could
 * find its way back from it. Further tests repeat UPDATE over unchanged containers and ask the
 * format detection about compound files directly.
 */
#include <gtest/gtest.h>

#include "compound_file_maker.h"
#include "dbase_maker.h"
#include "mail_maker.h"
#include "engine/readers/frame/format_detection.h"
#include "engine/readers/frame/format_tables.h"
#include "indexing_test_support.h"

namespace brev::engine {
namespace {

using testing::Compound_Node;
using testing::IndexingFixture;
using testing::Make_Compound_File;
using testing::Make_Zip;
using testing::Member;

class ContainersTest : public IndexingFixture {
 protected:
  // Writes binary content into a folder that must already exist, as opening the stream creates
  // none.
  void WriteBytes(const std::string& relative, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(root_ / relative, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The stream is closed before the time is set, since a later flush would stamp the file with
    // the present time again. Ten minutes back keeps the file from looking as if it had just been
    // written.
    out.close();
    std::filesystem::last_write_time(root_ / relative,
                                     std::filesystem::file_time_type::clock::now() - std::chrono::minutes(10));
  }
};

TEST_F(ContainersTest, MessageAttachmentsAreListedAndIndexedThroughWorkFiles) {
  // Both formats are needed: MSG for the message itself and ASCII for the text file attached to
  // it.
  Write("IDX/TARQ.CFG", "VERSION 6\r\nFORMATS ASCII MSG\r\nUNDER D:\\\r\nMSG DOCS\\*.MSG\r\n");
  // The storage stands for one attachment, with a stream for its file name and one for its
  // content. The name is built with an explicit length of 10 so that its closing NUL is kept.
  WriteBytes("DOCS/MAIL.MSG",
             Make_Compound_File({
                 Compound_Node::Stream("__substg1.0_001A001E", "IPM.Note"),
                 Compound_Node::Storage("__attach_version1.0_#00000000",
                                        {Compound_Node::Stream("__substg1.0_3707001E", std::string("notes.txt\0", 10)),
                                         Compound_Node::Stream("__substg1.0_37010102",
                                                               "the attached minutes of the meeting\n")}),
             }));
  const auto lines = Command("CREATE");
  EXPECT_EQ(Message_Area_Text(), "");
  OpenForReading();
  const auto catalogue = Catalogue();
  const auto minutes = Postings("MINUTES");
  ASSERT_EQ(minutes.size(), 1u);
  // The name joins the path of the message, the attachment's name in capitals and, in brackets,
  // the storage that holds it. The key tells attachments of the same name apart.
  EXPECT_EQ(catalogue.at(static_cast<std::int32_t>(minutes[0].document)),
            "D:\\DOCS\\MAIL.MSG (NOTES.TXT)   [__attach_version1.0_#00000000]");
}

// Every reader that takes a composite name apart, over names whose folders
// hold dots, blanks, parentheses and containers' extensions under a dotted
// root (as the default data folder ~/.local/share/brevwin has), and members
// with parentheses and brackets: the scan lists each document and the run
// reads it, each word found in the document that holds it.
TEST_F(ContainersTest, EveryReaderFindsItsFileWhateverTheFoldersAreNamed) {
  // The same folder is spelled twice: in capitals with backslashes for the configuration and the
  // catalogue, and in lower case with slashes for the disk.
  const std::string root = "DOCS\\.LOCAL\\SHARE\\BREVWIN\\";
  const std::filesystem::path folder = root_ / "DOCS/.local/share/brevwin";
  // The searched word goes only into the memo text, so finding it shows that the reader reached
  // the .dbt file beside the table.
  const auto table = [&](const std::string& name, const std::string& memo_words) {
    testing::DBaseMaker maker(0x83, {{"NAME", 'C', 8}, {"NOTES", 'M', 10}});
    maker.Record({"Ann", maker.Memo(memo_words)});
    Write(name + ".dbf", maker.Table());
    Write(name + ".dbt", maker.Memo_File());
  };
  // The folders named after containers are a trap: a reader that cuts a composite name at the
  // first ".ZIP (" would take the folder OLD.ZIP for the archive. They are made here because
  // WriteBytes does not make them.
  for (const char* sub : {"my data", "v1.2 data", "export v1.2 202405 copy", "OLD.ZIP (2020)", "SAVED.EML (1)",
                          "SAVED.MSG (1)", "SET (2)"})
    std::filesystem::create_directories(folder / sub);
  const std::string at = "DOCS/.local/share/brevwin/";
  table(at + "my data/staff", "walrus");
  table(at + "v1.2 data/ledger", "otter");
  table(at + "export v1.2 202405 copy/ledger", "beaver");
  // The second member is plain text whose name looks like a message with an attachment and a key,
  // so only the outer parentheses may count.
  Write(at + "OLD.ZIP (2020)/pack.zip",
        Make_Zip({Member{"note (1).txt", "heron\n"}, Member{"OLD.MSG (2) [X].TXT", "puffin\n"}}));
  Write(at + "SAVED.EML (1)/m0.eml", testing::With_Attachments());
  // An ordinary file, not a member, though its folder is named like a message and its own name
  // holds brackets.
  Write(at + "SAVED.EML (1)/note [1].txt", "badger\n");
  WriteBytes(at + "SAVED.MSG (1)/mail.msg",
             Make_Compound_File({
                 Compound_Node::Stream("__substg1.0_001A001E", "IPM.Note"),
                 Compound_Node::Storage("__attach_version1.0_#00000000",
                                        {Compound_Node::Stream("__substg1.0_3707001E", std::string("notes (v2).txt\0", 15)),
                                         Compound_Node::Stream("__substg1.0_37010102", "minutes\n")}),
             }));
  Write(at + "SET (2)/books.xml", "<?xml version=\"1.0\"?>\n<lib>\n <book><name>gannet</name></book>\n</lib>\n");
  // Folders with blanks in their names stand in quotes, so that each rule keeps its path in one
  // piece.
  Write("IDX/TARQ.CFG", "VERSION 6\r\nFORMATS ASCII ZIP EML MSG DBASEIII XML\r\nUNDER D:\\\r\n"
                        "DBASEIII \"" + root + "MY DATA\\*.DBF\"\r\n"
                        "DBASEIII \"" + root + "V1.2 DATA\\*.DBF\"\r\n"
                        "DBASEIII \"" + root + "EXPORT V1.2 202405 COPY\\*.DBF\"\r\n"
                        "AUTO \"" + root + "OLD.ZIP (2020)\\*.ZIP\"\r\n"
                        "EML \"" + root + "SAVED.EML (1)\\*.EML\"\r\n"
                        "ASCII \"" + root + "SAVED.EML (1)\\*.TXT\"\r\n"
                        "MSG \"" + root + "SAVED.MSG (1)\\*.MSG\"\r\n"
                        "XML \"" + root + "SET (2)\\*.XML\"\r\n");
  Command("CREATE");
  EXPECT_EQ(Message_Area_Text(), "");
  OpenForReading();
  const auto catalogue = Catalogue();
  const std::string d = "D:\\" + root;
  const struct {
    const char* word;
    // Only the beginning is compared, so a case may stop early: the one for BOOKS.XML ends at the
    // opening parenthesis and leaves the record's part open. In the MSG case the parentheses of
    // "notes (v2).txt" have become blanks, which keeps them apart from those round the member's
    // name.
    std::string document;  // the start of its name
  } cases[] = {
      {"WALRUS", d + "MY DATA\\STAFF.DBF 000001 NOTES"},
      {"OTTER", d + "V1.2 DATA\\LEDGER.DBF 000001 NOTES"},
      {"BEAVER", d + "EXPORT V1.2 202405 COPY\\LEDGER.DBF 000001 NOTES"},
      {"HERON", d + "OLD.ZIP (2020)\\PACK.ZIP (NOTE (1).TXT)"},
      {"PUFFIN", d + "OLD.ZIP (2020)\\PACK.ZIP (OLD.MSG (2) [X].TXT)"},
      {"ITSELF", d + "SAVED.EML (1)\\M0.EML (plan.txt)   [0]"},
      {"ZEBRA", d + "SAVED.EML (1)\\M0.EML (pack.zip)"},
      {"BADGER", d + "SAVED.EML (1)\\NOTE [1].TXT"},
      {"MINUTES", d + "SAVED.MSG (1)\\MAIL.MSG (NOTES  V2 .TXT)   [__attach_version1.0_#00000000]"},
      {"GANNET", d + "SET (2)\\BOOKS.XML ("},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    const auto found = Postings(c.word);
    // Each word was written into one document only; a second posting would mean that a file was
    // read under another's name as well.
    ASSERT_EQ(found.size(), 1u);
    const std::string name = catalogue.at(static_cast<std::int32_t>(found[0].document));
    EXPECT_EQ(name.substr(0, c.document.size()), c.document) << name;
  }
}

// Documents inside others keep the identity the scan compares from one run
// to the next: an attachment of a message that has no Date, a ZIP attached
// to a message, beside a dated message and a ZIP of its own. The second
// UPDATE finds nothing to do, and every document is still found.
TEST_F(ContainersTest, AnUpdateOverUnchangedContainersFindsNothingToDo) {
  // This part ends with the closing boundary --M--, so it has to come last in each message that
  // uses it.
  const std::string attachment =
      "--M\r\nContent-Type: text/plain; name=\"memo.txt\"\r\n"
      "Content-Disposition: attachment; filename=\"memo.txt\"\r\n\r\nthe walrus memo\r\nin two lines\r\n--M--\r\n";
  const std::string multipart = "Content-Type: multipart/mixed; boundary=\"M\"\r\n";
  // This message has no Date line, so its attachment has no message date to be compared by; the
  // next one differs in having it.
  Write("DOCS/UNDATED.EML", testing::Message("From: Ann <ann@example.org>\r\nSubject: Undated\r\n" + multipart,
                                            "\r\n--M\r\n" + testing::kPlain + "no puffin here\r\n" + attachment));
  Write("DOCS/DATED.EML", testing::Message("From: Ann <ann@example.org>\r\nSubject: Dated\r\n"
                                          "Date: Tue, 01 Apr 2025 10:20:30 +0000\r\n" + multipart,
                                          "\r\n--M\r\n" + testing::kPlain + "a heron\r\n" + attachment));
  Write("DOCS/ZIPPED.EML", testing::With_Attachments());
  Write("DOCS/PACK.ZIP", Make_Zip({Member{"NOTE.TXT", "an otter\n"}}));
  Write("IDX/TARQ.CFG", "VERSION 6\r\nFORMATS ASCII ZIP EML\r\nUNDER D:\\\r\n"
                        "EML DOCS\\*.EML\r\nAUTO DOCS\\*.ZIP\r\n");
  // CREATE indexes the documents as well, so even the first UPDATE below must find nothing to do.
  Command("CREATE");
  ASSERT_EQ(Message_Area_Text(), "");
  // The second pass shows that the first UPDATE did not itself alter what the next one compares.
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    const auto lines = Command("UPDATE");
    EXPECT_EQ(Message_Area_Text(), "");
    EXPECT_TRUE(Has(lines, "Indexes are up to date")) << Has(lines, "Indexing Complete.");
  }
  OpenForReading();
  const struct {
    const char* word;
    std::size_t documents;
  } cases[] = {{"WALRUS", 2}, {"HERON", 1}, {"PUFFIN", 1}, {"ZEBRA", 1}, {"OTTER", 1}};
  // Each word occurs once in a document that holds it, so the number of postings is the number of
  // documents. WALRUS has 2 because the same memo is attached to both messages.
  for (const auto& c : cases) EXPECT_EQ(Postings(c.word).size(), c.documents) << c.word;
}

TEST_F(ContainersTest, CompoundFilesAreClassifiedByTheirElements) {
  // The formats are switched on before the allowed ones are loaded, as this test writes no
  // configuration that names them.
  Config().formats_set.set(25);
  Config().formats_set.set(52);
  Config().formats_set.set(47);
  Load_Allowed_Formats();
  const struct {
    std::vector<Compound_Node> elements;
    // The expected result follows the element names: Workbook is recognised although it comes
    // second, and a file with no known element gives 1.
    int format;
  } cases[] = {
      {{Compound_Node::Stream("WordDocument", "x")}, 25},
      {{Compound_Node::Stream("Other", "x"), Compound_Node::Stream("Workbook", "x")}, 52},
      {{Compound_Node::Stream("PowerPoint Document", "x")}, 47},
      {{Compound_Node::Stream("Nothing", "x")}, 1},
  };
  for (const auto& c : cases) {
    // The same file is overwritten for each case and its extension names none of the formats, so
    // only the elements inside can decide the answer.
    WriteBytes("DOCS/X.BIN", Make_Compound_File(c.elements));
    EXPECT_EQ(Detect_File_Format("D:\\DOCS\\X.BIN", ""), c.format);
  }
}

}  // namespace
}  // namespace brev::engine
