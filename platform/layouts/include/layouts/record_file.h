// The numbered record files, one row each: the name the code calls a file by,
// its number (the record layer's block), its file code and its table (the
// stored table's name after the database's prefix and "_"; empty for a file
// with no layout). The layout tables take a file's number, code and table from
// here, and the record calls of the programs take a RecordFile, so that a file
// is never named by a bare number. The picking-list code PL has three files
// (18, 27 and 28) over one table.
#pragma once

#include <cstdint>
#include <ostream>
#include <string_view>

namespace brev::layouts {

#define BREV_RECORD_FILES(X) \
  X(kFact, 1, "FACT", "fact")  \
  X(kAo, 2, "AO", "ao")        \
  X(kAud, 3, "AUD", "aud")     \
  X(kBup, 4, "BUP", "bup")     \
  X(kCal, 5, "CAL", "cal")     \
  X(kCode, 6, "CODE", "code")  \
  X(kConf, 7, "CONF", "conf")  \
  X(kDept, 8, "DEPT", "dept")  \
  X(kDomv, 9, "DOMV", "domv")  \
  X(kDocs, 10, "DOCS", "doc")  \
  X(kDseq, 11, "DSEQ", "dseq") \
  X(kDwfl, 12, "DWFL", "dwfl") \
  X(kFile, 13, "FILE", "file") \
  X(kKwth, 14, "KWTH", "kwth") \
  X(kLocn, 15, "LOCN", "locn") \
  X(kMove, 16, "MOVE", "move") \
  X(kOrg, 17, "ORG", "org")    \
  X(kPl, 18, "PL", "pl")       \
  X(kPhra, 19, "PHRA", "phra") \
  X(kSact, 20, "SACT", "sact") \
  X(kSeq, 21, "SEQ", "seq")    \
  X(kSndr, 22, "SNDR", "sndr") \
  X(kThes, 23, "THES", "thes") \
  X(kUid, 24, "UID", "uid")    \
  X(kWord, 25, "WORD", "word") \
  X(kDb, 26, "DB", "db")       \
  X(kPl27, 27, "PL", "pl")     \
  X(kPl28, 28, "PL", "pl")     \
  X(kRemo, 29, "REMO", "remo") \
  X(kMatr, 30, "MATR", "matr") \
  X(kCens, 31, "CENS", "")     \
  X(kDms, 32, "DMS", "")       \
  X(kEdat, 33, "EDAT", "edat") \
  X(kBox, 34, "BOX", "box")    \
  X(kBoxt, 35, "BOXT", "boxt") \
  X(kRpst, 36, "RPST", "rpst") \
  X(kSpce, 37, "SPCE", "spce") \
  X(kCont, 38, "CONT", "cont") \
  X(kBxmv, 39, "BXMV", "bxmv") \
  X(kBupo, 40, "BUPO", "")     \
  X(kBxct, 41, "BXCT", "bxct") \
  X(kSers, 42, "SERS", "sers") \
  X(kUcfg, 43, "UCFG", "ucfg") \
  X(kCit, 44, "CIT", "cit")    \
  X(kCidi, 45, "CIDI", "cidi") \
  X(kAold, 46, "AOLD", "")     \
  X(kDomo, 47, "DOMO", "")     \
  X(kFaco, 48, "FACO", "")     \
  X(kMovo, 49, "MOVO", "")     \
  X(kOrgo, 50, "ORGO", "")     \
  X(kMov1, 51, "MOV1", "")     \
  X(kFac1, 52, "FAC1", "")     \
  X(kKrel, 53, "KREL", "krel") \
  X(kVit, 54, "VIT", "vit")    \
  X(kStop, 55, "STOP", "stop") \
  X(kFilt, 56, "FILT", "filt") \
  X(kAtts, 57, "ATTS", "atts") \
  X(kVers, 58, "VERS", "vers") \
  X(kComp, 59, "COMP", "comp") \
  X(kAud1, 60, "AUD1", "")     \
  X(kIdxm, 61, "IDXM", "idxm") \
  X(kRsdv, 62, "RSDV", "rsdv") \
  X(kSlct, 63, "SLCT", "slct") \
  X(kReld, 64, "RELD", "reld") \
  X(kLekt, 65, "LEKT", "lekt") \
  X(kIdxq, 66, "IDXQ", "idxq") \
  X(kAimc, 67, "AIMC", "aimc") \
  X(kReps, 68, "REPS", "reps") \
  X(kRepo, 69, "REPO", "repo") \
  X(kCop1, 70, "COP1", "")     \
  X(kUdb, 71, "UDB", "udb")    \
  X(kAsec, 72, "ASEC", "asec") \
  X(kSec, 73, "SEC", "sec")    \
  X(kExt, 74, "EXT", "ext")    \
  X(kFrz, 75, "FRZ", "frz")    \
  X(kSsec, 76, "SSEC", "ssec") \
  X(kAut, 77, "AUT", "aut")    \
  X(kNote, 78, "NOTE", "note") \
  X(kRule, 79, "RULE", "rule")

enum class RecordFile : int16_t {
#define BREV_RECORD_FILE_ENUMERATOR(name, number, code, table) name = number,
  BREV_RECORD_FILES(BREV_RECORD_FILE_ENUMERATOR)
#undef BREV_RECORD_FILE_ENUMERATOR
};

struct RecordFileRow {
  RecordFile file;
  std::string_view code;   // without padding, e.g. "FILE", "AO"
  std::string_view table;  // e.g. "file", "doc"; empty: no layout
};

inline constexpr RecordFileRow kRecordFiles[] = {
#define BREV_RECORD_FILE_ROW(name, number, code, table) {RecordFile::name, code, table},
    BREV_RECORD_FILES(BREV_RECORD_FILE_ROW)
#undef BREV_RECORD_FILE_ROW
};

constexpr int16_t FileNumber(RecordFile file) { return static_cast<int16_t>(file); }

// A file number read from stored data or counted in a loop (the record layer
// checks its range).
constexpr RecordFile RecordFileNumbered(int number) { return static_cast<RecordFile>(number); }

// The row of a file of the list.
constexpr const RecordFileRow& RecordFileRowOf(RecordFile file) {
  for (const RecordFileRow& row : kRecordFiles)
    if (row.file == file) return row;
  throw "not a record file of the list";  // a compile-time error where evaluated as a constant
}

// Writes the file's code, as messages name a file.
inline std::ostream& operator<<(std::ostream& out, RecordFile file) { return out << RecordFileRowOf(file).code; }

}  // namespace brev::layouts

// The type and the files by name (kConf, kDocs, kFile …) in every namespace of
// the programs.
namespace brev {
using layouts::RecordFile;
using enum layouts::RecordFile;
}  // namespace brev
