// The engine's host records as the index command shows them: each record
// read from its block within its own width, and lines and progress written
// as a terminal and a log each want them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "indexcommand/command_output.h"
#include "indexcommand/host_records.h"

namespace brev::indexcommand {
namespace {

using Kind = HostRecord::Kind;
// Blocks have this length whatever their record needs, so the end of a block says nothing about
// where a text ends.
constexpr std::size_t kBlockSize = 256;

// A block as the engine leaves it: `stale` fills what the record does not cover.
std::string Block(char kind, std::string_view payload, char stale = 'x') {
  // With the default fill, a decoder that reads past a record's width picks up a visible x, and
  // the text comparison fails.
  std::string block(kBlockSize, stale);
  block[0] = kind;
  // The replaced count equals the payload's length, so the block stays 256 bytes long; this holds
  // for payloads of up to 255 bytes.
  block.replace(1, payload.size(), payload);
  return block;
}

// Lays the three numbers at payload bytes 0, 4 and 8 in the machine's byte order, and the elapsed
// text with its NUL from byte 12. For "00:01:05" that is bytes 12 to 20; blanks fill the rest of
// the 56.
std::string Progress(char kind, int32_t a, int32_t b, int32_t c, const std::string& elapsed) {
  std::string payload(56, ' ');
  std::memcpy(payload.data(), &a, 4);
  std::memcpy(payload.data() + 4, &b, 4);
  std::memcpy(payload.data() + 8, &c, 4);
  payload.replace(12, elapsed.size() + 1, elapsed + '\0');
  return Block(kind, payload);
}

// The counter's number takes two bytes and its value starts at byte 4, with bytes 2 and 3 left
// zero. The number selects what is counted: in the log test below, 2 comes out as files examined
// and 4 as new files.
std::string Counter(int16_t number, int32_t value) {
  std::string payload(8, '\0');
  std::memcpy(payload.data(), &number, 2);
  std::memcpy(payload.data() + 4, &value, 4);
  return Block('B', payload);
}

TEST(HostRecords, EachKindIsReadWithinItsOwnWidth) {
  struct Case {
    const char* what;
    std::string block;
    Kind kind;
    std::string text;
  };
  // The heading's payload is 1 + 21 + 105 = 127 bytes, with the fill letters right behind it; its
  // leading \x01 must come back as one blank and the trailing blanks must go. A B block whose
  // counter number is 0 is no scan counter, and an empty string must decode although it lacks even
  // the kind byte.
  const Case cases[] = {
      {"a message line up to its NUL", Block('M', std::string("Indexes are up to date\0   ", 26)),
       Kind::kMessageLine, "Indexes are up to date"},
      {"a heading placed from the first column, cut at the line's width",
       Block('S', "\x01PREVIEW of Processing" + std::string(105, ' ')), Kind::kStatusLine,
       " PREVIEW of Processing"},
      {"a report line", Block('R', std::string("Documents: \t12\0", 15)), Kind::kReportLine, "Documents: \t12"},
      {"a busy beat, which carries no counter", Block('B', std::string(8, '\0')), Kind::kOther, ""},
      {"a run mark", Block('E', std::string(4, '\0')), Kind::kOther, ""},
      {"an empty block", std::string(), Kind::kOther, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const HostRecord record = DecodeHostRecord(c.block);
    EXPECT_EQ(record.kind, c.kind);
    EXPECT_EQ(record.text, c.text);
  }

  const HostRecord counter = DecodeHostRecord(Counter(4, 17));
  EXPECT_EQ(counter.kind, Kind::kScanCounter);
  EXPECT_EQ(counter.counter, 4);
  EXPECT_EQ(counter.values[0], 17);
  const HostRecord indexing = DecodeHostRecord(Progress('F', 3, 1200, 9, "00:01:05"));
  EXPECT_EQ(indexing.kind, Kind::kDocumentProgress);
  EXPECT_EQ(indexing.values, (std::array<int32_t, 3>{3, 1200, 9}));
  EXPECT_EQ(indexing.elapsed, "00:01:05");
  // A D record carries a single number, so its elapsed text starts at payload byte 4 and not at 12
  // as in the F record above.
  std::string removed(4, '\0');
  const int32_t references = 842;
  std::memcpy(removed.data(), &references, 4);
  const HostRecord removal = DecodeHostRecord(Block('D', removed + std::string("00:00:07\0", 9)));
  EXPECT_EQ(removal.kind, Kind::kRemovalProgress);
  EXPECT_EQ(removal.values[0], 842);
  EXPECT_EQ(removal.elapsed, "00:00:07");
}

class Output : public ::testing::Test {
 protected:
  // The clock is a lambda that reads now_ at each call, so Advance also moves time for an output
  // that already exists. It captures the fixture, which must therefore outlive the output.
  CommandOutput Make(bool terminal) {
    return CommandOutput(lines_, progress_, terminal, [this] { return now_; });
  }
  void Advance(std::chrono::seconds seconds) { now_ += seconds; }

  std::ostringstream lines_, progress_;
  // Starting an hour past the epoch keeps now_ different from a default-constructed time_point.
  std::chrono::steady_clock::time_point now_ = std::chrono::steady_clock::time_point() + std::chrono::hours(1);
};

TEST_F(Output, ALogGetsTheLinesAndTheLastStateOfEachStageNotEveryRecord) {
  CommandOutput output = Make(false);
  // This first record gets its own progress line, the one with 1 file, without any time having
  // passed.
  output.Take(DecodeHostRecord(Counter(2, 1)));
  // The clock stands still here, so these 49 records add no lines of their own. Only the last
  // count, 50, is shown, joined with the 3 new files of the next record in one line.
  for (int files = 2; files <= 50; ++files) output.Take(DecodeHostRecord(Counter(2, files)));
  output.Take(DecodeHostRecord(Counter(4, 3)));
  output.Take(DecodeHostRecord(Block('M', std::string("Z:\\DOCS\\\t 50 files.\0", 21))));
  // No line shows this state: the clock has not moved yet, and the next record of the same stage
  // replaces it.
  output.Take(DecodeHostRecord(Progress('F', 0, 0, 3, "00:00:05")));
  // Moves the clock by exactly the interval, which must already be enough for the next record to
  // be written.
  Advance(CommandOutput::kLogInterval);
  output.Take(DecodeHostRecord(Progress('F', 1, 40, 2, "00:00:10")));
  // Comes at the same instant as the record before, yet must not be lost: it is the stage's last
  // state.
  output.Take(DecodeHostRecord(Progress('F', 3, 120, 0, "00:00:11")));
  output.Take(DecodeHostRecord(Block('M', std::string("Deindexing complete.\0", 21))));
  output.Finish();

  EXPECT_EQ(lines_.str(), "Z:\\DOCS\\\t 50 files.\nDeindexing complete.\n");
  EXPECT_EQ(progress_.str(),
            "Scanning: 0 folders, 1 files examined, 0 new, 0 changed\n"
            "Scanning: 0 folders, 50 files examined, 3 new, 0 changed\n"
            "Indexing: 1 documents indexed, 40 words, 2 documents to go (00:00:10)\n"
            "Indexing: 3 documents indexed, 120 words, 0 documents to go (00:00:11)\n");
}

TEST_F(Output, ATerminalKeepsOneProgressLineBelowTheLines) {
  CommandOutput output = Make(true);
  output.Take(DecodeHostRecord(Progress('H', 40, 4, 10, "00:00:02")));
  output.Take(DecodeHostRecord(Block('M', std::string("Index Initialized.\0", 19))));
  output.Take(DecodeHostRecord(Progress('H', 100, 10, 10, "00:00:03")));
  output.Finish();

  EXPECT_EQ(lines_.str(), "Index Initialized.\n");
  // Progress is drawn without a newline. Before a message line goes out, \r and ESC[K return to
  // the first column and erase the progress, which is then drawn again below the message; a newer
  // state replaces it the same way. The newline at the very end leaves the cursor on a fresh line.
  EXPECT_EQ(progress_.str(),
            "Merging into the index: 40% (00:00:02)"
            "\r\x1b[K"
            "Merging into the index: 40% (00:00:02)"
            "\r\x1b[K"
            "Merging into the index: 100% (00:00:03)\n");
}

// The scan counts every folder it walks, the drive and each folder on the
// way to those the rules name included: an empty folder shows only where
// the walk went no deeper.
TEST_F(Output, AnEmptyFolderShowsOnlyWhereTheWalkWentNoDeeper) {
  // Whether an empty folder shows depends on the line that follows it. "Z:\HOME\" is dropped
  // because "Z:\HOME\IMAGES\" lies below it, while "Z:\DOC\" stays before "Z:\DOCSIDE\": with its
  // closing backslash it is no prefix of that name. Sources without a closing backslash are shown
  // as they come.
  const struct {
    const char* what;
    std::vector<std::string> sent;
    std::string shown;
  } walks[] = {
      {"the folders above the image folder",
       {"Z:\\\t No files.", "Z:\\HOME\\\t No files.", "Z:\\HOME\\IMAGES\\\t No files.",
        "Z:\\HOME\\IMAGES\\00000001\\\t 3 files.", "Z:\\HOME\\IMAGES\\00000002\\\t 1 files.", "Indexing Complete."},
       "Z:\\HOME\\IMAGES\\00000001\\\t 3 files.\nZ:\\HOME\\IMAGES\\00000002\\\t 1 files.\nIndexing Complete.\n"},
      {"an empty folder beside a full one, and one last",
       {"Z:\\IMAGES\\\t No files.", "Z:\\IMAGES\\00000001\\\t No files.", "Z:\\IMAGES\\00000002\\\t 2 files.",
        "Z:\\IMAGES\\00000003\\\t No files."},
       "Z:\\IMAGES\\00000001\\\t No files.\nZ:\\IMAGES\\00000002\\\t 2 files.\nZ:\\IMAGES\\00000003\\\t No files.\n"},
      {"an empty folder before another line, and one whose name begins like it",
       {"Z:\\DOCS\\\t No files.", "Reading TARQ.CFG", "Z:\\DOC\\\t No files.", "Z:\\DOCSIDE\\\t No files."},
       "Z:\\DOCS\\\t No files.\nReading TARQ.CFG\nZ:\\DOC\\\t No files.\nZ:\\DOCSIDE\\\t No files.\n"},
      {"sources that are no folders", {"SQL DRAFTS\t No files.", "External\t No files."},
       "SQL DRAFTS\t No files.\nExternal\t No files.\n"},
  };
  for (const auto& walk : walks) {
    SCOPED_TRACE(walk.what);
    // The stream belongs to the fixture and would otherwise still hold the lines of the walk
    // before.
    lines_.str("");
    CommandOutput output = Make(false);
    for (const std::string& line : walk.sent) output.Take(DecodeHostRecord(Block('M', line + '\0')));
    // A walk may end on an empty folder, such as 00000003, which no later line can settle; it has
    // to be out once Finish returns.
    output.Finish();
    EXPECT_EQ(lines_.str(), walk.shown);
  }
}

// Control characters of a line (a document's name holds any byte) are shown
// as \xHH: C0 but the tab that parts the engine's columns, DEL and C1; the
// rest of the text, UTF-8 beyond ASCII included, stays as it is.
TEST(ShownSafely, EscapesEveryControlCharacterAndNothingElse) {
  // Escapes go by character, not by byte: C2 9B is the single character U+009B and becomes one
  // \x9B, while C2 A0, just past the C1 range, stays. The "31m" is a separate literal because the
  // hex escape would otherwise swallow its digits, and the NUL case needs an explicit length to
  // reach past the NUL.
  const struct {
    std::string text, shown;
  } cases[] = {
      {"ASCII\tZ:\\DOCS\\PIER.TXT\tReading", "ASCII\tZ:\\DOCS\\PIER.TXT\tReading"},
      {"A\nB\rC", "A\\x0AB\\x0DC"},
      {"\x1b]0;title\x07", "\\x1B]0;title\\x07"},
      {"del\x7f", "del\\x7F"},
      {"csi\xc2\x9b" "31m", "csi\\x9B31m"},
      {"caf\xc3\xa9 \xe2\x82\xac \xc2\xa0", "caf\xc3\xa9 \xe2\x82\xac \xc2\xa0"},
      {std::string("nul\0end", 7), "nul\\x00end"},
  };
  for (const auto& c : cases) EXPECT_EQ(ShownSafely(c.text), c.shown) << c.text;
}

TEST_F(Output, ALineNamingADocumentCannotForgeALine) {
  CommandOutput output = Make(false);
  output.Take(DecodeHostRecord(Block('M', std::string("Passed over A\nIndexing Complete.\x1b[2J\0", 39))));
  // Checked without Finish, so Take must write an ordinary message at once. The only real newline
  // is the one that ends the line.
  EXPECT_EQ(lines_.str(), "Passed over A\\x0AIndexing Complete.\\x1B[2J\n");
}

}  // namespace
}  // namespace brev::indexcommand
