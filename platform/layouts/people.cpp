// People and organisation, security, authors, the audit trail, record
// categories and standard action sets.
//
// Generated once from the layout tables and kept by hand since: one row per
// dictionary field or SQL column, in offset order.
#include "layout_groups.h"

namespace brev::layouts {

namespace {

using enum FieldType;
using enum FieldUse;

// Describes fourteen stored files as constant rows and hands them out together through the
// function at the end. Columns say where a value lies in the record, and key segments name the
// same bytes again by offset and length, in the order in which the key compares them. In AUD, KWTH
// and SACT some rows read bytes that other rows also cover; these are marked FieldOnly, overlay or
// with a record kind. Offsets are therefore not always a running sum, and none may be recalculated
// from the rows above without looking at those marks.
constexpr ColumnLayout kAoColumns[] = {
    {.column = "ao_no", .offset = 0, .length = 10, .type = Text, .caption = "A.O. Number"},
    {.column = "ao_name", .offset = 10, .length = 30, .type = Text, .caption = "Name and Initials"},
    {.column = "ao_x44", .offset = 44, .length = 4, .type = Text},
    {.column = "ao_x48", .offset = 48, .length = 6, .type = Text},
    {.column = "ao_x54", .offset = 54, .length = 16, .type = Text},
    {.column = "ao_org_unit", .offset = 70, .length = 10, .type = Text, .caption = "Org.Unit"},
    {.column = "ao_email", .offset = 80, .length = 100, .type = Text},
    {.column = "ao_sec", .offset = 180, .length = 6, .type = Number},
    {.column = "ao_x186", .offset = 186, .length = 1, .type = Number},
    {.column = "ao_address_book", .offset = 187, .length = 1, .type = Text},
};
// Bytes 0 to 9, the whole of ao_no.
constexpr KeySegment kAoKey0Segments[] = {{0, 10}};
// Bytes 10 to 39, the whole of ao_name, so records can also be reached in name order.
constexpr KeySegment kAoKey1Segments[] = {{10, 30}};
// No column covers bytes 40 to 43: ao_name ends at 40 and the next row starts at 44. The later
// offsets and the segments count from the start of the record, so closing that space would shift
// every column after it.
constexpr KeyLayout kAoKeys[] = {
    {0, true, kAoKey0Segments},
    {1, false, kAoKey1Segments},
};

// org_ao_no sits at 70 with 10 bytes, the place that ao_org_unit has in the AO rows; the two
// records share offsets 50 or 54 only in part, so neither table can stand in for the other.
constexpr ColumnLayout kOrgColumns[] = {
    {.column = "org_unit", .offset = 0, .length = 10, .type = Text},
    {.column = "org_entry", .offset = 10, .length = 10, .type = Text},
    {.column = "org_text", .offset = 20, .length = 30, .type = Text},
    {.column = "org_x50", .offset = 50, .length = 4, .type = Text},
    {.column = "org_x54", .offset = 54, .length = 16, .type = Text},
    {.column = "org_ao_no", .offset = 70, .length = 10, .type = Text},
    {.column = "org_x80", .offset = 80, .length = 6, .type = Number},
    {.column = "org_x86", .offset = 86, .length = 1, .type = Number},
};
// org_entry first, then org_ao_no. The two segments are not adjacent in the record; the 50 bytes
// from 20 to 69 between them are not part of the key.
constexpr KeySegment kOrgKey0Segments[] = {{10, 10}, {70, 10}};
constexpr KeySegment kOrgKey2Segments[] = {{10, 10}, {70, 10}};
// Key numbers needn't run on: the second row is key 2, not key 1. Code that looks up a key must
// compare the number and not index the array with it.
constexpr KeyLayout kOrgKeys[] = {
    {0, false, kOrgKey0Segments},
    {2, false, kOrgKey2Segments},
};

// dept_location has the type and length of locn_code in the next table, 4 bytes of text. The rows
// fill 60 bytes.
constexpr ColumnLayout kDeptColumns[] = {
    {.column = "dept_no", .offset = 0, .length = 4, .type = Text, .caption = "Department Number", .flag1 = -1},
    {.column = "dept_name", .offset = 4, .length = 30, .type = Text, .caption = "Department Name", .flag1 = -1},
    {.column = "dept_location", .offset = 34, .length = 4, .type = Text, .caption = "Location", .flag1 = -1},
    {.column = "dept_telephone", .offset = 38, .length = 16, .type = Text, .caption = "Telephone"},
    {.column = "dept_sec", .offset = 54, .length = 6, .type = Number, .caption = "Security"},
};
// The department number alone, bytes 0 to 3.
constexpr KeySegment kDeptKey0Segments[] = {{0, 4}};
constexpr KeyLayout kDeptKeys[] = {
    {0, true, kDeptKey0Segments},
};

// The code and description have the same offsets and lengths as dept_no and dept_name, but the
// security number comes at 34 here and at 54 there.
constexpr ColumnLayout kLocnColumns[] = {
    {.column = "locn_code", .offset = 0, .length = 4, .type = Text, .caption = "Location Code", .flag1 = -1},
    {.column = "locn_description", .offset = 4, .length = 30, .type = Text, .caption = "Description", .flag1 = -1},
    {.column = "locn_sec", .offset = 34, .length = 6, .type = Number, .caption = "Security"},
};
constexpr KeySegment kLocnKey0Segments[] = {{0, 4}};
constexpr KeyLayout kLocnKeys[] = {
    {0, true, kLocnKey0Segments},
};

// Five colour texts of 16 bytes each lie side by side from 75 to 75 + 5 × 16 = 155. A sixth would
// move uid_x155 and all that follows.
constexpr ColumnLayout kUidColumns[] = {
    {.column = "uid_user_id", .offset = 0, .length = 30, .type = Text},
    {.column = "uid_x30", .offset = 30, .length = 30, .type = Text},
    {.column = "uid_x60", .offset = 60, .length = 10, .type = Text},
    {.column = "uid_x70", .offset = 70, .length = 5, .type = Text},
    {.column = "uid_colour_active", .offset = 75, .length = 16, .type = Text},
    {.column = "uid_colour_inactive", .offset = 91, .length = 16, .type = Text},
    {.column = "uid_colour_workflow", .offset = 107, .length = 16, .type = Text},
    {.column = "uid_colour_administration", .offset = 123, .length = 16, .type = Text},
    {.column = "uid_colour_focus", .offset = 139, .length = 16, .type = Text},
    {.column = "uid_x155", .offset = 155, .length = 10, .type = Text},
    {.column = "uid_x165", .offset = 165, .length = 10, .type = Text},
    {.column = "uid_x175", .offset = 175, .length = 1, .type = Text},
    {.column = "uid_x176", .offset = 176, .length = 50, .type = Text},
};
// The user id alone, 30 bytes, the same length as udb_user_id.
constexpr KeySegment kUidKey0Segments[] = {{0, 30}};
constexpr KeyLayout kUidKeys[] = {
    {0, true, kUidKey0Segments},
};

// One user can have a record for each database, which is why the database is part of the key
// below.
constexpr ColumnLayout kUdbColumns[] = {
    {.column = "udb_user_id", .offset = 0, .length = 30, .type = Text},
    {.column = "udb_database", .offset = 30, .length = 10, .type = Text},
    {.column = "udb_ao_no", .offset = 40, .length = 10, .type = Text},
    {.column = "udb_text", .offset = 50, .length = 10, .type = Text},
};
// The two segments adjoin and together cover bytes 0 to 39, yet stay separate so that each matches
// one column. With the user id first, the records of one user lie together in key order.
constexpr KeySegment kUdbKey0Segments[] = {{0, 30}, {30, 10}};
constexpr KeyLayout kUdbKeys[] = {
    {0, true, kUdbKey0Segments},
};

// The number has 6 bytes, as do the other columns whose names end in _sec in this file, such as
// dept_sec and asec_sec.
constexpr ColumnLayout kSecColumns[] = {
    {.column = "sec_no", .offset = 0, .length = 6, .type = Number},
    {.column = "sec_code", .offset = 6, .length = 30, .type = Text},
};
constexpr KeySegment kSecKey0Segments[] = {{0, 6}};
constexpr KeySegment kSecKey1Segments[] = {{6, 30}};
// Each of the two columns has a key of its own, so a record can be found by number through key 0
// or by code through key 1.
constexpr KeyLayout kSecKeys[] = {
    {0, false, kSecKey0Segments},
    {1, false, kSecKey1Segments},
};

// The record is 17 bytes long by these rows: 6 of security number, 1 of access type and 10 of
// officer number. Key 1 takes in all of them but in another order.
constexpr ColumnLayout kAsecColumns[] = {
    {.column = "asec_sec", .offset = 0, .length = 6, .type = Number},
    {.column = "asec_access", .offset = 6, .length = 1, .type = Text},
    {.column = "asec_ao_no", .offset = 7, .length = 10, .type = Text},
};
// The grant scans fix the officer and access type and walk the granted
// security codes, so key 1 leads with the officer number and access type.
constexpr KeySegment kAsecKey1Segments[] = {{7, 10}, {6, 1}, {0, 6}};
// The only key listed is number 1, so a scan has to ask for key 1 and can't assume that a key 0
// exists. Its first 11 bytes are the officer and access type; the security number in the last 6 is
// what changes as a scan moves on.
constexpr KeyLayout kAsecKeys[] = {
    {1, false, kAsecKey1Segments},
};

// Same offsets, lengths and types as ASEC. The rows are repeated because column names carry the
// table's name, so one array couldn't serve both.
constexpr ColumnLayout kSsecColumns[] = {
    {.column = "ssec_sec", .offset = 0, .length = 6, .type = Number},
    {.column = "ssec_access", .offset = 6, .length = 1, .type = Text},
    {.column = "ssec_ao_no", .offset = 7, .length = 10, .type = Text},
};
// As ASEC.
constexpr KeySegment kSsecKey1Segments[] = {{7, 10}, {6, 1}, {0, 6}};
constexpr KeyLayout kSsecKeys[] = {
    {1, false, kSsecKey1Segments},
};

// Four address lines of 50 bytes run from 170 to 370. The numbers that follow are text, 15 bytes
// each; aut_sec is the only Number, and it puts aut_portfolio at 471.
constexpr ColumnLayout kAutColumns[] = {
    {.column = "aut_name", .offset = 0, .length = 50, .type = Text, .caption = "Author Name"},
    {.column = "aut_type", .offset = 50, .length = 10, .type = Text, .caption = "Author Type"},
    {.column = "aut_salutation", .offset = 60, .length = 10, .type = Text, .caption = "Salutation"},
    {.column = "aut_title", .offset = 70, .length = 50, .type = Text, .caption = "Title"},
    {.column = "aut_organisation", .offset = 120, .length = 50, .type = Text, .caption = "Organisation"},
    {.column = "aut_address1", .offset = 170, .length = 50, .type = Text, .caption = "Address1"},
    {.column = "aut_address2", .offset = 220, .length = 50, .type = Text, .caption = "Address2"},
    {.column = "aut_address3", .offset = 270, .length = 50, .type = Text, .caption = "Address3"},
    {.column = "aut_address4", .offset = 320, .length = 50, .type = Text, .caption = "Address4"},
    {.column = "aut_phone", .offset = 370, .length = 15, .type = Text, .caption = "Phone"},
    {.column = "aut_fax", .offset = 385, .length = 15, .type = Text, .caption = "Fax"},
    {.column = "aut_email", .offset = 400, .length = 50, .type = Text, .caption = "Email"},
    {.column = "aut_mobile", .offset = 450, .length = 15, .type = Text, .caption = "Mobile"},
    {.column = "aut_sec", .offset = 465, .length = 6, .type = Number, .caption = "Security"},
    {.column = "aut_portfolio", .offset = 471, .length = 50, .type = Text, .caption = "Portfolio"},
};
// Covers aut_name in full, bytes 0 to 49.
constexpr KeySegment kAutKey0Segments[] = {{0, 50}};
constexpr KeyLayout kAutKeys[] = {
    {0, true, kAutKey0Segments},
};

// Without the marked rows the columns cover bytes 0 to 93 once each. aud_date_time reads the 4
// bytes of aud_date and the first 2 of aud_time. The overlays reread other bytes: aud_x66 takes
// the last 2 of aud_doc_no and the first 8 of aud_ao_no, and the ones at 76, 77 and 81 lie inside
// aud_ao_no. Writing one of these rows also changes the columns beneath it. No keys are given for
// this file.
constexpr ColumnLayout kAudColumns[] = {
    {.column = "aud_subject", .offset = 0, .length = 20, .type = Text},
    {.column = "aud_no", .offset = 20, .length = 6, .type = Number},
    {.column = "aud_date", .offset = 26, .length = 4, .type = Date},
    {.column = "aud_date_time", .offset = 26, .length = 6, .type = Date, .use = FieldOnly},
    {.column = "aud_time", .offset = 30, .length = 4, .type = Text},
    {.column = "aud_user_id", .offset = 34, .length = 30, .type = Text},
    {.column = "aud_doc_no", .offset = 64, .length = 4, .type = Number},
    {.column = "aud_x66", .offset = 66, .length = 10, .type = Text, .overlay = true},
    {.column = "aud_ao_no", .offset = 68, .length = 20, .type = Text},
    {.column = "aud_x76", .offset = 76, .length = 1, .type = Text, .overlay = true},
    {.column = "aud_x77", .offset = 77, .length = 4, .type = Text, .overlay = true},
    {.column = "aud_x81", .offset = 81, .length = 1, .type = Text, .overlay = true},
    {.column = "aud_category", .offset = 88, .length = 1, .type = Text},
    {.column = "aud_part_no", .offset = 89, .length = 4, .type = Text},
    {.column = "aud_action", .offset = 93, .length = 1, .type = Text},
};

// One record, two readings, chosen by the byte at 0. Where it is "S", bytes 1 to 50 split into 1 +
// 6 + 6 + 37; otherwise they are the 50 of kwth_term. kwth_scope_note repeats 50 bytes 13 times
// from 57 and so ends at 707, across the number lists and into the fifth kwth_description, which
// starts at 683. A repeat multiplies the length: 15 numbers of 6 bytes from 63 end at 153, where
// the next list begins.
constexpr ColumnLayout kKwthColumns[] = {
    {.column = "kwth_kind", .offset = 0, .length = 1, .type = Text},
    {.column = "kwth_kind_copy", .offset = 0, .length = 1, .type = Text, .use = FieldOnly},
    {.column = "kwth_scope_mark", .offset = 1, .length = 1, .type = Text, .kind = {0, "S"}},
    {.column = "kwth_term", .offset = 1, .length = 50, .type = Text, .overlay = true},
    {.column = "kwth_scope_term_no", .offset = 2, .length = 6, .type = Number, .kind = {0, "S"}},
    {.column = "kwth_scope_blank_no", .offset = 8, .length = 6, .type = Number, .kind = {0, "S"}},
    {.column = "kwth_scope_blank_text", .offset = 14, .length = 37, .type = Text, .kind = {0, "S"}},
    {.column = "kwth_term_no", .offset = 51, .length = 6, .type = Number},
    {.column = "kwth_term_no_copy", .offset = 51, .length = 6, .type = Number, .use = FieldOnly},
    {.column = "kwth_use_term_no", .offset = 57, .length = 6, .type = Number},
    {.column = "kwth_scope_note", .offset = 57, .length = 50, .type = Text, .repeat = 13, .kind = {0, "S"}, .overlay = true},
    {.column = "kwth_x63", .offset = 63, .length = 6, .type = Number, .repeat = 15},
    {.column = "kwth_x153", .offset = 153, .length = 6, .type = Number, .repeat = 15},
    {.column = "kwth_x153_copy", .offset = 153, .length = 6, .type = Number, .repeat = 15, .use = FieldOnly},
    {.column = "kwth_x243", .offset = 243, .length = 6, .type = Number, .repeat = 15},
    {.column = "kwth_x243_copy", .offset = 243, .length = 6, .type = Number, .repeat = 15, .use = FieldOnly},
    {.column = "kwth_x333", .offset = 333, .length = 6, .type = Number, .repeat = 15},
    {.column = "kwth_source", .offset = 423, .length = 10, .type = Text},
    {.column = "kwth_retention", .offset = 433, .length = 10, .type = Text},
    {.column = "kwth_series", .offset = 443, .length = 10, .type = Text},
    {.column = "kwth_x453", .offset = 453, .length = 30, .type = Text},
    {.column = "kwth_description", .offset = 483, .length = 50, .type = Text, .repeat = 5},
    {.column = "kwth_x733", .offset = 733, .length = 1, .type = Text},
    {.column = "kwth_category_code", .offset = 734, .length = 10, .type = Text},
    {.column = "kwth_x744", .offset = 744, .length = 10, .type = Text},
    {.column = "kwth_x754", .offset = 754, .length = 10, .type = Text},
    {.column = "kwth_x764", .offset = 764, .length = 1, .type = Text},
    {.column = "kwth_sec", .offset = 765, .length = 6, .type = Number},
    {.column = "kwth_x771", .offset = 771, .length = 50, .type = Text},
};
// The kind leads, so records of one kind lie together. In "S" records the second segment holds the
// scope mark, the two numbers and the text, not a term.
constexpr KeySegment kKwthKey0Segments[] = {{0, 1}, {1, 50}};
// The same 50 bytes without the kind, for finding a term whatever its kind.
constexpr KeySegment kKwthKey1Segments[] = {{1, 50}};
constexpr KeySegment kKwthKey2Segments[] = {{51, 6}};
constexpr KeySegment kKwthKey4Segments[] = {{734, 10}};
// Numbers 0, 1, 2 and 4: the last row is key 4 although it stands fourth.
constexpr KeyLayout kKwthKeys[] = {
    {0, true, kKwthKey0Segments},
    {1, false, kKwthKey1Segments},
    {2, false, kKwthKey2Segments},
    {4, false, kKwthKey4Segments},
};

// Both term numbers have the 6 bytes of kwth_term_no, and all three must keep the same length for
// a relation to name a term.
constexpr ColumnLayout kKrelColumns[] = {
    {.column = "krel_kind", .offset = 0, .length = 1, .type = Text},
    {.column = "krel_from_term_no", .offset = 1, .length = 6, .type = Number},
    {.column = "krel_to_term_no", .offset = 7, .length = 6, .type = Number},
    {.column = "krel_x13", .offset = 13, .length = 27, .type = Number},
};
// Kind, then the term a relation starts from, then the one it leads to. Fixing the first two, 7
// bytes, leaves a scan that walks all the target terms of one term; the reverse direction has no
// key here.
constexpr KeySegment kKrelKey0Segments[] = {{0, 1}, {1, 6}, {7, 6}};
constexpr KeyLayout kKrelKeys[] = {
    {0, true, kKrelKey0Segments},
};

// sact_x14_60 is named after its offset and length. It reads bytes 14 to 73 as one text:
// sact_days, sact_priority and the first 55 bytes of sact_required. It is marked FieldOnly, and
// the next offset continues from sact_days at 18, not from its end.
constexpr ColumnLayout kSactColumns[] = {
    {.column = "sact_name", .offset = 0, .length = 10, .type = Text},
    {.column = "sact_seq_no", .offset = 10, .length = 4, .type = Number},
    {.column = "sact_days", .offset = 14, .length = 4, .type = Number},
    {.column = "sact_x14_60", .offset = 14, .length = 60, .type = Text, .use = FieldOnly},
    {.column = "sact_priority", .offset = 18, .length = 1, .type = Number},
    {.column = "sact_required", .offset = 19, .length = 70, .type = Text},
    {.column = "sact_type", .offset = 89, .length = 10, .type = Text},
    {.column = "sact_hours_budgeted", .offset = 99, .length = 3, .type = Number},
    {.column = "sact_ao_no", .offset = 102, .length = 10, .type = Text},
    {.column = "sact_follows", .offset = 112, .length = 4, .type = Number},
};
// The name and then the sequence number, so the records of one set follow each other by sequence
// number.
constexpr KeySegment kSactKey0Segments[] = {{0, 10}, {10, 4}};
constexpr KeyLayout kSactKeys[] = {
    {0, true, kSactKey0Segments},
};

}  // namespace

// Gives out all fourteen tables above; AUD is the one passed without keys.
std::span<const FileLayout> PeopleFiles() {
  // Static storage keeps the array alive for the spans that callers hold. Each row only refers to
  // the column and key arrays, which last as long as the program does.
  static constexpr FileLayout kFiles[] = {
      Laid(RecordFile::kAo, kAoColumns, kAoKeys),
      Laid(RecordFile::kOrg, kOrgColumns, kOrgKeys),
      Laid(RecordFile::kDept, kDeptColumns, kDeptKeys),
      Laid(RecordFile::kLocn, kLocnColumns, kLocnKeys),
      Laid(RecordFile::kUid, kUidColumns, kUidKeys),
      Laid(RecordFile::kUdb, kUdbColumns, kUdbKeys),
      Laid(RecordFile::kSec, kSecColumns, kSecKeys),
      Laid(RecordFile::kAsec, kAsecColumns, kAsecKeys),
      Laid(RecordFile::kSsec, kSsecColumns, kSsecKeys),
      Laid(RecordFile::kAut, kAutColumns, kAutKeys),
      Laid(RecordFile::kAud, kAudColumns),
      Laid(RecordFile::kKwth, kKwthColumns, kKwthKeys),
      Laid(RecordFile::kKrel, kKrelColumns, kKrelKeys),
      Laid(RecordFile::kSact, kSactColumns, kSactKeys),
  };
  return kFiles;
}

}  // namespace brev::layouts
