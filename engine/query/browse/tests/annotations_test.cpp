// Annotations of browsed documents through their exports: the .ANN bytes
// written and read back, relative graphic paths, deletion, damaged files,
// graphic companions, and the checks of what the host hands back.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "browse_test_support.h"
#include "engine/api/annotation_exports.h"
#include "engine/frame/multiplex.h"
#include "engine/frame/short_strings.h"
#include "engine/query/browse/annotations.h"
#include "engine/query/find/find.h"
#include "engine/query/indexing/index_records.h"

namespace brev::engine {
namespace {

// Drives the annotation calls on a document opened by name from an index of two small text files.
// The tests plant or edit the .ANN file beside the document, then look at the entries, the message
// left in buffer_ and the bytes on disk. Edits belong to the open handle until
// Write_Back_Annotations saves them, so a test that wants to see the file's own content closes and
// opens again. Entries count from 1, and number 0 given to Set_Annotation_Entry adds a new one.
class AnnotationTest : public testing::BrowseFixture {
 protected:
  // The base fixture goes first because it sets up the document slots Open relies on. A message
  // from CREATE or from opening the index fails the assertion, and the test body is then not run.
  void SetUp() override {
    BrowseFixture::SetUp();
    Write("DOCS/A.TXT", "alpha zebra\n\nsecond paragraph\n");
    Write("DOCS/B.TXT", "beta zebra\n");
    Command("CREATE");
    Open_Database_Worker("D:\\IDX", false);
    ASSERT_EQ(Message_Area_Text(), "");
  }

  // Opens without a find. Handles start at 2, so a lower value is a failure and the message in
  // buffer_ is printed with it.
  std::int16_t Open(const char* name = "D:\\DOCS\\A.TXT") {
    std::int32_t lines = 0;
    std::int16_t format = 0;
    char shown[256] = {};
    const std::int16_t handle = Open_Unfound_Document(name, &lines, &format, shown, buffer_);
    EXPECT_GE(handle, 2) << buffer_;
    return handle;
  }

  // Binary mode keeps the \r\n pairs for exact comparison. A missing file reads as an empty
  // string, the same as an empty one, so absence has to be tested with Exists.
  std::string Read(const std::string& relative) {
    std::ifstream in(root_ / relative, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  bool Exists(const std::string& relative) { return std::filesystem::exists(root_ / relative); }

  // The kind decides which fields are filled: a DDA item gets three 128-byte fields, a note gets
  // none because the caller sets its text and icon, and other kinds get the single 256-byte
  // argument.
  static Annotation_Item Item(std::int32_t a, std::int32_t b, Annotation_Kind kind, const std::string& argument = "") {
    Annotation_Item item{};
    item.position = {a, b, kind};
    if (kind == kAnnotationDda) {
      Set_Short_Field(item.body.dda.text, 128, "dda text");
      Set_Short_Field(item.body.dda.path, 128, argument);
      Set_Short_Field(item.body.dda.third, 128, "third line");
    } else if (kind != kAnnotationNote) {
      Set_Short_Field(item.body.argument, 256, argument);
    }
    return item;
  }

  // Starts at -1 so that a call which leaves the count untouched cannot pass for a document
  // without annotations. The same call also gives the graphic companion's name.
  std::int16_t Count(std::int16_t handle, std::string* graphic = nullptr) {
    std::int16_t count = -1;
    std::vector<char> page(kAnnotationIndexPage);
    char companion[256] = {};
    Get_Annotation_Index_Page(handle, &count, page.data(), companion, buffer_);
    if (graphic) *graphic = companion;
    return count;
  }

  // The text is taken from the second byte of what comes back. Filling the space with 'x' means
  // the end of the string must come from the call, not from memory that happened to be zero.
  std::string Text_Of(std::int16_t handle, std::int16_t n) {
    Annotation_Item item{};
    Get_Annotation_Entry(handle, n, &item, buffer_);
    std::vector<char> text(70000, 'x');
    Get_Annotation_Entry_Text(&item, text.data(), nullptr);
    return std::string(text.data() + 1);
  }
};

TEST_F(AnnotationTest, EntriesAreWrittenAsTheFileBytesAndReadBackTheSame) {
  std::int16_t handle = Open();
  EXPECT_EQ(Count(handle), 0);
  Annotation_Item note = Item(3, 7, kAnnotationNote);
  Set_Note_Text(note.body, "");
  Set_Annotation_Entry_Text(&note, "first line\r\nsecond\r\nthird", nullptr);
  Set_Short_Field(note.body.icon, 128, "PIN");
  Set_Annotation_Entry(handle, 0, &note, buffer_);
  // The path lies in the document's own folder D:\DOCS, so the file holds just PICS\MAP.BMP, in
  // capitals. Reading it back puts the folder in front again.
  Annotation_Item graphic = Item(4, 0, kAnnotationGraphic, "D:\\DOCS\\pics\\map.bmp");
  Set_Annotation_Entry(handle, 0, &graphic, buffer_);
  Annotation_Item query = Item(5, 1, kAnnotationQuery, "zebra and  lion");
  Set_Annotation_Entry(handle, 0, &query, buffer_);
  // A path outside the document's folder has no relative form here and is written whole, though
  // still in capitals.
  Annotation_Item dda = Item(6, 2, kAnnotationDda, "D:\\ELSEWHERE\\x.dat");
  Set_Annotation_Entry(handle, 0, &dda, buffer_);
  char file[256] = {};
  // -1 reports edits not yet saved, and the file name is given although A.ANN does not exist yet.
  EXPECT_EQ(Get_Annotations_Changed_Status(handle, file, buffer_), -1);
  EXPECT_EQ(std::string(file), "D:\\DOCS\\A.ANN");
  Write_Back_Annotations(handle, buffer_);
  EXPECT_STREQ(buffer_, "");
  // The 3 after NOTE counts the text lines, which tells the reader where the text ends; the icon
  // line comes after them and is not counted. An empty line closes each entry.
  EXPECT_EQ(Read("DOCS/A.ANN"),
            "TARQ Document Annotation File\r\n"
            "3 7 NOTE 3\r\nfirst line\r\nsecond\r\nthird\r\nIcon PIN\r\n\r\n"
            "4 0 GRAPHIC PICS\\MAP.BMP\r\n\r\n"
            "5 1 QUERY zebra and  lion\r\n\r\n"
            "6 2 DDA dda text\r\n    D:\\ELSEWHERE\\X.DAT\r\n    third line\r\n\r\n");
  Close_Document(handle, buffer_);

  // Opened afresh, so the entries checked from here on come from the file and not from the items
  // set above.
  handle = Open();
  ASSERT_EQ(Count(handle), 4);
  // The note was set without a line end after "third"; stored as whole lines, it comes back with
  // one.
  EXPECT_EQ(Text_Of(handle, 1), "first line\r\nsecond\r\nthird\r\n");
  Annotation_Item read{};
  Get_Annotation_Entry(handle, 1, &read, buffer_);
  EXPECT_EQ(Short_Field(read.body.icon, 128), "PIN");
  EXPECT_EQ(read.position.a, 3);
  EXPECT_EQ(read.position.b, 7);
  Get_Annotation_Entry(handle, 2, &read, buffer_);
  EXPECT_EQ(Short_Field(read.body.argument, 256), "D:\\DOCS\\PICS\\MAP.BMP");
  Get_Annotation_Entry(handle, 3, &read, buffer_);
  EXPECT_EQ(Short_Field(read.body.argument, 256), "zebra and  lion");
  Get_Annotation_Entry(handle, 4, &read, buffer_);
  EXPECT_EQ(Short_Field(read.body.dda.path, 128), "D:\\ELSEWHERE\\X.DAT");
  EXPECT_EQ(Short_Field(read.body.dda.third, 128), "third line");
  EXPECT_EQ(Get_Annotations_Changed_Status(handle, file, buffer_), 0);
}

TEST_F(AnnotationTest, CloseWithoutWritingDropsEditsAndAllDeletedRemovesTheFile) {
  Write("DOCS/A.ANN", "TARQ Document Annotation File\r\n1 2 HYPER http://x\r\n\r\n");
  std::int16_t handle = Open();
  ASSERT_EQ(Count(handle), 1);
  Annotation_Item more = Item(9, 9, kAnnotationHyper, "http://y");
  Set_Annotation_Entry(handle, 0, &more, buffer_);
  Close_Document(handle, buffer_);
  EXPECT_EQ(Read("DOCS/A.ANN"), "TARQ Document Annotation File\r\n1 2 HYPER http://x\r\n\r\n");

  handle = Open();
  ASSERT_EQ(Count(handle), 1);
  // Deleting is done by putting an item of the deleted kind over entry 1. With no entry left,
  // writing back removes the file instead of leaving a bare first line.
  Annotation_Item gone = Item(1, 2, kAnnotationDeleted);
  Set_Annotation_Entry(handle, 1, &gone, buffer_);
  Write_Back_Annotations(handle, buffer_);
  EXPECT_FALSE(Exists("DOCS/A.ANN"));
  EXPECT_EQ(Count(handle), 0);
}

TEST_F(AnnotationTest, DamagedFilesKeepWhatWasReadBeforeTheBadPoint) {
  // No final empty line: the last entry still counts.
  Write("DOCS/A.ANN", "TARQ Document Annotation File\r\n1 1 QUERY one\r\n\r\n2 2 HYPER two");
  std::int16_t handle = Open();
  EXPECT_EQ(Count(handle), 2);
  Close_Document(handle, buffer_);

  // The x stands where the second position number belongs. Reading stops there, the entry before
  // it is kept, and the message quotes the bad line.
  Write("DOCS/A.ANN", "TARQ Document Annotation File\r\n1 1 QUERY one\r\n\r\n12 x NOTE 2\r\na\r\nb\r\n\r\n");
  handle = Open();
  EXPECT_EQ(Count(handle), 1);
  EXPECT_NE(std::string(buffer_).find("Invalid entry in D:\\DOCS\\A.ANN: 12 x NOTE 2"), std::string::npos) << buffer_;
  Close_Document(handle, buffer_);

  // Without the expected first line nothing is read, and saving is refused too, so a file that
  // belongs to something else keeps its bytes.
  Write("DOCS/A.ANN", "Some other file\r\n1 1 QUERY one\r\n\r\n");
  handle = Open();
  EXPECT_EQ(Count(handle), 0);
  Annotation_Item added = Item(1, 1, kAnnotationQuery, "new");
  Set_Annotation_Entry(handle, 0, &added, buffer_);
  Write_Back_Annotations(handle, buffer_);
  EXPECT_NE(std::string(buffer_).find("Cannot save to file D:\\DOCS\\A.ANN"), std::string::npos) << buffer_;
  EXPECT_EQ(Read("DOCS/A.ANN"), "Some other file\r\n1 1 QUERY one\r\n\r\n");
}

TEST_F(AnnotationTest, TheFirstCompanionInTableOrderWinsAndExtraTypesStopAtThirtyTwo) {
  // Both files could be the companion. TIF is chosen although PNG was written first and sorts
  // first by name, so the order of the type table decides.
  Write("DOCS/A.PNG", "png");
  Write("DOCS/A.TIF", "tif");
  std::string graphic;
  std::int16_t handle = Open();
  Count(handle, &graphic);
  EXPECT_EQ(graphic, "D:\\DOCS\\A.TIF");
  Close_Document(handle, buffer_);

  Reset_External_Graphic_Types();
  // Sixteen built-in types and X10 to X25 make 32, so ZZZZ finds the table full and is dropped.
  // X10 lands at index 16, right after the built-in ones.
  for (int k = 0; k < 16; ++k) Add_External_Graphic_Type("X" + std::to_string(10 + k));
  Add_External_Graphic_Type("ZZZZ");
  EXPECT_EQ(Graphic_Types().size(), 32u);
  EXPECT_EQ(Graphic_Types()[16], "X10");
  Reset_External_Graphic_Types();
  EXPECT_EQ(Graphic_Types().size(), 16u);
}

TEST_F(AnnotationTest, NumbersHandedBackAreCheckedAndLongNotesAreCut) {
  const std::int16_t handle = Open();
  Annotation_Item item{};
  // The document has no annotations yet, so entry 1 is already out of range; below, number 2 is
  // refused for the same reason, where 0 would have added.
  Get_Annotation_Entry(handle, 1, &item, buffer_);
  EXPECT_NE(std::string(buffer_).find("Invalid annotation index 1"), std::string::npos) << buffer_;
  Annotation_Item query = Item(1, 1, kAnnotationQuery, "q");
  Set_Annotation_Entry(handle, 2, &query, buffer_);
  EXPECT_NE(std::string(buffer_).find("Invalid annotation index 2"), std::string::npos) << buffer_;

  Annotation_Item forged = Item(1, 1, kAnnotationNote);
  // The item claims its text is in note page 40, a number the engine did not hand out. It must be
  // refused before it is stored, so the count stays 0.
  forged.body.note = {10, 1, {40}};
  Set_Annotation_Entry(handle, 0, &forged, buffer_);
  EXPECT_NE(std::string(buffer_).find("Invalid note page 40"), std::string::npos) << buffer_;
  EXPECT_EQ(Count(handle), 0);

  Annotation_Item note = Item(1, 1, kAnnotationNote);
  // 500 characters too many: the text is cut to kMaxNoteLength, which takes up all kNotePages
  // pages, and no error is reported.
  const std::string long_text(kMaxNoteLength + 500, 'n');
  Set_Annotation_Entry_Text(&note, long_text.c_str(), nullptr);
  EXPECT_EQ(note.body.note.length, kMaxNoteLength);
  EXPECT_EQ(note.body.note.page_count, kNotePages);
  Set_Annotation_Entry(handle, 0, &note, buffer_);
  EXPECT_STREQ(buffer_, "");
  EXPECT_EQ(Text_Of(handle, 1), std::string(kMaxNoteLength, 'n'));
}

TEST_F(AnnotationTest, CodeOneHundredThreeLoadsAFoundDocumentsAnnotations) {
  Write("DOCS/B.ANN", "TARQ Document Annotation File\r\n1 1 QUERY one\r\n\r\n");
  // "beta" is in B.TXT alone, so found document 1 is B.TXT and number 5 further down is out of
  // range.
  Perform_Find_Query("beta");
  ASSERT_EQ(Message_Area_Text(), "");
  char file[256] = {};
  intptr_t n = 1, buffer = reinterpret_cast<intptr_t>(file);
  // Here n is a number in the found list, not a handle, and no document is opened first. The call
  // loads the annotations as the current ones, unchanged, and writes their file name through the
  // pointer passed as an integer.
  Tarq_Multiplex(103, &n, &buffer, buffer_);
  EXPECT_STREQ(buffer_, "");
  EXPECT_EQ(std::string(file), "D:\\DOCS\\B.ANN");
  EXPECT_EQ(Current_Annotations().positions.size(), 1u);
  EXPECT_FALSE(Current_Annotations().changed);
  n = 5;
  Tarq_Multiplex(103, &n, &buffer, buffer_);
  EXPECT_NE(std::string(buffer_).find("Invalid document number 5"), std::string::npos) << buffer_;
}

}  // namespace
}  // namespace brev::engine
