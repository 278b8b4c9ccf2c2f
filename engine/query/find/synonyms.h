// Synonyms of query terms: the rings of the index's TARQ.SYN (a run of
// non-empty lines is one ring) and the WordNet lexical database.
//
// The ring store: entries at positions (page in the low 16 bits from 1,
// slot 1..28 in the high 16 bits; 0 none), handed out in order. Each entry
// links to the previous word of its ring (the first word to the last, which
// closes the circle) and to the first word of the ring loaded before its own
// (0 for the first ring). The head is the first word of the last ring.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/frame/engine_state.h"
#include "engine/query/find/rlist.h"

namespace brev::engine {

inline constexpr int kSynonymSlots = 28;
inline constexpr std::size_t kSynonymWordMax = 64;

struct Synonym_Item {
  std::string word;           // at most 64 characters
  std::int32_t previous = 0;  // the ring's link (shown to hosts as "next word")
  std::int32_t next_ring = 0;
};

struct Synonym_Store : StatePart<Synonym_Store> {
  bool loaded = false;
  std::vector<Synonym_Item> items;  // position n-th handed out at n - 1
  std::int32_t head = 0;
  std::string file_name;
  bool changed = false;
  // Moves whenever an entry's word may have changed (entries loaded, added,
  // replaced, deleted; the store emptied): what is derived from the words
  // is current only while it stands still.
  std::uint64_t revision = 0;
};

Synonym_Store& Synonyms();

std::int32_t Synonym_Position(std::size_t index);  // index from 0
// The entry at a position handed out, or nullptr.
Synonym_Item* Get_Synonym_Entry(std::int32_t position);
inline bool Position_Is_None(std::int32_t position) { return (position & 0xFFFF) == 0; }

void Init_Synonym_Store();
std::int32_t Allocate_Synonym_Entry();
// Every change of an entry's word goes through here.
void Set_Synonym_Word(Synonym_Item& item, std::string word);
std::string Normalise_Synonym_Phrase(const std::string& text);
// Loads the named file when it exists, else TARQ.SYN found by Search_File;
// nothing when neither exists; error 2026 when it cannot be read.
void Load_Synonym_File(const std::string& configured);
void Free_Synonym_Store();
// Writes the rings from the head, one word a line, an empty line after each
// ring; error 200 "Error writing " + name, the store then still changed.
bool Save_Synonym_File();

// The lookup of one term: its first synonym, then the others.
bool Find_Synonyms(const std::string& term, std::string& first);
bool Next_Synonym(std::string& synonym);
// Set by Find_Synonyms when a ring phrase begins with the term.
bool Synonym_Multi_Word();
// Every synonym of the term (first given) into result, as one expansion.
void Evaluate_Synonyms(const std::string& first, const std::string& term, Rlist& result);
// True while Evaluate_Synonyms runs (no synonyms of synonyms, no messages).
bool Synonym_Expansion_Running();

// Matching of a ring entry against a term (both as written).
bool Synonym_Entry_Matches(const std::string& entry, const std::string& term, bool& multi_word);

// WordNet: the synonym words of a word (itself included, sorted), or empty
// when the library or its data is missing.
std::vector<std::string> WordNet_Synonyms(const std::string& word);

// Called once at engine start-up. Lets database open load the synonym file.
void Install_Synonym_Store();

}  // namespace brev::engine
