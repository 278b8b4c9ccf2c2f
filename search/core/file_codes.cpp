/*
 * Maps file numbers to four-character codes and writes them into the shared control blocks.
 * InitFileCodes has to run before code that relies on the blocks' codes or variants.
 */
#include <array>
#include <string_view>

#include "core/fcb_table.h"
#include "core/record_layer.h"

namespace brev::core {

namespace {

// Files 1-79 by number; index 0 is unused.
constexpr std::array<std::string_view, 80> kFileCodes{
    "",     "FACT", "AO  ", "AUD ", "BUP ", "CAL ", "CODE", "CONF", "DEPT", "DOMV", "DOCS", "DSEQ", "DWFL", "FILE",
    "KWTH", "LOCN", "MOVE", "ORG ", "PL  ", "PHRA", "SACT", "SEQ ", "SNDR", "THES", "UID ", "WORD", "DB  ", "PL  ",
    "PL  ", "REMO", "MATR", "CENS", "DMS ", "EDAT", "BOX ", "BOXT", "RPST", "SPCE", "CONT", "BXMV", "BUPO", "BXCT",
    "SERS", "UCFG", "CIT ", "CIDI", "AOLD", "DOMO", "FACO", "MOVO", "ORGO", "MOV1", "FAC1", "KREL", "VIT ", "STOP",
    "FILT", "ATTS", "VERS", "COMP", "AUD1", "IDXM", "RSDV", "SLCT", "RELD", "LEKT", "IDXQ", "AIMC", "REPS", "REPO",
    "COP1", "UDB ", "ASEC", "SEC ", "EXT ", "FRZ ", "SSEC", "AUT ", "NOTE", "RULE"};

}  // namespace

std::string_view DatabaseFileCode(int file_number) {
  // A number without a code gives an empty view instead of an error.
  if (file_number < 1 || file_number > 79) return {};
  return kFileCodes[static_cast<size_t>(file_number)];
}

void InitFileCodes() {
  for (int n = 1; n < kFcbCount; ++n) Fcb(n).variant = 0;
  for (int n = 1; n <= 79; ++n) {
    std::string_view code = kFileCodes[static_cast<size_t>(n)];
    // Copies exactly four characters, padding spaces included, and no terminator.
    std::copy(code.begin(), code.end(), Fcb(n).file_code);
  }
  // Files 18, 27 and 28 share the code "PL  "; the variants 0, 2 and 1 tell them apart.
  Fcb(28).variant = 1;
  Fcb(27).variant = 2;
}

}  // namespace brev::core
