// The extended metadata lists' walk over 5,000 handed-over documents, half
// on file, against the record layer's floor: one DOCS read by key 1 per
// number and the FILE read by key 0 of those on file.
#pragma once

namespace brev::bench {

// Prints, for three rounds and their median, the sort pass and the walk of
// every page as ratios to the floor measured in the same round (limit 1.5).
// `on_server`: the records on a database of their own on the PostgreSQL
// server BREVWIN_PG_* names, else SQLite.
void MeasureLists(bool on_server);

}  // namespace brev::bench
