// The format rows' readers put into the format table.
#pragma once

namespace brev::engine {

// Registers the reader of every format row that names one; called once from
// the readers' start-up, before any document opens.
void Register_Format_Readers();

}  // namespace brev::engine
