// Readers of spreadsheets: the workbook reader renders the texts of a BIFF
// record stream (sheet names, headers and footers, labels, shared strings,
// formula results, chart series) into the memory image at open; the
// printable-run reader delivers every run of four or more printable
// characters of any binary file.
#pragma once

#include <string>
#include <vector>

#include "engine/readers/frame/reader_state.h"

namespace brev::engine {

// The rendered text of a workbook stream's bytes; a cut stream gives what
// was gathered.
std::string Render_Excel_Workbook(const std::vector<std::uint8_t>& stream);

// The open's step: renders the open stream into the memory image.
bool Open_Excel_Workbook(ReaderState& r);

// The printable-run reader; its whole state lies in the reader position.
void Read_Printable_Runs(ReaderState& r);

}  // namespace brev::engine
