// The OCR dictionary TARQ.IXD of an index with FUZZYPRECOMPENSATION: for
// each frequent word (10 or more occurrences) the rare words (3 or fewer)
// that look like OCR misreadings of it, so that a find for the word also
// searches them.
//
// TARQ.IXD: 26 int32 offsets (A..Z, other first characters under Z) of the
// first entry of each letter, 0 for none; then per frequent word in ascending
// order the string ">" + word followed by its variants in ascending order;
// two empty strings end the file. Strings are a length byte and characters.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace brev::engine {

inline constexpr std::size_t kOcrCandidateCapacity = 1000000;

// 0..3 edits between two words, where one character read as two (or two as
// one) counts once; 3 stands for "3 or more".
int OCR_Word_Distance(const std::string& x, const std::string& y);

// Builds TARQ.IXD for the open index (written under a temporary name and
// renamed); on a candidate table that stays full, error 200 and no file.
void OCR_Precompensation();
void Erase_OCR_Dictionary();
// The candidate table's capacity (lowered by tests); 0 restores the default.
void Set_OCR_Candidate_Capacity(std::size_t capacity);

void Open_OCR_Dictionary();
void Close_OCR_Dictionary();
// True when the open dictionary has an entry for the word; its variants then
// come from OCR_Next_Variant until it gives an empty word.
bool OCR_Lookup(const std::string& word);
std::string OCR_Next_Variant();
// All variants of a word (empty when it has none).
std::vector<std::string> OCR_Variants(const std::string& word);

// Called once at engine start-up. Lets database open and close open and close the dictionary.
void Install_OCR_Dictionary();

}  // namespace brev::engine
