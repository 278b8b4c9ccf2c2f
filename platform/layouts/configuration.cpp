// Configuration records, code tables, calendar, number sequences, databases,
// citations, extended metadata, notes, noise words, per-user settings.
//
// Generated once from the layout tables and kept by hand since: one row per
// dictionary field or SQL column, in offset order.
#include "layout_groups.h"

namespace brev::layouts {

namespace {

using enum FieldType;
using enum FieldUse;

// One record area is read in several ways, and the text at offset 0 decides which: a kind of {0,
// "C04"} ties a row to records that hold C04 there. That is why five caption lists can all start
// at offset 3. Run ends need care: 51 captions of 20 bytes from 3 reach 1023, where
// conf_doc_hide_flags begins, yet in a C00 record those bytes belong to conf_smtp_server, 1010 to
// 1109. Each overlay row here shares bytes with another column. Before changing a length or
// repeat, compare it with the later rows of the same kind.
constexpr ColumnLayout kConfColumns[] = {
    {.column = "conf_key", .offset = 0, .length = 3, .type = Text},
    {.column = "conf_key_copy", .offset = 0, .length = 3, .type = Text, .use = FieldOnly},
    {.column = "conf_x3_1", .offset = 3, .length = 1, .type = Text, .use = FieldOnly},
    {.column = "conf_file_captions", .offset = 3, .length = 20, .type = Text, .repeat = 38, .kind = {0, "C04"}},
    {.column = "conf_doc_captions", .offset = 3, .length = 20, .type = Text, .repeat = 51, .kind = {0, "C05"}},
    {.column = "conf_box_captions", .offset = 3, .length = 20, .type = Text, .repeat = 28, .kind = {0, "C06"}},
    {.column = "conf_space_captions", .offset = 3, .length = 20, .type = Text, .repeat = 13, .kind = {0, "C07"}},
    {.column = "conf_ext_captions", .offset = 3, .length = 20, .type = Text, .repeat = 21, .kind = {0, "C1"}},
    {.column = "conf_x3_49", .offset = 3, .length = 49, .type = Text, .repeat = 10, .use = FieldOnly},
    {.column = "conf_x3_49_copy", .offset = 3, .length = 49, .type = Text, .repeat = 10, .use = FieldOnly},
    {.column = "conf_x3_50", .offset = 3, .length = 50, .type = Text, .repeat = 25, .use = FieldOnly},
    {.column = "conf_x3_65", .offset = 3, .length = 65, .type = Text, .repeat = 10, .use = FieldOnly},
    {.column = "conf_x3_78", .offset = 3, .length = 78, .type = Text, .repeat = 10, .use = FieldOnly},
    {.column = "conf_x3_255", .offset = 3, .length = 255, .type = Text, .use = FieldOnly},
    {.column = "conf_file_no_template", .offset = 4, .length = 20, .type = Text, .kind = {0, "C00"}},
    {.column = "conf_x24", .offset = 24, .length = 6, .type = Number, .overlay = true},
    {.column = "conf_x30", .offset = 30, .length = 1, .type = Text, .repeat = 4, .overlay = true},
    {.column = "conf_x34", .offset = 34, .length = 1, .type = Text, .repeat = 3, .overlay = true},
    {.column = "conf_x37", .offset = 37, .length = 6, .type = Number, .overlay = true},
    {.column = "conf_doc_index_size", .offset = 43, .length = 8, .type = Number, .kind = {0, "C00"}},
    {.column = "conf_file_index_size", .offset = 51, .length = 8, .type = Number, .kind = {0, "C00"}},
    {.column = "conf_x59", .offset = 59, .length = 1, .type = Text, .overlay = true},
    {.column = "conf_x60", .offset = 60, .length = 16, .type = Number, .overlay = true},
    {.column = "conf_x376", .offset = 376, .length = 2, .type = Number, .overlay = true},
    {.column = "conf_last_audit_no", .offset = 378, .length = 6, .type = Number, .kind = {0, "C00"}},
    {.column = "conf_email_notices", .offset = 384, .length = 1, .type = Text, .kind = {0, "C00"}},
    {.column = "conf_x385", .offset = 385, .length = 1, .type = Text, .overlay = true},
    {.column = "conf_x386", .offset = 386, .length = 1, .type = Text, .overlay = true},
    {.column = "conf_x387", .offset = 387, .length = 3, .type = Text, .overlay = true},
    {.column = "conf_x390", .offset = 390, .length = 1, .type = Text, .overlay = true},
    {.column = "conf_dmslog_seq", .offset = 395, .length = 6, .type = Number, .kind = {0, "C00"}},
    {.column = "conf_x401", .offset = 401, .length = 8, .type = Number, .overlay = true},
    {.column = "conf_x409", .offset = 409, .length = 1, .type = Text, .overlay = true},
    {.column = "conf_x410", .offset = 410, .length = 1, .type = Number, .overlay = true},
    {.column = "conf_x411", .offset = 411, .length = 4, .type = Date, .overlay = true},
    {.column = "conf_x415", .offset = 415, .length = 4, .type = Text, .overlay = true},
    {.column = "conf_x419", .offset = 419, .length = 1, .type = Text, .overlay = true},
    {.column = "conf_x420", .offset = 420, .length = 1, .type = Text, .overlay = true},
    {.column = "conf_working_days", .offset = 435, .length = 1, .type = Text, .kind = {0, "C00"}},
    {.column = "conf_x436", .offset = 436, .length = 1, .type = Text, .overlay = true},
    {.column = "conf_x437", .offset = 437, .length = 1, .type = Text, .overlay = true},
    {.column = "conf_x438", .offset = 438, .length = 4, .type = Text, .overlay = true},
    {.column = "conf_title_heading", .offset = 442, .length = 1, .type = Text, .kind = {0, "C00"}},
    {.column = "conf_ext_label_left", .offset = 443, .length = 6, .type = Number, .repeat = 21, .kind = {0, "C1"}},
    {.column = "conf_important_words", .offset = 443, .length = 12, .type = Text, .repeat = 30, .kind = {0, "C00"}},
    {.column = "conf_x493", .offset = 493, .length = 49, .type = Text, .repeat = 10, .use = FieldOnly},
    {.column = "conf_ext_label_top", .offset = 575, .length = 6, .type = Number, .repeat = 21, .kind = {0, "C1"}},
    {.column = "conf_ext_form_height", .offset = 707, .length = 6, .type = Number, .repeat = 21, .kind = {0, "C1"}},
    {.column = "conf_ext_flags", .offset = 713, .length = 1, .type = Text, .repeat = 21, .kind = {0, "C1"}, .overlay = true},
    {.column = "conf_file_hide_flags", .offset = 783, .length = 1, .type = Text, .repeat = 21, .kind = {0, "C04"}},
    {.column = "conf_x803", .offset = 803, .length = 10, .type = Text, .overlay = true},
    {.column = "conf_x813", .offset = 813, .length = 6, .type = Number, .overlay = true},
    {.column = "conf_x819", .offset = 819, .length = 20, .type = Text, .overlay = true},
    {.column = "conf_startup_switch", .offset = 839, .length = 1, .type = Text, .kind = {0, "C00"}},
    {.column = "conf_pick_media_type", .offset = 840, .length = 1, .type = Text, .kind = {0, "C00"}},
    {.column = "conf_pick_format", .offset = 841, .length = 1, .type = Text, .kind = {0, "C00"}},
    {.column = "conf_pick_originating_org", .offset = 842, .length = 1, .type = Text, .kind = {0, "C00"}},
    {.column = "conf_sort_limit", .offset = 843, .length = 4, .type = Number, .kind = {0, "C00"}},
    {.column = "conf_x847", .offset = 847, .length = 12, .type = Text, .overlay = true},
    {.column = "conf_audit_warning_no", .offset = 859, .length = 6, .type = Number, .kind = {0, "C00"}},
    {.column = "conf_x865", .offset = 865, .length = 1, .type = Text, .overlay = true},
    {.column = "conf_sound_alike", .offset = 866, .length = 1, .type = Text, .kind = {0, "C00"}},
    {.column = "conf_show_internal_no", .offset = 867, .length = 1, .type = Text, .kind = {0, "C00"}},
    {.column = "conf_min_word_length", .offset = 868, .length = 1, .type = Number, .kind = {0, "C00"}},
    {.column = "conf_conflation", .offset = 869, .length = 1, .type = Text, .kind = {0, "C00"}},
    {.column = "conf_synonyms", .offset = 870, .length = 1, .type = Text, .kind = {0, "C00"}},
    {.column = "conf_x871", .offset = 871, .length = 1, .type = Text, .overlay = true},
    {.column = "conf_x872", .offset = 872, .length = 1, .type = Text, .overlay = true},
    {.column = "conf_x873", .offset = 873, .length = 1, .type = Text, .overlay = true},
    {.column = "conf_x874", .offset = 874, .length = 1, .type = Text, .overlay = true},
    {.column = "conf_x875", .offset = 875, .length = 20, .type = Text, .overlay = true},
    {.column = "conf_x895", .offset = 895, .length = 1, .type = Text, .overlay = true},
    {.column = "conf_x896", .offset = 896, .length = 1, .type = Text, .overlay = true},
    {.column = "conf_x897", .offset = 897, .length = 1, .type = Text, .overlay = true},
    {.column = "conf_x898", .offset = 898, .length = 1, .type = Text, .overlay = true},
    {.column = "conf_x899", .offset = 899, .length = 1, .type = Text, .overlay = true},
    {.column = "conf_x900", .offset = 900, .length = 1, .type = Text, .overlay = true},
    {.column = "conf_x901", .offset = 901, .length = 1, .type = Text, .overlay = true},
    {.column = "conf_regno_flag", .offset = 902, .length = 1, .type = Text, .kind = {0, "C00"}},
    {.column = "conf_audit", .offset = 903, .length = 1, .type = Text, .kind = {0, "C00"}},
    {.column = "conf_x904", .offset = 904, .length = 1, .type = Text, .overlay = true},
    {.column = "conf_x905", .offset = 905, .length = 1, .type = Text, .overlay = true},
    {.column = "conf_regno_template", .offset = 906, .length = 10, .type = Text, .kind = {0, "C00"}},
    {.column = "conf_x916", .offset = 916, .length = 8, .type = Number, .overlay = true},
    {.column = "conf_x924", .offset = 924, .length = 1, .type = Text, .overlay = true},
    {.column = "conf_x925", .offset = 925, .length = 10, .type = Text, .overlay = true},
    {.column = "conf_x935", .offset = 935, .length = 1, .type = Text, .overlay = true},
    {.column = "conf_x936", .offset = 936, .length = 8, .type = Number, .overlay = true},
    {.column = "conf_x946", .offset = 946, .length = 6, .type = Number, .overlay = true},
    {.column = "conf_box_index_size", .offset = 952, .length = 8, .type = Number, .kind = {0, "C00"}},
    {.column = "conf_x960", .offset = 960, .length = 40, .type = Text, .overlay = true},
    {.column = "conf_email_method", .offset = 1000, .length = 10, .type = Text, .kind = {0, "C00"}},
    {.column = "conf_smtp_server", .offset = 1010, .length = 100, .type = Text, .kind = {0, "C00"}},
    {.column = "conf_doc_hide_flags", .offset = 1023, .length = 1, .type = Text, .repeat = 31, .kind = {0, "C05"}},
    {.column = "conf_x1110", .offset = 1110, .length = 1, .type = Number},
    {.column = "conf_x1111", .offset = 1111, .length = 4, .type = Text},
    {.column = "conf_x1115", .offset = 1115, .length = 4, .type = Number},
    {.column = "conf_colour_active", .offset = 1119, .length = 16, .type = Text, .kind = {0, "C00"}},
    {.column = "conf_colour_inactive", .offset = 1135, .length = 16, .type = Text, .kind = {0, "C00"}},
    {.column = "conf_colour_workflow", .offset = 1151, .length = 16, .type = Text, .kind = {0, "C00"}},
    {.column = "conf_colour_administration", .offset = 1167, .length = 16, .type = Text, .kind = {0, "C00"}},
    {.column = "conf_colour_focus", .offset = 1183, .length = 16, .type = Text, .kind = {0, "C00"}},
    {.column = "conf_date_entry", .offset = 1199, .length = 1, .type = Text, .kind = {0, "C00"}},
    {.column = "conf_version_switch", .offset = 1200, .length = 1, .type = Text, .kind = {0, "C00"}},
    {.column = "conf_x1201", .offset = 1201, .length = 2, .type = Number},
    {.column = "conf_code_security", .offset = 1203, .length = 1, .type = Text, .kind = {0, "C00"}},
    {.column = "conf_x1204", .offset = 1204, .length = 100, .type = Text},
};
// The segment is the whole of conf_key, the same three bytes that the kind conditions refer to.
// Rekeying a record therefore also changes which rows describe it. C00 and C04 fill all three
// bytes, while C1 covers the first two.
constexpr KeySegment kConfKey0Segments[] = {{0, 3}};
// Each entry gives the key number, whether the key is unique, and its segments. Being unique, key
// 0 allows one record per conf_key, so the rows of kind C00 describe a single record rather than a
// list.
constexpr KeyLayout kConfKeys[] = {
    {0, true, kConfKey0Segments},
};

// The bytes from 81 to 335 depend on code_type: type L has switches there, type A a reply period,
// type V a cycle, and code_remarks spans the whole stretch as an overlay. The two switch runs join
// without a gap, since 81 + 28 = 109, and 109 + 44 ends at 153, giving 72 switches numbered across
// two columns. FieldOnly rows are further views of bytes that other rows already name:
// code_x336_10 covers the calculation type, both retention periods and the period length, 1 + 4 +
// 4 + 1 = 10 bytes.
constexpr ColumnLayout kCodeColumns[] = {
    {.column = "code_type", .offset = 0, .length = 1, .type = Text},
    {.column = "code_key", .offset = 0, .length = 11, .type = Text, .use = FieldOnly},
    {.column = "code_code", .offset = 1, .length = 10, .type = Text, .caption = "Code", .flag1 = -1},
    {.column = "code_description50", .offset = 11, .length = 50, .type = Text, .caption = "Description", .flag1 = -1, .use = FieldOnly},
    {.column = "code_description", .offset = 11, .length = 70, .type = Text, .caption = "Description", .flag1 = -1},
    {.column = "code_description_copy", .offset = 11, .length = 70, .type = Text, .caption = "Description", .flag1 = -1, .use = FieldOnly},
    {.column = "code_description400", .offset = 11, .length = 400, .type = Text, .use = FieldOnly},
    {.column = "code_switches1", .offset = 81, .length = 1, .type = Text, .repeat = 28, .kind = {0, "L"}},
    {.column = "code_reply_period", .offset = 81, .length = 4, .type = Number, .kind = {0, "A"}, .caption = "Reply Period"},
    {.column = "code_cycle", .offset = 81, .length = 4, .type = Number, .kind = {0, "V"}, .caption = "Cycle", .flag1 = -1},
    {.column = "code_remarks", .offset = 81, .length = 255, .type = Text, .caption = "Remarks", .overlay = true},
    {.column = "code_x85", .offset = 85, .length = 10, .type = Text, .overlay = true},
    {.column = "code_letter", .offset = 95, .length = 2, .type = Text, .caption = "Letter", .overlay = true},
    {.column = "code_action_sheet", .offset = 97, .length = 2, .type = Text, .caption = "Action Sheet", .overlay = true},
    {.column = "code_switches2", .offset = 109, .length = 1, .type = Text, .repeat = 44, .kind = {0, "L"}},
    {.column = "code_calculation_type", .offset = 336, .length = 1, .type = Text, .caption = "Calculation Type", .flag1 = -1},
    {.column = "code_x336_10", .offset = 336, .length = 10, .type = Text, .flag1 = -1, .use = FieldOnly},
    {.column = "code_retention_period1", .offset = 337, .length = 4, .type = Number, .caption = "Retention Periods"},
    {.column = "code_retention_period2", .offset = 341, .length = 4, .type = Number, .caption = "Retention Periods"},
    {.column = "code_period_length", .offset = 345, .length = 1, .type = Text, .caption = "Period Length"},
    {.column = "code_sentence", .offset = 346, .length = 30, .type = Text, .caption = "Sentence"},
    {.column = "code_custody", .offset = 376, .length = 30, .type = Text, .caption = "Custody"},
    {.column = "code_time_since", .offset = 406, .length = 3, .type = Text, .caption = "Time Since"},
    {.column = "code_x409", .offset = 409, .length = 1, .type = Text},
    {.column = "code_x410", .offset = 410, .length = 2, .type = Number},
    {.column = "code_source", .offset = 412, .length = 20, .type = Text, .caption = "Source"},
    {.column = "code_x432", .offset = 432, .length = 1, .type = Text},
    {.column = "code_x433", .offset = 433, .length = 1, .type = Text},
    {.column = "code_sec", .offset = 512, .length = 6, .type = Number, .caption = "Security"},
};
// The two segments lie side by side and together cover the 11 bytes of code_key. With the type
// first, all codes of one type stand together in key order and can be read as one run.
constexpr KeySegment kCodeKey0Segments[] = {{0, 1}, {1, 10}};
// Uniqueness applies to type and code together, so the same code_code may appear under two types
// but not twice under one. A lookup by code alone cannot use this key, because the type leads it.
constexpr KeyLayout kCodeKeys[] = {
    {0, true, kCodeKey0Segments},
};

// One record holds a whole year, with 40 bytes for each month. Month m, counted from 1, starts at
// 2 + (m - 1) * 40, so month 1 is at 2, month 12 is at 442, and the record ends at 482.
constexpr ColumnLayout kCalColumns[] = {
    {.column = "cal_year", .offset = 0, .length = 2, .type = Number},
    {.column = "cal_month", .offset = 2, .length = 40, .type = Text, .repeat = 12},
};
// Only the two bytes of cal_year form the key; a month is reached by its position inside the
// record, not by a key of its own.
constexpr KeySegment kCalKey0Segments[] = {{0, 2}};
// A second record for the same year would break this key, so a change to one month has to update
// the existing year record.
constexpr KeyLayout kCalKeys[] = {
    {0, true, kCalKey0Segments},
};

// A named counter: the key picks the sequence and dseq_last_no keeps the last number. The form is
// that of kSeqColumns with a key of 10 bytes instead of 20, so every later field sits 10 bytes
// earlier, and a record of one file cannot be read with the layout of the other.
constexpr ColumnLayout kDseqColumns[] = {
    {.column = "dseq_key", .offset = 0, .length = 10, .type = Text, .caption = "Sequence Number Key", .flag1 = -1},
    {.column = "dseq_last_no", .offset = 10, .length = 8, .type = Number, .caption = "Last Number"},
    {.column = "dseq_remarks", .offset = 18, .length = 35, .type = Text, .caption = "Remarks"},
};
// The length must stay equal to that of dseq_key. A longer segment would take in bytes of
// dseq_last_no, and the key would then change each time the counter moves.
constexpr KeySegment kDseqKey0Segments[] = {{0, 10}};
// One record per sequence name keeps a single last number for it; with duplicates, two records
// could each carry a different count for the same sequence.
constexpr KeyLayout kDseqKeys[] = {
    {0, true, kDseqKey0Segments},
};

// The same three fields as kDseqColumns behind a wider key: the counter is at 20 instead of 10 and
// the remarks at 28 instead of 18. A change to the shape of one table does not reach the other, as
// each has its own rows.
constexpr ColumnLayout kSeqColumns[] = {
    {.column = "seq_key", .offset = 0, .length = 20, .type = Text, .caption = "Sequence Number Key", .flag1 = -1},
    {.column = "seq_last_no", .offset = 20, .length = 8, .type = Number, .caption = "Last Number"},
    {.column = "seq_remarks", .offset = 28, .length = 35, .type = Text, .caption = "Remarks"},
};
// Covers the 20 bytes of seq_key and stops where seq_last_no begins, so counting up leaves the key
// untouched.
constexpr KeySegment kSeqKey0Segments[] = {{0, 20}};
// Unique for the same reason as the key of kDseqKeys: a sequence name must lead to one counter.
constexpr KeyLayout kSeqKeys[] = {
    {0, true, kSeqKey0Segments},
};

// Connection and directory settings for one database per record. The port is Text of six bytes, so
// code that needs a number has to convert it. The rows follow each other without a gap up to
// db_ftp_user, which ends at 626, but db_ftp_password starts at 636. Offsets are therefore
// positions in the stored record and must not be recomputed by adding up the lengths.
constexpr ColumnLayout kDbColumns[] = {
    {.column = "db_name", .offset = 0, .length = 10, .type = Text, .caption = "Database Name", .flag1 = -1},
    // "Template Directory" instead where the back end is the secure component
    // store: chosen when the dictionary is built.
    {.column = "db_directory", .offset = 10, .length = 46, .type = Text, .caption = "Data Directory", .flag1 = -1},
    {.column = "db_description", .offset = 56, .length = 30, .type = Text, .caption = "Description", .flag1 = -1},
    {.column = "db_image_directory", .offset = 86, .length = 30, .type = Text, .caption = "Image Directory"},
    {.column = "db_prefix", .offset = 116, .length = 3, .type = Text, .caption = "Database Prefix", .flag1 = -1},
    {.column = "db_valid", .offset = 119, .length = 1, .type = Text, .caption = "Valid"},
    {.column = "db_ftp_server", .offset = 120, .length = 200, .type = Text, .caption = "FTP Server Name"},
    {.column = "db_ftp_port", .offset = 320, .length = 6, .type = Text, .caption = "FTP Port Number"},
    {.column = "db_ftp_remote_path", .offset = 326, .length = 250, .type = Text, .caption = "FTP Remote Path"},
    {.column = "db_ftp_user", .offset = 576, .length = 50, .type = Text, .caption = "FTP User Name"},
    // The password of the component store stays in the record only: no column
    // repeats it in the clear.
    {.column = "db_ftp_password", .offset = 636, .length = 50, .type = Text, .caption = "FTP Password", .use = FieldOnly},
};
// The key is the database name in its full ten bytes. The same width is used by reld_database in
// documents.cpp, which leads the key of the reload requests, so a change of width here concerns
// that table too.
constexpr KeySegment kDbKey0Segments[] = {{0, 10}};
// Names are unique, but db_prefix has no key, so nothing in this layout stops two databases from
// having the same prefix.
constexpr KeyLayout kDbKeys[] = {
    {0, true, kDbKey0Segments},
};

// The rows are contiguous: 20 + 60 + 800 puts cit_x880 at 880, and the last byte used is 890.
// Making cit_text longer would move the five rows after it, and records already stored would then
// be read at the wrong places.
constexpr ColumnLayout kCitColumns[] = {
    {.column = "cit_no", .offset = 0, .length = 20, .type = Text, .caption = "Citation No."},
    {.column = "cit_description", .offset = 20, .length = 60, .type = Text, .caption = "Description"},
    {.column = "cit_text", .offset = 80, .length = 800, .type = Text},
    {.column = "cit_x880", .offset = 880, .length = 1, .type = Text},
    {.column = "cit_x881", .offset = 881, .length = 3, .type = Text},
    {.column = "cit_x884", .offset = 884, .length = 3, .type = Number},
    {.column = "cit_x887", .offset = 887, .length = 3, .type = Number},
    {.column = "cit_x890", .offset = 890, .length = 1, .type = Text},
};
// Takes in cit_no alone. It is Text, so the numbers are ordered as text and not by value: "10"
// comes before "9" if both are stored from the left.
constexpr KeySegment kCitKey0Segments[] = {{0, 20}};
// One citation per number, which lets a cidi_citation_no of the same 20 bytes point to exactly one
// text.
constexpr KeyLayout kCitKeys[] = {
    {0, true, kCitKey0Segments},
};

// A link record between a retention code and a citation, with nothing in it but the two values. It
// has no segment or key array, so this layout declares neither an order nor a rule against the
// same pair occurring twice. cidi_citation_no has the width of cit_no, and the two must stay equal
// for the values to match.
constexpr ColumnLayout kCidiColumns[] = {
    {.column = "cidi_retention", .offset = 0, .length = 10, .type = Text, .caption = "Retention Code"},
    {.column = "cidi_citation_no", .offset = 10, .length = 20, .type = Text, .caption = "Citation No."},
};

// Ten texts, two memos, three numb, three deci and three date fields make 21 values, the same
// count as the repeats of conf_ext_captions, conf_ext_label_left and conf_ext_label_top in
// kConfColumns. Adding a value here without raising those repeats would leave it with no caption
// or position. The numb and deci fields are Text of 16 bytes despite their names, so SQL compares
// them as text. Text n starts at 9 + (n - 1) * 60, which puts ext_text10 at 549.
constexpr ColumnLayout kExtColumns[] = {
    {.column = "ext_type", .offset = 0, .length = 1, .type = Text},
    {.column = "ext_internal_no", .offset = 1, .length = 8, .type = Number},
    {.column = "ext_text1", .offset = 9, .length = 60, .type = Text},
    {.column = "ext_text2", .offset = 69, .length = 60, .type = Text},
    {.column = "ext_text3", .offset = 129, .length = 60, .type = Text},
    {.column = "ext_text4", .offset = 189, .length = 60, .type = Text},
    {.column = "ext_text5", .offset = 249, .length = 60, .type = Text},
    {.column = "ext_text6", .offset = 309, .length = 60, .type = Text},
    {.column = "ext_text7", .offset = 369, .length = 60, .type = Text},
    {.column = "ext_text8", .offset = 429, .length = 60, .type = Text},
    {.column = "ext_text9", .offset = 489, .length = 60, .type = Text},
    {.column = "ext_text10", .offset = 549, .length = 60, .type = Text},
    {.column = "ext_memo1", .offset = 609, .length = 255, .type = Text},
    {.column = "ext_memo2", .offset = 864, .length = 255, .type = Text},
    {.column = "ext_numb1", .offset = 1119, .length = 16, .type = Text},
    {.column = "ext_numb2", .offset = 1135, .length = 16, .type = Text},
    {.column = "ext_numb3", .offset = 1151, .length = 16, .type = Text},
    {.column = "ext_deci1", .offset = 1167, .length = 16, .type = Text},
    {.column = "ext_deci2", .offset = 1183, .length = 16, .type = Text},
    {.column = "ext_deci3", .offset = 1199, .length = 16, .type = Text},
    {.column = "ext_date1", .offset = 1215, .length = 4, .type = Date, .flag2 = -1},
    {.column = "ext_date2", .offset = 1219, .length = 4, .type = Date, .flag2 = -1},
    {.column = "ext_date3", .offset = 1223, .length = 4, .type = Date, .flag2 = -1},
};
// The type byte comes before the internal number, so records are grouped by type first. To fetch
// one record both values are needed, as the number alone is not a leading part of the key.
constexpr KeySegment kExtKey0Segments[] = {{0, 1}, {1, 8}};
// Because the pair is unique, the same internal number can have one extension record for each
// type, but no second one for the same type.
constexpr KeyLayout kExtKeys[] = {
    {0, true, kExtKey0Segments},
};

// A note is spread over several records, one for each line number. note_text and the two content
// columns are the same 500 bytes: 12 + 250 = 262 is where the second column takes over. The split
// falls at a fixed byte, so a word may be cut between the columns, and SQL code has to join both
// in order to get the line back. A change to the length of note_text must be matched in both
// halves.
constexpr ColumnLayout kNoteColumns[] = {
    {.column = "note_internal_no", .offset = 0, .length = 8, .type = Number},
    {.column = "note_type", .offset = 8, .length = 1, .type = Text},
    {.column = "note_line_no", .offset = 9, .length = 3, .type = Number},
    // The line text as one field; SQL sees it as two columns of 250.
    {.column = "note_text", .offset = 12, .length = 500, .type = Text, .use = FieldOnly},
    {.column = "note_content1", .offset = 12, .length = 250, .type = Text, .use = ColumnOnly},
    {.column = "note_content2", .offset = 262, .length = 250, .type = Text, .use = ColumnOnly},
};
// The 12 bytes ahead of the text, in the order owner, type, line. Reading on from a given number
// and type therefore yields the lines of one note in sequence, with no sort afterwards.
constexpr KeySegment kNoteKey0Segments[] = {{0, 8}, {8, 1}, {9, 3}};
// Unique over all three segments, so adding a line needs a line number not yet used for that
// number and type.
constexpr KeyLayout kNoteKeys[] = {
    {0, true, kNoteKey0Segments},
};

// The record is nothing but its word, so a word being present is the whole information. Words
// longer than 20 bytes do not fit and cannot be listed in full.
constexpr ColumnLayout kStopColumns[] = {
    {.column = "stop_word", .offset = 0, .length = 20, .type = Text, .caption = "Noise word"},
};
// Key and record are the same 20 bytes, which means that changing a word amounts to replacing its
// record.
constexpr KeySegment kStopKey0Segments[] = {{0, 20}};
// Uniqueness keeps each word in the list once, so removing one record is enough to take the word
// off it.
constexpr KeyLayout kStopKeys[] = {
    {0, true, kStopKey0Segments},
};

// Grid settings of one user: two parallel runs of ten, where entry n of the positions belongs with
// entry n of the widths. The positions run from 33 to 52 and the widths from 53 to 92. Entry 3,
// for example, has its position at 37 and its width at 61. An eleventh entry would not fit, since
// the first run ends where the second begins.
constexpr ColumnLayout kUcfgColumns[] = {
    {.column = "ucfg_user_id", .offset = 0, .length = 30, .type = Text},
    {.column = "ucfg_grid_no", .offset = 30, .length = 3, .type = Number},
    {.column = "ucfg_column_position", .offset = 33, .length = 2, .type = Number, .repeat = 10},
    {.column = "ucfg_column_width", .offset = 53, .length = 4, .type = Number, .repeat = 10},
    {.column = "ucfg_x93", .offset = 93, .length = 35, .type = Text},
};
// User first, then grid, so all the grids of one user are adjacent and can be read or removed as
// one run.
constexpr KeySegment kUcfgKey0Segments[] = {{0, 30}, {30, 3}};
// One record for each user and grid; saving settings a second time has to update that record, as
// an insert would collide with it.
constexpr KeyLayout kUcfgKeys[] = {
    {0, true, kUcfgKey0Segments},
};

}  // namespace

// Ties each record file to its column and key tables and hands the twelve entries out as one
// read-only list. The tables above are local to this file, so this function is the way callers
// reach them: a new table has no effect until it has a Laid entry here. kCidi is the one entry
// passed without keys.
std::span<const FileLayout> ConfigurationFiles() {
  // static matters here: the returned span only points at the array, which therefore has to
  // outlive the call. constexpr has the entries built at compile time, so no call does any setup,
  // and concurrent first calls have nothing to race on.
  static constexpr FileLayout kFiles[] = {
      Laid(RecordFile::kConf, kConfColumns, kConfKeys),
      Laid(RecordFile::kCode, kCodeColumns, kCodeKeys),
      Laid(RecordFile::kCal, kCalColumns, kCalKeys),
      Laid(RecordFile::kDseq, kDseqColumns, kDseqKeys),
      Laid(RecordFile::kSeq, kSeqColumns, kSeqKeys),
      Laid(RecordFile::kDb, kDbColumns, kDbKeys),
      Laid(RecordFile::kCit, kCitColumns, kCitKeys),
      Laid(RecordFile::kCidi, kCidiColumns),
      Laid(RecordFile::kExt, kExtColumns, kExtKeys),
      Laid(RecordFile::kNote, kNoteColumns, kNoteKeys),
      Laid(RecordFile::kStop, kStopColumns, kStopKeys),
      Laid(RecordFile::kUcfg, kUcfgColumns, kUcfgKeys),
  };
  // The array turns into a span that takes its length from the array itself, so adding an entry
  // needs no count to be updated.
  return kFiles;
}

}  // namespace brev::layouts
