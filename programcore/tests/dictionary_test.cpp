/*
 * Checks that InitDataDictionary fills the field descriptors from the layout rows, and that one
 * caption follows the backend type. The descriptors are globals, so the fixture fills them again
 * after each test. The first test walks the layout rows and kDictionarySlots side by side and
 * relies on both listing the fields in the same order.
 */
#include "core/data_dictionary.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <set>
#include <string>

#include "core/dictionary_fields.h"
#include "dictionary_slots.h"
#include "layouts/schema.h"

namespace brev::core {
namespace {

class DictionaryTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // The source has to go before the refill; otherwise the descriptors would be filled once more
    // for the type that the test had set.
    SetBackendTypeSource(nullptr);
    InitDataDictionary();
  }
};

// The slots are made from the rows at build time; each descriptor is filled
// from the row its name was made from, and no two slots share one.
TEST_F(DictionaryTest, FillsEveryDescriptorFromItsLayoutRow) {
  InitDataDictionary();
  std::set<const FieldDescriptor*> distinct;
  size_t slot = 0;
  for (const layouts::FileLayout& file : layouts::AllFileLayouts()) {
    for (const layouts::ColumnLayout& row : file.columns) {
      // Such rows have no slot, so slot must not advance for them, or every later row would be
      // compared with the wrong descriptor.
      if (row.use == layouts::FieldUse::ColumnOnly) continue;
      SCOPED_TRACE(row.column);
      // Ends the test before a surplus row can index past the slot array.
      ASSERT_LT(slot, std::size(kDictionarySlots));
      const DictionarySlot& target = kDictionarySlots[slot++];
      EXPECT_EQ(target.file_number, file.file_number);
      EXPECT_EQ(std::string(file.table) + "_" + target.field, row.column);
      const FieldDescriptor& d = *target.descriptor;
      EXPECT_EQ(d.file_number, file.file_number);
      EXPECT_EQ(d.offset, row.offset);
      EXPECT_EQ(d.length, row.length);
      EXPECT_EQ(d.type, static_cast<int16_t>(row.type));
      EXPECT_EQ(d.repeat_count, row.repeat);
      distinct.insert(target.descriptor);
    }
  }
  EXPECT_EQ(slot, std::size(kDictionarySlots));
  EXPECT_EQ(distinct.size(), slot);
  EXPECT_EQ(DataDictionarySize(), static_cast<int>(slot));
}

TEST_F(DictionaryTest, SampleDescriptorsCarryTheirLayout) {
  InitDataDictionary();
  struct Case {
    const char* name;
    const FieldDescriptor& field;
    FieldDescriptor expected;
  };
  // The expected values stand in the order offset, length, type, repeat count, file number,
  // caption and the two flags. The important words, for example, are 30 elements of 12 bytes from
  // offset 443, so they end before offset 803.
  const Case cases[] = {
      {"file part number", FILE_part_no, {1028, 4, kFieldText, 1, 13, "", 0, 0}},
      {"document registration", DOCS_registration, {588, 10, kFieldText, 1, 10, "", 0, 0}},
      {"important words", CONF_important_words, {443, 12, kFieldText, 30, 7, "", 0, 0}},
      {"code with caption", CODE_code, {1, 10, kFieldText, 1, 6, "Code", -1, 0}},
      {"resubmit date flag", BUP_date, {20, 4, kFieldDate, 1, 4, "", 0, -1}},
      {"column widths", UCFG_column_width, {53, 4, kFieldNumber, 10, 43, "", 0, 0}},
      {"second picking-list block", PL27_file_no, {5, 20, kFieldText, 1, 27, "", 0, 0}},
      {"longest field", REPS_x158, {158, 1024, kFieldText, 1, 68, "", 0, 0}},
      {"note text as one field", NOTE_text, {12, 500, kFieldText, 1, 78, "", 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.field.offset, c.expected.offset);
    EXPECT_EQ(c.field.length, c.expected.length);
    EXPECT_EQ(c.field.type, c.expected.type);
    EXPECT_EQ(c.field.repeat_count, c.expected.repeat_count);
    EXPECT_EQ(c.field.file_number, c.expected.file_number);
    EXPECT_EQ(c.field.caption, c.expected.caption);
    EXPECT_EQ(c.field.flag1, c.expected.flag1);
    EXPECT_EQ(c.field.flag2, c.expected.flag2);
  }
  EXPECT_EQ(MaxKeyDate, (Date{9999, 12, 31}));
  EXPECT_EQ(MinKeyDate, (Date{1755, 1, 1}));
}

TEST_F(DictionaryTest, DirectoryCaptionFollowsTheBackendType) {
  for (int type : {2, 3, 4}) {
    // Captured by value, because the last source stays installed after the loop variable is gone.
    SetBackendTypeSource([type] { return type; });
    InitDataDictionary();
    EXPECT_EQ(DB_directory.caption, type == 4 ? "Template Directory" : "Data Directory") << type;
  }
  // Without a source the record library's configured type counts.
  SetBackendTypeSource(nullptr);
  // A writable array, since mkdtemp replaces the X characters in place with the name it made.
  char folder[] = "/tmp/dictionary-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  // The temporary stream closes at the end of this statement, so the text is written out before
  // InitDataDictionary runs.
  std::ofstream(std::string(folder) + "/BREVWIN.INI") << "[DATABASE]\nDbType=4\n";
  const char* saved = std::getenv("BREVWIN_PROGRAM_DIR");
  // Copied, because the setenv below may invalidate the pointer that getenv returned.
  const std::string previous = saved ? saved : "";
  setenv("BREVWIN_PROGRAM_DIR", folder, 1);
  InitDataDictionary();
  EXPECT_EQ(DB_directory.caption, "Template Directory");
  // A variable that was not set before is removed again, not left behind as an empty one.
  if (saved) setenv("BREVWIN_PROGRAM_DIR", previous.c_str(), 1);
  else unsetenv("BREVWIN_PROGRAM_DIR");
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace brev::core
