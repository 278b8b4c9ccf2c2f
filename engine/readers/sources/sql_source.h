// SQL data sources: records of SQL databases read as documents of format
// 45 through the SQL bridge library TARQSQL.DLL, which alone reads the
// index's TARQ.SQL. The bridge is opened for the index at its first use and
// shut down when the database or the instance closes.
#pragma once

#include "engine/readers/frame/document_open.h"
#include "engine/readers/frame/scan_members.h"

#include <cstdint>
#include <string>

namespace brev::engine {

bool Ensure_SQL_Bridge();
void Unload_SQL_Bridge();

// The last error of the bridge ("SQL Driver not loaded" without one).
std::string Get_SQL_Last_Error();
// The scanner's stage: every record of every data source.
void Scan_SQL_Sources(Scan_Members& members);

// The SQL format's reader, for its row (engine/frame/document_formats.h).
ReaderFormat SQL_Reader_Format();
// Called once at engine start-up. Database open makes the bridge available.
void Install_SQL_Source();

}  // namespace brev::engine
