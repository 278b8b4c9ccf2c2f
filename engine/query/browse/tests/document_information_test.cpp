// The document information exports and the multiplex codes on found and open
// documents, over an index built by CREATE.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "browse_test_support.h"
#include "engine/api/document_info_exports.h"
#include "engine/frame/multiplex.h"
#include "engine/query/browse/document_information.h"
#include "engine/query/browse/found_document_list.h"
#include "engine/query/find/find.h"

namespace brev::engine {
namespace {

// Kind picks which text comes back: ordinal 2 gives "ASCII Text" for kind 1 and "ASCII" for kind
// 2. Ordinals 25 and 42 share both of their texts, and kind 0 of 42 gives the same keyword as kind
// 2.
TEST(FormatAttributeTest, DisplayNamesKeywordsAndTheSpecialOrdinals) {
  struct Case {
    std::int16_t ordinal, kind;
    const char* text;
  };
  const Case cases[] = {
      {42, 1, "Microsoft Word"}, {42, 2, "WINWORD"}, {25, 1, "Microsoft Word"}, {25, 2, "WINWORD"},
      {2, 1, "ASCII Text"},      {2, 2, "ASCII"},    {2, 3, ""},               {45, 1, "SQL Data Source"},
      {45, 2, "SQL Data"},       {63, 5, "Lotus Notes"}, {17, 1, "?Format?"}, {38, 1, "External OEM DLL"},
      {70, 1, ""},               {-1, 1, ""},       {41, 0, "WYSIWYG"},       {44, 1, "TARQ Annotation"},
      {53, 2, "E-mail"},         {61, 3, "ACT"},     {42, 0, "WINWORD"},
  };
  char text[256];
  char buffer[256] = {};
  for (const Case& c : cases) {
    // Refilled on each pass, so a case that expects "" passes only if the call really clears the
    // text.
    std::strcpy(text, "stale");
    Get_Format_Attribute(c.ordinal, c.kind, text, buffer);
    EXPECT_STREQ(text, c.text) << c.ordinal << "/" << c.kind;
  }
  // The name comes back padded with blanks to 11 characters: 7 letters and 4 spaces. Ordinal 68
  // gives an empty string, not a padded one.
  FormatOrdinalToName(25, text, buffer);
  EXPECT_STREQ(text, "WinWord    ");
  FormatOrdinalToName(68, text, buffer);
  EXPECT_STREQ(text, "");
}

// In the result % stands for Alt, ^ for Ctrl and + for Shift, put before the key they modify. A
// literal +, ~ or parenthesis must therefore be wrapped in braces, or it would act as a modifier,
// Enter or a group.
TEST(KeystrokeTest, KeyNamesBecomeKeystrokesAfterTheTemplatesAreExpanded) {
  // A name no key stands for is an environment variable.
  ASSERT_EQ(setenv("REPORT_TITLE", "report", 1), 0);
  struct Case {
    const char* text;
    const char* keys;
  };
  // {CTRL-SHIFT-A} gives ^+a, with the letter in lower case. {+} is already escaped and is not
  // wrapped again, and a repeated modifier is kept twice, as in %%x.
  const Case cases[] = {
      {"{ALT-F4}", "%{F4}"},       {"{CTRL-SHIFT-A}", "^+a"}, {"{PAGEDOWN}", "{PGDN}"}, {"{pageup}", "{PGUP}"},
      {"{BKSPACE}", "{BS}"},       {"a+b", "a{+}b"},          {"{+}", "{+}"},           {"(x)~", "{(}x{)}{~}"},
      {"  open {REPORT_TITLE}{ENTER} ", "open report{ENTER}"}, {"{ALT-ALT-x}", "%%x"},
  };
  char text[256];
  char buffer[256] = {};
  for (const Case& c : cases) {
    // The translation works in place, so the constant case text is copied to a writable array
    // first.
    std::strcpy(text, c.text);
    Translate_Keynames(text, buffer);
    EXPECT_STREQ(text, c.keys) << c.text;
  }
  // The lower-case name still finds REPORT_TITLE, and the outer blanks are trimmed. The + stays
  // bare here, where Translate_Keynames would give {+}.
  std::strcpy(text, "  viewer {report_title}+1  ");
  Translate_Filenames(text, buffer);
  EXPECT_STREQ(text, "viewer report+1") << "file names keep their specials";
  // Removing the variable sets up the next case and keeps it from leaking into later tests.
  ASSERT_EQ(unsetenv("REPORT_TITLE"), 0);
  std::strcpy(text, " {REPORT_TITLE} ");
  Translate_Filenames(text, buffer);
  EXPECT_STREQ(text, "{REPORT_TITLE}") << "a name that nothing stands for stays";
}

class DocumentInformationTest : public testing::BrowseFixture {
 protected:
  // Only ZOO.TXT contains "zebra", in two separate paragraphs, so a search finds one document with
  // two hits. By default the index is opened without update rights, which the refused writes and
  // renames rely on.
  void Index(bool for_update = false) {
    Write("DOCS/ZOO.TXT", "a zebra here\n\nnothing\n\nand a zebra\n");
    Write("DOCS/PARK.TXT", "no animals\n");
    Command("CREATE");
    ASSERT_EQ(Message_Area_Text(), "");
    Open_Database_Worker("D:\\IDX", for_update);
    ASSERT_EQ(Message_Area_Text(), "");
  }

  // Both cells go in and out: the first is returned, the second is copied back through p2. Without
  // p2 the second goes in as 0 and its result is dropped.
  intptr_t Code(int code, intptr_t p1, intptr_t* p2 = nullptr) {
    intptr_t cell = p1, second = p2 ? *p2 : 0;
    Tarq_Multiplex(static_cast<std::int16_t>(code), &cell, &second, buffer_);
    if (p2) *p2 = second;
    return cell;
  }
  // For codes that answer in the second cell, which starts at 0.
  intptr_t Second(int code, intptr_t p1) {
    intptr_t p2 = 0;
    Code(code, p1, &p2);
    return p2;
  }
};

TEST_F(DocumentInformationTest, FoundDocumentCodesReadTheEntryAndItsRecord) {
  Index();
  Perform_Find_Query("zebra");
  ASSERT_EQ(Found_Document_Count(), 1);
  // The entry describes a place in the found list; its document_number leads to the catalogue
  // record that the codes are compared with.
  const Found_Document_Entry entry = Get_Found_Document_Entry(1, true);
  TDocumentRecord record{};
  Read_Document_Record(record, entry.document_number);
  // Copies: the checks take references, which packed fields cannot give.
  const auto file_time = record.file_time, length = record.length;
  const auto document_date = record.document_date, indexed_on = record.indexed_on;
  const auto first_reference = entry.first_reference, last_reference = entry.last_reference;
  EXPECT_EQ(Second(5, 1), file_time);
  EXPECT_EQ(Second(32, 1), file_time);
  EXPECT_EQ(Second(33, 1), length);
  EXPECT_EQ(Second(101, 1), 2);
  EXPECT_EQ(Second(122, 1), document_date);
  EXPECT_EQ(Second(123, 1), indexed_on);
  // If the two were equal, code 123 could return the file time and still pass.
  EXPECT_NE(indexed_on, file_time) << "two different dates";
  intptr_t last = 0;
  // Code 37 answers in both cells, the first reference in one and the last in the other, so Second
  // would lose half of it.
  EXPECT_EQ(Code(37, 1, &last), first_reference);
  EXPECT_EQ(last, last_reference);
  // Code 18 goes the other way, from a document number to its place in the found list, with 0 for
  // a number that is not there.
  EXPECT_EQ(Second(18, entry.document_number), 1);
  EXPECT_EQ(Second(18, 999), 0);
  for (const int code : {5, 33, 101, 122, 123}) EXPECT_EQ(Second(code, 2), 0) << "found document 2 of 1: " << code;

  const std::string name = Record_Name(record);
  // Code 16 takes the address of a name in the first cell, so the string must stay alive during
  // the call.
  EXPECT_EQ(Second(16, reinterpret_cast<intptr_t>(name.c_str())), entry.document_number);
  EXPECT_EQ(Second(16, reinterpret_cast<intptr_t>("D:\\DOCS\\NONE.TXT")), 0);

  // The array is longer than the 256 bytes copied and filled with x, so head[256] shows any
  // overrun.
  std::vector<char> head(300, 'x');
  intptr_t address = reinterpret_cast<intptr_t>(head.data());
  Code(23, 1, &address);
  EXPECT_EQ(std::memcmp(head.data(), &record, 256), 0);
  EXPECT_EQ(head[256], 'x') << "256 bytes, no more";
}

TEST_F(DocumentInformationTest, NamesFoldersAndIdentifiersOfFoundDocuments) {
  Index();
  Perform_Find_Query("zebra");
  char text[256] = {};
  Get_Document_Long_FileName(1, text, buffer_);
  EXPECT_STREQ(text, "D:\\DOCS\\ZOO.TXT");
  Get_Document_Fully_Qualified_FileName(1, text, buffer_);
  EXPECT_STREQ(text, "D:\\DOCS\\ZOO.TXT");
  std::strcpy(text, "kept");
  Get_Document_Fully_Qualified_FileName(5, text, buffer_);
  EXPECT_STREQ(text, "kept") << "no such document: the buffer as it was";

  // The base folder is that of the index, with a closing backslash, not the DOCS folder the
  // document lies in.
  Get_Base_Dir_For_Document_Record(1, text, buffer_);
  EXPECT_STREQ(text, "D:\\IDX\\");
  char slot_name[256] = {}, record_name[256] = {};
  intptr_t p2 = reinterpret_cast<intptr_t>(record_name);
  // No document is passed here: the name comes from what the base folder call just left behind, so
  // the two calls must stay in this order.
  Code(41, reinterpret_cast<intptr_t>(slot_name), &p2);
  EXPECT_STREQ(record_name, "D:\\DOCS\\ZOO.TXT") << "the base folder's side effect";

  // Starts at -1, which is neither a document number nor the 0 that a failed call stores.
  std::int32_t number = -1;
  Get_Document_Id(1, text, &number, buffer_);
  EXPECT_STREQ(buffer_, "");
  EXPECT_STREQ(text, "D:\\IDX\\");
  EXPECT_EQ(number, Get_Found_Document_Entry(1, false).document_number);
  Get_Document_Id(2, text, &number, buffer_);
  EXPECT_EQ(number, 0);
  EXPECT_NE(std::string(buffer_).find("Invalid document number"), std::string::npos) << buffer_;

  // The name is replaced in place by that of the indexed document with the same stem, or by "" if
  // there is none.
  std::strcpy(text, "D:\\DOCS\\ZOO.ANN");
  Find_Document_For_Annotation(text, buffer_);
  EXPECT_STREQ(text, "D:\\DOCS\\ZOO.TXT");
  std::strcpy(text, "D:\\DOCS\\GONE.ANN");
  Find_Document_For_Annotation(text, buffer_);
  EXPECT_STREQ(text, "");
}

TEST_F(DocumentInformationTest, CatalogueRecordsByNameAndRenamingNeedAnUpdatableIndex) {
  Index();
  TDocumentRecord record{};
  ASSERT_EQ(Direct_IXC_Read("D:\\DOCS\\ZOO.TXT", &record, buffer_), 0);
  EXPECT_EQ(Record_Name(record), "D:\\DOCS\\ZOO.TXT");
  EXPECT_EQ(Direct_IXC_Read("D:\\DOCS\\NONE.TXT", &record, buffer_), -1);
  EXPECT_EQ(Direct_IXC_Write("D:\\DOCS\\ZOO.TXT", &record, buffer_), -2) << "read-only";
  // An unknown name is reported before the missing update rights: the index is still read-only,
  // yet the result is -1 and not -2.
  EXPECT_EQ(Direct_IXC_Write("D:\\DOCS\\NONE.TXT", &record, buffer_), -1);
  // Renaming has its own codes: 0 done, 1 old name unknown, 2 new name already taken, 3 index not
  // open for update.
  EXPECT_EQ(Rename_Indexed_Document("D:\\DOCS\\ZOO.TXT", "D:\\DOCS\\Z2.TXT", buffer_), 3);

  Open_Database_Worker("D:\\IDX", true);
  ASSERT_EQ(Message_Area_Text(), "");
  Set_Record_Title(record, "Animals");
  EXPECT_EQ(Direct_IXC_Write("D:\\DOCS\\ZOO.TXT", &record, buffer_), 0);
  // A separate record, so the title can only have come from the catalogue.
  TDocumentRecord again{};
  ASSERT_EQ(Direct_IXC_Read("D:\\DOCS\\ZOO.TXT", &again, buffer_), 0);
  EXPECT_EQ(Record_Title(again), "Animals");

  struct Case {
    const char* old_name;
    const char* new_name;
    std::int16_t result;
  };
  // The order matters: the two refused renames must leave ZOO.TXT under its old name for the last
  // one to succeed.
  const Case cases[] = {
      {"D:\\DOCS\\ZOO.TXT", "D:\\DOCS\\PARK.TXT", 2},
      {"D:\\DOCS\\NONE.TXT", "D:\\DOCS\\NEW.TXT", 1},
      {"D:\\DOCS\\ZOO.TXT", "D:\\DOCS\\ZOO2.TXT", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Rename_Indexed_Document(c.old_name, c.new_name, buffer_), c.result) << c.new_name;
  EXPECT_EQ(Direct_IXC_Read("D:\\DOCS\\ZOO.TXT", &again, buffer_), -1) << "the old key is gone";
  ASSERT_EQ(Direct_IXC_Read("D:\\DOCS\\ZOO2.TXT", &again, buffer_), 0);
  EXPECT_EQ(Record_Name(again), "D:\\DOCS\\ZOO2.TXT");
  EXPECT_EQ(Record_Title(again), "Animals");
  ASSERT_EQ(Direct_IXC_Read("D:\\DOCS\\PARK.TXT", &again, buffer_), 0) << "a refused rename changes nothing";
}

TEST_F(DocumentInformationTest, HitContextsSlotChecksAndTheOneShotFormatOfAnUnindexedOpen) {
  Index();
  Perform_Find_Query("zebra");
  std::int32_t lines = 0;
  std::int16_t format = 0;
  char name[256] = {};
  const std::int16_t handle = Open_Document(1, 0, &lines, &format, name, buffer_);
  ASSERT_GE(handle, 2) << buffer_;
  // The sevens in none show that a hit out of range gets zeros written, rather than the array
  // being left alone.
  std::int32_t first[3] = {}, second[3] = {}, none[3] = {7, 7, 7};
  Get_EAM_Context_Info_For_Hit(handle, 1, first, buffer_);
  Get_EAM_Context_Info_For_Hit(handle, 2, second, buffer_);
  EXPECT_GT(first[0], 0);
  EXPECT_GT(second[0], first[0]) << "hit 2 lies later in the text";
  // The document has hits 1 and 2, so these lie just outside on either side. The OR is 0 only if
  // all three numbers are.
  for (const std::int32_t n : {0, 3}) {
    Get_EAM_Context_Info_For_Hit(handle, n, none, buffer_);
    EXPECT_EQ(none[0] | none[1] | none[2], 0) << n;
  }
  char line[256] = {};
  Get_Document_Line(handle, 1, line, buffer_);
  EXPECT_NE(std::string(line).find("zebra"), std::string::npos) << "lines read on after a context";
  EXPECT_EQ(Get_Document_Line_Page_No(handle, 1, buffer_), 1);

  std::int32_t value = 5;
  // None of these is an open document. Each call must then store or return 0, and the context call
  // also leaves its message in buffer_.
  for (const std::int32_t bad : {0, 25, 9}) {
    none[0] = 7;
    Get_EAM_Context_Info_For_Hit(bad, 1, none, buffer_);
    EXPECT_EQ(none[0], 0);
    EXPECT_NE(std::string(buffer_).find("Invalid document handle"), std::string::npos) << bad;
    EXPECT_EQ(Get_Document_Line_Page_No(bad, 1, buffer_), 0);
    WYSIWYG_Multiplex(bad, 6, &value, buffer_);
    EXPECT_EQ(value, 0);
  }

  // Code 31: the next document opened outside the index takes this format.
  Write("DOCS/NOTES.DAT", "plain words\n");
  // Must come before the open it applies to. NOTES.DAT was written after CREATE ran, so it is not
  // in the index.
  Code(31, 50);
  const std::int16_t other = Open_Unfound_Document("D:\\DOCS\\NOTES.DAT", &lines, &format, name, buffer_);
  ASSERT_GE(other, 2) << buffer_;
  EXPECT_EQ(format, 50);
  Close_Document(other, buffer_);
  // The same file again, this time without code 31 before it, so a format of 50 could only be left
  // over from the first open.
  const std::int16_t detected = Open_Unfound_Document("D:\\DOCS\\NOTES.DAT", &lines, &format, name, buffer_);
  ASSERT_GE(detected, 2) << buffer_;
  EXPECT_NE(format, 50) << "one-shot";
}

}  // namespace
}  // namespace brev::engine
