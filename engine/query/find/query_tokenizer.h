// Cuts a query text (or free text to be made a query) into tokens: words,
// brackets, the order operators ".." and "...", the proximity forms with "/"
// and backslash, and quoted words; dates and numbers become their quoted
// canonical keys when the index recognises them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/readers/frame/tokens.h"

namespace brev::engine {

inline constexpr int kMaxQueryTokens = 800;
inline constexpr std::size_t kMaxQueryTokenLength = 20;

struct Query_Token {
  std::string text;     // at most 20 characters
  bool quoted = false;  // written in double quotes and ended at the closing quote
};

struct Query_Options {
  Word_Rules rules;
  bool date_recognition = false;
  bool number_recognition = false;
  std::uint8_t day_month_order = 0;
};

// The options of the open index and the current instance.
Query_Options Current_Query_Options();

// Error 312 when an 801st token comes (the token is dropped).
std::vector<Query_Token> Tokenize_Query_Text(const std::string& text, bool query_mode, const Query_Options& options);
std::vector<Query_Token> Tokenize_Query_Text(const std::string& text, bool query_mode);
void Strip_Token_Quotes(std::string& token);

}  // namespace brev::engine
