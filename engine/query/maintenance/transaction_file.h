// The transaction file: a host's list of what changed in its own store
// (static, deleted, changed or new with embedded content or from a file,
// releveled, renamed), applied to the index in two passes.
#pragma once

#include <cstdint>
#include <string>

namespace brev::engine {

inline constexpr char kTransactionMagic[] = "TQTX";

// The worker of Process_Transactions.
void Process_Transaction_File(const std::string& folder, const std::string& file, std::int32_t expiry_minutes);

}  // namespace brev::engine
