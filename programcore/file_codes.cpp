/*
 * Builds a table of blank-padded file codes from the record file rows once, on first use, and
 * copies the codes with a variant number into the control blocks.
 */
#include <algorithm>
#include <array>
#include <string_view>

#include "core/fcb_table.h"
#include "core/record_layer.h"

namespace brev::core {

namespace {

// Files 1-79 by number, each code blank-padded to four characters; index 0 is
// unused.
std::array<std::array<char, 4>, 80> PaddedFileCodes() {
  std::array<std::array<char, 4>, 80> codes{};
  for (const layouts::RecordFileRow& row : layouts::kRecordFiles) {
    std::array<char, 4>& code = codes[static_cast<size_t>(layouts::FileNumber(row.file))];
    code.fill(' ');
    std::copy(row.code.begin(), row.code.end(), code.begin());
  }
  return codes;
}

const std::array<std::array<char, 4>, 80>& FileCodes() {
  static const std::array<std::array<char, 4>, 80> codes = PaddedFileCodes();
  return codes;
}

}  // namespace

std::string_view DatabaseFileCode(RecordFile file) {
  const int number = layouts::FileNumber(file);
  // File 0 and numbers above 79 have no code and give an empty view.
  if (number < 1 || number > 79) return {};
  const std::array<char, 4>& code = FileCodes()[static_cast<size_t>(number)];
  // The view spans all four characters, padding included, and has no terminating NUL.
  return {code.data(), code.size()};
}

void InitFileCodes() {
  for (int n = 1; n < kFcbCount; ++n) Fcb(layouts::RecordFileNumbered(n)).variant = 0;
  for (const layouts::RecordFileRow& row : layouts::kRecordFiles) {
    std::string_view code = DatabaseFileCode(row.file);
    std::copy(code.begin(), code.end(), Fcb(row.file).file_code);
  }
  // These two must come after the loop above, which sets their variant to 0.
  Fcb(kPl28).variant = 1;
  Fcb(kPl27).variant = 2;
}

}  // namespace brev::core
