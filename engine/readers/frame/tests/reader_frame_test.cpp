/*
 * Exercises the reader frame from the byte source up to switching documents. A raw reader
 * registered as format 70 passes bytes through unchanged, so the byte source tests see the effect
 * of buffering, markup, spacing and conversion alone. The memory image is tested without a file,
 * and the slot tests work on the shared Reader(), whose content changes with the current slot.
 * Opening a document already reads its first character, which the expected texts and read counts
 * rely on.
 */
#include <gtest/gtest.h>

#include "engine/readers/frame/document_slots.h"
#include "engine/readers/frame/reader_state.h"
#include "engine/readers/frame/text_readers.h"
#include "reader_test_support.h"

namespace brev::engine {
namespace {

using testing::ReaderFixture;

// A reader that hands out the bytes of the source unchanged.
void Raw_Byte_Reader(ReaderState& r) { Read_Reader_Byte(r); }

class ByteSourceTest : public ReaderFixture {
 protected:
  void SetUp() override {
    ReaderFixture::SetUp();
    // Format 70 has to be registered before a test opens a document with it.
    Register_Reader_Format(70, Reader_Format_Of(Raw_Byte_Reader));
  }
};

TEST_F(ByteSourceTest, FilesDeliverEveryByteThenTheEndForever) {
  // Sizes 1024 and 2048 end on a full buffer, where the end shows after one more, empty fill; 1500
  // ends in a short block of 476, and 0 has no data at all.
  for (const std::size_t size : {std::size_t{0}, std::size_t{1024}, std::size_t{2048}, std::size_t{1500}}) {
    ASSERT_EQ(Open(std::string(size, 'x'), 70), 0);
    EXPECT_EQ(Characters().size(), size) << size;
    for (int i = 0; i < 3; ++i) {
      Read_Reader_Character(reader_);
      EXPECT_EQ(reader_.current, rc::kEnd);
    }
    Close_Document_Reader(reader_);
  }
}

TEST_F(ByteSourceTest, RawMarkupTags) {
  const struct {
    const char* input;
    const char* output;
  } cases[] = {
      {"a<<b", "a<b"},        {"x<R>y", "x\ry"},       {"x<T>y", "x\ty"},  {"<65>", "A"},
      {"<7>x", " x"},         {"<200>x", "x"},         {"<B>x", "x"},      {"x<unclosed", "x"},
      {"x>y", "xy"},          {"<9><13>", "\t\r"},
  };
  // Flag 0x01 puts the document in raw markup mode; without it the brackets would come through as
  // text.
  for (const auto& c : cases) EXPECT_EQ(Read(c.input, 70, 0x01), c.output) << c.input;
}

TEST_F(ByteSourceTest, HardAndDoubleSpacing) {
  // Flag 0x08 keeps the second mark of a run as a paragraph, flag 0x10 the third; marks before
  // that become line ends, and any text between starts the count anew.
  EXPECT_EQ(Read("x\x0Ey\x0E\x0Ez", 70, 0x08), "x\ry\r\x0Ez");
  EXPECT_EQ(Read("x\x0E\x0E\x0Ey", 70, 0x10), "x\r\r\x0Ey");
  EXPECT_EQ(Read("x\x0Ey", 70, 0x18), "x\ry");  // double wins
}

TEST_F(ByteSourceTest, OemTextIsConvertedOnlyForPlainFormats) {
  Register_Reader_Format(2, Reader_Format_Of(Raw_Byte_Reader));
  EXPECT_EQ(Read("\xC4", 2, 0x80), "-");
  EXPECT_EQ(Read("\xC4", 70, 0x80), "\xC4");
  EXPECT_EQ(Read("\xC4", 2, 0), "\xC4");
  // The format table outlives the test, so the text reader goes back under its ordinal for the
  // tests that follow.
  Register_Reader_Format(format::kAscii, Ascii_Reader_Format());
}

TEST_F(ByteSourceTest, SeekRefillsFromTheOffset) {
  ASSERT_EQ(Open("0123456789", 70), 0);
  Seek_Document_Reader(reader_, 7, 0, 0);
  // The seek moves the source but leaves the character read by the open in place, so one read is
  // needed before '7' is current.
  Read_Reader_Character(reader_);
  EXPECT_EQ(Characters(), "789");
}

TEST_F(ByteSourceTest, UnregisteredOrdinalsAndMissingFilesAreRefused) {
  EXPECT_EQ(Open("text", 69), open_result::kWrongType);
  EXPECT_EQ(Open("text", 1), open_result::kWrongType);
  reader_ = ReaderState();
  reader_.format = 70;
  EXPECT_EQ(Open_Document_Reader(reader_, "MISSING.TXT"), open_result::kCannotOpen);
}

TEST(MemoryImageTest, GrowthAndReading) {
  MemoryImage image;
  Init_Memory_Image(image);
  Append_Memory_Image_String(image, std::string(5000, 'a'));
  EXPECT_EQ(image.capacity, 5000);
  // The returned value is the index the byte was stored at, here the old length.
  EXPECT_EQ(Append_Memory_Image_Byte(image, 'b'), 5000);
  EXPECT_EQ(image.capacity, 9096);
  EXPECT_EQ(Memory_Image_Text(image), "");  // not active yet
  Activate_Memory_Image(image);
  EXPECT_EQ(Memory_Image_Text(image).size(), 255u);
  // Restarting empties the image and keeps it active, so the two bytes appended next are all that
  // is read; the remaining three reads repeat the end.
  Restart_Memory_Image(image);
  Append_Memory_Image_PChar(image, "hi");
  ReaderState r;
  r.image = image;
  std::string out;
  for (int i = 0; i < 5; ++i) {
    Read_Memory_Image_Character(r);
    out.push_back(static_cast<char>(r.current));
  }
  EXPECT_EQ(out, "hi\x1A\x1A\x1A");
}

class SlotTest : public ReaderFixture {};

TEST_F(SlotTest, TwentyThreeDocumentsThenTheTableIsFull) {
  Init_Document_Slots();
  EXPECT_EQ(Take_Document_Slot(1), 24);
  EXPECT_EQ(Take_Document_Slot(2), 23);
  EXPECT_EQ(Take_Document_Slot(3), 22);
  Release_Document_Slot(23);
  EXPECT_EQ(Take_Document_Slot(4), 23);
  // Slots are handed out from 24 downwards and 23 was taken again after its release, so these
  // twenty calls use up 21 to 2. Slot 1 is never given out, and the next request gets 0.
  for (int i = 0; i < 20; ++i) EXPECT_GT(Take_Document_Slot(10 + i), 1);
  EXPECT_EQ(Take_Document_Slot(99), 0);
  EXPECT_NE(Message_Area_Text().find("Maximum documents already browsed"), std::string::npos);
  for (int i = 2; i <= kDocumentSlots; ++i) Release_Document_Slot(i);
  Free_Base_Document_Context();
}

TEST_F(SlotTest, SwitchingBackContinuesWhereTheDocumentStopped) {
  // The 1,503 bytes exceed one buffer, so the document is left in its second block and the buffer
  // has to survive the switch.
  Write("A.TXT", std::string(1500, 'a') + "END");
  Write("B.TXT", "bbbb");
  Init_Document_Slots();
  const int a = Take_Document_Slot(1);
  Reader().format = 2;
  ASSERT_EQ(Open_Document_Reader(Reader(), "A.TXT"), 0);
  // The open read the first 'a'; 1,499 more reads make the 1,500th current, which is why the rest
  // begins with one 'a'.
  for (int i = 0; i < 1499; ++i) Read_Reader_Character(Reader());
  const int b = Take_Document_Slot(2);
  Reader().format = 2;
  ASSERT_EQ(Open_Document_Reader(Reader(), "B.TXT"), 0);
  EXPECT_EQ(Reader().current, 'b');
  Switch_Document_Slot(a);
  std::string rest;
  while (Reader().current != rc::kEnd) {
    rest.push_back(static_cast<char>(Reader().current));
    Read_Reader_Character(Reader());
  }
  EXPECT_EQ(rest, "aEND");
  // Closing acts on the current document, so each slot is switched to before its reader is closed.
  Close_Document_Reader(Reader());
  Switch_Document_Slot(b);
  Close_Document_Reader(Reader());
  Release_Document_Slot(a);
  Release_Document_Slot(b);
  Free_Base_Document_Context();
}

}  // namespace
}  // namespace brev::engine
