// The noise-word list of a program run: the words that word searches leave
// out. The program fills it before each search; the index library asks it
// about every word of a request. One list per process, shared by threads.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// Empties the list.
void clear_noise(void);
// Adds one word (up to its first blank); the number of words in the list.
short index_noise(const char* word);
// Non-zero when the word was added since the last clear_noise. Letters
// compare without case, so "the" in the list makes THE a noise word.
short is_noise(const char* word);

#ifdef __cplusplus
}
#endif
