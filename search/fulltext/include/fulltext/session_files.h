// The numbered files of the session's database, opened again where the
// search windows need them: after a window pointed the record library
// elsewhere, its next reads must land in the session's database.
#pragma once

namespace brev::fulltext {

// Closes the numbered files and opens them again in the session's database
// folder with its prefix; a failure is reported and the caller goes on.
void ReopenSessionFiles();

}  // namespace brev::fulltext
