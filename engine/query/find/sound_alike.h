// Sound-alike keys for the word picker: a phonetic key of at most six
// characters (seven when a final X adds KS), and the initial letters of the
// vocabulary under which words that sound like a given word can lie.
#pragma once

#include <string>

namespace brev::engine {

std::string Make_Sound_Alike_Key(const std::string& word);
bool Sound_Alike_Initials_Match(const std::string& word, char letter);

}  // namespace brev::engine
