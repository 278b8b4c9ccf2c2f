// libtarqwnet.so: the engine's WordNet bridge. Its wn_ entries call the
// WordNet library of the same names; the synsets of wn_findtheinfo_ds come
// back as the engine's Wn_Synset records, which wn_free_syns frees.
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Part of the WordNet header declares C functions outside its own C block.
extern "C" {
#include <wn.h>
}

#include "engine/query/find/wordnet_record.h"

// Exports WordNet functions under unmangled, visible names, so that the engine can look them up by
// string after loading the library. Most entries only pass their arguments on. The synonym search
// differs: it copies the library's synset chain into engine records and releases the chain at
// once, so the engine never needs the library's own synset layout. Records made that way go back
// through wn_free_syns, while synsets handed out as void pointers keep the library's layout and
// must not be mixed with them.
#define WN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Copies a synset and everything reached through its next sense and next form, one new record for
// each. A word with two senses gives a record whose links[0] is the second sense and whose
// links[0] in turn is null.
Wn_Synset* Convert(SynsetPtr synset) {
  if (synset == nullptr) return nullptr;
  auto* record = static_cast<Wn_Synset*>(std::calloc(1, sizeof(Wn_Synset)));
  record->word_count = synset->wcount;
  // The extra zeroed slot leaves a null pointer after the last word.
  record->words = static_cast<char**>(std::calloc(static_cast<std::size_t>(synset->wcount) + 1, sizeof(char*)));
  for (int k = 0; k < synset->wcount; ++k) record->words[k] = strdup(synset->words[k]);
  record->links[0] = Convert(synset->nextss);
  record->links[1] = Convert(synset->nextform);
  return record;
}

// Frees the links before the record that holds them. This needs each record to be reached by one
// link only, which Convert ensures by allocating a new one at every step.
void Free(Wn_Synset* record) {
  if (record == nullptr) return;
  for (Wn_Synset* link : record->links) Free(link);
  for (int k = 0; k < record->word_count; ++k) std::free(record->words[k]);
  std::free(record->words);
  std::free(record);
}

}  // namespace

// Search type 20 is the synonyms of a word: its synsets, sense after sense.
WN_EXPORT Wn_Synset* wn_findtheinfo_ds(char* word, int part_of_speech, int search_type, int sense) {
  // The engine's own number is turned into the header's constant here, so the engine need not
  // include wn.h; other search types pass through unchanged.
  const int search = search_type == brev::engine::kWordNetSynonymSearch ? SYNS : search_type;
  SynsetPtr found = findtheinfo_ds(word, part_of_speech, search, sense);
  Wn_Synset* record = Convert(found);
  // The copy shares no memory with the library's chain, so the chain can go before the record is
  // returned.
  if (found != nullptr) free_syns(found);
  return record;
}
// Takes only records from wn_findtheinfo_ds, since it frees the word array and each word as
// Convert allocated them.
WN_EXPORT void wn_free_syns(Wn_Synset* record) { Free(record); }
WN_EXPORT int wn_wninit() { return wninit(); }
WN_EXPORT char* wn_strsubst(char* text, char from, char to) { return strsubst(text, from, to); }
WN_EXPORT char* wn_strtolower(char* text) { return strtolower(text); }
// The returned text lies in the library's own storage; callers copy it and do not free it.
WN_EXPORT char* wn_morphstr(char* word, int part_of_speech) { return morphstr(word, part_of_speech); }

// The entries from here on are not called through WordNet_Calls, but Bound_WordNet looks each of
// them up. Removing or renaming one makes the binding fail and leaves the engine without WordNet
// synonyms.
WN_EXPORT char* wn_findtheinfo(char* word, int pos, int search, int sense) { return findtheinfo(word, pos, search, sense); }
WN_EXPORT unsigned int wn_is_defined(char* word, int pos) { return is_defined(word, pos); }
WN_EXPORT unsigned int wn_in_wn(char* word, int pos) { return in_wn(word, pos); }
WN_EXPORT void* wn_index_lookup(char* word, int pos) { return index_lookup(word, pos); }
WN_EXPORT void* wn_getindex(char* word, int pos) { return getindex(word, pos); }
// The result is a library synset behind a void pointer, to be released with wn_free_synset and not
// wn_free_syns.
WN_EXPORT void* wn_read_synset(int pos, long offset, char* word) { return read_synset(pos, offset, word); }
WN_EXPORT void* wn_parse_synset(FILE* file, int pos, char* word) { return parse_synset(file, pos, word); }
WN_EXPORT void wn_free_synset(void* synset) { free_synset(static_cast<SynsetPtr>(synset)); }
WN_EXPORT void wn_free_index(void* index) { free_index(static_cast<IndexPtr>(index)); }
WN_EXPORT void* wn_traceptrs_ds(void* synset, int type, int pos, int depth) {
  return traceptrs_ds(static_cast<SynsetPtr>(synset), type, pos, depth);
}
WN_EXPORT char* wn_do_trace(void* synset, int type, int pos, int depth) {
  return do_trace(static_cast<SynsetPtr>(synset), type, pos, depth);
}
WN_EXPORT int wn_morphinit() { return morphinit(); }
WN_EXPORT int wn_re_morphinit() { return re_morphinit(); }
WN_EXPORT char* wn_morphword(char* word, int pos) { return morphword(word, pos); }
WN_EXPORT int wn_re_wninit() { return re_wninit(); }
WN_EXPORT int wn_cntwords(char* text, char separator) { return cntwords(text, separator); }
WN_EXPORT char* wn_ToLowerCase(char* text) { return ToLowerCase(text); }
WN_EXPORT int wn_getptrtype(char* text) { return getptrtype(text); }
WN_EXPORT int wn_getpos(char* text) { return getpos(text); }
WN_EXPORT int wn_getsstype(char* text) { return getsstype(text); }
WN_EXPORT int wn_StrToPos(char* text) { return StrToPos(text); }
WN_EXPORT void* wn_GetSynsetForSense(char* key) { return GetSynsetForSense(key); }
WN_EXPORT long wn_GetDataOffset(char* key) { return GetDataOffset(key); }
WN_EXPORT int wn_GetPolyCount(char* key) { return GetPolyCount(key); }
WN_EXPORT char* wn_WNSnsToStr(void* index, int sense) { return WNSnsToStr(static_cast<IndexPtr>(index), sense); }
WN_EXPORT void* wn_GetValidIndexPointer(char* word, int pos) { return GetValidIndexPointer(word, pos); }
WN_EXPORT int wn_GetWNSense(char* key, char* word) { return GetWNSense(key, word); }
WN_EXPORT void* wn_GetSenseIndex(char* key) { return GetSenseIndex(key); }
WN_EXPORT int wn_default_display_message(char* text) { return default_display_message(text); }
