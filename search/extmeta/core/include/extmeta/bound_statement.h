// A statement with "?" markers where the user's values go and the values
// bound to them in order. The text keeps the exact blanks of its dialect;
// only the literals that came from what a user typed are replaced.
#pragma once

#include <string>
#include <vector>

namespace brev::extmeta {

struct BoundStatement {
  std::string text;
  std::vector<std::string> values;

  // Appends a "?" marker and binds `value` to it.
  void Bind(const std::string& value) {
    text += '?';
    values.push_back(value);
  }
  // The pattern of a "contains" comparison (after LIKE): `value` anywhere,
  // its "%" and "_" meant as the characters the user typed, through the
  // back end's ESCAPE.
  void Bind_Contained(const std::string& value);
};

// The statement as a spliced text: each "?" outside a literal replaced by
// its value between apostrophes, apostrophes doubled. Only for showing and
// comparing statements; the searches run the bound form.
std::string RenderStatement(const BoundStatement& statement);

}  // namespace brev::extmeta
