/*
 * Binds contained-text patterns and renders a statement with its values written in, pairing
 * markers and values strictly in order.
 */
#include "extmeta/bound_statement.h"

#include <stdexcept>

namespace brev::extmeta {

void BoundStatement::Bind_Contained(const std::string& value) {
  std::string pattern = "%";
  for (char c : value) {
    // The backslash is escaped too, being the escape character itself: 50%_ becomes %50\%\_%.
    if (c == '\\' || c == '%' || c == '_') pattern += '\\';
    pattern += c;
  }
  Bind(pattern + "%");
  text += " ESCAPE '\\'";
}

std::string RenderStatement(const BoundStatement& statement) {
  std::string out;
  size_t next = 0;
  bool in_literal = false;
  for (char c : statement.text) {
    // Question marks inside literals are no markers; a doubled quote switches twice and changes
    // nothing.
    if (c == '\'') in_literal = !in_literal;
    if (c != '?' || in_literal) {
      out += c;
      continue;
    }
    if (next >= statement.values.size()) throw std::logic_error("more markers than bound values");
    out += '\'';
    for (char v : statement.values[next++]) out += v == '\'' ? std::string("''") : std::string(1, v);
    out += '\'';
  }
  if (next != statement.values.size()) throw std::logic_error("more bound values than markers");
  return out;
}

}  // namespace brev::extmeta
