// The readers of document formats with a markup or binary layout of their
// own (rich text, word processors, spreadsheets, presentations).
#pragma once

namespace brev::engine {

// Adds every reader of this folder to the format table.
void Register_Format_Readers();

}  // namespace brev::engine
