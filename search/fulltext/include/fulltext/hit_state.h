// What the hit list of a text search hands the display window: the found
// document to open, the stored component name of each listed hit, and the
// engine's records of the last find and the last document asked for.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "fulltext/engine_calls.h"

namespace brev::fulltext {

extern int32_t SelectedHitDocument;
// Stored name (comp_filename) of each listed hit, by found-document number.
extern std::map<int32_t, std::string> HitFileNames;
extern QRB_Record FindSummary;
extern THostDocumentRecord HitDocumentRecord;
// -1 while a find runs.
extern int16_t SearchRunning;

// The stored name of found document n ("" when it is not listed).
std::string HitFileName(int32_t n);
// The trimmed file name of HitDocumentRecord.
std::string HitDocumentFileName();

}  // namespace brev::fulltext
