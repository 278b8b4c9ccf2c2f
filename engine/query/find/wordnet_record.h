// The synset record that the WordNet bridge library (libtarqwnet.so) hands
// the engine from wn_findtheinfo_ds: the words of one synset and three links
// to further synsets (null when none), freed again by wn_free_syns.
#pragma once

#include <cstdint>

extern "C" {
struct Wn_Synset {
  std::int32_t word_count;
  char** words;         // "_" between the words of a phrase
  Wn_Synset* links[3];  // the next sense, another spelling, unused
};
}

namespace brev::engine {

// The parts of speech the engine asks for (1 to 4) and the search type of
// the synonyms of a word.
inline constexpr int kWordNetPartsOfSpeech = 4;
inline constexpr int kWordNetSynonymSearch = 20;

}  // namespace brev::engine
