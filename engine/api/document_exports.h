// The catalogue exports for found documents: the host's record of a found
// document (or of the front page) and a found document's format.
#pragma once

#include <cstdint>

#include "engine/frame/doc_catalogue.h"

extern "C" {
void Get_Document_Record(int32_t n, brev::engine::THostDocumentRecord* record, char* message_buffer);
void Get_Document_Type(int32_t n, int16_t* format, char* message_buffer);
}

namespace brev::engine {

THostDocumentRecord Get_Document_Record_Worker(std::int32_t n);
std::int16_t Get_Document_Type_Worker(std::int32_t n);

}  // namespace brev::engine
