// The noise-word list: a set of upper-cased words behind one mutex, so that
// the form thread can refill it while another thread's search tests words.
#include "noise/noise.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>

#include "codepage/codepage.h"

namespace {

std::mutex g_mutex;
std::unordered_set<std::string> g_words;

// The word up to its first blank, in upper case by the Windows-1252 rule.
std::string folded(const char* word) {
  std::string_view text(word);
  text = text.substr(0, std::min(text.find(' '), text.find('\t')));
  return brev::codepage::ToUpper1252(text);
}

}  // namespace

extern "C" void clear_noise(void) {
  std::lock_guard guard(g_mutex);
  g_words.clear();
}

extern "C" short index_noise(const char* word) {
  std::lock_guard guard(g_mutex);
  if (word != nullptr) {
    std::string key = folded(word);
    if (!key.empty()) g_words.insert(std::move(key));
  }
  return static_cast<short>(g_words.size() > 32767 ? 32767 : g_words.size());
}

extern "C" short is_noise(const char* word) {
  if (word == nullptr) return 0;
  const std::string key = folded(word);
  std::lock_guard guard(g_mutex);
  return g_words.count(key) != 0 ? 1 : 0;
}
