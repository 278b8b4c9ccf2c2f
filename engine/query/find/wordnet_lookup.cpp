// WordNet synonyms through the bridge library TARQwnet.dll (libtarqwnet.so
// in the engine folder), over the database under the engine folder's
// "wordnet" folder. A missing library or database gives no synonyms.
#include <cstdlib>
#include <set>

#include "engine/frame/engine_state.h"
#include "engine/frame/host_path.h"
#include "engine/frame/outside_library.h"
#include "engine/query/find/synonyms.h"
#include "engine/query/find/wordnet_record.h"

namespace brev::engine {
namespace {

// Binds the bridge library on first use and collects the synonyms of a word from it. A lookup
// turns the word into WordNet's form, asks for its synsets in each part of speech, then does the
// same for each base form, and gathers the words in one sorted set. The bound calls live in a
// single static record that all lookups share. Every name in this list must be found in the
// library, even those the engine does not call, or the binding is refused.
const char* const kWordNetEntries[] = {
    "wn_findtheinfo", "wn_findtheinfo_ds", "wn_is_defined", "wn_in_wn", "wn_index_lookup", "wn_getindex",
    "wn_read_synset", "wn_parse_synset", "wn_free_syns", "wn_free_synset", "wn_free_index", "wn_traceptrs_ds",
    "wn_do_trace", "wn_morphinit", "wn_re_morphinit", "wn_morphstr", "wn_morphword", "wn_wninit", "wn_re_wninit",
    "wn_cntwords", "wn_strtolower", "wn_ToLowerCase", "wn_strsubst", "wn_getptrtype", "wn_getpos", "wn_getsstype",
    "wn_StrToPos", "wn_GetSynsetForSense", "wn_GetDataOffset", "wn_GetPolyCount", "wn_WNSnsToStr",
    "wn_GetValidIndexPointer", "wn_GetWNSense", "wn_GetSenseIndex", "wn_default_display_message"};
static_assert(std::size(kWordNetEntries) == 35);

// The function pointers are valid only while the library stays loaded; ready is set last, once all
// entries are found and wninit has succeeded.
struct WordNet_Calls {
  Outside_Library library;
  bool ready = false;
  int (*wninit)() = nullptr;
  char* (*strsubst)(char*, char, char) = nullptr;
  char* (*strtolower)(char*) = nullptr;
  Wn_Synset* (*findtheinfo_ds)(char*, int, int, int) = nullptr;
  char* (*morphstr)(char*, int) = nullptr;
  void (*free_syns)(Wn_Synset*) = nullptr;
};

// Bound once for the life of the engine; a failed try is tried again later.
WordNet_Calls* Bound_WordNet() {
  static WordNet_Calls calls;
  if (calls.ready) return &calls;
  const std::string& folder = State().engine_folder;
  if (folder.empty()) return nullptr;
  ::setenv("WNHOME", Host_Path(folder + "wordnet").c_str(), 1);
  // WNHOME is set before this because wninit, called further down, uses it to find the database
  // files.
  if (!calls.library.Load("TARQwnet.dll")) return nullptr;
  for (const char* name : kWordNetEntries) {
    if (calls.library.Entry(name) == nullptr) {
      calls.library.Unload();
      return nullptr;
    }
  }
  calls.wninit = reinterpret_cast<int (*)()>(calls.library.Entry("wn_wninit"));
  calls.strsubst = reinterpret_cast<char* (*)(char*, char, char)>(calls.library.Entry("wn_strsubst"));
  calls.strtolower = reinterpret_cast<char* (*)(char*)>(calls.library.Entry("wn_strtolower"));
  calls.findtheinfo_ds = reinterpret_cast<Wn_Synset* (*)(char*, int, int, int)>(calls.library.Entry("wn_findtheinfo_ds"));
  calls.morphstr = reinterpret_cast<char* (*)(char*, int)>(calls.library.Entry("wn_morphstr"));
  calls.free_syns = reinterpret_cast<void (*)(Wn_Synset*)>(calls.library.Entry("wn_free_syns"));
  // A nonzero result means the database did not open. Unloading leaves ready false, so the next
  // lookup begins again with the load.
  if (calls.wninit() != 0) {
    calls.library.Unload();
    return nullptr;
  }
  calls.ready = true;
  return &calls;
}

// The depth bound limits the recursion along the links. The first sense is at depth 0 and the
// second at 1, so a plain chain is read up to its 65th record.
void Add_Words(const Wn_Synset* synset, std::set<std::string>& words, int depth) {
  if (synset == nullptr || depth > 64) return;
  for (int k = 0; k < synset->word_count; ++k) {
    std::string word = synset->words[k] ? synset->words[k] : "";
    for (char& c : word)
      if (c == '_') c = ' ';
    // Cuts a marker that WordNet puts after some adjectives, so "alone(p)" becomes "alone";
    // without a parenthesis find gives npos and the whole word is kept.
    words.insert(word.substr(0, word.find('(')));
  }
  for (const Wn_Synset* link : synset->links) Add_Words(link, words, depth + 1);
}

// The call takes a writable char pointer, so it gets a copy of the word. The found words are
// copied into the set before the records are freed.
void Add_Synsets(WordNet_Calls& wn, const std::string& word, int part_of_speech, std::set<std::string>& words) {
  std::string buffer = word;
  Wn_Synset* found = wn.findtheinfo_ds(buffer.data(), part_of_speech, kWordNetSynonymSearch, 0);
  Add_Words(found, words, 0);
  if (found) wn.free_syns(found);
}


}  // namespace

// Gives an empty list when nothing can be bound or the word is empty; a word WordNet does not know
// still gives itself, in lower case.
std::vector<std::string> WordNet_Synonyms(const std::string& word) {
  WordNet_Calls* wn = Bound_WordNet();
  if (wn == nullptr || word.empty()) return {};
  std::string key = word;
  // Both calls edit key in place: "Railway Car" becomes "railway_car", the form in which WordNet
  // stores phrases.
  wn->strsubst(key.data(), ' ', '_');
  wn->strtolower(key.data());
  std::string itself = key;
  for (char& c : itself)
    if (c == '_') c = ' ';
  std::set<std::string> words{itself};
  for (int pos = 1; pos <= kWordNetPartsOfSpeech; ++pos) {
    Add_Synsets(*wn, key, pos, words);
    // Base forms: the first call names the word, the later ones continue.
    std::string buffer = key;
    // For "cars" as a noun this yields "car", whose synsets add "auto" and "railcar". The base
    // form itself enters the result only through its synsets.
    for (char* base = wn->morphstr(buffer.data(), pos); base != nullptr; base = wn->morphstr(nullptr, pos))
      Add_Synsets(*wn, base, pos, words);
  }
  return std::vector<std::string>(words.begin(), words.end());
}

}  // namespace brev::engine
