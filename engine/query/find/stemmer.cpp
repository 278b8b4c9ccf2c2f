/*
 * Shortens an upper-case word by cutting listed endings, in one of three modes. The full mode
 * repeats its pass until nothing changes, the light mode makes one pass, and the plural mode drops
 * a single final S. Length tests before the cuts keep short words whole.
 */
#include "engine/query/find/stemmer.h"

#include <string_view>

#include "engine/query/find/find_state.h"

namespace brev::engine {
namespace {

// A suffix matches when it occurs in its list text.
bool In_List(std::string_view list, std::string_view suffix) { return list.find(suffix) != std::string_view::npos; }

std::string_view Last(const std::string& word, std::size_t n) {
  return std::string_view(word).substr(word.size() - n);
}

// longer_than must be at least n, or Last would start outside the word; the blanks in the list
// keep a suffix from matching across two entries.
bool Cut_If(std::string& word, std::size_t longer_than, std::size_t n, std::string_view list) {
  if (word.size() > longer_than && In_List(list, Last(word, n))) {
    word.resize(word.size() - n);
    return true;
  }
  return false;
}

bool Cut_Doubled(std::string& word) {
  if (word.size() > 3 && word[word.size() - 1] == word[word.size() - 2]) {
    word.pop_back();
    return true;
  }
  return false;
}

bool Full_Pass(std::string& word) {
  bool changed = false;
  if (word.size() > 3 && word.back() == '~') {
    word.pop_back();
    changed = true;
  }
  if (word.size() > 8) {
    if (Cut_If(word, 8, 4, "ANCE ENCE MENT IFIC LESS ")) {
      changed = true;
    } else if (Last(word, 4) == "OLUT") {
      word.resize(word.size() - 2);
      changed = true;
    }
  }
  // An ending preceded by RI stays: VARIOUS keeps OUS here and loses only its S below.
  if (word.size() > 5 && Last(word, 5).substr(0, 2) != "RI")
    changed |= Cut_If(word, 5, 3, "ILY IAL IRY ISE IZE IAN IAR ILE ART OUS ING ISH ISM EST ANT ARY ION IVE UAL ABL OLV IBL NES FUL QUE IST ANT ");
  changed |= Cut_If(word, 4, 2, "IT IV AT IC LY ER ED OR AL AR IA ID TH IZ");
  changed |= Cut_If(word, 3, 1, "SYEI");
  // RUNNING has lost ING by now and drops the doubled N, giving RUN.
  changed |= Cut_Doubled(word);
  return changed;
}

void Light_Pass(std::string& word) {
  // The chain stops at its first cut, so STOPPED loses ED alone before the doubled P goes.
  const bool cut = (word.size() > 8 && Last(word, 4) == "INGS" && (word.resize(word.size() - 4), true)) ||
                   Cut_If(word, 5, 3, "IES IED ING ESS") || Cut_If(word, 4, 2, "ES ED YS") || Cut_If(word, 3, 1, "SYE");
  (void)cut;
  Cut_Doubled(word);
}

}  // namespace

std::string Stem_Word(const std::string& input, std::uint8_t mode) {
  std::string word = input.substr(0, 20);
  switch (mode) {
    case kStemFull:
      // Each change shortens the word, so the loop ends.
      while (Full_Pass(word)) {
      }
      break;
    case kStemLight:
      Light_Pass(word);
      break;
    case kStemPlural:
      if (word.size() > 3 && word.back() == 'S') word.pop_back();
      break;
    default:
      break;
  }
  return word;
}

std::string Stem_Word(const std::string& word) { return Stem_Word(word, Find().stem_mode); }

}  // namespace brev::engine
