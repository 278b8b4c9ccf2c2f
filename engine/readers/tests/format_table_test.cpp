// The format table as the engine sees it once started: which ordinals have a
// reader, which share one, the short names and the viewer's default set.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

#include "engine/readers/frame/document_open.h"
#include "engine/readers/frame/format_tables.h"

namespace brev::engine {
namespace {

// Goes through every value an ordinal byte can take. Of the 68 ordinals below 68, 14 are listed as
// unread, so 54 must have a reader; from 68 on none may. A format that gains or loses its reader
// needs a change to this list.
TEST(FormatTableTest, ReadersAreRegisteredForExactlyTheReadFormats) {
  const std::set<int> unread = {0, 1, 17, 21, 28, 31, 33, 35, 36, 48, 57, 58, 59, 67};
  for (int ordinal = 0; ordinal < 256; ++ordinal) {
    const ReaderFormat* entry = Find_Reader_Format(static_cast<std::uint8_t>(ordinal));
    const bool read = ordinal < 68 && unread.count(ordinal) == 0;
    EXPECT_EQ(entry != nullptr, read) << ordinal;
    if (entry != nullptr) {
      EXPECT_TRUE(entry->reader != nullptr) << ordinal;
    }
  }
}

TEST(FormatTableTest, FormatsSharingAReaderShareItsSteps) {
  const struct {
    int first, second;
  } pairs[] = {{25, 42}, {5, 46}, {15, 26}, {64, 65}};
  for (const auto& pair : pairs) {
    const ReaderFormat* first = Find_Reader_Format(static_cast<std::uint8_t>(pair.first));
    const ReaderFormat* second = Find_Reader_Format(static_cast<std::uint8_t>(pair.second));
    // Stops the test before a missing entry is dereferenced below.
    ASSERT_TRUE(first != nullptr && second != nullptr) << pair.first;
    EXPECT_EQ(first->reader, second->reader) << pair.first;
    EXPECT_EQ(first->streams, second->streams) << pair.first;
    // The check steps are compared only by whether each is set.
    EXPECT_EQ(static_cast<bool>(first->check), static_cast<bool>(second->check)) << pair.first;
  }
  // The raw HTML reader serves the Flash format too, through its converter.
  const ReaderFormat* flash = Find_Reader_Format(66);
  ASSERT_NE(flash, nullptr);
  EXPECT_EQ(flash->reader, Find_Reader_Format(50)->reader);
  EXPECT_TRUE(flash->open);
  // These two are compared by their streams alone; nothing is said here about their readers.
  EXPECT_EQ(Find_Reader_Format(52)->streams, Find_Reader_Format(32)->streams);
  EXPECT_TRUE(Find_Reader_Format(32)->compound_without_stream_as_file);
}

// Ordinals 48 and 57 have names although no reader is registered for them, so a name does not show
// that a format can be read.
TEST(FormatTableTest, ShortNamesByOrdinal) {
  const struct {
    int ordinal;
    const char* name;
  } cases[] = {{0, "Unknown"},       {1, "ByPass"},      {2, "ASCII"},        {22, "Open Access"},
               {23, "dBASE/Fox"},    {24, "Q&A Write"},  {32, "SpreadSheet"}, {48, "MS Works 3"},
               {57, "WordPro"},      {63, "Lotus Notes"}, {67, "Cannot Open"}, {68, ""}, {255, ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(Format_Short_Name(static_cast<std::uint8_t>(c.ordinal)), c.name) << c.ordinal;
    std::string padded = c.name;
    // The full name is filled with blanks to 11 characters, so "dBASE/Fox" gets two and "Open
    // Access" none. Ordinals from 68 on give an empty name without padding.
    if (c.ordinal < 68) padded.resize(11, ' ');
    EXPECT_EQ(Format_Name(static_cast<std::uint8_t>(c.ordinal)), padded) << c.ordinal;
  }
}

// The viewer's set does not depend on the readers: 57 is rendered although the first test lists it
// as unread. Every other byte value must be refused.
TEST(FormatTableTest, ViewerRendersItsDefaultFormats) {
  const std::set<int> rendered = {2, 6, 20, 25, 30, 42, 49, 52, 57};
  for (int ordinal = 0; ordinal < 256; ++ordinal)
    EXPECT_EQ(Is_Viewer_Format(static_cast<std::uint8_t>(ordinal)), rendered.count(ordinal) == 1) << ordinal;
}

}  // namespace
}  // namespace brev::engine
