/*
 * Fills the program-wide tables of captions, hide flags, extra field layouts and values, code
 * switches and noise words from records; where a caption, layout or switch record cannot be read,
 * built-in defaults stand in. A loader sets key fields, reads, tests the outcome and takes the
 * fields from the shared record buffer before another read replaces them. The CONF loaders save
 * that buffer first and restore it last. Caption loaders also write into the dictionary's field
 * descriptors, so InitDataDictionary must run before them: it sets the places they search by and
 * would overwrite their captions.
 */
#include "core/configuration.h"

#include <cstdio>
#include <stdexcept>

#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/record_layer.h"
#include "core/texts.h"
#include "core/unreachable_records.h"
#include "dictionary_slots.h"
#include "noise/noise.h"
#include "core/record_files.h"

namespace brev::core {

std::vector<std::string> FileCaptions;
std::vector<std::string> FileHideFlags;
std::vector<std::string> DocumentCaptions;
std::vector<std::string> DocumentHideFlags;
std::vector<std::string> BoxCaptions;
std::vector<std::string> SpaceCaptions;
std::vector<std::string> CodeSwitches1;
std::vector<std::string> CodeSwitches2;
ExtendedFieldLayoutTable ExtendedFieldLayout;
// Indexed like ExtendedFieldLayout: slots 0 to 17 hold text, 18 to 20 hold what the date fields
// give, or a single space when cleared.
std::array<FieldValue, kExtendedFields> ExtendedValues;

namespace {

// clang-format off
const char* const kFileCaptions[38] = {
    "File Folder No", "Part No", "Old Series No", "Title", "", "", "", "Description", "", "", "", "",
    "Date created", "Date closed", "Arch/Des Date", "Trap reason", "Disposition", "File Type", "Department",
    "Retention", "Location", "Event Date1", "Event Date2", "Barcode No", "Active Until Date", "Series",
    "User code 1", "User code 2", "User code 3", "Security", "Record Category ID", "Related Files",
    "Permanent Record", "Vital Record Type", "Supplemental Markup", "Last Review Date", "Next Review Date",
    "User Box No."};
// Positions count: ReadConfFields takes entries 0 to 7 by number, so a caption put in or taken out
// among them would rename the wrong fields.
const char* const kDocumentCaptions[51] = {
    "File/Part No", "Reg No", "Delegator", "Senders ref", "Action Officer", "Author", "Location/Note",
    "Abstract  ", "          ", "          ", "          ", "          ", "Major", "Folio", "Doc Type",
    "Author Type", "Reply Period", "Dated", "Received", "Reply Due", "Reply Sent", "Inward", "Outward",
    "Memo/Minute", "Other", "Event Date1", "Event Date2", "Arch/Des Date", "Barcode No", "Active Until Date",
    "Retention", "On File", "User code 1:", "User code 2:", "User code 3:", "Supplemental Markup",
    "Media Type", "Format", "Publication Date", "Addressees", "Other Addressees", "Originating Org.",
    "Vital Record Type", "Permanent Record", "Record Category ID", "Record Category", "Related Documents",
    "Last Review Date", "Next Review Date", "User Box Number", "Security Code"};
const char* const kBoxCaptions[28] = {
    "User Box No", "Date Created", "Description", "Status", "Box Type", "Department", "Retention",
    "Key Contact", "Active Until", "Event Date1", "Event Date2", "Arch/Des Date", "Contents From Date",
    "Contents To Date", "Series Code", "Consignment No", "Other Content", "Records Center BoxNo", "Available",
    "Barcode No", "Security Code", "Space Number", "Permanent Record", "Record Category ID", "Record Category",
    "Last Review Date", "Next Review Date", "Related Boxes"};
const char* const kSpaceCaptions[13] = {
    "Space No", "Records Center", "Rec Center Space", "Barcode No", "Floor", "Room", "Row", "Bay", "Shelf",
    "Slot", "Capacity", "Boxes Present", "Space Left"};
// Two columns: slots 0 to 11 at 165, slots 12 to 20 at 5640.
constexpr int32_t kDefaultLefts[kExtendedFields] = {
    165, 165, 165, 165, 165, 165, 165, 165, 165, 165, 165, 165,
    5640, 5640, 5640, 5640, 5640, 5640, 5640, 5640, 5640};
// Rows are 360 apart, from 240 down in each column; only slot 11 has a larger step, 5040 - 3840 =
// 1200, below the first memo in slot 10.
constexpr int32_t kDefaultTops[kExtendedFields] = {
    240, 600, 960, 1320, 1680, 2040, 2400, 2760, 3120, 3480, 3840, 5040,
    240, 600, 960, 1320, 1680, 2040, 2400, 2760, 3120};
// clang-format on

template <size_t N>
std::vector<std::string> Table(const char* const (&texts)[N]) {
  return std::vector<std::string>(texts, texts + N);
}

std::vector<std::string> Texts(const FieldDescriptor& field) {
  std::vector<FieldValue> values;
  GetFieldArray(field, values);
  std::vector<std::string> texts;
  for (const auto& value : values) texts.push_back(ValueText(value));
  return texts;
}

// Reads a CONF record by its key without lock; false when it is missing.
bool ReadConf(const char* key, int16_t lock = 0) {
  // Writes the key into the CONF buffer and reads over it, which is why callers save the buffer
  // first. A nonzero db_io_erc of whatever kind counts as missing.
  SetField(CONF_key, std::string(key));
  db_io_read(kConf, 0, lock);
  return db_io_erc == 0;
}

// The caption of every dictionary field at this place of a file's record.
void SetCaptionAt(RecordFile file, int offset, int length, const std::string& caption) {
  // File number, offset and length must all agree, so a field of another length at the same offset
  // keeps its caption. Each matching slot is changed, and a place that matches none changes
  // nothing, without any notice.
  for (const auto& slot : kDictionarySlots) {
    const FieldDescriptor& field = *slot.descriptor;
    if (slot.file_number == layouts::FileNumber(file) && field.offset == offset && field.length == length)
      slot.descriptor->caption = caption;
  }
}

struct CaptionCopy {
  RecordFile file;
  int offset, length;
};
void CopyCaption(const std::string& caption, std::initializer_list<CaptionCopy> places) {
  for (const auto& place : places) SetCaptionAt(place.file, place.offset, place.length, caption);
}


}  // namespace

void SetDefaultFileCaptions() { FileCaptions = Table(kFileCaptions); }
void SetDefaultDocumentCaptions() { DocumentCaptions = Table(kDocumentCaptions); }
void SetDefaultBoxCaptions() { BoxCaptions = Table(kBoxCaptions); }
void SetDefaultSpaceCaptions() { SpaceCaptions = Table(kSpaceCaptions); }

// Both CONF reads must be finished, and their texts taken, before the buffer is restored. The
// captions are then spread from the tables, so defaults reach the dictionary the same way as
// stored ones.
void ReadConfFields() {
  SaveRecordBuffer(kConf);
  if (ReadConf("C04")) {
    FileCaptions = Texts(CONF_file_captions);
    FileHideFlags = Texts(CONF_file_hide_flags);
  } else {
    SetDefaultFileCaptions();
    // With defaults there are 21 flags for 38 captions, so not every caption index is also a flag
    // index.
    FileHideFlags.assign(21, "");
  }
  if (ReadConf("C05")) {
    DocumentCaptions = Texts(CONF_doc_captions);
    DocumentHideFlags = Texts(CONF_doc_hide_flags);
  } else {
    SetDefaultDocumentCaptions();
    DocumentHideFlags.assign(31, "");
  }
  RestoreRecordBuffer(kConf);

  // The lines below use entries up to f[20] and d[7] unchecked, so the tables must be at least 21
  // and 8 long. With the default captions, f[18] gives the DEPT fields the captions "Department
  // Number" and "Department Name".
  const auto& f = FileCaptions;
  const auto& d = DocumentCaptions;
  CopyCaption(f[0], {{kFile, 0, 20}, {kFact, 0, 20}, {kAud, 0, 20}, {kBup, 0, 20}, {kMove, 0, 20}, {kPl, 5, 20},
                     {kPl27, 5, 20}, {kPl28, 5, 20}});
  CopyCaption(f[0] + " template", {{kConf, 4, 20}});
  CopyCaption(f[2], {{kFile, 380, 30}});
  CopyCaption(f[3], {{kFile, 148, 50}});
  CopyCaption(f[4], {{kFile, 198, 50}});
  CopyCaption(f[5], {{kFile, 248, 50}});
  CopyCaption(f[6], {{kFile, 298, 50}});
  CopyCaption(f[7], {{kFile, 610, 65}});
  CopyCaption(f[12], {{kFile, 362, 4}});
  CopyCaption(f[13], {{kFile, 366, 4}});
  CopyCaption(f[14], {{kFile, 370, 4}});
  CopyCaption(f[18] + " Number", {{kDept, 0, 4}});
  CopyCaption(f[18] + " Name", {{kDept, 4, 30}});
  CopyCaption(f[20] + " Code", {{kLocn, 0, 4}});
  CopyCaption(f[20], {{kDept, 34, 4}});
  CopyCaption(d[0], {{kDocs, 0, 20}, {kDocs, 444, 20}});
  CopyCaption(d[1], {{kDocs, 588, 10}, {kDomv, 16, 10}});
  CopyCaption(d[1] + " flag", {{kConf, 902, 1}});
  CopyCaption(d[2], {{kDocs, 474, 10}, {kFact, 103, 30}});
  CopyCaption(d[3], {{kDocs, 554, 20}});
  CopyCaption(d[4], {{kDocs, 578, 10}});
  CopyCaption(d[4] + " number", {{kFact, 133, 10}, {kAo, 0, 10}, {kAud, 68, 20}, {kBup, 24, 10}, {kMove, 28, 10},
                                 {kRemo, 0, 10}, {kSact, 102, 10}});
  CopyCaption(d[4] + " name", {{kAo, 10, 30}});
  CopyCaption(d[5], {{kDocs, 32, 50}});
  CopyCaption(d[6], {{kDocs, 599, 15}});
  CopyCaption(d[7], {{kDocs, 109, 335}});
}

void LoadBoxSpaceCaptions() {
  SaveRecordBuffer(kConf);
  if (ReadConf("C06"))
    BoxCaptions = Texts(CONF_box_captions);
  else
    SetDefaultBoxCaptions();
  if (ReadConf("C07"))
    SpaceCaptions = Texts(CONF_space_captions);
  else
    SetDefaultSpaceCaptions();
  RestoreRecordBuffer(kConf);
  CopyCaption(BoxCaptions[4], {{kBoxt, 0, 10}});
  CopyCaption(SpaceCaptions[1], {{kRpst, 0, 20}});
}

// Loads the layout kept under key, with lock 1 when for_update is nonzero. A stored array shorter
// than kExtendedFields makes at() throw, and a position that is not an int32_t makes std::get
// throw.
void LoadExtendedFieldDefs(const std::string& key, int16_t for_update) {
  SaveRecordBuffer(kConf);
  auto& layout = ExtendedFieldLayout;
  if (ReadConf(key.c_str(), for_update != 0 ? 1 : 0)) {
    const auto captions = Texts(CONF_ext_captions);
    const auto flags = Texts(CONF_ext_flags);
    std::vector<FieldValue> lefts, tops;
    GetFieldArray(CONF_ext_label_left, lefts);
    GetFieldArray(CONF_ext_label_top, tops);
    for (int i = 0; i < kExtendedFields; ++i) {
      layout.captions[i] = captions.at(i);
      layout.flags[i] = flags.at(i);
      layout.label_lefts[i] = std::get<int32_t>(lefts.at(i));
      layout.label_tops[i] = std::get<int32_t>(tops.at(i));
    }
    layout.form_height = 0;
    GetField(CONF_ext_form_height, layout.form_height);
  } else {
    // Replaces the whole table, so nothing of an earlier key's layout stays.
    layout = ExtendedFieldLayoutTable{};
    layout.flags.fill("N");
  }
  // Runs after either branch, because a stored 0 also means no position. Left and top are judged
  // apart: slot 12 with left 0 and top 500 gets left 5640 and keeps 500.
  SetDefaultExtendedFields();
  RestoreRecordBuffer(kConf);
}

void SetDefaultExtendedFields() {
  for (int i = 0; i < kExtendedFields; ++i) {
    if (ExtendedFieldLayout.label_lefts[i] == 0) ExtendedFieldLayout.label_lefts[i] = kDefaultLefts[i];
    if (ExtendedFieldLayout.label_tops[i] == 0) ExtendedFieldLayout.label_tops[i] = kDefaultTops[i];
  }
}

void ClearExtendedValues() {
  // The three date slots get a single space, the blank value SafeDateValue also gives for an
  // unreadable date.
  for (int i = 0; i < kExtendedFields; ++i) ExtendedValues[i] = std::string(i < 18 ? "" : " ");
}

// Pads the number to eight digits, so "123" looks for "00000123", starts at line "001" and joins
// texts until a record of another number or type comes. An empty internal_no makes stoi throw,
// which ends in an empty note.
std::string ReadNote(const std::string& internal_no, const std::string& note_type) {
  std::string note;
  try {
    const int32_t number = std::stoi(Trim(internal_no));
    char key[16];
    std::snprintf(key, sizeof key, "%08d", number);
    SetField(NOTE_internal_no, std::string(key));
    SetField(NOTE_type, note_type);
    SetField(NOTE_line_no, std::string("001"));
    db_io_start(kNote, 0, 0, 1024);
    for (db_io_next(kNote, 0); db_io_erc == 0; db_io_next(kNote, 0)) {
      if (FieldNumber(NOTE_internal_no) != number || !SameText(FieldText(NOTE_type), note_type)) break;
      note += FieldText(NOTE_text);
    }
    db_io_endstart(kNote);
  } catch (const std::exception&) {
    // A note that cannot be read gives what was gathered so far.
  }
  return note;
}

void LoadExtendedValues(const std::string& key, const std::string& internal_no) {
  // The letter serves twice: as type in the EXT key and, for slot 11, as note type in ReadNote.
  const std::string kind = key == "C10" ? "F" : key == "C11" ? "D" : key == "C12" ? "B" : "";
  SetField(EXT_type, kind);
  SetField(EXT_internal_no, internal_no);
  // No extra fields yet are blank ones; extra fields that cannot be read
  // are never shown as blank (RecordReadError).
  db_io_find(kExt, 0);
  if (!RecordFound(kExt)) {
    ClearExtendedValues();
    return;
  }
  db_io_read(kExt, 0, 0);
  if (!RecordFound(kExt)) {
    ClearExtendedValues();
    return;
  }
  const FieldDescriptor* const fields[] = {
      &EXT_text1, &EXT_text2, &EXT_text3, &EXT_text4, &EXT_text5, &EXT_text6, &EXT_text7,
      &EXT_text8, &EXT_text9, &EXT_text10, &EXT_memo1, nullptr /* memo 2 comes from NOTE */,
      &EXT_numb1, &EXT_numb2, &EXT_numb3, &EXT_deci1, &EXT_deci2, &EXT_deci3,
      &EXT_date1, &EXT_date2, &EXT_date3};
  for (int i = 0; i < kExtendedFields; ++i) {
    // The entry is null here and would be dereferenced below; ReadNote fills this slot after the
    // loop.
    if (i == 11) continue;
    if (i < 18)
      ExtendedValues[i] = FieldText(*fields[i]);
    else
      GetField(*fields[i], ExtendedValues[i]);
  }
  ExtendedValues[11] = ReadNote(internal_no, kind);
}

void SetDefaultCodeSwitches() {
  CodeSwitches1.assign(28, "N");
  CodeSwitches2.assign(44, "N");
}

void LoadCodeSwitches(const std::string& security_level) {
  SetField(CODE_type, std::string("L"));
  SetField(CODE_code, security_level);
  db_io_read(kCode, 0, 0);
  // Any read error counts as no record, so every switch becomes "N".
  if (db_io_erc != 0) {
    SetDefaultCodeSwitches();
    return;
  }
  CodeSwitches1 = Texts(CODE_switches1);
  CodeSwitches2 = Texts(CODE_switches2);
}

bool AnyCodeSwitchSet() {
  // Only entries 16 to 27 count; the size test keeps an empty or shorter table from being read
  // past its end.
  for (size_t i = 16; i <= 27 && i < CodeSwitches1.size(); ++i)
    if (SameText(CodeSwitches1[i], "Y")) return true;
  return false;
}

void LoadNoiseWords() {
  // Emptied first, so that loading again replaces the list rather than adding to it.
  clear_noise();
  SetField(STOP_word, std::string(" "));
  db_io_start(kStop, 0, -1, 1025);
  for (db_io_next(kStop, 0); db_io_erc == 0; db_io_next(kStop, 0)) {
    const std::string word = FieldText(STOP_word);
    index_noise(word.c_str());
  }
  db_io_endstart(kStop);
}

// 32767 passes and 32768 throws, so no value is silently cut to 16 bits.
int16_t LongToInteger(int32_t value) {
  if (value < INT16_MIN || value > INT16_MAX) throw std::overflow_error("Overflow");
  return static_cast<int16_t>(value);
}

}  // namespace brev::core
