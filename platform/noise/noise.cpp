// The noise-word list: a set of upper-cased words behind one mutex, so that
// the form thread can refill it while another thread's search tests words.
#include "noise/noise.h"

#include <mutex>
#include <string>
#include <unordered_set>

namespace {

std::mutex g_mutex;
std::unordered_set<std::string> g_words;

// Upper case of the Windows-1252 letters: ASCII and the accented range.
std::string folded(const char* word) {
  std::string out;
  for (const char* p = word; *p != 0 && *p != ' ' && *p != '\t'; ++p) {
    auto c = static_cast<unsigned char>(*p);
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) c = static_cast<unsigned char>(c - 0x20);
    out.push_back(static_cast<char>(c));
  }
  return out;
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
