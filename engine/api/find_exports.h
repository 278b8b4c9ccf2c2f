// The find, hit-list, reference-list and vocabulary exports.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/query/find/filter_record.h"
#include "engine/query/find/rlist.h"

// The state a host keeps for one Word_Search enumeration.
struct [[gnu::packed]] TWordSearchState {
  uint32_t marker;          // 0 new; 1 sound-alike; 2,147,483,647 after a prefix call
  uint8_t letter;           // current initial of a sound-alike enumeration
  uint8_t advance;          // step to the next initial
  uint8_t first_lookup;     // next lookup is the first for this letter
  uint8_t last_word[256];   // short string (at most 20); the sound-alike key from byte 21
};

// One entry of the chained-database table.
struct [[gnu::packed]] TChainedDatabase {
  uint8_t folder[256];  // short string
  int32_t document_count;
  int32_t base;
  int32_t first;
  int32_t last;
};
static_assert(sizeof(TWordSearchState) == 263);
static_assert(sizeof(TChainedDatabase) == 272);

extern "C" {
void Prepare_For_Find(char* message_buffer);
void Perform_Find(const char* query, uint8_t flags, int32_t window, brev::engine::QRB_Record* summary,
                  char* message_buffer);
void Perform_SCT_Find(int32_t entry, const char* query, uint8_t flags, int32_t window,
                      brev::engine::QRB_Record* summary, char* message_buffer);
void Perform_English_Find(const char* text, int32_t window, brev::engine::QRB_Record* summary, char* message_buffer);
void Close_Find(char* message_buffer);
void Set_Sub_Find(int16_t on, char* message_buffer);
void FileName_Filter(uint8_t flags, TFilterRecord* filter, brev::engine::QRB_Record* summary, char* message_buffer);
void Sort_Documents(int32_t key, char* message_buffer);
void Sort_Documents_Ex(int32_t key, int32_t window, char* message_buffer);
void Get_Hit_Pointer(int32_t n, int32_t* reference, char* message_buffer);
void Remove_Document_Record(int32_t n, char* message_buffer);
void Translate_HyperString(char* text, char* message_buffer);
int32_t Lookup_Document_By_Name(const char* name, char* message_buffer);
void Set_Rlist_Curfew(int32_t limit, char* message_buffer);

int32_t Rlist_Create();
void Rlist_Empty(int32_t list);
void Rlist_Drop(int32_t list);
void Rlist_Get_Entry(int32_t list, int32_t n, brev::engine::Hit_Reference* reference);
void Rlist_Append_Entry(int32_t list, const brev::engine::Hit_Reference* reference);
int32_t Rlist_Current_Rlist();
void Rlist_Get_QRB(int32_t list, brev::engine::QRB_Record* summary);
void Rlist_Oper(const uint8_t* operator_text, int32_t a, int32_t b);
void Rlist_Copy_From_To(int32_t a, int32_t b);
void Rlist_Exchange(int32_t a, int32_t b);

void Word_Search(const char* pattern, int16_t mode, char* word, int32_t* count, TWordSearchState* state,
                 char* message_buffer);
void Field_Get(int16_t n, char* name, char* line1, char* line2, char* message_buffer);
void Field_Set(int32_t n, const char* name, const char* line1, const char* line2, char* message_buffer);
void Field_Save(char* message_buffer);
void Field_Undo(char* message_buffer);
void Get_Chained_Database_List(TChainedDatabase* table, int16_t* count, char* message_buffer);
}

namespace brev::engine {

// Ends the current find and frees its results (what Close_Find does); the
// database and instance closes run it too.
void Close_Find_Worker();

}  // namespace brev::engine
