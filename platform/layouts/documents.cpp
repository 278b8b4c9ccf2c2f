// Documents and what hangs off them: actions, movements, workflow, senders,
// attachments, versions, components, reload requests.
//
// Generated once from the layout tables and kept by hand since: one row per
// dictionary field or SQL column, in offset order.
#include "layout_groups.h"

namespace brev::layouts {

namespace {

using enum FieldType;
using enum FieldUse;

// The first 24 bytes have two readings: file number and document number, 20 + 4, or the FieldOnly
// pair doc_x0_16 and doc_x16, 16 + 8. Writing doc_x16 thus changes the last four bytes of
// doc_file_no as well as doc_no. Not all bytes have a row: 107 to 108 and 531 to 553 are left out,
// so a row's offset cannot be derived from the one before it. Supplemental n starts at 995 + (n -
// 1) * 10, which puts the tenth at 1085.
constexpr ColumnLayout kDocsColumns[] = {
    {.column = "doc_x0_16", .offset = 0, .length = 16, .type = Text, .use = FieldOnly},
    {.column = "doc_file_no", .offset = 0, .length = 20, .type = Text},
    {.column = "doc_x16", .offset = 16, .length = 8, .type = Number, .use = FieldOnly},
    {.column = "doc_no", .offset = 20, .length = 4, .type = Text},
    {.column = "doc_internal_no", .offset = 24, .length = 8, .type = Number},
    {.column = "doc_author", .offset = 32, .length = 50, .type = Text},
    {.column = "doc_action_code", .offset = 82, .length = 3, .type = Text},
    {.column = "doc_date", .offset = 85, .length = 4, .type = Date},
    {.column = "doc_date_received", .offset = 89, .length = 4, .type = Date},
    {.column = "doc_reply_due", .offset = 93, .length = 4, .type = Date, .flag2 = -1},
    {.column = "doc_reply_sent", .offset = 97, .length = 4, .type = Date},
    {.column = "doc_x101", .offset = 101, .length = 6, .type = Text},
    {.column = "doc_abstract", .offset = 109, .length = 335, .type = Text},
    {.column = "doc_on_file_no", .offset = 444, .length = 20, .type = Text},
    {.column = "doc_barcode", .offset = 464, .length = 10, .type = Text},
    {.column = "doc_delegator", .offset = 474, .length = 10, .type = Text},
    {.column = "doc_major", .offset = 484, .length = 1, .type = Text},
    {.column = "doc_retention_status", .offset = 485, .length = 10, .type = Text},
    {.column = "doc_type", .offset = 495, .length = 10, .type = Text},
    {.column = "doc_retention", .offset = 505, .length = 10, .type = Text},
    {.column = "doc_event_date1", .offset = 515, .length = 4, .type = Date, .flag2 = -1},
    {.column = "doc_event_date2", .offset = 519, .length = 4, .type = Date, .flag2 = -1},
    {.column = "doc_active_until", .offset = 523, .length = 4, .type = Date, .flag2 = -1},
    {.column = "doc_date_archived", .offset = 527, .length = 4, .type = Date, .flag2 = -1},
    {.column = "doc_senders_ref", .offset = 554, .length = 20, .type = Text},
    {.column = "doc_folio", .offset = 574, .length = 4, .type = Text},
    {.column = "doc_ao_no", .offset = 578, .length = 10, .type = Text},
    {.column = "doc_registration", .offset = 588, .length = 10, .type = Text},
    {.column = "doc_on_file", .offset = 598, .length = 1, .type = Text},
    {.column = "doc_location_note", .offset = 599, .length = 15, .type = Text},
    {.column = "doc_routing", .offset = 614, .length = 1, .type = Text},
    {.column = "doc_file_part_no", .offset = 615, .length = 4, .type = Text},
    {.column = "doc_x619", .offset = 619, .length = 8, .type = Number},
    {.column = "doc_attachment_count", .offset = 627, .length = 4, .type = Number},
    {.column = "doc_x631", .offset = 631, .length = 1, .type = Text},
    {.column = "doc_sec", .offset = 632, .length = 6, .type = Number},
    {.column = "doc_dump_file_name", .offset = 638, .length = 250, .type = Text},
    {.column = "doc_dump_file_count", .offset = 888, .length = 8, .type = Number},
    {.column = "doc_vital_record_type", .offset = 896, .length = 10, .type = Text},
    {.column = "doc_last_review", .offset = 906, .length = 4, .type = Date},
    {.column = "doc_record_category", .offset = 910, .length = 50, .type = Text},
    {.column = "doc_media_type", .offset = 960, .length = 10, .type = Text},
    {.column = "doc_format", .offset = 970, .length = 10, .type = Text},
    {.column = "doc_permanent", .offset = 980, .length = 1, .type = Text},
    {.column = "doc_publication_date", .offset = 981, .length = 4, .type = Date},
    {.column = "doc_originating_org", .offset = 985, .length = 10, .type = Text},
    {.column = "doc_supplemental1", .offset = 995, .length = 10, .type = Text},
    {.column = "doc_supplemental2", .offset = 1005, .length = 10, .type = Text},
    {.column = "doc_supplemental3", .offset = 1015, .length = 10, .type = Text},
    {.column = "doc_supplemental4", .offset = 1025, .length = 10, .type = Text},
    {.column = "doc_supplemental5", .offset = 1035, .length = 10, .type = Text},
    {.column = "doc_supplemental6", .offset = 1045, .length = 10, .type = Text},
    {.column = "doc_supplemental7", .offset = 1055, .length = 10, .type = Text},
    {.column = "doc_supplemental8", .offset = 1065, .length = 10, .type = Text},
    {.column = "doc_supplemental9", .offset = 1075, .length = 10, .type = Text},
    {.column = "doc_supplemental10", .offset = 1085, .length = 10, .type = Text},
    {.column = "doc_user_code1", .offset = 1095, .length = 10, .type = Text},
    {.column = "doc_user_code2", .offset = 1105, .length = 10, .type = Text},
    {.column = "doc_user_code3", .offset = 1115, .length = 10, .type = Text},
    {.column = "doc_x1125", .offset = 1125, .length = 8, .type = Number},
};
// Segments may be taken from anywhere in the record: the part number at 615 is placed between the
// file and document numbers. Document 9 of part 1 therefore comes before document 1 of part 2.
constexpr KeySegment kDocsKey0Segments[] = {{0, 20}, {615, 4}, {20, 4}};
// doc_internal_no, the eight-byte number whose width the docintno fields of the dependent tables
// below repeat.
constexpr KeySegment kDocsKey1Segments[] = {{24, 8}};
// Not unique: documents without a registration number all hold blanks here
// (the number list starts above them), and equal numbers are listed in
// record-number order.
constexpr KeySegment kDocsKey2Segments[] = {{588, 10}};
// The barcode; several documents may hold the same value, blanks included, so a search has to
// expect more than one match.
constexpr KeySegment kDocsKey3Segments[] = {{464, 10}};
// Uses doc_on_file_no at 444, not doc_file_no at 0, so a search by this key can give other
// documents than key 0 does for the same file number.
constexpr KeySegment kDocsKey4Segments[] = {{444, 20}};
// Key 1 is the only unique one, so it is the key to use when exactly one document is meant. The
// others, key 0 with file, part and document number among them, may return several records.
constexpr KeyLayout kDocsKeys[] = {
    {0, false, kDocsKey0Segments},
    {1, true, kDocsKey1Segments},
    {2, false, kDocsKey2Segments},
    {3, false, kDocsKey3Segments},
    {4, false, kDocsKey4Segments},
};

// An action names its document by file, part and document number, not by internal number. Those
// three values are copies, so if a document gets a new file or part number, its actions have to be
// changed as well or they no longer match it.
constexpr ColumnLayout kFactColumns[] = {
    {.column = "fact_file_no", .offset = 0, .length = 20, .type = Text},
    {.column = "fact_doc_no", .offset = 20, .length = 4, .type = Text},
    {.column = "fact_date_due", .offset = 24, .length = 4, .type = Date, .flag2 = -1},
    {.column = "fact_date_completed", .offset = 28, .length = 4, .type = Date},
    {.column = "fact_priority", .offset = 32, .length = 1, .type = Number},
    {.column = "fact_required", .offset = 33, .length = 70, .type = Text},
    {.column = "fact_delegator", .offset = 103, .length = 30, .type = Text},
    {.column = "fact_ao_no", .offset = 133, .length = 10, .type = Text},
    {.column = "fact_date_allocated", .offset = 143, .length = 4, .type = Date},
    {.column = "fact_part_no", .offset = 147, .length = 4, .type = Text},
    {.column = "fact_type", .offset = 151, .length = 10, .type = Text},
    {.column = "fact_hours_budgeted", .offset = 161, .length = 3, .type = Number},
    {.column = "fact_hours_used", .offset = 164, .length = 3, .type = Number},
    {.column = "fact_follows", .offset = 167, .length = 8, .type = Number},
    {.column = "fact_days_after", .offset = 175, .length = 3, .type = Number},
};
// The first three segments have the same meaning and widths, 20 + 4 + 4, as kDocsKey0Segments,
// though the part number lies at another offset here. The 28 bytes that find a document also find
// its actions, which then follow by due date.
constexpr KeySegment kFactKey0Segments[] = {{0, 20}, {147, 4}, {20, 4}, {24, 4}};
// The completion date comes before the due date, so for one fact_ao_no the actions with equal
// completion dates stand together, and the due date orders them within that group.
constexpr KeySegment kFactKey1Segments[] = {{133, 10}, {28, 4}, {24, 4}};
// fact_follows alone, for finding the actions that hold a given number there.
constexpr KeySegment kFactKey2Segments[] = {{167, 8}};
// None of the keys is unique: a document may have two actions due on the same day, and several
// actions may carry the same fact_follows. Code that updates one action cannot rely on a key value
// alone to single it out.
constexpr KeyLayout kFactKeys[] = {
    {0, false, kFactKey0Segments},
    {1, false, kFactKey1Segments},
    {2, false, kFactKey2Segments},
};

// Each movement keeps both ends, to and from, as a file number of 20 bytes with a part number of
// 4. The widths equal those of doc_file_no and doc_file_part_no, so the values can be compared
// directly.
constexpr ColumnLayout kDomvColumns[] = {
    {.column = "domv_docintno", .offset = 0, .length = 8, .type = Number},
    {.column = "domv_date", .offset = 8, .length = 4, .type = Date},
    {.column = "domv_time", .offset = 12, .length = 4, .type = Text},
    {.column = "domv_registration", .offset = 16, .length = 10, .type = Text},
    {.column = "domv_kind", .offset = 26, .length = 1, .type = Text},
    {.column = "domv_to", .offset = 27, .length = 20, .type = Text},
    {.column = "domv_to_part_no", .offset = 47, .length = 4, .type = Text},
    {.column = "domv_from", .offset = 51, .length = 20, .type = Text},
    {.column = "domv_from_part_no", .offset = 71, .length = 4, .type = Text},
    {.column = "domv_left_as", .offset = 75, .length = 1, .type = Text},
};
// Newest first, as MOVE (file_folders.cpp).
constexpr KeySegment kDomvKey0Segments[] = {{0, 8}, {8, 4, true}, {12, 4, true}};
// With date and time descending, the first record found for a document is its latest movement. As
// the key is unique, two movements of one document cannot share both date and time.
constexpr KeyLayout kDomvKeys[] = {
    {0, true, kDomvKey0Segments},
};

// Four status entries of 78 bytes fill 8 to 319. After them come three blocks of 4 + 4 + 20 + 40 =
// 68 bytes for date changes, at 320, 388 and 456. The blocks are written out as single rows, so a
// change to one must be repeated in the other two.
constexpr ColumnLayout kDwflColumns[] = {
    {.column = "dwfl_docintno", .offset = 0, .length = 8, .type = Number},
    {.column = "dwfl_status", .offset = 8, .length = 78, .type = Text, .repeat = 4},
    {.column = "dwfl_old_date1", .offset = 320, .length = 4, .type = Date, .flag2 = -1},
    {.column = "dwfl_new_date1", .offset = 324, .length = 4, .type = Date, .flag2 = -1},
    {.column = "dwfl_authorised_by1", .offset = 328, .length = 20, .type = Text},
    {.column = "dwfl_reason1", .offset = 348, .length = 40, .type = Text},
    {.column = "dwfl_old_date2", .offset = 388, .length = 4, .type = Date, .flag2 = -1},
    {.column = "dwfl_new_date2", .offset = 392, .length = 4, .type = Date, .flag2 = -1},
    {.column = "dwfl_authorised_by2", .offset = 396, .length = 20, .type = Text},
    {.column = "dwfl_reason2", .offset = 416, .length = 40, .type = Text},
    {.column = "dwfl_old_date3", .offset = 456, .length = 4, .type = Date, .flag2 = -1},
    {.column = "dwfl_new_date3", .offset = 460, .length = 4, .type = Date, .flag2 = -1},
    {.column = "dwfl_authorised_by3", .offset = 464, .length = 20, .type = Text},
    {.column = "dwfl_reason3", .offset = 484, .length = 40, .type = Text},
};
// Just the document's internal number; the statuses and date changes are told apart by position
// within the record.
constexpr KeySegment kDwflKey0Segments[] = {{0, 8}};
// One workflow record per document, which limits it to the four statuses and three date changes
// that fit in that record.
constexpr KeyLayout kDwflKeys[] = {
    {0, true, kDwflKey0Segments},
};

// sndr_address is one row repeated four times, 58 + 4 * 50 = 258, which is where the salutation
// starts. A fifth line would overwrite it.
constexpr ColumnLayout kSndrColumns[] = {
    {.column = "sndr_no", .offset = 0, .length = 8, .type = Number},
    {.column = "sndr_name", .offset = 8, .length = 50, .type = Text},
    {.column = "sndr_address", .offset = 58, .length = 50, .type = Text, .repeat = 4},
    {.column = "sndr_salutation", .offset = 258, .length = 10, .type = Text},
    {.column = "sndr_title", .offset = 268, .length = 50, .type = Text},
    {.column = "sndr_organisation", .offset = 318, .length = 50, .type = Text},
    {.column = "sndr_phone", .offset = 368, .length = 15, .type = Text},
    {.column = "sndr_fax", .offset = 383, .length = 15, .type = Text},
    {.column = "sndr_email", .offset = 398, .length = 50, .type = Text},
    {.column = "sndr_mobile", .offset = 448, .length = 15, .type = Text},
    {.column = "sndr_portfolio", .offset = 463, .length = 50, .type = Text},
};
// The number is the sole key field, so finding a sender by name gets no help from a key.
constexpr KeySegment kSndrKey0Segments[] = {{0, 8}};
// Numbers are unique but names are not, so the same person or organisation can be entered under
// two numbers.
constexpr KeyLayout kSndrKeys[] = {
    {0, true, kSndrKey0Segments},
};

// Hangs off a document through atts_docintno and leads on to kVersColumns through the pair of
// document and attachment number. atts_num_versions repeats something the version records also
// show, so both have to be kept in step when versions are added or removed.
constexpr ColumnLayout kAttsColumns[] = {
    {.column = "atts_docintno", .offset = 0, .length = 8, .type = Number},
    {.column = "atts_no", .offset = 8, .length = 4, .type = Number},
    {.column = "atts_description", .offset = 12, .length = 64, .type = Text},
    {.column = "atts_num_versions", .offset = 76, .length = 4, .type = Number},
    {.column = "atts_sec", .offset = 80, .length = 6, .type = Number},
    {.column = "atts_media_type", .offset = 86, .length = 10, .type = Text},
    {.column = "atts_format", .offset = 96, .length = 10, .type = Text},
    // Dates 106, 280, 284: publication, created, received; texts 120 and 180:
    // record category and author.
    {.column = "atts_publication_d", .offset = 106, .length = 4, .type = Date},
    {.column = "atts_originating_org", .offset = 110, .length = 10, .type = Text},
    {.column = "atts_record_category", .offset = 120, .length = 50, .type = Text},
    {.column = "atts_retention", .offset = 170, .length = 10, .type = Text},
    {.column = "atts_author", .offset = 180, .length = 100, .type = Text},
    {.column = "atts_date_created", .offset = 280, .length = 4, .type = Date},
    {.column = "atts_date_received", .offset = 284, .length = 4, .type = Date},
};
// The document comes first, so its attachments form one run ordered by their number.
constexpr KeySegment kAttsKey0Segments[] = {{0, 8}, {8, 4}};
// Attachment numbers need to be unique only within their document: documents 7 and 8 may each have
// an attachment 1.
constexpr KeyLayout kAttsKeys[] = {
    {0, true, kAttsKey0Segments},
};

// The four checkout fields, from 104 to 393, describe one state together: flag, user, date and
// path. There is a single set for each version, so a version can record one checkout at a time.
constexpr ColumnLayout kVersColumns[] = {
    {.column = "vers_docintno", .offset = 0, .length = 8, .type = Number},
    {.column = "vers_att_no", .offset = 8, .length = 4, .type = Number},
    {.column = "vers_no", .offset = 12, .length = 4, .type = Number},
    {.column = "vers_description", .offset = 16, .length = 64, .type = Text},
    {.column = "vers_date", .offset = 80, .length = 4, .type = Date},
    {.column = "vers_time", .offset = 84, .length = 6, .type = Text},
    {.column = "vers_file_count", .offset = 90, .length = 4, .type = Number},
    {.column = "vers_size", .offset = 94, .length = 10, .type = Number},
    {.column = "vers_checked_out", .offset = 104, .length = 1, .type = Text},
    {.column = "vers_checked_out_by", .offset = 105, .length = 30, .type = Text},
    {.column = "vers_checkout_date", .offset = 135, .length = 4, .type = Date},
    {.column = "vers_checkout_path", .offset = 139, .length = 255, .type = Text},
    {.column = "vers_filename", .offset = 394, .length = 255, .type = Text},
};
// Starts with the same 12 bytes as the attachment key and adds the version number, so all versions
// of one attachment can be read from the attachment's own key value.
constexpr KeySegment kVersKey0Segments[] = {{0, 8}, {8, 4}, {12, 4}};
// A new version needs a number not yet used for that attachment; the same number under another
// attachment does not collide.
constexpr KeyLayout kVersKeys[] = {
    {0, true, kVersKey0Segments},
};

// The lowest level: one stored file of a version. It keeps two names of 256 bytes, comp_filename
// at 20 and comp_original_name at 276, and each has a key of its own.
constexpr ColumnLayout kCompColumns[] = {
    {.column = "comp_docintno", .offset = 0, .length = 8, .type = Number},
    {.column = "comp_att_no", .offset = 8, .length = 4, .type = Number},
    {.column = "comp_ver_no", .offset = 12, .length = 4, .type = Number},
    {.column = "comp_no", .offset = 16, .length = 4, .type = Number},
    {.column = "comp_filename", .offset = 20, .length = 256, .type = Text},
    {.column = "comp_original_name", .offset = 276, .length = 256, .type = Text},
    {.column = "comp_number1", .offset = 532, .length = 4, .type = Number},
    {.column = "comp_number2", .offset = 536, .length = 4, .type = Number},
    {.column = "comp_archive_location", .offset = 540, .length = 12, .type = Text},
    {.column = "comp_reload_state", .offset = 552, .length = 1, .type = Text},
    {.column = "comp_x553", .offset = 553, .length = 1, .type = Text},
};
// Each level adds one number to the key of the level above: 12 bytes for an attachment, 16 for a
// version, 20 for a component. A search on the first 16 bytes gives all files of one version.
constexpr KeySegment kCompKey0Segments[] = {{0, 8}, {8, 4}, {12, 4}, {16, 4}};
// The original name at 276. Key 1 is on the later of the two name fields and key 2 on the earlier,
// so the key numbers do not follow the record order.
constexpr KeySegment kCompKey1Segments[] = {{276, 256}};
// comp_filename at 20, searched over its full 256 bytes.
constexpr KeySegment kCompKey2Segments[] = {{20, 256}};
// Neither name is unique, so a component found by name may be one of several, and key 0 is needed
// to point to exactly one.
constexpr KeyLayout kCompKeys[] = {
    {0, true, kCompKey0Segments},
    {1, false, kCompKey1Segments},
    {2, false, kCompKey2Segments},
};

// A request holds copies of the component's file name and archive location and of the document's
// file and registration numbers, in the same widths as in kCompColumns and kDocsColumns. Being
// copies, they do not follow later changes to those records.
constexpr ColumnLayout kReldColumns[] = {
    {.column = "reld_database", .offset = 0, .length = 10, .type = Text},
    {.column = "reld_docintno", .offset = 10, .length = 8, .type = Number},
    {.column = "reld_att_no", .offset = 18, .length = 4, .type = Number},
    {.column = "reld_ver_no", .offset = 22, .length = 4, .type = Number},
    {.column = "reld_comp_no", .offset = 26, .length = 4, .type = Number},
    {.column = "reld_filename", .offset = 30, .length = 256, .type = Text},
    {.column = "reld_archive_location", .offset = 286, .length = 12, .type = Text},
    {.column = "reld_file_no", .offset = 298, .length = 20, .type = Text},
    {.column = "reld_registration", .offset = 318, .length = 10, .type = Text},
    {.column = "reld_requested_by", .offset = 328, .length = 30, .type = Text},
    {.column = "reld_date", .offset = 358, .length = 4, .type = Date},
    {.column = "reld_time", .offset = 362, .length = 4, .type = Text},
    {.column = "reld_random", .offset = 366, .length = 2, .type = Number},
};
// The component key moved up by ten bytes to make room for the database name: document number at
// 10 instead of 0, component number at 26 instead of 16. The database has to lead, since two
// databases can use the same four numbers.
constexpr KeySegment kReldKey0Segments[] = {{0, 10}, {10, 8}, {18, 4}, {22, 4}, {26, 4}};
// One request per component and database, whoever asks: reld_requested_by is not part of the key,
// so a second user's request for the same component collides with the first.
constexpr KeyLayout kReldKeys[] = {
    {0, true, kReldKey0Segments},
};

}  // namespace

// Nine files, from the document down to its components and reload requests, each joined with its
// own tables. The compiler does not check that the columns and keys in one entry belong together,
// so a wrong pairing would give key segments that point into other fields.
std::span<const FileLayout> DocumentsFiles() {
  // Static storage keeps the entries alive for the callers, who receive only a view of them.
  static constexpr FileLayout kFiles[] = {
      Laid(RecordFile::kDocs, kDocsColumns, kDocsKeys),
      Laid(RecordFile::kFact, kFactColumns, kFactKeys),
      Laid(RecordFile::kDomv, kDomvColumns, kDomvKeys),
      Laid(RecordFile::kDwfl, kDwflColumns, kDwflKeys),
      Laid(RecordFile::kSndr, kSndrColumns, kSndrKeys),
      Laid(RecordFile::kAtts, kAttsColumns, kAttsKeys),
      Laid(RecordFile::kVers, kVersColumns, kVersKeys),
      Laid(RecordFile::kComp, kCompColumns, kCompKeys),
      Laid(RecordFile::kReld, kReldColumns, kReldKeys),
  };
  // Gives out a span over constant entries, so callers can read the layouts but not alter them.
  return kFiles;
}

}  // namespace brev::layouts
