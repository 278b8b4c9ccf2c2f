/*
 * Keeps the synonym rings of a text file in memory, hands out positions for their entries and
 * writes the rings back. Load_Synonym_File empties the store, adds an entry for each usable line
 * and closes a ring at a blank line or at the end of the text; Save_Synonym_File follows the links
 * from the head to build the text again. All functions work on the one store held in the engine
 * state. Install_Synonym_Store has to run before other code can reach the loader through
 * Store_Neighbours.
 */
#include <algorithm>

#include "engine/frame/code_pages.h"
#include "engine/frame/database_state.h"
#include "engine/frame/errors.h"
#include "engine/frame/files.h"
#include "engine/frame/short_strings.h"
#include "engine/frame/store_files.h"
#include "engine/query/find/query_tokenizer.h"
#include "engine/query/find/synonyms.h"

namespace brev::engine {
namespace {

constexpr std::int16_t kErrorFileRead = 2026;

// The cast to unsigned comes before the shift, so a negative position yields a large slot and is
// refused. Position 196610 is page 2, slot 3, which gives (2 - 1) * 28 + 2 = 30. A refused
// position gives SIZE_MAX, which fails the bounds check in Get_Synonym_Entry.
std::size_t Index_Of(std::int32_t position) {
  const auto page = static_cast<std::uint32_t>(position) & 0xFFFF;
  const auto slot = static_cast<std::uint32_t>(position) >> 16;
  if (page == 0 || slot < 1 || slot > kSynonymSlots) return SIZE_MAX;
  return (page - 1) * kSynonymSlots + (slot - 1);
}

// Ring by ring from the head; each ring from its first word along the links
// until they lead back to it. A link outside the store or a walk longer than
// the store ends the ring or the rings.
std::string Ring_File_Text(const Synonym_Store& store) {
  std::string out;
  std::size_t rings = 0;
  for (std::int32_t first = store.head; !Position_Is_None(first) && rings++ <= store.items.size();) {
    const Synonym_Item* ring = Get_Synonym_Entry(first);
    if (ring == nullptr) break;
    std::int32_t at = first;
    for (std::size_t words = 0; words <= store.items.size(); ++words) {
      const Synonym_Item* item = Get_Synonym_Entry(at);
      if (item == nullptr) break;
      // An empty word would write a blank line, which the loader takes as the end of the ring.
      if (!item->word.empty()) out += item->word + "\r\n";
      // For a ring loaded as A, B, C the links run A, C, B and back to A, so the words are written
      // in that order.
      at = item->previous;
      if (at == first) break;
    }
    out += "\r\n";
    first = ring->next_ring;
  }
  return out;
}

}  // namespace

void Install_Synonym_Store() {
  Store_Neighbours().Load_Synonym_File = [](const std::string& name) { Load_Synonym_File(name); };
  Store_Neighbours().Clear_Synonyms_Changed = [] { Synonyms().changed = false; };
}

Synonym_Store& Synonyms() { return State().Part<Synonym_Store>(); }

std::int32_t Synonym_Position(std::size_t index) {
  const auto page = static_cast<std::int32_t>(index / kSynonymSlots + 1);
  const auto slot = static_cast<std::int32_t>(index % kSynonymSlots + 1);
  return page | (slot << 16);
}

Synonym_Item* Get_Synonym_Entry(std::int32_t position) {
  Synonym_Store& store = Synonyms();
  const std::size_t index = Index_Of(position);
  return index < store.items.size() ? &store.items[index] : nullptr;
}

void Init_Synonym_Store() {
  Synonym_Store& store = Synonyms();
  store.items.clear();
  store.head = 0;
  store.loaded = true;
  ++store.revision;
}

std::int32_t Allocate_Synonym_Entry() {
  Synonym_Store& store = Synonyms();
  store.items.emplace_back();
  ++store.revision;
  return Synonym_Position(store.items.size() - 1);
}

void Set_Synonym_Word(Synonym_Item& item, std::string word) {
  item.word = std::move(word);
  ++Synonyms().revision;
}

std::string Normalise_Synonym_Phrase(const std::string& text) {
  if (!Is_Double_Byte_Language(State().language)) return text.substr(0, kSynonymWordMax);
  std::string joined;
  for (const Query_Token& token : Tokenize_Query_Text(text, false)) {
    if (!joined.empty()) joined += ' ';
    joined += token.text;
  }
  return joined.substr(0, kSynonymWordMax);
}

void Load_Synonym_File(const std::string& configured) {
  std::string found;
  if (!configured.empty() && File_Exists(configured)) found = configured;
  else if (!Search_File("TARQ.SYN", found)) return;
  // From here the old entries are gone: a read that fails below leaves an empty store with loaded
  // set and the new file name.
  Init_Synonym_Store();
  Synonym_Store& store = Synonyms();
  store.file_name = Expand_File_Name(found);
  std::string bytes;
  if (!Read_File_Contents(store.file_name, bytes)) {
    Raise_Error(kErrorFileRead, store.file_name);
    return;
  }
  std::int32_t ring_first = 0, ring_last = 0;
  const auto close_ring = [&] {
    if (ring_first == 0) return;
    // The first word's link was 0 until now; a ring of one word ends up linked to itself.
    Get_Synonym_Entry(ring_first)->previous = ring_last;
    store.head = ring_first;
    ring_first = ring_last = 0;
  };
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t end = bytes.find('\n', at);
    if (end == std::string::npos) end = bytes.size();
    const std::string line = Trim_Blanks(Cut_Short(std::string_view(bytes).substr(at, end - at)));
    at = end + 1;
    // Trim_Blanks leaves a CR of a CR LF line; it is no part of the word.
    std::string word = line;
    if (!word.empty() && word.back() == '\r') word = Trim_Blanks(word.substr(0, word.size() - 1));
    if (word.empty()) {
      close_ring();
      continue;
    }
    word = Normalise_Synonym_Phrase(word);
    // A phrase without tokens is passed over and leaves the ring open, unlike a blank line.
    if (word.empty()) continue;
    const std::int32_t position = Allocate_Synonym_Entry();
    if (ring_first == 0) ring_first = position;
    // Taken only after the allocation, since emplace_back may move the items and invalidate
    // earlier pointers.
    Synonym_Item& item = *Get_Synonym_Entry(position);
    Set_Synonym_Word(item, word);
    item.previous = ring_first == position ? 0 : ring_last;
    // The head still names the ring closed before this one, because close_ring moves it only when
    // a ring ends.
    item.next_ring = store.head;
    ring_last = position;
  }
  close_ring();
}

void Free_Synonym_Store() {
  Synonym_Store& store = Synonyms();
  store.items.clear();
  store.items.shrink_to_fit();
  store.head = 0;
  store.loaded = false;
  ++store.revision;
}

bool Save_Synonym_File() {
  Synonym_Store& store = Synonyms();
  if (store.file_name.empty()) store.file_name = Database().database_folder + "TARQ.SYN";
  if (!Replace_File_Contents(store.file_name, Ring_File_Text(store))) {
    Raise_Error(kErrorInterrupted, "Error writing " + store.file_name);
    return false;
  }
  // Cleared only after the write succeeded, so a failed save can be tried again.
  store.changed = false;
  return true;
}

}  // namespace brev::engine
