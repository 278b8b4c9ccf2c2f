// Browsing found documents of an index built by CREATE: display lines read in
// order and by seeking agree, hit words are marked, hit lines step both
// ways, and the exports check their handles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <random>

#include "browse_test_support.h"
#include "engine/api/browse_exports.h"
#include "engine/frame/database_open.h"
#include "engine/frame/dos_time.h"
#include "engine/frame/multiplex.h"
#include "engine/frame/settings_state.h"
#include "engine/query/browse/document_browse.h"
#include "engine/query/browse/found_document_list.h"
#include "engine/query/find/find.h"
#include "engine/query/find/find_state.h"
#include "engine/readers/frame/document_slots.h"

namespace brev::engine {
namespace {

std::int32_t Dos(int year, int month, int day, int hour, int minute, int second) {
  DateTimeRecord t{static_cast<std::uint16_t>(year), static_cast<std::uint16_t>(month), static_cast<std::uint16_t>(day),
                   static_cast<std::uint16_t>(hour), static_cast<std::uint16_t>(minute), static_cast<std::uint16_t>(second)};
  std::int32_t dos = 0;
  Pack_Time(t, dos);
  return dos;
}

TEST(DocumentChangeTest, ShiftsOfWholeHalfHoursBelowTwelveHoursAreNoChange) {
  const std::int32_t indexed = Dos(2020, 5, 1, 10, 0, 0);
  struct Case {
    const char* what;
    std::int32_t current;
    std::uint8_t format;
    bool changed;
  };
  const Case cases[] = {
      {"same", indexed, 2, false},
      {"4 seconds later (packed 2)", Dos(2020, 5, 1, 10, 0, 4), 2, false},
      {"6 seconds later", Dos(2020, 5, 1, 10, 0, 6), 2, true},
      {"1 hour", Dos(2020, 5, 1, 11, 0, 0), 2, false},
      {"11.5 hours", Dos(2020, 5, 1, 21, 30, 0), 2, false},
      {"12 hours", Dos(2020, 5, 1, 22, 0, 0), 2, true},
      {"90 minutes and 2 seconds", Dos(2020, 5, 1, 11, 30, 2), 2, true},
      {"a day", Dos(2020, 5, 2, 10, 0, 0), 2, true},
      {"PDF without a stamp", 0, 51, false},
      {"text without a stamp", 0, 2, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Document_Changed_Since_Indexed(indexed, c.current, c.format), c.changed) << c.what;
}

TEST(HitMarkTest, AdjacentHitWordsBecomeOneMarkedRun) {
  std::string text = "a \x06" "red\x02 \x06" "car\x02";
  Merge_Adjacent_Hit_Marks(text, 3);
  EXPECT_EQ(text, "a \x06" "red car\x02");
  std::string lone = "plain car\x02";
  Merge_Adjacent_Hit_Marks(lone, 3);
  EXPECT_EQ(lone, "plain car\x02");
}

class BrowseTest : public testing::BrowseFixture {
 protected:

  // A document of 400 one-line paragraphs; "zebra" on a few, a phrase on
  // one; with long_paragraphs also paragraphs that wrap over many lines.
  void Index_Long_Document(bool long_paragraphs = false) {
    std::string text;
    for (int i = 1; i <= 400; ++i) {
      text += "line " + std::to_string(i);
      if (zebra_.count(i)) text += " zebra";
      if (i == 100) text += " blue whale swims";
      if (long_paragraphs && i % 50 == 0)
        for (int w = 0; w < 300; ++w) text += w == 150 ? " zebra" : " word" + std::to_string(w);
      text += "\n\n";
    }
    Index_Document(text);
  }

  void Index_Document(const std::string& text) {
    Write("DOCS/LONG.TXT", text);
    Write("DOCS/OTHER.TXT", "nothing here but a blue sky\n");
    Command("CREATE");
    ASSERT_EQ(Message_Area_Text(), "");
    Open_Database_Worker("D:\\IDX", false);
    ASSERT_EQ(Message_Area_Text(), "");
  }

  // Every line of the document of handle, and its hit lines forward.
  std::pair<std::vector<std::string>, std::vector<std::int32_t>> All_Lines(std::int16_t handle) {
    std::vector<std::string> lines;
    for (std::int32_t n = 1; n <= lines_; ++n) lines.push_back(Line(handle, n));
    std::vector<std::int32_t> hits;
    for (std::int32_t n = Get_Line_With_Hit_After(handle, 0, buffer_); n != 0;
         n = Get_Line_With_Hit_After(handle, n, buffer_))
      hits.push_back(n);
    return {lines, hits};
  }

  // The catalogue record of the found document 1, written back by f (the
  // index opened for update), then the index reopened for reading.
  template <class Change>
  void Change_Record(Change change) {
    Begin_Export_Call();
    Perform_Find_Query("zebra");
    const std::int32_t document = Get_Found_Document_Entry(1, false).document_number;
    Open_Database_Worker("D:\\IDX", true);
    TDocumentRecord record{};
    Read_Document_Record(record, document);
    change(record);
    Write_Document_Record(record, document);
    Open_Database_Worker("D:\\IDX", false);
    ASSERT_EQ(Message_Area_Text(), "");
  }

  std::int16_t Open_First(const char* query) {
    Perform_Find_Query(query);
    EXPECT_EQ(Message_Area_Text(), "");
    std::int32_t lines = 0;
    std::int16_t format = 0;
    char name[256] = {};
    const std::int16_t handle = Open_Document(1, 0, &lines, &format, name, buffer_);
    EXPECT_GE(handle, 2) << buffer_;
    EXPECT_EQ(std::string(name).substr(std::string(name).size() - 8), "LONG.TXT");
    EXPECT_EQ(format, 2);
    lines_ = lines;
    opened_ = name;
    return handle;
  }

  std::string Line(std::int16_t handle, std::int32_t n) {
    char text[256];
    Get_Document_Line(handle, n, text, buffer_);
    return text;
  }

  std::set<int> zebra_ = {5, 19, 200, 350};
  std::int32_t lines_ = 0;
  std::string opened_;  // the name Open_First's document opened at
};

TEST_F(BrowseTest, LinesReadBySeekingAgreeWithTheFirstPassAndHitsAreMarked) {
  Index_Long_Document();
  const std::int16_t handle = Open_First("zebra");
  ASSERT_GE(lines_, 400);
  std::vector<std::string> in_order;
  for (std::int32_t n = 1; n <= lines_; ++n) in_order.push_back(Line(handle, n));

  std::vector<std::int32_t> hit_lines;
  for (std::int32_t n = 1; n <= lines_; ++n) {
    const std::string& text = in_order[static_cast<std::size_t>(n - 1)];
    const bool marked = text.find('\x06') != std::string::npos;
    EXPECT_EQ(marked, text.find("zebra") != std::string::npos) << n << ": " << text;
    if (marked) {
      hit_lines.push_back(n);
      EXPECT_NE(text.find("\x06" "zebra\x02"), std::string::npos) << text;
    }
  }
  ASSERT_EQ(hit_lines.size(), zebra_.size());

  // Line 19 after line 1 (a seek to the second checkpoint), line 18 (the
  // first checkpoint and 18 lines), then random lines.
  EXPECT_EQ(Line(handle, 1), in_order[0]);
  EXPECT_EQ(Line(handle, 19), in_order[18]);
  EXPECT_EQ(Line(handle, 18), in_order[17]);
  std::mt19937 random(7);
  for (int i = 0; i < 200; ++i) {
    const std::int32_t n = std::uniform_int_distribution<std::int32_t>(1, lines_)(random);
    ASSERT_EQ(Line(handle, n), in_order[static_cast<std::size_t>(n - 1)]) << n;
  }

  // Hit lines forward and back.
  std::vector<std::int32_t> forward, back;
  for (std::int32_t n = Get_Line_With_Hit_After(handle, 0, buffer_); n != 0; n = Get_Line_With_Hit_After(handle, n, buffer_))
    forward.push_back(n);
  for (std::int32_t n = Get_Line_With_Hit_Before(handle, lines_ + 5, buffer_); n != 0;
       n = Get_Line_With_Hit_Before(handle, n, buffer_))
    back.push_back(n);
  EXPECT_EQ(forward, hit_lines);
  std::reverse(back.begin(), back.end());
  EXPECT_EQ(back, hit_lines);

  EXPECT_EQ(Line(handle, 0), "");
  EXPECT_EQ(Line(handle, lines_ + 1), "");
  Close_Document(handle, buffer_);
  EXPECT_STREQ(buffer_, "");
}

TEST_F(BrowseTest, PagingBackAndForthManyTimesKeepsEveryLine) {
  // Each backward step reads again from a checkpoint: many more words than
  // the file has bytes pass the reader, and no line may go missing.
  Index_Long_Document();
  const std::int16_t handle = Open_First("zebra");
  std::vector<std::string> in_order;
  for (std::int32_t n = 1; n <= lines_; ++n) in_order.push_back(Line(handle, n));
  for (int round = 0; round < 6; ++round)
    for (std::int32_t n = lines_; n >= 1; --n)
      ASSERT_EQ(Line(handle, n), in_order[static_cast<std::size_t>(n - 1)]) << round << " " << n;
  EXPECT_STREQ(buffer_, "");
  Close_Document(handle, buffer_);
}

TEST_F(BrowseTest, RandomLinesOfADocumentFullOfHitsKeepTheirMarks) {
  // Hits first on a line, last on a line, twice in a row and wrapped over
  // lines: every place where a read that starts at a line meets its hit.
  std::string text;
  for (int i = 1; i <= 300; ++i) {
    if (i % 3 == 0) text += "zebra line " + std::to_string(i);
    else if (i % 3 == 1) text += "line " + std::to_string(i) + " zebra";
    else text += "zebra zebra " + std::to_string(i);
    if (i % 40 == 0)
      for (int w = 0; w < 120; ++w) text += w % 7 == 0 ? " zebra" : " word" + std::to_string(w);
    text += "\n\n";
  }
  Index_Document(text);
  const std::int16_t handle = Open_First("zebra");
  std::vector<std::string> in_order;
  for (std::int32_t n = 1; n <= lines_; ++n) in_order.push_back(Line(handle, n));
  Close_Document(handle, buffer_);
  // Every "zebra" lies in a marked run (code 6 before it, code 2 after the run).
  for (const std::string& line : in_order) {
    bool marked = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '\x06') marked = true;
      if (line[i] == '\x02') marked = false;
      if (line.compare(i, 5, "zebra") == 0) {
        ASSERT_TRUE(marked) << line;
      }
    }
  }
  // A fresh open reads from the checkpoints, then from the line starts noted.
  const std::int16_t again = Open_First("zebra");
  std::mt19937 random(5);
  for (int i = 0; i < 800; ++i) {
    const std::int32_t n = std::uniform_int_distribution<std::int32_t>(1, lines_)(random);
    ASSERT_EQ(Line(again, n), in_order[static_cast<std::size_t>(n - 1)]) << i << ": line " << n;
  }
  Close_Document(again, buffer_);
}

TEST_F(BrowseTest, LinesReadAfterPassingOthersAreTheLinesInOrder) {
  // A line read after a seek passes the lines before it without building
  // them: tabs, words wider than a line, page breaks and hits on the lines
  // passed must leave the line asked and its hit lines as reading in order.
  // Lines read in order keep every hit after a hit word that moved to the
  // start of the next line (they went unmarked once).
  std::string text;
  for (int i = 1; i <= 240; ++i) {
    text += (i % 5 == 0 ? "\tcol\t" : "") + std::string("line ") + std::to_string(i);
    if (i % 7 == 0) text += " zebra";
    if (i % 11 == 0) text += " " + std::string(120, 'w') + " zebra " + std::string(90, 'v');
    if (i % 13 == 0)
      for (int w = 0; w < 60; ++w) text += w % 9 == 0 ? " zebra\tx" : " word" + std::to_string(w);
    text += i % 37 == 0 ? "\f" : "\n\n";
  }
  Index_Document(text);
  std::int16_t handle = Open_First("zebra");
  const auto [in_order, hit_lines] = All_Lines(handle);
  std::vector<std::int16_t> pages;
  for (std::int32_t n = 1; n <= lines_; ++n) pages.push_back(Get_Line_Page_Number(n));
  Close_Document(handle, buffer_);
  ASSERT_GT(hit_lines.size(), 40u);
  EXPECT_GT(pages.back(), 1);
  // Fresh opens: each line asked passes up to 17 lines from a checkpoint,
  // or a few from a line start noted by the passes before.
  for (const int step : {-1, -5, 7}) {
    SCOPED_TRACE(step);
    handle = Open_First("zebra");
    for (std::int32_t n = step < 0 ? lines_ : 1; n >= 1 && n <= lines_; n += step) {
      ASSERT_EQ(Line(handle, n), in_order[static_cast<std::size_t>(n - 1)]) << n;
      ASSERT_EQ(Get_Line_Page_Number(n), pages[static_cast<std::size_t>(n - 1)]) << n;
    }
    std::vector<std::int32_t> forward;
    for (std::int32_t n = Get_Line_With_Hit_After(handle, 0, buffer_); n != 0;
         n = Get_Line_With_Hit_After(handle, n, buffer_))
      forward.push_back(n);
    EXPECT_EQ(forward, hit_lines);
    Close_Document(handle, buffer_);
  }
}

TEST_F(BrowseTest, APhraseHitIsOneMarkedRun) {
  Index_Long_Document();
  const std::int16_t handle = Open_First("\"blue whale\"");
  const std::int32_t line = Get_Line_With_Hit_After(handle, 0, buffer_);
  ASSERT_NE(line, 0);
  const std::string text = Line(handle, line);
  EXPECT_NE(text.find("\x06" "blue whale\x02"), std::string::npos) << text;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\x06'), 1);
  EXPECT_EQ(Get_Line_With_Hit_After(handle, line, buffer_), 0);
  EXPECT_EQ(Get_Line_With_Hit_Before(handle, line, buffer_), 0);
}

TEST_F(BrowseTest, ByNameWithoutHitsAndBadHandles) {
  Index_Long_Document();
  std::int32_t lines = 0;
  std::int16_t format = 0;
  char name[256] = {};
  const std::int16_t handle = Open_Unfound_Document("D:\\DOCS\\LONG.TXT", &lines, &format, name, buffer_);
  ASSERT_GE(handle, 2) << buffer_;
  EXPECT_GE(lines, 400);
  EXPECT_EQ(Get_Line_With_Hit_After(handle, 0, buffer_), 0);
  EXPECT_NE(Line(handle, 1).find("line 1"), std::string::npos);
  Close_Document(handle, buffer_);

  for (std::int32_t bad : {0, -1, 25, static_cast<std::int32_t>(handle)}) {
    EXPECT_EQ(Get_Line_With_Hit_After(bad, 0, buffer_), 0);
    EXPECT_STREQ(buffer_, "ERROR:  Invalid document handle") << bad;
    EXPECT_EQ(Get_Document_Time_Stamp(bad, buffer_), 0);
    Close_Document(bad, buffer_);
    EXPECT_STREQ(buffer_, "ERROR:  Invalid document handle") << bad;
  }
  EXPECT_EQ(Open_Unfound_Document("D:\\DOCS\\NOPE.TXT", &lines, &format, name, buffer_), -1);
}

TEST_F(BrowseTest, MultiplexCodesOnAnOpenDocumentCheckTheirSlot) {
  Index_Long_Document();
  const std::int16_t handle = Open_First("zebra");
  char path[256] = {};
  intptr_t p1 = handle, p2 = reinterpret_cast<intptr_t>(path);
  Tarq_Multiplex(45, &p1, &p2, buffer_);
  EXPECT_EQ(p1, 4);  // the four "zebra" references
  EXPECT_NE(std::string(path).find("LONG.TXT"), std::string::npos);

  p1 = handle;
  p2 = 19;
  Tarq_Multiplex(49, &p1, &p2, buffer_);
  const intptr_t paragraph = p2;
  EXPECT_GT(paragraph, 0);
  p1 = handle;
  p2 = paragraph;
  Tarq_Multiplex(50, &p1, &p2, buffer_);
  EXPECT_LE(p1, 19);
  EXPECT_GE(p2, 19);

  p1 = 7;
  p2 = handle;
  Tarq_Multiplex(115, &p1, &p2, buffer_);
  EXPECT_EQ(p1, 0);

  for (int code : {45, 49, 50}) {
    p1 = 23;  // a free slot
    p2 = 5;
    Tarq_Multiplex(static_cast<int16_t>(code), &p1, &p2, buffer_);
    EXPECT_STREQ(buffer_, "ERROR:  Invalid document handle") << code;
    EXPECT_EQ(code == 45 ? p1 : p2, 0) << code;
  }
}

TEST_F(BrowseTest, StoredCheckpointsGiveTheLinesOfAScanAndDamageIsAnError) {
  Index_Long_Document(true);
  std::int16_t handle = Open_First("zebra");
  const std::int32_t stored_lines = lines_;
  const auto stored = All_Lines(handle);
  Close_Document(handle, buffer_);
  // Random lines of a fresh open (from the checkpoints, noting line starts
  // on the way), then again (from the line starts noted) are the same lines.
  handle = Open_First("zebra");
  std::mt19937 random(3);
  for (int i = 0; i < 600; ++i) {
    const std::int32_t n = std::uniform_int_distribution<std::int32_t>(1, lines_)(random);
    ASSERT_EQ(Line(handle, n), stored.first[static_cast<std::size_t>(n - 1)]) << i << ": line " << n;
  }
  Close_Document(handle, buffer_);
  std::int32_t first_block = 0;
  Change_Record([&](TDocumentRecord& record) {
    first_block = record.first_checkpoint_block;
    record.first_checkpoint_block = 0;
  });
  ASSERT_GT(first_block, 0) << "the indexing run stored the checkpoints";
  handle = Open_First("zebra");
  EXPECT_EQ(lines_, stored_lines);
  const auto scanned = All_Lines(handle);
  EXPECT_EQ(stored.first, scanned.first);
  EXPECT_EQ(stored.second, scanned.second);
  EXPECT_EQ(stored.second.size(), zebra_.size() + 8);
  Close_Document(handle, buffer_);

  // A count beyond the block, then a chain that loops onto itself.
  struct Damage {
    const char* what;
    std::int16_t count;
    bool loop;
  };
  for (const Damage& damage : {Damage{"count", 1000, false}, Damage{"loop", 1, true}}) {
    Change_Record([&](TDocumentRecord& record) {
      record.first_checkpoint_block = first_block;
      BlockManager& blocks = Database().store->blocks;
      std::uint8_t* data = blocks.Get_Block(first_block).data;
      ASSERT_NE(data, nullptr);
      std::memcpy(data, &damage.count, 2);
      if (damage.loop) std::memcpy(data + 2, &first_block, 4);
      blocks.Mark_Block_Dirty(first_block);
      blocks.Flush_Block(first_block);
      blocks.Release_Block_Buffer(first_block);
    });
    Perform_Find_Query("zebra");
    std::int32_t lines = 0;
    std::int16_t format = 0;
    char name[256] = {};
    EXPECT_EQ(Open_Document(1, 0, &lines, &format, name, buffer_), -1) << damage.what;
    EXPECT_NE(std::string(buffer_).find("Corruption detected in index"), std::string::npos) << damage.what << ": " << buffer_;
  }
}

TEST_F(BrowseTest, AChangedDocumentIsRefusedOrOpensWithoutHits) {
  Index_Long_Document();
  Perform_Find_Query("zebra");
  ASSERT_EQ(Message_Area_Text(), "");
  Write("DOCS/LONG.TXT", "line 1 zebra changed\n", 1);
  std::int32_t lines = 0;
  std::int16_t format = 0;
  char name[256] = {};
  EXPECT_EQ(Open_Document(1, 0, &lines, &format, name, buffer_), -2);
  const std::int16_t handle = Open_Document(1, 1, &lines, &format, name, buffer_);
  ASSERT_GE(handle, 2);
  EXPECT_EQ(Get_Line_With_Hit_After(handle, 0, buffer_), 0);
  EXPECT_NE(Line(handle, 1).find("line 1"), std::string::npos);
}

// The documents of a CD-optimised index are the copies made with it: a file
// whose time moved, its text the same, opens from there with its hits,
// where the plain index refuses it as changed.
TEST_F(BrowseTest, ACdOptimisedIndexOpensAFileWhoseTimeMovedWithItsHits) {
  Index_Long_Document();
  const std::filesystem::path file = root_ / "DOCS/LONG.TXT";
  std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) - std::chrono::hours(72));
  Perform_Find_Query("zebra");
  std::int32_t lines = 0;
  std::int16_t format = 0;
  char name[256] = {};
  EXPECT_EQ(Open_Document(1, 0, &lines, &format, name, buffer_), -2);
  Close_Database_Worker();
  Command("REBUILD CD");
  ASSERT_EQ(Message_Area_Text(), "");
  Open_Database_Worker("D:\\IDX", false);
  ASSERT_EQ(Message_Area_Text(), "");
  const std::int16_t handle = Open_First("zebra");
  ASSERT_GE(handle, 2);
  EXPECT_NE(Line(handle, Get_Line_With_Hit_After(handle, 0, buffer_)).find("\x06zebra"), std::string::npos);
}

// A document indexed by its drive name and moved under a root that TARQ.NET
// gives for that name is found there.
TEST_F(BrowseTest, ADocumentMovedUnderItsAlternateRootOpensFromThere) {
  Index_Long_Document();
  Close_Database_Worker();
  Write("IDX/TARQ.NET", "D:\\DOCS\tD:\\MOVED\r\n");
  std::filesystem::rename(root_ / "DOCS", root_ / "MOVED");
  Open_Database_Worker("D:\\IDX", false);
  ASSERT_EQ(Message_Area_Text(), "");
  const std::int16_t handle = Open_First("zebra");
  ASSERT_GE(handle, 2);
  EXPECT_EQ(opened_, "D:\\MOVED\\LONG.TXT");
  EXPECT_NE(Line(handle, Get_Line_With_Hit_After(handle, 0, buffer_)).find("\x06zebra"), std::string::npos);
}

TEST_F(BrowseTest, OpeningsAreAuditedWhenAskedFor) {
  Index_Long_Document();
  AuditSettings& audit = Settings().audit;
  audit.on = audit.browses = audit.errors = true;
  audit.file = "AUDIT.LOG";
  const std::int16_t handle = Open_First("zebra");
  Close_Document(handle, buffer_);
  std::filesystem::remove(root_ / "DOCS/LONG.TXT");
  Perform_Find_Query("zebra");
  std::int32_t lines = 0;
  std::int16_t format = 0;
  char name[256] = {};
  EXPECT_EQ(Open_Document(1, 0, &lines, &format, name, buffer_), -1);
  audit.on = audit.browses = audit.errors = false;
  std::ifstream in(root_ / "IDX/AUDIT.LOG", std::ios::binary);
  std::vector<std::string> log;
  for (std::string line; std::getline(in, line);)
    if (line != "\r") log.push_back(line);  // each entry is followed by an empty line
  ASSERT_EQ(log.size(), 3u) << ::testing::PrintToString(log);
  EXPECT_NE(log[0].find("BROWSE\",\"D:\\DOCS\\LONG.TXT\""), std::string::npos) << log[0];
  EXPECT_NE(log[1].find("BROWSE\",\"D:\\DOCS\\LONG.TXT\""), std::string::npos) << log[1];
  EXPECT_NE(log[2].find("ERROR\",\" Document cannot be opened"), std::string::npos) << log[2];
}

// Bytes of the document's catalogue record, then of its first stored
// checkpoint block, flipped in turn: the open answers (a handle, or an
// error) and the document reads to its end, never past a buffer.
TEST_F(BrowseTest, FlippedCatalogueAndCheckpointBytesGiveAnErrorOrADocumentNeverACrash) {
  Index_Long_Document(true);
  TDocumentRecord original{};
  Change_Record([&](TDocumentRecord& record) { original = record; });
  std::vector<std::uint8_t> checkpoints;
  Change_Record([&](TDocumentRecord&) {
    const BlockRef block = Database().store->blocks.Get_Block(original.first_checkpoint_block);
    checkpoints.assign(block.data, block.data + block.length);
  });
  ASSERT_FALSE(checkpoints.empty());
  int opened = 0, refused = 0;
  const std::size_t record_bytes = sizeof(TDocumentRecord);
  for (std::size_t at = 0; at < record_bytes + checkpoints.size(); at += 5) {
    SCOPED_TRACE(at);
    Change_Record([&](TDocumentRecord& record) {
      record = original;
      std::vector<std::uint8_t> block = checkpoints;
      if (at < record_bytes)
        reinterpret_cast<std::uint8_t*>(&record)[at] ^= 0xFF;
      else
        block[at - record_bytes] ^= 0xFF;
      BlockManager& blocks = Database().store->blocks;
      std::memcpy(blocks.Get_Block(original.first_checkpoint_block).data, block.data(), block.size());
      blocks.Mark_Block_Dirty(original.first_checkpoint_block);
      blocks.Flush_Block(original.first_checkpoint_block);
      blocks.Release_Block_Buffer(original.first_checkpoint_block);
    });
    Perform_Find_Query("zebra");
    std::int32_t lines = 0;
    std::int16_t format = 0;
    char name[256] = {};
    const std::int16_t handle = Open_Document(1, 1, &lines, &format, name, buffer_);
    if (handle < 2) {
      ++refused;
      continue;
    }
    ++opened;
    lines_ = std::min(lines, 5000);
    // Lines far apart first (seeks to the damaged checkpoints, passing the
    // lines between), then all in order.
    for (std::int32_t n = lines_; n >= 1; n -= 23) Line(handle, n);
    All_Lines(handle);
    Close_Document(handle, buffer_);
  }
  Change_Record([&](TDocumentRecord& record) { record = original; });
  EXPECT_GT(opened, 0);
  EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace brev::engine
