// Posting chains as the find reads them: the stored block format, chains of
// several blocks, the short circuit of AND, and damaged chains.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <random>
#include <set>
#include <tuple>

#include "engine/api/find_exports.h"
#include "engine/frame/block_manager.h"
#include "engine/frame/clock.h"
#include "engine/frame/message_box.h"
#include "engine/frame/process_exit.h"
#include "engine/frame/vocab_tree.h"
#include "engine/query/chain/posting_block.h"
#include "engine/query/find/find.h"
#include "engine/query/find/posting_cache.h"
#include "engine/query/find/term_lookup.h"
#include "find_fixture.h"

namespace brev::engine {
namespace {

using testing::Fixture_Index;
using testing::FindTest;

// The nybbles of a block in stored order (position 1 first).
std::vector<int> Nybbles(const std::vector<std::uint8_t>& block) {
  const Posting_Block_Head head = Posting_Head_Word(block.data());
  std::vector<int> out;
  for (int p = 1; p <= head.nybbles; ++p) out.push_back(Get_Nybble(block.data() + head.Data_Offset(), p));
  return out;
}

TEST(PostingChain, NewWordWithTwoDocumentsGivesOneFirstBlock) {
  const auto blocks = Fixture_Index::Chain_Blocks({{3, 2, 1}, {7, 2, 1}});
  ASSERT_EQ(blocks.size(), 1u);
  const Posting_Block_Head head = Posting_Head_Word(blocks[0].data());
  EXPECT_TRUE(head.first);
  EXPECT_EQ(head.nybbles, 6);
  // Forwards: word 1, paragraph 2, difference 4, word 1, paragraph 2, document 7.
  EXPECT_EQ(Nybbles(blocks[0]), (std::vector<int>{8 | 1, 8 | 2, 8 | 4, 8 | 1, 8 | 2, 8 | 7}));
  EXPECT_EQ(blocks[0].size(), 2u + 3u);
}

// One word in many documents, so that its chain spans blocks.
Fixture_Index Long_Chain(int documents) {
  Fixture_Index index;
  for (int d = 1; d <= documents; ++d) index.Add_Document({"D" + std::to_string(d), "", 0, "alpha beta alpha"});
  return index;
}

TEST_F(FindTest, ChainsOfSeveralBlocksReadBackWhole) {
  const auto blocks = Fixture_Index::Chain_Blocks([] {
    std::vector<Hit_Reference> refs;
    for (int d = 1; d <= 1200; ++d) refs.push_back({d, 1, 3}), refs.push_back({d, 1, 1});
    return refs;
  }());
  ASSERT_GE(blocks.size(), 2u);
  for (std::size_t i = 0; i + 1 < blocks.size(); ++i) {
    const Posting_Block_Head head = Posting_Head_Word(blocks[i].data());
    EXPECT_FALSE(head.first);
    EXPECT_LE(head.nybbles, kNextPostingBlockAt + kMostPostingDigits);
  }
  Open(Long_Chain(1200));
  Perform_Find_Query("alpha");
  ASSERT_EQ(Message_Area_Text(), "");
  const Rlist& result = Find().current_result;
  ASSERT_EQ(result.Live_Count(), 2400);
  for (std::int32_t n = 1; n <= result.Live_Count(); ++n) {
    const std::int32_t document = 1200 - (n - 1) / 2;
    ASSERT_EQ(result.At(n), (Hit_Reference{document, 1, static_cast<std::uint16_t>(n % 2 == 1 ? 3 : 1)})) << n;
  }
}

// Numbers of one to six digits at every offset within a block and across
// block ends: the reader gives back exactly the stored references.
TEST_F(FindTest, ReferencesOfEveryWidthReadBackExactly) {
  Fixture_Index index;
  for (int d = 1; d <= 60; ++d) index.Add_Document({"D" + std::to_string(d), "", 0, "filler"});
  std::mt19937 random(4242);
  const auto value = [&](int most_bits) {
    const int bits = std::uniform_int_distribution<int>(1, most_bits)(random);
    return static_cast<std::uint16_t>(std::uniform_int_distribution<std::uint32_t>(1, (1u << bits) - 1)(random));
  };
  std::set<std::tuple<std::int32_t, std::uint16_t, std::uint16_t>> chosen;
  while (chosen.size() < 5000)
    chosen.insert({std::uniform_int_distribution<std::int32_t>(1, 60)(random), value(16), value(16)});
  std::vector<Hit_Reference> expected;
  for (const auto& [document, paragraph, word] : chosen) {
    index.Add_Reference("WIDE", {document, paragraph, word});
    expected.push_back({document, paragraph, word});
  }
  std::reverse(expected.begin(), expected.end());  // descending, as the find gives them
  Open(index);
  Perform_Find_Query("wide");
  ASSERT_EQ(Message_Area_Text(), "");
  const Rlist& result = Find().current_result;
  ASSERT_EQ(result.Live_Count(), static_cast<std::int32_t>(expected.size()));
  for (std::int32_t n = 1; n <= result.Live_Count(); ++n) ASSERT_EQ(result.At(n), expected[static_cast<std::size_t>(n - 1)]) << n;
}

TEST_F(FindTest, AndWithNothingOnTheLeftDoesNotLookUpTheRight) {
  Open(Long_Chain(600));
  // Every lookup leaves a message line and every chain read counts in the
  // list's counter: the right operand of the short circuit has neither.
  Perform_Find_Query("zebra AND alpha");
  ASSERT_EQ(Find().messages.size(), 2u);
  EXPECT_EQ(Find().messages[0].text, "ZEBRA");
  EXPECT_EQ(Find().current_result.counter, 0);
  Close_Find_Results();
  Perform_Find_Query("alpha AND zebra");
  ASSERT_EQ(Find().messages.size(), 3u);
  EXPECT_EQ(Find().messages[0].text, "ALPHA");
  EXPECT_EQ(Find().messages[0].count, 1200);
}

// Where a word's newest posting block lies in TARQ.IXB.
struct Block_Place {
  std::int64_t offset = 0;
  std::int16_t length = 0;
  std::int32_t number = 0;
};

Block_Place Newest_Block(const std::string& folder, const std::string& word) {
  FirstErrorReport report;
  BlockManager blocks(report);
  VocabTree trees(blocks, report);
  blocks.Open_Block_Files(folder + "/TARQ", false, FileAccessMode::kRead);
  TVtreeCursor vocabulary;
  trees.Open_Tree(vocabulary, 1, kVocabularyKeyLength);
  std::int32_t block = 0, field = 0;
  trees.Tree_Find(vocabulary, word, block, field);
  TBlockDirectoryEntry entry{};
  blocks.Read_Block_Entry(block, entry);
  blocks.Close_Block_Files();
  return {static_cast<std::int64_t>(entry.address) * 6, entry.length, block};
}

// The index written afresh in IDX (the open one closed) and the place of
// the newest block of its chain of "ALPHA".
Block_Place Write_Afresh(const Fixture_Index& index) {
  Close_Database_Worker();
  std::filesystem::remove_all("IDX");
  index.Write("IDX");
  return Newest_Block("IDX", "ALPHA");
}

TEST_F(FindTest, DamagedChainsEndInAnErrorOrACleanResultNeverACrash) {
  std::mt19937 random(26);
  const Fixture_Index index = Long_Chain(700);
  int damaged = 0;
  for (int round = 0; round < 300; ++round) {
    const Block_Place place = Write_Afresh(index);
    const int fd = ::open("IDX/TARQ.IXB", O_RDWR);
    ASSERT_GE(fd, 0);
    switch (round % 4) {
      case 0:
      case 1: {  // flipped bits inside the newest block
        for (int k = 0; k < 1 + round % 5; ++k) {
          const std::int64_t at = place.offset + static_cast<std::int64_t>(random() % static_cast<unsigned>(place.length));
          std::uint8_t byte = 0;
          ASSERT_EQ(::pread(fd, &byte, 1, at), 1);
          byte ^= static_cast<std::uint8_t>(1u << (random() % 8));
          ASSERT_EQ(::pwrite(fd, &byte, 1, at), 1);
        }
        break;
      }
      case 2: {  // the chain's link points back at itself or past the index
        const std::int32_t link = round % 8 == 2 ? place.number : 1000000 + round;
        ASSERT_EQ(::pwrite(fd, &link, 4, place.offset + 2), 4);
        break;
      }
      default:  // the file cut inside the block
        ASSERT_EQ(::ftruncate(fd, place.offset + static_cast<std::int64_t>(random() % static_cast<unsigned>(place.length))), 0);
    }
    ::close(fd);
    Begin_Export_Call();
    Open_Database_Worker("IDX", false);
    for (const char* query : {"alpha", "alpha AND beta", "a*", "alpha /2/ alpha"}) {
      Begin_Export_Call();
      Perform_Find_Query(query);
      const std::string message = Message_Area_Text();
      if (!message.empty()) {
        ++damaged;
        EXPECT_TRUE(message.find("Corruption detected in index") != std::string::npos ||
                    message.find("I/O Error") != std::string::npos ||
                    message.find("No references") != std::string::npos ||
                    message.find("File read failure") != std::string::npos)
            << "round " << round << ": " << message;
      }
      const Rlist& result = Find().current_result;
      for (std::int32_t n = 1; n <= result.Live_Count(); ++n) {
        ASSERT_GE(result.At(n).document, 1);
        ASSERT_LE(result.At(n).document, 700);
      }
      Close_Find_Results();
    }
  }
  EXPECT_GT(damaged, 100);
}

// A number without its end in the middle of the newest block: the find
// reports the damage and keeps the references read before it, in order,
// with the posting cache on and off.
TEST_F(FindTest, ADamagedChainKeepsTheReferencesReadBeforeTheDamage) {
  const Fixture_Index index = Long_Chain(700);
  index.Write("IDX");
  Begin_Export_Call();
  Open_Database_Worker("IDX", false);
  Begin_Export_Call();
  Perform_Find_Query("alpha");
  ASSERT_EQ(Message_Area_Text(), "");
  const std::span<const Hit_Reference> read = Find().current_result.References();
  const std::vector<Hit_Reference> whole(read.begin(), read.end());
  Close_Find_Results();
  Close_Database_Worker();

  const Block_Place place = Newest_Block("IDX", "ALPHA");
  const int fd = ::open("IDX/TARQ.IXB", O_RDWR);
  ASSERT_GE(fd, 0);
  const std::uint8_t no_end[6] = {};  // twelve digits, none of them the last
  ASSERT_EQ(::pwrite(fd, no_end, sizeof no_end, place.offset + place.length / 2), 6);
  ::close(fd);
  Begin_Export_Call();
  Open_Database_Worker("IDX", false);
  for (const std::size_t limit : {Posting_Chain_Cache::kDefaultLimit, std::size_t{0}}) {
    Posting_Chains().Set_Limit(limit);
    Begin_Export_Call();
    Perform_Find_Query("alpha");
    EXPECT_NE(Message_Area_Text().find("Corruption detected in index"), std::string::npos) << Message_Area_Text();
    const Rlist& result = Find().current_result;
    ASSERT_GT(result.Live_Count(), 0) << limit;
    ASSERT_LT(result.Live_Count(), static_cast<std::int32_t>(whole.size()));
    for (std::int32_t n = 1; n <= result.Live_Count(); ++n) ASSERT_EQ(result.At(n), whole[static_cast<std::size_t>(n - 1)]) << n;
    Close_Find_Results();
  }
  Posting_Chains().Set_Limit(Posting_Chain_Cache::kDefaultLimit);
}

// A head counting more nybbles than any block holds is the nybble reader's
// internal error, which ends the host; a count only this block cannot hold
// is damage, reported and survived.
TEST_F(FindTest, ANybbleCountPastAnyBlockIsTheInternalErrorOfTheNybbleReader) {
  struct Fatal_Exit {
    int code;
  };
  // The fatal end of the host becomes an exception here, its box answered.
  struct Handlers_Put_Back {
    ProcessExitHandler exit = Set_Process_Exit_Handler([](int code) { throw Fatal_Exit{code}; });
    MessageBoxService boxes =
        Set_Message_Box_Service([](const std::string&, const std::string&, unsigned) { return kAnswerOk; });
    ~Handlers_Put_Back() {
      Set_Process_Exit_Handler(exit);
      Set_Message_Box_Service(boxes);
    }
  } handlers;
  const struct {
    std::uint16_t count;
    bool internal;
  } cases[] = {{4345, true}, {0x7FFF, true}, {4344, false}};
  const Fixture_Index index = Long_Chain(700);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    const Block_Place place = Write_Afresh(index);
    const int fd = ::open("IDX/TARQ.IXB", O_RDWR);
    ASSERT_GE(fd, 0);
    // The newest block of a long chain is a linked one: its first-block bit stays clear.
    ASSERT_EQ(::pwrite(fd, &c.count, 2, place.offset), 2);
    ::close(fd);
    Begin_Export_Call();
    Open_Database_Worker("IDX", false);
    ASSERT_EQ(Message_Area_Text(), "");
    Begin_Export_Call();
    int exit_code = 0;
    try {
      Perform_Find_Query("alpha");
    } catch (const Fatal_Exit& exit) {
      exit_code = exit.code;
    }
    if (c.internal) {
      EXPECT_EQ(exit_code, kFatalExitCode);
      EXPECT_EQ(Message_Area_Text(), "An Internal Error has occurred. If this reoccurs, contact vendor and quote code: "
                                     "HwDb-16");
    } else {
      EXPECT_EQ(exit_code, 0);
      EXPECT_NE(Message_Area_Text().find("Corruption detected in index"), std::string::npos) << Message_Area_Text();
    }
    Close_Find_Results();
  }
}

TEST_F(FindTest, AFindOnABusyIndexIsTriedElevenTimes) {
  testing::Fixture_Options options;
  options.concurrent = true;
  Open(Long_Chain(50), "IDX", options);
  Close_Database_Worker();
  // An updater's lock on the directory record of the word's newest block.
  const Block_Place place = Newest_Block("IDX", "ALPHA");
  const int fd = ::open("IDX/TARQ.IXA", O_RDWR);
  ASSERT_GE(fd, 0);
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = static_cast<off_t>(place.number) * 6;
  lock.l_len = 6;
  ASSERT_EQ(fcntl(fd, F_OFD_SETLK, &lock), 0);

  Open_Database_Worker("IDX", false);
  ASSERT_EQ(Message_Area_Text(), "");
  int lock_waits = 0;
  Database().store->blocks.delay = [&](int) { ++lock_waits; };
  char buffer[240];
  QRB_Record summary{};
  const std::int64_t start = Tick_Milliseconds();
  ::Perform_Find("alpha", 0, 0, &summary, buffer);
  const std::int64_t elapsed = Tick_Milliseconds() - start;
  EXPECT_EQ(lock_waits, 11 * 36);  // each attempt waits out the block's lock
  EXPECT_GE(elapsed, 1900);
  EXPECT_LT(elapsed, 6000);
  EXPECT_EQ(std::string(buffer).rfind("ERROR:  This portion of index currently changing", 0), 0u) << buffer;
  EXPECT_EQ(summary.references, 0);
  ::close(fd);
  lock_waits = 0;
  ::Perform_Find("alpha", 0, 0, &summary, buffer);
  EXPECT_EQ(std::string(buffer), "");
  EXPECT_EQ(summary.references, 100);
  EXPECT_EQ(lock_waits, 0);
}

}  // namespace
}  // namespace brev::engine
