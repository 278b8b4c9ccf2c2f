// A folder part's latest freeze, read through the SQL data source in its
// dialect ("S" or "O", the DB_ENGINE value).
#pragma once

#include <optional>
#include <string>

#include "ado/ado.h"

namespace brev::details {

// The reason of the part's latest freeze when that freeze holds (type "F");
// nothing when the part is not on file, was never frozen or was lifted since.
// `file_no` and `part_no` are the stored key fields; every value is bound.
// Throws ado::Error as the data source does, and for an unknown dialect.
std::optional<std::string> HoldingFreezeReason(ado::Connection& connection, const std::string& engine,
                                               const std::string& prefix, const std::string& file_no,
                                               const std::string& part_no);

// The two statements of HoldingFreezeReason on the records database's prefix,
// in the Oracle dialect or SQL Server's: a folder part's internal number by
// its file and part numbers (two bound values), and its latest freeze's
// reason and type by that number (one).
enum class FreezeStatement { PartInternalNumber, LatestFreeze };
std::string FreezeStatementText(FreezeStatement statement, bool oracle, const std::string& prefix);

}  // namespace brev::details
