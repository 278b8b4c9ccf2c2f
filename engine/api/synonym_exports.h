// The exports that edit the synonym rings of the open database and save
// them to its synonym file.
#pragma once

#include <cstddef>
#include <cstdint>

namespace brev::engine {

struct [[gnu::packed]] Synonym_Entry_Record {
  char word[64];            // blank-padded, no length byte
  std::int32_t next_word;   // the ring's link
  std::int32_t next_ring;   // the first word of the next ring
};
static_assert(sizeof(Synonym_Entry_Record) == 72);
static_assert(offsetof(Synonym_Entry_Record, next_ring) == 68);

}  // namespace brev::engine

extern "C" {
int32_t SYN_Get_Head(char* file, char* message_buffer);
void SYN_Get_Entry(int32_t position, brev::engine::Synonym_Entry_Record* entry, char* message_buffer);
void SYN_Add_Word_To_Ring(int32_t position, const char* word, char* message_buffer);
void SYN_Delete_Entry(int32_t position, char* message_buffer);
void SYN_Replace_Word(int32_t position, const char* word, char* message_buffer);
void SYN_Undo(char* message_buffer);
void SYN_Save(char* message_buffer);
}
