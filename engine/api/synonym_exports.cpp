/*
 * Edits rings of synonyms held in one shared store, where entries link to each other by position.
 * A word's previous field leads to the next word of its ring and at last back to the start,
 * next_ring leads to another ring, and head names the first. The host starts at SYN_Get_Head and
 * follows the links that SYN_Get_Entry returns. Edits stay in memory until SYN_Save; SYN_Undo
 * drops them and loads the file again.
 */
#include "engine/api/synonym_exports.h"

#include <cstring>
#include <string>

#include "engine/api/document_handles.h"
#include "engine/frame/database_state.h"
#include "engine/frame/errors.h"
#include "engine/frame/export_call.h"
#include "engine/frame/short_strings.h"
#include "engine/query/find/synonyms.h"

namespace brev::engine {
namespace {

// A position the host gives back names an entry handed out; else error
// 2000 naming it, and nothing changes.
Synonym_Item* Checked_Entry(std::int32_t position) {
  Synonym_Item* item = Get_Synonym_Entry(position);
  if (item == nullptr) Raise_Error(kErrorDetailOnly, "Invalid synonym position " + std::to_string(position));
  return item;
}

std::string Host_Word(const char* word) {
  // The cut comes before the trim, so leading blanks count towards the limit. A null word is taken
  // as an empty one.
  return Normalise_Synonym_Phrase(Trim_Blanks(std::string(Cut_Short(word ? word : "")).substr(0, kSynonymWordMax)));
}

std::string Synonym_File_Name() {
  const Synonym_Store& store = Synonyms();
  // A name set in the store goes before the database's own.
  return store.file_name.empty() ? Database().synonym_file : store.file_name;
}

}  // namespace
}  // namespace brev::engine

using namespace brev::engine;

extern "C" int32_t SYN_Get_Head(char* file, char* message_buffer) {
  int32_t head = 0;
  Export_Call(message_buffer, [&] {
    Copy_Host_Text(file, Synonym_File_Name());
    if (Synonyms().loaded) head = Synonyms().head;
  });
  return head;
}

extern "C" void SYN_Get_Entry(int32_t position, Synonym_Entry_Record* entry, char* message_buffer) {
  Export_Call(message_buffer, [&] {
    if (entry == nullptr) return;
    std::memset(entry, ' ', sizeof *entry);
    // An invalid position thus leaves a blank word and two links of 0 beside the error.
    entry->next_word = entry->next_ring = 0;
    Synonym_Item* item = Checked_Entry(position);
    if (item == nullptr) return;
    std::memcpy(entry->word, item->word.data(), std::min(item->word.size(), sizeof entry->word));
    // The links are changed to 0 in the store itself, not only in the host's record, without
    // marking the store as changed.
    if (Position_Is_None(item->previous)) item->previous = 0;
    if (Position_Is_None(item->next_ring)) item->next_ring = 0;
    entry->next_word = item->previous;
    entry->next_ring = item->next_ring;
  });
}

extern "C" void SYN_Replace_Word(int32_t position, const char* word, char* message_buffer) {
  Export_Call(message_buffer, [&] {
    Synonym_Item* item = Checked_Entry(position);
    if (item == nullptr) return;
    Set_Synonym_Word(*item, Host_Word(word));
    Synonyms().changed = true;
  });
}

extern "C" void SYN_Add_Word_To_Ring(int32_t position, const char* word, char* message_buffer) {
  Export_Call(message_buffer, [&] {
    Synonym_Store& store = Synonyms();
    if (!store.loaded) Init_Synonym_Store();
    // Checked before the allocation, so a bad position leaves no stray entry behind.
    if (position != 0 && Checked_Entry(position) == nullptr) return;
    store.changed = true;
    const std::int32_t added = Allocate_Synonym_Entry();
    Synonym_Item& item = *Get_Synonym_Entry(added);
    Set_Synonym_Word(item, Host_Word(word));
    if (position != 0) {
      // Into the ring, right after the entry at position.
      Synonym_Item& before = *Get_Synonym_Entry(position);
      // Adding 9 at 5 in the ring 5, 8 links 9 to 8 and 5 to 9, which gives 5, 9, 8 and back to 5.
      item.previous = before.previous;
      item.next_ring = before.next_ring;
      before.previous = added;
    } else {
      // A ring of its own in front of all rings.
      item.previous = added;
      item.next_ring = store.head;
      store.head = added;
    }
  });
}

extern "C" void SYN_Delete_Entry(int32_t position, char* message_buffer) {
  Export_Call(message_buffer, [&] {
    Synonym_Item* deleted = Checked_Entry(position);
    if (deleted == nullptr) return;
    Synonym_Store& store = Synonyms();
    store.changed = true;
    Set_Synonym_Word(*deleted, std::string());
    // Both links are read before the loop, which may rewrite those of the deleted entry too.
    const std::int32_t next_word = deleted->previous, next_ring = deleted->next_ring;
    const bool alone = next_word == position;
    // Links into the ring pass to its next word, or to the following ring when no word is left.
    const std::int32_t replacement = alone ? next_ring : next_word;
    // The links run one way, so all entries are searched for those that point here.
    for (Synonym_Item& item : store.items) {
      if (item.next_ring == position) item.next_ring = replacement;
      if (item.previous == position) item.previous = next_word;
    }
    if (store.head == position) store.head = replacement;
  });
}

extern "C" void SYN_Undo(char* message_buffer) {
  Export_Call(message_buffer, [&] {
    // The name is taken first, since it may come from the store that is freed next.
    const std::string name = Synonym_File_Name();
    Free_Synonym_Store();
    Load_Synonym_File(name);
    // Cleared after the load, so that a SYN_Save straight afterwards writes nothing.
    Synonyms().changed = false;
  });
}

extern "C" void SYN_Save(char* message_buffer) {
  Export_Call(message_buffer, [&] {
    Synonym_Store& store = Synonyms();
    if (!store.changed) return;
    if (store.file_name.empty()) store.file_name = Synonym_File_Name();
    Save_Synonym_File();
  });
}
