// The word index files, phrases, viewers, rules, and files the programs
// carry without using.
//
// Generated once from the layout tables and kept by hand since: one row per
// dictionary field or SQL column, in offset order.
#include "layout_groups.h"

namespace brev::layouts {

namespace {

using enum FieldType;
using enum FieldUse;

// Lays out sixteen stored files as constant rows of column name, byte offset, length and type,
// which reach the rest of the program through the one function at the end. Each key is built from
// segments of offset and length that point back into the same bytes as the columns. In this group
// the rows of a file follow on without gaps or overlaps, so a row's offset is the sum of the
// lengths above it. Offsets and key segments are plain numbers, not derived from each other: a
// changed length means correcting the later offsets and any segment that covers them by hand.
constexpr ColumnLayout kMatrColumns[] = {
    {.column = "matr_key", .offset = 0, .length = 5, .type = Text},
    {.column = "matr_part1", .offset = 5, .length = 250, .type = Text},
    {.column = "matr_part2", .offset = 255, .length = 250, .type = Text},
    {.column = "matr_part3", .offset = 505, .length = 250, .type = Text},
    {.column = "matr_part4", .offset = 755, .length = 250, .type = Text},
    {.column = "matr_part5", .offset = 1005, .length = 18, .type = Text},
};
// Covers matr_key exactly, bytes 0 to 4; the five part columns take no part in the key.
constexpr KeySegment kMatrKey0Segments[] = {{0, 5}};
// The first member is the key's number, written out in each row and not taken from its position in
// the array.
constexpr KeyLayout kMatrKeys[] = {
    {0, true, kMatrKey0Segments},
};

// The one column is also the whole of key 0, so a record holds nothing beyond its key.
constexpr ColumnLayout kWordColumns[] = {
    {.column = "word_word", .offset = 0, .length = 20, .type = Text, .caption = "Word", .flag1 = -1},
};
// Has to keep the length of word_word; a shorter segment would leave the end of long words out of
// the key.
constexpr KeySegment kWordKey0Segments[] = {{0, 20}};
constexpr KeyLayout kWordKeys[] = {
    {0, true, kWordKey0Segments},
};

// The 15 bytes of the word and the 60 of its equivalents make 75 in all. The word column is
// narrower here than word_word, which has 20, so a word of 16 characters or more fits there but
// not here.
constexpr ColumnLayout kThesColumns[] = {
    {.column = "thes_word", .offset = 0, .length = 15, .type = Text, .caption = "Word", .flag1 = -1},
    {.column = "thes_equivalents", .offset = 15, .length = 60, .type = Text, .caption = "Equivalents", .flag1 = -1},
};
// Only the word is keyed, bytes 0 to 14. The equivalents start at 15, directly after it, so a
// longer segment would draw them into the key.
constexpr KeySegment kThesKey0Segments[] = {{0, 15}};
constexpr KeyLayout kThesKeys[] = {
    {0, true, kThesKey0Segments},
};

// Columns named x and a number carry their own offset: phra_x69 starts at byte 69, after the 50
// bytes of phra_text from 19. Moving such a column makes its name wrong, and renaming it renames
// the stored column. No keys are given for this file.
constexpr ColumnLayout kPhraColumns[] = {
    {.column = "phra_x0", .offset = 0, .length = 1, .type = Text},
    {.column = "phra_x1", .offset = 1, .length = 6, .type = Number},
    {.column = "phra_x7", .offset = 7, .length = 6, .type = Number},
    {.column = "phra_x13", .offset = 13, .length = 6, .type = Number},
    {.column = "phra_text", .offset = 19, .length = 50, .type = Text},
    {.column = "phra_x69", .offset = 69, .length = 6, .type = Number},
    {.column = "phra_x75", .offset = 75, .length = 20, .type = Text},
    {.column = "phra_x95", .offset = 95, .length = 6, .type = Number},
};

// Two naming habits meet here: vit_text256 and vit_text64 carry their length, while vit_x400
// carries its offset. The one-byte number at 400 puts vit_directory at 401, and the rows end at
// byte 433.
constexpr ColumnLayout kVitColumns[] = {
    {.column = "vit_file_type", .offset = 0, .length = 16, .type = Text},
    {.column = "vit_text256", .offset = 16, .length = 256, .type = Text},
    {.column = "vit_program", .offset = 272, .length = 64, .type = Text},
    {.column = "vit_text64", .offset = 336, .length = 64, .type = Text},
    {.column = "vit_x400", .offset = 400, .length = 1, .type = Number},
    {.column = "vit_directory", .offset = 401, .length = 32, .type = Text},
};

// Twenty-one text columns, each with a caption, filling 1395 bytes. Flags of one byte sit between
// longer texts, so the offsets are uneven: rule_doc_create_option at 1304 takes one byte and the
// next column starts at 1305. Lengthening a column near the top moves all those below it.
constexpr ColumnLayout kRuleColumns[] = {
    {.column = "rule_name", .offset = 0, .length = 10, .type = Text, .caption = "Name"},
    {.column = "rule_description", .offset = 10, .length = 70, .type = Text, .caption = "Description"},
    {.column = "rule_tag_begin", .offset = 80, .length = 2, .type = Text, .caption = "Tag Delimiter Begin"},
    {.column = "rule_tag_end", .offset = 82, .length = 2, .type = Text, .caption = "Tag Delimiter End"},
    {.column = "rule_attributes", .offset = 84, .length = 500, .type = Text, .caption = "Electronic Document Attributes"},
    {.column = "rule_doc_tags", .offset = 584, .length = 100, .type = Text, .caption = "Document Profile Tags"},
    {.column = "rule_file_tags", .offset = 684, .length = 100, .type = Text, .caption = "File Profile Tags"},
    {.column = "rule_keyword_search", .offset = 784, .length = 120, .type = Text, .caption = "Keyword Search String"},
    {.column = "rule_abstract_info", .offset = 904, .length = 25, .type = Text, .caption = "Abstract Info"},
    {.column = "rule_abstract_text", .offset = 929, .length = 355, .type = Text, .caption = "Abstract Text"},
    {.column = "rule_doc_registration", .offset = 1284, .length = 20, .type = Text, .caption = "Document Registration No."},
    {.column = "rule_doc_create_option", .offset = 1304, .length = 1, .type = Text, .caption = "Document Create Option"},
    {.column = "rule_doc_clone_registration", .offset = 1305, .length = 20, .type = Text, .caption = "Document Clone Registration No."},
    {.column = "rule_doc_sequence", .offset = 1325, .length = 10, .type = Text, .caption = "Document Sequence"},
    {.column = "rule_attached_doc", .offset = 1335, .length = 1, .type = Text, .caption = "Attached Doc"},
    {.column = "rule_file_create_option", .offset = 1336, .length = 1, .type = Text, .caption = "File Create Option"},
    {.column = "rule_file_clone_no", .offset = 1337, .length = 20, .type = Text, .caption = "File Clone No."},
    {.column = "rule_file_clone_part_no", .offset = 1357, .length = 4, .type = Text, .caption = "File Clone Part No."},
    {.column = "rule_file_attach_no", .offset = 1361, .length = 20, .type = Text, .caption = "File Attach No."},
    {.column = "rule_file_attach_part_no", .offset = 1381, .length = 4, .type = Text, .caption = "File Attach Part No."},
    {.column = "rule_database", .offset = 1385, .length = 10, .type = Text, .caption = "Database Name."},
};
// Covers rule_name, bytes 0 to 9. It stays right as long as the name remains the first column and
// keeps its length.
constexpr KeySegment kRuleKey0Segments[] = {{0, 10}};
constexpr KeyLayout kRuleKeys[] = {
    {0, true, kRuleKey0Segments},
};

// Numbers come in two widths, two of 8 bytes and two of 4, which puts the text at 8 + 8 + 4 + 4 =
// 24. The length is part of the type here: Number alone doesn't say how many bytes to read.
constexpr ColumnLayout kEdatColumns[] = {
    {.column = "edat_x0", .offset = 0, .length = 8, .type = Number},
    {.column = "edat_x8", .offset = 8, .length = 8, .type = Number},
    {.column = "edat_x16", .offset = 16, .length = 4, .type = Number},
    {.column = "edat_x20", .offset = 20, .length = 4, .type = Number},
    {.column = "edat_x24", .offset = 24, .length = 60, .type = Text},
};

// All text but for the four-byte date at 377, and 401 bytes in all. The single-byte columns at
// 286, 287 and 288 are separate values; joining them into one text would change the stored
// columns.
constexpr ColumnLayout kFiltColumns[] = {
    {.column = "filt_x0", .offset = 0, .length = 30, .type = Text},
    {.column = "filt_x30", .offset = 30, .length = 130, .type = Text},
    {.column = "filt_x160", .offset = 160, .length = 126, .type = Text},
    {.column = "filt_x286", .offset = 286, .length = 1, .type = Text},
    {.column = "filt_x287", .offset = 287, .length = 1, .type = Text},
    {.column = "filt_x288", .offset = 288, .length = 1, .type = Text},
    {.column = "filt_x289", .offset = 289, .length = 10, .type = Text},
    {.column = "filt_x299", .offset = 299, .length = 10, .type = Text},
    {.column = "filt_x309", .offset = 309, .length = 1, .type = Text},
    {.column = "filt_x310", .offset = 310, .length = 30, .type = Text},
    {.column = "filt_x340", .offset = 340, .length = 3, .type = Text},
    {.column = "filt_x343", .offset = 343, .length = 2, .type = Text},
    {.column = "filt_x345", .offset = 345, .length = 12, .type = Text},
    {.column = "filt_x357", .offset = 357, .length = 12, .type = Text},
    {.column = "filt_x369", .offset = 369, .length = 8, .type = Text},
    {.column = "filt_x377", .offset = 377, .length = 4, .type = Date},
    {.column = "filt_x381", .offset = 381, .length = 10, .type = Text},
    {.column = "filt_x391", .offset = 391, .length = 10, .type = Text},
};

// The first number is 3 bytes long, so it can't be read as a whole machine integer; code that
// reads Number columns must go by the row's length.
constexpr ColumnLayout kIdxmColumns[] = {
    {.column = "idxm_x0", .offset = 0, .length = 3, .type = Number},
    {.column = "idxm_x3", .offset = 3, .length = 2, .type = Number},
    {.column = "idxm_x5", .offset = 5, .length = 128, .type = Text},
    {.column = "idxm_x133", .offset = 133, .length = 8, .type = Number},
};

// Starts with the same two numbers as the IDXM rows, 3 bytes and then 2, and then has 8 bytes of
// text where IDXM has 128.
constexpr ColumnLayout kRsdvColumns[] = {
    {.column = "rsdv_x0", .offset = 0, .length = 3, .type = Number},
    {.column = "rsdv_x3", .offset = 3, .length = 2, .type = Number},
    {.column = "rsdv_x5", .offset = 5, .length = 8, .type = Text},
};

// Numbers of 8, 4 and 2 bytes stand among the texts. slct_x370 is text although it has the same
// four bytes as the date before it, so the type can't be told from the length.
constexpr ColumnLayout kSlctColumns[] = {
    {.column = "slct_x0", .offset = 0, .length = 10, .type = Text},
    {.column = "slct_x10", .offset = 10, .length = 8, .type = Number},
    {.column = "slct_x18", .offset = 18, .length = 4, .type = Number},
    {.column = "slct_x22", .offset = 22, .length = 4, .type = Number},
    {.column = "slct_x26", .offset = 26, .length = 4, .type = Number},
    {.column = "slct_x30", .offset = 30, .length = 256, .type = Text},
    {.column = "slct_x286", .offset = 286, .length = 8, .type = Number},
    {.column = "slct_x294", .offset = 294, .length = 12, .type = Text},
    {.column = "slct_x306", .offset = 306, .length = 20, .type = Text},
    {.column = "slct_x326", .offset = 326, .length = 10, .type = Text},
    {.column = "slct_x336", .offset = 336, .length = 30, .type = Text},
    {.column = "slct_x366", .offset = 366, .length = 4, .type = Date},
    {.column = "slct_x370", .offset = 370, .length = 4, .type = Text},
    {.column = "slct_x374", .offset = 374, .length = 2, .type = Number},
};

// Text throughout; the last column runs from 85 for 43 bytes and brings the total to 128.
constexpr ColumnLayout kLektColumns[] = {
    {.column = "lekt_x0", .offset = 0, .length = 10, .type = Text},
    {.column = "lekt_x10", .offset = 10, .length = 30, .type = Text},
    {.column = "lekt_x40", .offset = 40, .length = 10, .type = Text},
    {.column = "lekt_x50", .offset = 50, .length = 20, .type = Text},
    {.column = "lekt_x70", .offset = 70, .length = 4, .type = Text},
    {.column = "lekt_x74", .offset = 74, .length = 10, .type = Text},
    {.column = "lekt_x84", .offset = 84, .length = 1, .type = Text},
    {.column = "lekt_x85", .offset = 85, .length = 43, .type = Text},
};

// The 8-byte number starts at byte 1. Fields are packed without padding, so a C++ struct with a
// char and a 64-bit member would not match these bytes unless packed too.
constexpr ColumnLayout kIdxqColumns[] = {
    {.column = "idxq_x0", .offset = 0, .length = 1, .type = Text},
    {.column = "idxq_x1", .offset = 1, .length = 8, .type = Number},
};

// A record described by a single 8-byte number, which is also the whole of its key.
constexpr ColumnLayout kAimcColumns[] = {
    {.column = "aimc_x0", .offset = 0, .length = 8, .type = Number},
};
// The same 8 bytes as aimc_x0; the two lengths have to change together.
constexpr KeySegment kAimcKey0Segments[] = {{0, 8}};
constexpr KeyLayout kAimcKeys[] = {
    {0, true, kAimcKey0Segments},
};

// The first 40 bytes are split as in REPO below, 10 and 30 of text, followed in both by an 8-byte
// number; from 48 on they differ. The 1024 bytes of reps_x158 put the next column at 1182. Two
// dates follow, each with one byte of text after it, at 1182 and 1187.
constexpr ColumnLayout kRepsColumns[] = {
    {.column = "reps_x0", .offset = 0, .length = 10, .type = Text},
    {.column = "reps_x10", .offset = 10, .length = 30, .type = Text},
    {.column = "reps_x40", .offset = 40, .length = 8, .type = Number},
    {.column = "reps_x48", .offset = 48, .length = 10, .type = Text},
    {.column = "reps_x58", .offset = 58, .length = 100, .type = Text},
    {.column = "reps_x158", .offset = 158, .length = 1024, .type = Text},
    {.column = "reps_x1182", .offset = 1182, .length = 4, .type = Date},
    {.column = "reps_x1186", .offset = 1186, .length = 1, .type = Text},
    {.column = "reps_x1187", .offset = 1187, .length = 4, .type = Date},
    {.column = "reps_x1191", .offset = 1191, .length = 1, .type = Text},
    {.column = "reps_x1192", .offset = 1192, .length = 8, .type = Number},
    {.column = "reps_x1200", .offset = 1200, .length = 4, .type = Text},
    {.column = "reps_x1204", .offset = 1204, .length = 4, .type = Text},
};

// Four 8-byte numbers in a row from 40 reach 40 + 4 × 8 = 72, where the closing text of 132 bytes
// begins.
constexpr ColumnLayout kRepoColumns[] = {
    {.column = "repo_x0", .offset = 0, .length = 10, .type = Text},
    {.column = "repo_x10", .offset = 10, .length = 30, .type = Text},
    {.column = "repo_x40", .offset = 40, .length = 8, .type = Number},
    {.column = "repo_x48", .offset = 48, .length = 8, .type = Number},
    {.column = "repo_x56", .offset = 56, .length = 8, .type = Number},
    {.column = "repo_x64", .offset = 64, .length = 8, .type = Number},
    {.column = "repo_x72", .offset = 72, .length = 132, .type = Text},
};

}  // namespace

// Hands out the group's layouts as a view; nothing is copied or built at the call. A new table
// above is not seen by callers until it has a row here.
std::span<const FileLayout> IndexAndOtherFilesFiles() {
  // Static, because the returned span points into this array and must outlive the call. Being
  // constexpr, it is ready before any code runs, so other static data may use it without regard to
  // initialisation order. Rows with two arguments take the empty key list that Laid supplies by
  // default. Laid takes the number, code and table name from the list of record files, so the
  // enumerator must match the columns beside it: a wrong pair of spans would still compile.
  static constexpr FileLayout kFiles[] = {
      Laid(RecordFile::kMatr, kMatrColumns, kMatrKeys),
      Laid(RecordFile::kWord, kWordColumns, kWordKeys),
      Laid(RecordFile::kThes, kThesColumns, kThesKeys),
      Laid(RecordFile::kPhra, kPhraColumns),
      Laid(RecordFile::kVit, kVitColumns),
      Laid(RecordFile::kRule, kRuleColumns, kRuleKeys),
      Laid(RecordFile::kEdat, kEdatColumns),
      Laid(RecordFile::kFilt, kFiltColumns),
      Laid(RecordFile::kIdxm, kIdxmColumns),
      Laid(RecordFile::kRsdv, kRsdvColumns),
      Laid(RecordFile::kSlct, kSlctColumns),
      Laid(RecordFile::kLekt, kLektColumns),
      Laid(RecordFile::kIdxq, kIdxqColumns),
      Laid(RecordFile::kAimc, kAimcColumns, kAimcKeys),
      Laid(RecordFile::kReps, kRepsColumns),
      Laid(RecordFile::kRepo, kRepoColumns),
  };
  // The array converts to a span that carries its length, so adding a row needs no count to be
  // changed.
  return kFiles;
}

}  // namespace brev::layouts
