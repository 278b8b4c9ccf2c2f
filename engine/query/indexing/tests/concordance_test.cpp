/*
 * Indexes chosen documents by hand, without a scan, and checks what the run stores: catalogue
 * records, checkpoint blocks, postings and their chains. A test writes its files, passes their
 * names to the fixture, which creates an empty database, concords each name in turn and reopens
 * the index for reading. Documents are numbered in the order they are passed, so record 1 belongs
 * to the first name. A separate fixture checks that a run leaves the document open in the shared
 * reader undisturbed.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/frame/dos_time.h"
#include "engine/frame/index_codings.h"
#include "engine/query/chain/posting_block.h"
#include "engine/query/indexing/index_records.h"
#include "engine/query/indexing/indexing_run.h"
#include "engine/readers/frame/document_open.h"
#include "indexing_test_support.h"

namespace brev::engine {
namespace {

using testing::IndexingFixture;

class ConcordanceTest : public IndexingFixture {
 protected:
  void SetUp() override {
    IndexingFixture::SetUp();
    // This configuration must be in place before IndexByHand gives CREATE. TITLEAFTER 3 and
    // FILENAMEINDEXING decide the title, the paragraph numbers and the word counts expected below.
    Write("IDX/TARQ.CFG",
          "VERSION 6\r\nTITLEAFTER 3\r\nFILENAMEINDEXING\r\nUNDER D:\\\r\nASCII DOCS\\*.TXT\r\nSOURCE DOCS\\*.C\r\n");
  }
  // Indexes the files named inside one run; `spill` writes a run after each.
  void IndexByHand(const std::vector<std::string>& names, bool spill = false) {
    // NOUPDATE leaves the new database empty although the configuration covers the files, so the
    // documents named by hand get the first numbers.
    Command("CREATE NOUPDATE");
    ASSERT_EQ(Message_Area_Text(), "");
    Database().database_folder.clear();
    Open_Database_Files(true, FileAccessMode::kUpdate);
    ASSERT_FALSE(Aborted()) << Message_Area_Text();
    // Drops what CREATE sent, so MessageLines sees only the lines of this run.
    records_.clear();
    Begin_Concording_Run();
    for (const std::string& name : names) {
      Scan_List_Entry entry{};
      Set_Short_Field(entry.name, sizeof entry.name, name);
      // The last letter picks the format: SIXTY.C gets 8 and REPORT.TXT gets 2. The name must not
      // be empty, and the C must be a capital.
      entry.format = name.back() == 'C' ? 8 : 2;
      Concord_Document(entry);
      // Writing a run after each document spreads a word's references over several runs, which the
      // end of the run has to bring together.
      if (spill) Write_Run();
    }
    // The run must end while the files are still open for update; only then are they closed and
    // opened again for reading.
    End_Concording_Run();
    Close_Database_Files();
    OpenForReading();
  }
  TDocumentRecord Record(std::int32_t n) {
    TDocumentRecord record{};
    Database().store->catalogue.Read(n, record);
    return record;
  }
  std::vector<std::string> MessageLines() {
    std::vector<std::string> lines;
    // A record with M as its first byte carries a message line that ends at the next NUL. In
    // "Mabc" and a NUL, the NUL is at 4, so 4 - 1 = 3 characters are taken from position 1.
    for (const std::string& r : records_)
      if (!r.empty() && r[0] == 'M') lines.push_back(r.substr(1, r.find('\0', 1) - 1));
    return lines;
  }
};

// The end of a document completes one more display line, so 59 lines of
// text make 60 display lines.
TEST_F(ConcordanceTest, CheckpointsAreStoredFromSixtyLinesEveryEighteenth) {
  Write("DOCS/SIXTY.C", Lines(59));
  Write("DOCS/FIFTYNINE.C", Lines(58));
  IndexByHand({"D:\\DOCS\\SIXTY.C", "D:\\DOCS\\FIFTYNINE.C"});
  const TDocumentRecord sixty = Record(1), fifty_nine = Record(2);
  EXPECT_EQ(sixty.line_count, 60);
  EXPECT_EQ(fifty_nine.line_count, 59);
  // Block 0 stands for no checkpoints; at 59 display lines the document is one short of the limit.
  EXPECT_EQ(fifty_nine.first_checkpoint_block, 0);
  ASSERT_GT(sixty.first_checkpoint_block, 0);
  const BlockRef block = Database().store->blocks.Get_Block(sixty.first_checkpoint_block);
  ASSERT_NE(block.data, nullptr);
  std::int16_t count = 0;
  // Starts at -1 so that the 0 expected below, the end of the chain, must have been read from the
  // block.
  std::int32_t next = -1;
  // The block begins with a two-byte count and a four-byte link, followed by checkpoints of 24
  // bytes: 6 + 24 * 4 = 102 bytes here. The fields are copied out because the link at offset 2
  // need not be aligned.
  std::memcpy(&count, block.data, 2);
  std::memcpy(&next, block.data + 2, 4);
  ASSERT_EQ(count, 4);
  EXPECT_EQ(next, 0);
  EXPECT_EQ(block.length, 6 + 24 * 4);
  // The file name is paragraph 1, so line n is paragraph n + 1.
  const int expected[] = {2, 20, 38, 56};
  for (int i = 0; i < 4; ++i) {
    Line_Checkpoint c{};
    std::memcpy(&c, block.data + 6 + 24 * i, 24);
    EXPECT_EQ(c.paragraph, expected[i]) << i;
  }
}

TEST_F(ConcordanceTest, TitleFileNameWordsAndCounts) {
  // Display lines: "first", an empty line, "second" (the third: the title).
  Write("DOCS/REPORT.TXT", "first\n\nsecond\n\nFourth line\n");
  IndexByHand({"D:\\DOCS\\REPORT.TXT"});
  const TDocumentRecord record = Record(1);
  EXPECT_EQ(Record_Title(record), "second");
  const auto report = Postings("REPORT");
  ASSERT_EQ(report.size(), 1u);
  EXPECT_EQ(report[0].paragraph, 1u);  // a name word
  EXPECT_EQ(report[0].word, 1u);       // DOCS is word 0
  const auto first = Postings("FIRST");
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].paragraph, 2u);  // the text starts at paragraph 2
  EXPECT_EQ(record.word_count, 3 + 4);  // DOCS REPORT TXT, then the text
  BitSet1024 hashes;
  // The 128 bytes are 1024 bits, and each word sets the bit its hash names. Different words can
  // share a bit, so a set bit shows only that a word may be present.
  std::memcpy(hashes.data(), record.word_hash, 128);
  EXPECT_TRUE(Test_Bit(hashes, Name_Hash("FIRST")));
  EXPECT_TRUE(Test_Bit(hashes, Name_Hash("REPORT")));
}

TEST_F(ConcordanceTest, AWordInTwoRunsKeepsItsDocumentsInOrder) {
  Write("DOCS/ONE.TXT", "shared one\n");
  Write("DOCS/TWO.TXT", "shared two\n");
  Write("DOCS/THREE.TXT", "shared three\n");
  // Each document ends its own run, so SHARED stands in three runs and its postings must still
  // come out in document order.
  IndexByHand({"D:\\DOCS\\ONE.TXT", "D:\\DOCS\\TWO.TXT", "D:\\DOCS\\THREE.TXT"}, true);
  const auto shared = Postings("SHARED");
  ASSERT_EQ(shared.size(), 3u);
  EXPECT_EQ(shared[0].document, 1u);
  EXPECT_EQ(shared[1].document, 2u);
  EXPECT_EQ(shared[2].document, 3u);
}

TEST_F(ConcordanceTest, LongChainsContinueInLinkedBlocks) {
  std::string text;
  // All the words are on one line, so they share paragraph 2 and differ only in their word number.
  for (int i = 0; i < 1500; ++i) text += "zz ";
  Write("DOCS/MANY.TXT", text + "\n");
  IndexByHand({"D:\\DOCS\\MANY.TXT"});
  const auto zz = Postings("ZZ");
  ASSERT_EQ(zz.size(), 1500u);
  for (std::size_t i = 0; i < zz.size(); ++i) {
    // Words of the text count from 1, unlike those of the file name, which count from 0.
    EXPECT_EQ(zz[i].word, i + 1);
    EXPECT_EQ(zz[i].paragraph, 2u);
  }
  IndexStore& store = *Database().store;
  std::int32_t newest = 0, field = 0;
  // The vocabulary entry leads to the newest block of the chain, not the first, and carries the
  // reference count less one.
  store.trees.Tree_Find(store.vocabulary, "ZZ", newest, field);
  EXPECT_EQ(field, 1499) << "the count is one less than the references";
  const BlockRef block = store.blocks.Get_Block(newest);
  const Posting_Block_Head head = Posting_Head_Word(block.data);
  EXPECT_FALSE(head.first) << "the newest block is not the first of its chain";
  EXPECT_LE(head.nybbles, kMostFirstBlockNybbles);
}

// With date and number recognition on, the first date of a document is kept
// in its catalogue record (a field of a packed record, given its value) and
// the date is indexed under its key beside its words.
TEST_F(ConcordanceTest, TheFirstRecognisedDateIsKeptInTheRecord) {
  // Replaces the configuration of the set-up, so file name indexing and the title rule do not
  // apply in this test.
  Write("IDX/TARQ.CFG", "VERSION 6\r\nDATERECOGNITION\r\nNUMBERRECOGNITION\r\nUNDER D:\\\r\nASCII DOCS\\*.TXT\r\n");
  Write("DOCS/DATED.TXT", "Ordered 1,250 crates on January 5, 2001\n\nDelivered 12/25/2001\n");
  Write("DOCS/UNDATED.TXT", "no date here\n");
  IndexByHand({"D:\\DOCS\\DATED.TXT", "D:\\DOCS\\UNDATED.TXT"});
  std::int32_t january_fifth = 0;
  Pack_Time(DateTimeRecord{2001, 1, 5, 0, 0, 0}, january_fifth);
  EXPECT_EQ(Record(1).document_date, january_fifth);
  // A document without a recognised date keeps 0.
  EXPECT_EQ(Record(2).document_date, 0);
  // Both dates are indexed under year-month-day keys, whichever way the text writes them; only the
  // first one reaches the record.
  EXPECT_EQ(Postings("2001-01-05").size(), 1u);
  EXPECT_EQ(Postings("2001-12-25").size(), 1u);
}

TEST_F(ConcordanceTest, ANameIndexedTwiceIsReported) {
  Write("DOCS/TWICE.TXT", "again\n");
  IndexByHand({"D:\\DOCS\\TWICE.TXT", "D:\\DOCS\\TWICE.TXT"});
  bool reported = false;
  for (const std::string& line : MessageLines())
    reported = reported || line == "CRITICAL ERROR: NON-UNIQUE D:\\DOCS\\TWICE.TXT";
  EXPECT_TRUE(reported);
  // The second copy is reported but still indexed, so the word has one posting for each of the two
  // documents.
  EXPECT_EQ(Postings("AGAIN").size(), 2u);
}

}  // namespace
}  // namespace brev::engine

namespace brev::engine {
namespace {

class BrowsedDocumentTest : public testing::IndexingFixture {};

TEST_F(BrowsedDocumentTest, IndexingLeavesAnOpenDocumentWhereItWas) {
  Write("DOCS/BROWSE.TXT", "abcdef\n");
  Write("DOCS/NEW.TXT", "indexed meanwhile\n");
  Command("CREATE NOUPDATE");
  ReaderState& browsed = Reader();
  browsed = ReaderState();
  browsed.format = 2;
  ASSERT_EQ(Open_Document_Reader(browsed, "D:\\DOCS\\BROWSE.TXT"), 0);
  // The document opens with 'a' as the current character, so two reads bring it to 'c'.
  Read_Reader_Character(browsed);
  Read_Reader_Character(browsed);
  ASSERT_EQ(Reader().current, 'c');

  Database().database_folder.clear();
  Open_Database_Files(true, FileAccessMode::kUpdate);
  Begin_Concording_Run();
  Scan_List_Entry entry{};
  Set_Short_Field(entry.name, sizeof entry.name, "D:\\DOCS\\NEW.TXT");
  entry.format = 2;
  // The run reads another document while the shared reader still has this one open.
  EXPECT_EQ(Concord_Document(entry), 1);
  End_Concording_Run();
  Close_Database_Files();

  EXPECT_EQ(Reader().current, 'c');
  // The current character could survive alone; reading on to 'd' shows that the position in the
  // file was kept too.
  Read_Reader_Character(Reader());
  EXPECT_EQ(Reader().current, 'd');
  Close_Document_Reader(Reader());
}

}  // namespace
}  // namespace brev::engine
