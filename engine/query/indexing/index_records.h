// Records the indexing side keeps on disk: the scan list entry (TARQ.$$$),
// the pending document record (TARQ.$2$) and the line checkpoint (TARQ.$3$
// and the checkpoint blocks of TARQ.IXB). Little-endian, packed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/frame/doc_catalogue.h"
#include "engine/readers/frame/reader_state.h"

namespace brev::engine {

struct [[gnu::packed]] Scan_List_Entry {
  std::uint8_t name[256];  // short string
  std::int32_t time_stamp;
  std::int32_t size;
  std::uint8_t format_parameter[21];  // short string of at most 20 characters
  std::int16_t flags;                 // Document_Flags
  std::uint8_t format;                // Format_Ordinal
};

struct [[gnu::packed]] Pending_Document_Record {
  TDocumentRecord record;
  std::uint8_t stored;             // written to TARQ.IXC in this run
  std::int32_t number;             // document number
  std::int32_t first_checkpoint;   // record of TARQ.$3$, -1 when none
  std::int32_t next;               // used in memory only
  std::int32_t counted_words;      // words already added to the index totals
  std::int32_t counted_indexed;    // indexed words already added
};

struct [[gnu::packed]] Line_Checkpoint {
  std::int32_t offset;
  std::uint32_t secondary;
  std::int32_t tertiary;
  std::uint16_t word;
  std::uint16_t paragraph;
  std::uint8_t new_paragraph;
  std::uint8_t current;
  std::int16_t page;
  std::uint8_t left_indent;
  std::uint8_t attribute;
  std::uint8_t temporary_indent;
  std::uint8_t spacing_counter;
};

static_assert(sizeof(Scan_List_Entry) == 288);
static_assert(offsetof(Scan_List_Entry, time_stamp) == 256);
static_assert(offsetof(Scan_List_Entry, size) == 260);
static_assert(offsetof(Scan_List_Entry, format_parameter) == 264);
static_assert(offsetof(Scan_List_Entry, flags) == 285);
static_assert(offsetof(Scan_List_Entry, format) == 287);
static_assert(sizeof(Pending_Document_Record) == 633);
static_assert(offsetof(Pending_Document_Record, stored) == 612);
static_assert(offsetof(Pending_Document_Record, first_checkpoint) == 617);
static_assert(offsetof(Pending_Document_Record, counted_indexed) == 629);
static_assert(sizeof(Line_Checkpoint) == 24);
static_assert(offsetof(Line_Checkpoint, word) == 12);
static_assert(offsetof(Line_Checkpoint, page) == 18);

// Short strings inside records: the length byte is bounded by the field.
std::string Short_Field(const std::uint8_t* field, std::size_t capacity);
void Set_Short_Field(std::uint8_t* field, std::size_t capacity, std::string_view text);

// The state a line builder needs to resume at a line start.
Line_Checkpoint Make_Line_Checkpoint(const ReaderState& r, bool new_paragraph);
void Restore_Line_Checkpoint(ReaderState& r, const Line_Checkpoint& checkpoint);
// A checkpoint whose offset and paragraph-word field (offset 14) are zero
// ends a document's list in TARQ.$3$.
bool Is_Checkpoint_Terminator(const Line_Checkpoint& checkpoint);

// Removes every byte 2 to 6 (attribute and hit codes) from a line.
std::string Strip_Line_Codes(std::string_view text, std::size_t max = 255);

}  // namespace brev::engine
