/*
 * Runs CREATE and UPDATE over small document folders and checks what they leave behind, from the
 * message lines down to the raw blocks of a reference chain. A test writes its files, runs a
 * command, then opens the database to compare catalogue, postings and vocabulary with what the
 * texts must give. The index is opened after the command has run, and tests that run another
 * command afterwards close it first. One test skips the commands and feeds a chain straight
 * through PostingWriter, and a last one checks the nybble coding that the chains are made of.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <set>

#include "engine/query/indexing/document_removal.h"
#include "engine/query/indexing/indexing_run.h"
#include "indexing_test_support.h"

namespace brev::engine {
namespace {

using testing::IndexingFixture;

class UpdateTest : public IndexingFixture {};

TEST_F(UpdateTest, CreateIndexesTheFolderAndASecondUpdateFindsNothingToDo) {
  Write("DOCS/A.TXT", "The quick brown fox\njumps over the lazy dog.\n");
  Write("DOCS/B.TXT", "Quick thinking.\n\nA quick second paragraph.\n");
  const auto created = Command("CREATE");
  EXPECT_EQ(Message_Area_Text(), "");
  // Either wording passes: four common words loaded, or three loaded with one dropped as a
  // duplicate.
  EXPECT_TRUE(Has(created, "3 common words loaded  (1 duplicates not loaded)") ||
              Has(created, "4 common words loaded")) << created.size();
  EXPECT_TRUE(Has(created, "Index Initialized."));
  EXPECT_TRUE(Has(created, "Indexing Complete."));

  OpenForReading();
  const auto catalogue = Catalogue();
  ASSERT_EQ(catalogue.size(), 2u);
  std::map<std::string, std::int32_t> number;
  // Turns number-to-name into name-to-number, since the test knows its files by name and can't
  // assume which one was numbered first.
  for (const auto& [n, name] : catalogue) number[name] = n;
  // count() is asked before operator[] is used, because operator[] would quietly insert a missing
  // name with number 0.
  ASSERT_TRUE(number.count("D:\\DOCS\\A.TXT")) << catalogue.begin()->second;
  ASSERT_TRUE(number.count("D:\\DOCS\\B.TXT"));
  const std::int32_t a = number["D:\\DOCS\\A.TXT"], b = number["D:\\DOCS\\B.TXT"];

  const auto quick = Postings("QUICK");
  // Three in all: one in A, and one in each of B's two paragraphs. Case doesn't matter, as B's
  // first is "Quick".
  ASSERT_EQ(quick.size(), 3u);
  // Ascending documents; B's second paragraph holds its second "quick".
  const std::int32_t first = std::min(a, b);
  EXPECT_EQ(static_cast<std::int32_t>(quick[0].document), first);
  const auto& in_b = quick[0].document == static_cast<std::uint32_t>(b) ? quick : quick;
  (void)in_b;
  int b_refs = 0;
  for (const auto& t : quick) {
    if (static_cast<std::int32_t>(t.document) == b) {
      ++b_refs;
      // Paragraphs and words count from 1 and words restart in each paragraph. In "A quick second
      // paragraph." the "quick" is word 2 of paragraph 2.
      EXPECT_TRUE((t.paragraph == 1 && t.word == 1) || (t.paragraph == 2 && t.word == 2)) << t.paragraph << " " << t.word;
    } else {
      EXPECT_EQ(t.paragraph, 1u);
      // "The" is a common word yet still takes up a position, so "quick" is word 2 of A and not
      // word 1.
      EXPECT_EQ(t.word, 2u);
    }
  }
  EXPECT_EQ(b_refs, 2);
  EXPECT_TRUE(Postings("THE").empty()) << "a common word takes no references";
  const auto dog = Postings("DOG");
  ASSERT_EQ(dog.size(), 1u);
  EXPECT_EQ(static_cast<std::int32_t>(dog[0].document), a);

  IndexStore& store = *Database().store;
  TDocumentRecord record{};
  store.catalogue.Read(a, record);
  // A holds 4 + 5 = 9 words. Both "the" are counted here but not in the hashed count below, which
  // gives 9 - 2 = 7.
  EXPECT_EQ(record.word_count, 9);
  EXPECT_EQ(record.hashed_word_count, 7);  // "the" twice is common
  EXPECT_EQ(record.complete, 1);
  EXPECT_EQ(record.format, 2);
  EXPECT_EQ(store.blocks.Header().document_count, 2);
  Close_Database_Files();

  // No file has changed since CREATE, so this run must recognise both documents as current.
  const auto again = Command("UPDATE");
  EXPECT_TRUE(Has(again, "Indexes are up to date"));
}

TEST_F(UpdateTest, EditsDeletionsAndNewFilesLeaveTheSameIndexAsAFreshOne) {
  Write("DOCS/A.TXT", "alpha beta\n");
  Write("DOCS/B.TXT", "beta gamma\n");
  Write("DOCS/C.TXT", "gamma delta\n");
  Command("CREATE");
  ASSERT_EQ(Message_Area_Text(), "");
  // One document of each kind: A disappears, B changes its text, C stays as it was and D is new.
  std::filesystem::remove(root_ / "DOCS/A.TXT");
  Write("DOCS/B.TXT", "beta epsilon\n", 5);
  Write("DOCS/D.TXT", "delta zeta\n");
  const auto lines = Command("UPDATE");
  EXPECT_EQ(Message_Area_Text(), "");
  // B counts as removed too, because a changed document is taken out before it is indexed again:
  // A's two words and B's two old words make 4.
  EXPECT_TRUE(Has(lines, "2 files of 4 words removed.")) << lines.size();
  EXPECT_TRUE(Has(lines, "Indexing Complete."));

  OpenForReading();
  std::map<std::string, std::vector<std::string>> words_of;
  const auto catalogue = Catalogue();
  for (const std::string word : {"ALPHA", "BETA", "GAMMA", "DELTA", "EPSILON", "ZETA"}) {
    // at() throws if a reference names a document that is no longer in the catalogue, so leftovers
    // of a removed document fail here. The words are collected in the order of the list above,
    // which fixes the order expected below.
    for (const auto& t : Postings(word)) words_of[catalogue.at(static_cast<std::int32_t>(t.document))].push_back(word);
  }
  EXPECT_EQ(words_of["D:\\DOCS\\B.TXT"], (std::vector<std::string>{"BETA", "EPSILON"}));
  EXPECT_EQ(words_of["D:\\DOCS\\C.TXT"], (std::vector<std::string>{"GAMMA", "DELTA"}));
  EXPECT_EQ(words_of["D:\\DOCS\\D.TXT"], (std::vector<std::string>{"DELTA", "ZETA"}));
  // Uses count() because operator[] would create the entry whose absence is being tested.
  EXPECT_EQ(words_of.count("D:\\DOCS\\A.TXT"), 0u);
  EXPECT_EQ(Database().store->blocks.Header().document_count, 3);
  std::int32_t block = 0, field = 0;
  // ALPHA occurred in A alone, so removing A empties its chain and the word itself has to go.
  Database().store->trees.Tree_Find(Database().store->vocabulary, "ALPHA", block, field);
  EXPECT_FALSE(Database().store->trees.tree_found) << "a word without references leaves the vocabulary";
}

// Removal cuts references out of the chains where they lie. Twelve documents
// of about 260 references each to FILLER and STUFFING make chains of several
// blocks; each case removes some of them and the chains must then hold
// exactly the other documents' references, each block sized to its nybbles,
// the vocabulary counting them, and FIND a word of the removed alone not at all.
TEST_F(UpdateTest, RemovalCutsChainsInPlace) {
  struct Case {
    const char* what;
    // Numbers from the file names, 1 to 12, not catalogue numbers; these are translated after
    // CREATE.
    std::set<int> removed;
  };
  const std::vector<Case> cases = {
      {"the newest document", {12}},
      {"the oldest document", {1}},
      {"a middle document", {6}},
      {"documents spanning whole blocks", {4, 5, 6, 7, 8}},
      {"the oldest block's documents", {1, 2, 3, 4}},
      {"every other document", {2, 4, 6, 8, 10, 12}},
      {"all but the oldest", {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
      {"all", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(root_ / "DOCS");
    std::filesystem::create_directories(root_ / "DOCS");
    // Without the old index files gone, CREATE would not start each case from the same empty
    // state.
    for (const char* old : {"TARQ.IXA", "TARQ.IXB", "TARQ.IXC"}) std::filesystem::remove(root_ / "IDX" / old);
    for (int d = 1; d <= 12; ++d) {
      // A word found in this document alone, from "onlyb" for d = 1 to "onlym" for d = 12. The
      // vocabulary check at the end builds the same names in capitals.
      std::string text = "only" + std::string(1, static_cast<char>('a' + d)) + "\n";
      // The two words alternate, with a blank line after every 40 words to start a new paragraph.
      // Document 1 gets 527 words, 264 of them "filler" and 263 "stuffing"; the length varies with
      // d so that document borders don't fall at regular places in the chain.
      for (int w = 0; w < 520 + 7 * d; ++w) text += (w % 2 == 0 ? "filler " : "stuffing ") + std::string(w % 40 == 39 ? "\n\n" : "");
      char name[16];
      std::snprintf(name, sizeof name, "DOCS/D%02d.TXT", d);
      Write(name, text);
    }
    Command("CREATE");
    ASSERT_EQ(Message_Area_Text(), "");
    OpenForReading();
    const auto catalogue = Catalogue();
    std::map<std::string, std::vector<PostingTriple>> before;
    for (const char* word : {"FILLER", "STUFFING"}) before[word] = Postings(word);
    // The twelve files hold 3,396 "filler" in total. The check makes sure that the chains are long
    // before anything is cut from them.
    ASSERT_GT(before["FILLER"].size(), 3000u);
    Close_Database_Files();
    std::set<std::int32_t> removed_numbers;
    for (const auto& [number, name] : catalogue) {
      // The last six characters of "D:\DOCS\D07.TXT" are "07.TXT", and their first two give 7.
      const int d = std::stoi(name.substr(name.size() - 6, 2));
      if (c.removed.count(d) != 0) {
        removed_numbers.insert(number);
        std::filesystem::remove(root_ / "DOCS" / name.substr(name.rfind('\\') + 1));
      }
    }
    Command("UPDATE");
    ASSERT_EQ(Message_Area_Text(), "");

    OpenForReading();
    IndexStore& store = *Database().store;
    for (const char* word : {"FILLER", "STUFFING"}) {
      // The survivors keep their order and their document numbers, so the expected list is the old
      // one with the removed documents filtered out.
      std::vector<PostingTriple> expected;
      for (const PostingTriple& t : before[word])
        if (removed_numbers.count(static_cast<std::int32_t>(t.document)) == 0) expected.push_back(t);
      std::int32_t block = 0, field = 0;
      store.trees.Tree_Find(store.vocabulary, word, block, field);
      // When no references are left, as in the case "all", the word must be missing from the
      // vocabulary and there is no chain to walk.
      ASSERT_EQ(store.trees.tree_found, !expected.empty()) << word;
      if (expected.empty()) continue;
      // The vocabulary stores the count less one: 3,396 references would show as 3395 in field.
      EXPECT_EQ(field + 1, static_cast<std::int32_t>(expected.size())) << word << ": the vocabulary's count";
      const std::vector<PostingTriple> after = Postings(word);
      ASSERT_EQ(after.size(), expected.size()) << word;
      for (std::size_t i = 0; i < after.size(); ++i) {
        ASSERT_EQ(after[i].document, expected[i].document) << word << " reference " << i;
        ASSERT_EQ(after[i].paragraph, expected[i].paragraph) << word << " reference " << i;
        ASSERT_EQ(after[i].word, expected[i].word) << word << " reference " << i;
      }
      // Every block is sized to its nybbles and only the oldest is marked first.
      for (std::int32_t at = block, blocks = 0; at > 0 && blocks < 100; ++blocks) {
        const BlockRef ref = store.blocks.Get_Block(at);
        ASSERT_NE(ref.data, nullptr);
        std::uint16_t header = 0;
        std::memcpy(&header, ref.data, 2);
        // The top bit of the two-byte header marks the oldest block, where the chain ends. The
        // other 15 bits count the nybbles in use.
        const bool first = (header & kFirstBlockBit) != 0;
        // Blocks other than the oldest carry a four-byte link after the header, hence 6 bytes
        // against 2. An odd nybble takes a whole byte: 101 nybbles need 51, so such a block is 57
        // bytes long, or 53 if it is the oldest.
        EXPECT_EQ(ref.length, (first ? 2 : 6) + ((header & 0x7FFF) + 1) / 2) << word << " block " << at;
        // A block emptied by the removal must be unlinked and not stay in the chain with zero
        // nybbles.
        EXPECT_GT(header & 0x7FFF, 0) << word << " block " << at;
        if (first) break;
        // Follows the link to the next older block. The limit of 100 blocks in the loop ends the
        // walk should the links ever form a circle.
        std::memcpy(&at, ref.data + 2, 4);
      }
    }
    for (int d = 1; d <= 12; ++d) {
      std::int32_t block = 0, field = 0;
      store.trees.Tree_Find(store.vocabulary, "ONLY" + std::string(1, static_cast<char>('A' + d)), block, field);
      EXPECT_EQ(store.trees.tree_found, c.removed.count(d) == 0) << d;
    }
    Close_Database_Files();
  }
}

// The removal reads a chain's references several at a time; numbers of every
// length, from one nybble to references of 20, must come back as written.
// A chain of mixed document gaps, paragraphs and word numbers loses a spread
// of its documents and must then hold exactly the others' references.
TEST_F(UpdateTest, RemovalReadsReferencesOfEveryNumberLength) {
  Write("DOCS/A.TXT", "alpha\n");
  Command("CREATE");
  ASSERT_EQ(Message_Area_Text(), "");
  Database().database_folder.clear();
  Open_Database_Files(true, FileAccessMode::kUpdate);
  ASSERT_FALSE(Aborted()) << Message_Area_Text();
  IndexStore& store = *Database().store;

  // Three gaps in ten are 0, so runs of references share one document; the others move on by up to
  // 32,768.
  const std::uint32_t gaps[] = {0, 0, 0, 1, 7, 8, 63, 64, 4095, 1u << 15};
  // A nybble carries three bits of a number, so the coded length grows at powers of 8. Pairs such
  // as 7 and 8, 63 and 64 or 511 and 512 sit on both sides of such a step.
  const std::uint32_t numbers[] = {0, 1, 7, 8, 63, 64, 511, 512, 4095, 32767, 65535};
  // A fixed seed gives the same chain on every run, so a failing reference number can be found
  // again.
  std::mt19937 random(63);
  const auto pick = [&](const auto& from) { return from[random() % std::size(from)]; };
  std::vector<PostingTriple> written;  // oldest first
  std::uint32_t document = 1;
  std::set<std::uint32_t> documents;
  PostingWriter writer(store.blocks, store.trees, store.vocabulary, store.report);
  writer.Open_Word_Entry("LONGNUMBERS");
  for (int i = 0; i < 4000; ++i) {
    // Adding gaps keeps the document numbers from ever falling, the order in which the chain is
    // written.
    document += pick(gaps);
    const PostingTriple reference{document, pick(numbers), pick(numbers)};
    // The writer takes word, paragraph, document, the reverse of the order in PostingTriple.
    ASSERT_TRUE(writer.Append_Reference(reference.word, reference.paragraph, reference.document));
    written.push_back(reference);
    documents.insert(document);
  }
  writer.Close_Word_Entry();
  ASSERT_FALSE(Aborted()) << Message_Area_Text();

  std::vector<std::int32_t> removed;
  // The set yields distinct documents in ascending order, and positions 2, 7, 12 and so on are
  // removed. The highest document goes as well, so the newest end of the chain is always cut.
  std::size_t n = 0;
  for (const std::uint32_t d : documents)
    if (n++ % 5 == 2 || d == document) removed.push_back(static_cast<std::int32_t>(d));
  std::vector<PostingTriple> expected;
  for (const PostingTriple& t : written)
    if (std::find(removed.begin(), removed.end(), static_cast<std::int32_t>(t.document)) == removed.end())
      expected.push_back(t);

  std::int32_t newest = 0, field = 0;
  store.trees.Tree_Find(store.vocabulary, "LONGNUMBERS", newest, field);
  ASSERT_TRUE(store.trees.tree_found);
  // Called directly, without an UPDATE around it, with the newest block as the starting point. It
  // returns the number of references cut, not of documents.
  const std::int32_t cut = Remove_Chain_References("LONGNUMBERS", newest, static_cast<std::int32_t>(document),
                                                   Removed_Documents(removed));
  ASSERT_FALSE(Aborted()) << Message_Area_Text();
  EXPECT_EQ(cut, static_cast<std::int32_t>(written.size() - expected.size()));
  const std::vector<PostingTriple> after = Postings("LONGNUMBERS");
  ASSERT_EQ(after.size(), expected.size());
  for (std::size_t i = 0; i < after.size(); ++i) {
    ASSERT_EQ(after[i].document, expected[i].document) << "reference " << i;
    ASSERT_EQ(after[i].paragraph, expected[i].paragraph) << "reference " << i;
    ASSERT_EQ(after[i].word, expected[i].word) << "reference " << i;
  }
}

TEST_F(UpdateTest, AnnotationIndexingListsEachDocumentsNotesBesideIt) {
  // The configuration lists *.TXT only, so an .ANN file can enter the catalogue just through
  // ANNOTATIONINDEXING.
  Write("IDX/TARQ.CFG", "VERSION 6\r\nANNOTATIONINDEXING\r\nUNDER D:\\\r\nASCII DOCS\\*.TXT\r\n");
  Write("DOCS/A.TXT", "The plan for the harbour.\n");
  Write("DOCS/A.ANN", "TARQ Document Annotation File\r\n3 2 NOTE 2\r\nask the zebra keeper\r\nbefore May\r\nIcon PIN\r\n\r\n");
  Write("DOCS/B.TXT", "No notes on this one.\n");
  Write("DOCS/B.ANN", "TARQ Document Annotation File\r\n1 1 HYPER http://x\r\n\r\n");  // no note: not listed
  EXPECT_TRUE(Has(Command("CREATE"), "Indexing Complete."));
  EXPECT_EQ(Message_Area_Text(), "");
  OpenForReading();
  std::map<std::string, std::int32_t> number;
  for (const auto& [n, name] : Catalogue()) number[name] = n;
  // A.TXT, A.ANN and B.TXT; B.ANN has a link but no note.
  EXPECT_EQ(number.size(), 3u);
  ASSERT_TRUE(number.count("D:\\DOCS\\A.ANN")) << number.size();
  const auto zebra = Postings("ZEBRA");
  ASSERT_EQ(zebra.size(), 1u);
  // "zebra" appears in the note alone, and its reference must belong to the .ANN file and not to
  // the document it annotates.
  EXPECT_EQ(static_cast<std::int32_t>(zebra[0].document), number["D:\\DOCS\\A.ANN"]);
  Close_Database_Files();
  EXPECT_TRUE(Has(Command("UPDATE"), "Indexes are up to date")) << "the notes are listed once and stay unchanged";
}

TEST_F(UpdateTest, MissingConfigurationOrCommonWords) {
  std::filesystem::remove(root_ / "IDX/TARQ.CWD");
  Command("CREATE");
  EXPECT_NE(Message_Area_Text().find("TARQ.CWD"), std::string::npos) << Message_Area_Text();
  std::filesystem::remove(root_ / "IDX/TARQ.CFG");
  Command("UPDATE");
  EXPECT_NE(Message_Area_Text().find("No TARQ.CFG file exists"), std::string::npos) << Message_Area_Text();
  // The configuration is still gone at this point, yet the unknown option has to be reported.
  Command("BOGUS");
  EXPECT_NE(Message_Area_Text().find("Invalid Utility option"), std::string::npos) << Message_Area_Text();
}

TEST(ReferenceCodingTest, NybbleNumbers) {
  // The numbers 0, 1, 1 become the nybbles 8, 9, 9: the first digit of a number has its high bit
  // set. The low half of a byte is filled first, giving 0x98 and then 0x09.
  const PackedReference first = Pack_Reference(0, 1, 1);
  EXPECT_EQ(first.count, 3);
  EXPECT_EQ(first.bytes[0], 0x98);
  EXPECT_EQ(first.bytes[1], 0x09);
  std::uint8_t digits[11];
  // 100 is 144 in octal, so the digits are 8 + 1, 4 and 4.
  ASSERT_EQ(Nybble_Digits(100, digits), 3);
  EXPECT_EQ(digits[0], 9);
  EXPECT_EQ(digits[1], 4);
  EXPECT_EQ(digits[2], 4);
  // Document above 2^24, paragraph and word above 32,767 fit in 21 nybbles.
  EXPECT_EQ(Pack_Reference(65535, 65535, 33554416).count, 21);
}

}  // namespace
}  // namespace brev::engine
