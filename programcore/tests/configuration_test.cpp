/*
 * Checks how the settings held in CONF, CODE, STOP, EXT and NOTE records reach the program-wide
 * tables and field descriptors that are filled from them. A test stores its records through the
 * shared record buffers, calls a loader and then compares the globals that the loader filled. The
 * tests and the loaders work in the same buffers, so a buffer is cleared and given its key before
 * a record is built in it. Built-in values are tested by leaving the record out, and configured
 * ones by adding it and loading again.
 */
#include "core/configuration.h"

#include <gtest/gtest.h>

#include "core/dictionary_fields.h"
#include "core/unreachable_records.h"
#include "dictionary_slots.h"
#include "noise/noise.h"
#include "records_fixture.h"
#include "unreachable_reads.h"

namespace brev::core {
namespace {

class Configuration : public testkit::RecordsFixture {
 protected:
  Configuration() { OpenFiles({kCode, kConf, kStop, kExt, kNote}); }
  // Adds one CONF record: the single fields first, then one repeated field if array is given. In
  // that case values needs an element for each repetition, since SetFieldArray throws
  // std::out_of_range on a shorter list. The ASSERT leaves only this helper, so after a failed add
  // the calling test still runs on.
  static void AddConf(const std::string& key, std::initializer_list<std::pair<const FieldDescriptor*, FieldValue>> fields,
                      const FieldDescriptor* array = nullptr, std::vector<FieldValue> values = {}) {
    // Without the clearing, fields not named by the caller would be stored with whatever the last
    // CONF record left in the buffer.
    ClearRecordBuffer(kConf);
    SetField(CONF_key, key);
    for (const auto& [field, value] : fields) SetField(*field, value);
    if (array) SetFieldArray(*array, values);
    db_io_add(kConf);
    ASSERT_EQ(db_io_erc, 0);
  }
};

// No CONF record is stored here, so both loaders must fall back on their built-in captions.
TEST_F(Configuration, BuiltInCaptionsAndTheirCopies) {
  ReadConfFields();
  LoadBoxSpaceCaptions();
  // The sizes are asserted because the lines below index up to the last element, such as
  // FileCaptions[37] and SpaceCaptions[12]; a shorter table has to stop the test first.
  ASSERT_EQ(FileCaptions.size(), 38u);
  ASSERT_EQ(DocumentCaptions.size(), 51u);
  ASSERT_EQ(BoxCaptions.size(), 28u);
  ASSERT_EQ(SpaceCaptions.size(), 13u);
  // Without a record the flags are empty strings, not "N"; "N" and "Y" come from a stored record.
  EXPECT_EQ(FileHideFlags, std::vector<std::string>(21, ""));
  // The two trailing blanks belong to the caption and are compared with it.
  EXPECT_EQ(DocumentCaptions[7], "Abstract  ");
  EXPECT_EQ(FileCaptions[37], "User Box No.");
  EXPECT_EQ(SpaceCaptions[12], "Space Left");

  // One caption can serve several descriptors, and some get a word added: "File Folder No" goes
  // unchanged to FILE_no and BUP_file_no, but becomes "File Folder No template" for
  // CONF_file_no_template.
  struct Copy {
    const FieldDescriptor* field;
    const char* caption;
  } copies[] = {
      {&FILE_no, "File Folder No"},          {&BUP_file_no, "File Folder No"},
      {&CONF_file_no_template, "File Folder No template"},
      {&DEPT_no, "Department Number"},       {&DEPT_name, "Department Name"},
      {&LOCN_code, "Location Code"},         {&DEPT_location, "Location"},
      {&DOCS_registration, "Reg No"},        {&DOMV_registration, "Reg No"},
      {&AO_no, "Action Officer number"},     {&AUD_ao_no, "Action Officer number"},
      {&AO_name, "Action Officer name"},     {&BOXT_code, "Box Type"},
  };
  for (const auto& copy : copies) EXPECT_EQ(copy.field->caption, copy.caption) << copy.caption;
}

// Every place the built-in captions are copied to is a field of the
// dictionary; a place that matches no field would keep its old caption.
TEST_F(Configuration, EveryCaptionCopyReachesItsField) {
  ReadConfFields();
  LoadBoxSpaceCaptions();
  // Places are given by file, byte offset and length rather than by descriptor, so the table does
  // not depend on the field names. The empty captions are expected values too: those three FILE
  // fields must end up without one.
  struct Place {
    RecordFile file;
  int offset, length;
    const char* caption;
  } places[] = {
      {kFile, 0, 20, "File Folder No"},     {kFact, 0, 20, "File Folder No"},      {kAud, 0, 20, "File Folder No"},
      {kBup, 0, 20, "File Folder No"},      {kMove, 0, 20, "File Folder No"},     {kPl, 5, 20, "File Folder No"},
      {kPl27, 5, 20, "File Folder No"},     {kPl28, 5, 20, "File Folder No"},     {kConf, 4, 20, "File Folder No template"},
      {kFile, 380, 30, "Old Series No"},    {kFile, 148, 50, "Title"},            {kFile, 198, 50, ""},
      {kFile, 248, 50, ""},                 {kFile, 298, 50, ""},                 {kFile, 610, 65, "Description"},
      {kFile, 362, 4, "Date created"},      {kFile, 366, 4, "Date closed"},       {kFile, 370, 4, "Arch/Des Date"},
      {kDept, 0, 4, "Department Number"},    {kDept, 4, 30, "Department Name"},     {kLocn, 0, 4, "Location Code"},
      {kDept, 34, 4, "Location"},            {kDocs, 0, 20, "File/Part No"},       {kDocs, 444, 20, "File/Part No"},
      {kDocs, 588, 10, "Reg No"},           {kDomv, 16, 10, "Reg No"},             {kConf, 902, 1, "Reg No flag"},
      {kDocs, 474, 10, "Delegator"},        {kFact, 103, 30, "Delegator"},         {kDocs, 554, 20, "Senders ref"},
      {kDocs, 578, 10, "Action Officer"},   {kFact, 133, 10, "Action Officer number"},
      {kAo, 0, 10, "Action Officer number"},  {kAud, 68, 20, "Action Officer number"},
      {kBup, 24, 10, "Action Officer number"}, {kMove, 28, 10, "Action Officer number"},
      {kRemo, 0, 10, "Action Officer number"}, {kSact, 102, 10, "Action Officer number"},
      {kAo, 10, 30, "Action Officer name"},   {kDocs, 32, 50, "Author"},        {kDocs, 599, 15, "Location/Note"},
      {kDocs, 109, 335, "Abstract  "},      {kBoxt, 0, 10, "Box Type"},           {kRpst, 0, 20, "Records Center"},
  };
  for (const auto& place : places) {
    int found = 0;
    for (const auto& slot : kDictionarySlots) {
      const FieldDescriptor& field = *slot.descriptor;
      // File, offset and length must all agree. The scan goes on after a match, so when several
      // descriptors cover the same bytes each of them must carry the caption.
      if (slot.file_number != layouts::FileNumber(place.file) || field.offset != place.offset || field.length != place.length) continue;
      ++found;
      EXPECT_EQ(field.caption, place.caption) << place.file << ":" << place.offset;
    }
    // Without this check a place that matches no slot would pass unnoticed, because the caption
    // comparison above would not run for it.
    EXPECT_GT(found, 0) << "no field at " << place.file << ":" << place.offset << "," << place.length;
  }
}

TEST_F(Configuration, ConfiguredCaptionsAndHideFlags) {
  // Two captions are changed, and each must travel on to descriptors: index 0 gives FILE_no
  // "Matter No" and the CONF template field "Matter No template", while index 18 turns "Department
  // Number" into "Division Number".
  std::vector<FieldValue> captions(38, std::string());
  captions[0] = std::string("Matter No");
  captions[18] = std::string("Division");
  AddConf("C04", {}, &CONF_file_captions, captions);
  // The record is read back by its key and rewritten, so that one C04 record holds both the
  // captions and the flags. A second AddConf would start from a cleared buffer and lose the
  // captions.
  SetField(CONF_key, std::string("C04"));
  db_io_read(kConf, 0, 1);
  std::vector<FieldValue> flags(21, std::string("N"));
  flags[8] = std::string("Y");
  SetFieldArray(CONF_file_hide_flags, flags);
  db_io_rewrite(kConf);

  // The caller's CONF record stays in the buffer.
  ClearRecordBuffer(kConf);
  SetField(CONF_key, std::string("XYZ"));
  ReadConfFields();
  EXPECT_EQ(testkit::RecordsFixture::Text(CONF_key), "XYZ");
  EXPECT_EQ(FileCaptions[0], "Matter No");
  EXPECT_EQ(FileHideFlags[8], "Y");
  EXPECT_EQ(FileHideFlags[7], "N");
  EXPECT_EQ(FILE_no.caption, "Matter No");
  EXPECT_EQ(CONF_file_no_template.caption, "Matter No template");
  EXPECT_EQ(DEPT_no.caption, "Division Number");
  EXPECT_EQ(DocumentCaptions[1], "Reg No");  // C05 is still missing
}

// Captions and hide flags that cannot be read again are not the built-in
// ones, which would show every field the installation hides: they stay as
// read before, and the caller's CONF record with them.
TEST_F(Configuration, SettingsThatCannotBeReadAgainStayAsRead) {
  // Both stored settings differ from the built-in ones, a "Y" at index 8 and "Crate" for the box
  // captions, so a fall back to the defaults during the failed reload would show.
  std::vector<FieldValue> flags(21, std::string("N"));
  flags[8] = std::string("Y");
  AddConf("C04", {}, &CONF_file_hide_flags, flags);
  AddConf("C06", {}, &CONF_box_captions, std::vector<FieldValue>(28, std::string("Crate")));
  ReadConfFields();
  LoadBoxSpaceCaptions();
  // Makes sure the first load took effect; otherwise there would be nothing for the failed one to
  // preserve.
  ASSERT_EQ(FileHideFlags[8], "Y");

  ClearRecordBuffer(kConf);
  SetField(CONF_key, std::string("XYZ"));
  {
    // The braces limit the failing CONF reads to the two reloads; the comparisons come after the
    // object is gone.
    testkit::UnreachableReads failing(kConf);
    ReadConfFields();
    LoadBoxSpaceCaptions();
  }
  EXPECT_EQ(testkit::RecordsFixture::Text(CONF_key), "XYZ");
  EXPECT_EQ(FileHideFlags[8], "Y");
  EXPECT_EQ(BoxCaptions[4], "Crate");
}

TEST_F(Configuration, ExtendedFieldDefinitions) {
  LoadExtendedFieldDefs("C10", 0);
  EXPECT_EQ(ExtendedFieldLayout.captions[0], "");
  EXPECT_EQ(ExtendedFieldLayout.flags[20], "N");
  EXPECT_EQ(ExtendedFieldLayout.label_lefts[11], 165);
  EXPECT_EQ(ExtendedFieldLayout.label_tops[11], 5040);

  // A stored 0 stands for the built-in position, and other numbers are kept, a negative one
  // included. So index 3 stays -1, index 4 stays 900, and the rest get 165 or 5640.
  std::vector<FieldValue> lefts(21, int32_t{0});
  lefts[3] = int32_t{-1};
  lefts[4] = int32_t{900};
  AddConf("C11", {{&CONF_ext_form_height, int32_t{6000}}}, &CONF_ext_label_left, lefts);
  LoadExtendedFieldDefs("C11", 0);
  // Indexes 0 to 11 form the left column and 12 to 20 the right one. Tops start at 240 and grow by
  // 360, so index 10 is at 240 + 10 * 360 = 3840. Index 11 breaks the step and sits at 5040; index
  // 12 starts again at 240.
  const int32_t expected_tops[] = {240, 600, 960, 1320, 1680, 2040, 2400, 2760, 3120, 3480, 3840, 5040,
                                   240, 600, 960, 1320, 1680, 2040, 2400, 2760, 3120};
  for (int i = 0; i < kExtendedFields; ++i) {
    EXPECT_EQ(ExtendedFieldLayout.label_tops[i], expected_tops[i]) << i;
    const int32_t left = i == 3 ? -1 : i == 4 ? 900 : i < 12 ? 165 : 5640;
    EXPECT_EQ(ExtendedFieldLayout.label_lefts[i], left) << i;
  }
  EXPECT_EQ(ExtendedFieldLayout.form_height, 6000);
}

TEST_F(Configuration, ExtendedValuesAndNotes) {
  ClearRecordBuffer(kExt);
  SetField(EXT_type, std::string("F"));
  SetField(EXT_internal_no, int32_t{12});
  SetField(EXT_text1, std::string("first text"));
  SetField(EXT_numb2, std::string("42"));
  SetField(EXT_date1, Date{2001, 3, 4});
  SetField(EXT_date2, std::string(" "));  // stored as no date
  db_io_add(kExt);
  ASSERT_EQ(db_io_erc, 0);
  // Besides the three lines wanted, there are notes of another type and of the owners just before
  // and after, so a read that runs beyond its own owner and type is noticed.
  struct Line {
    int32_t owner;
    const char* type;
    int32_t line;
    const char* text;
  } lines[] = {{12, "F", 1, "one "}, {12, "F", 2, "two"}, {12, "F", 3, " three  "}, {12, "G", 1, "other type"},
               {13, "F", 1, "other owner"}, {11, "F", 1, "earlier owner"}};
  for (const auto& l : lines)
    AddRecord(kNote, {{&NOTE_internal_no, l.owner}, {&NOTE_type, std::string(l.type)}, {&NOTE_line_no, l.line},
                   {&NOTE_text, std::string(l.text)}});

  // Each line loses its trailing blanks, keeps its leading ones and is joined without a separator:
  // "one ", "two" and " three  " give "onetwo three".
  EXPECT_EQ(ReadNote("12", "F"), "onetwo three");
  EXPECT_EQ(ReadNote("14", "F"), "");
  // Texts, the joined note, numbers and dates share one list: index 0 is the first text, 11 the
  // note, 13 the second number and 18 the first date. A missing date is a single blank, not an
  // empty string.
  LoadExtendedValues("C10", "12");
  EXPECT_EQ(ExtendedValues[0], FieldValue(std::string("first text")));
  EXPECT_EQ(ExtendedValues[11], FieldValue(std::string("onetwo three")));
  EXPECT_EQ(ExtendedValues[13], FieldValue(std::string("42")));
  EXPECT_EQ(ExtendedValues[18], FieldValue(Date{2001, 3, 4}));
  EXPECT_EQ(ExtendedValues[19], FieldValue(std::string(" ")));

  // Values of the previous call must not survive: the text goes back to empty and the date to a
  // single blank.
  LoadExtendedValues("C11", "12");  // no document with that number
  EXPECT_EQ(ExtendedValues[0], FieldValue(std::string()));
  EXPECT_EQ(ExtendedValues[20], FieldValue(std::string(" ")));
}

TEST_F(Configuration, CodeSwitchesNoiseWordsAndNarrowing) {
  LoadCodeSwitches("CLERK");
  EXPECT_EQ(CodeSwitches1, std::vector<std::string>(28, "N"));
  EXPECT_EQ(CodeSwitches2, std::vector<std::string>(44, "N"));
  EXPECT_FALSE(AnyCodeSwitchSet());

  std::vector<FieldValue> first(28, std::string("N"));
  // A lowercase "y" counts as set and is kept as stored; one such switch is enough for
  // AnyCodeSwitchSet.
  first[20] = std::string("y");
  ClearRecordBuffer(kCode);
  SetField(CODE_type, std::string("L"));
  SetField(CODE_code, std::string("CLERK"));
  SetFieldArray(CODE_switches1, first);
  db_io_add(kCode);
  LoadCodeSwitches("CLERK");
  EXPECT_TRUE(AnyCodeSwitchSet());
  EXPECT_EQ(CodeSwitches1[20], "y");

  for (const char* word : {"THE", "AND"}) AddRecord(kStop, {{&STOP_word, std::string(word)}});
  // Indexed by hand before loading, to show that LoadNoiseWords replaces the earlier words and
  // does not just add to them.
  index_noise("STALE");
  LoadNoiseWords();
  EXPECT_TRUE(is_noise("THE"));
  EXPECT_TRUE(is_noise("AND"));
  EXPECT_FALSE(is_noise("STALE"));

  // Both ends of the 16-bit range pass unchanged; 40000 must throw rather than wrap round to
  // -25536.
  EXPECT_EQ(LongToInteger(-32768), -32768);
  EXPECT_EQ(LongToInteger(32767), 32767);
  EXPECT_THROW(LongToInteger(40000), std::overflow_error);
}

}  // namespace
}  // namespace brev::core
