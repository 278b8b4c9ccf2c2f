// The hidden labels through which a search form hands its criteria, search
// lines and steering values to a matched-records list: captions (and, for
// two labels, tags) by label name. A label that the opener did not write
// keeps its design caption, which for every criterion is its
// no-restriction value.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace brev::results {

enum class ListKind { Documents, Folders, Boxes };

struct ListLabels {
  std::map<std::string, std::string> captions;
  std::map<std::string, std::string> tags;

  // The caption; "" for a label the list does not have.
  std::string Caption(const std::string& name) const;
  std::string Tag(const std::string& name) const;
  // Upper-cased `parent`: "G" global search, "W" words, else a phrase search.
  std::string Parent() const;
};

// A number held as text (a label, a hidden list entry): 0 when it is none.
int32_t NumberOf(const std::string& text);

// The list's hidden labels with their design captions.
ListLabels DesignLabels(ListKind kind);
// Names of the list's hidden labels, in design order.
const std::vector<std::string>& HiddenLabelNames(ListKind kind);

}  // namespace brev::results
