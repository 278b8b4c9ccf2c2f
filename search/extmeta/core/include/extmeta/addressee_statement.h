// The SELECT of the addressee search: documents whose addressees (first memo
// of their "A" row of the extended metadata table) and other addressees
// (second memo) hold the words of up to two sets each, in the SQL Server
// dialect ("S") or the Oracle dialect (any other engine letter). The sets
// are bound ("?"): the LIKE wildcards a user types keep their meaning, a
// quote is just a character.
#pragma once

#include <array>
#include <string>

#include "extmeta/bound_statement.h"

namespace brev::extmeta {

// Between the two sets of a frame.
enum class SetJoin { Or, And, ButNot };

struct AddresseeSets {
  // First and second set of the addressee frame, then of the other-addressee
  // frame, trimmed and upper-cased (NormaliseSet).
  std::array<std::string, 4> sets;
  SetJoin addressee_join = SetJoin::Or;
  SetJoin other_join = SetJoin::Or;
};

// A set as the window searches it: trimmed and upper-cased.
std::string NormaliseSet(const std::string& typed);

// The condition, ending in " AND " when not empty.
BoundStatement BuildAddresseeCondition(const std::string& engine, const AddresseeSets& sets);
BoundStatement BuildAddresseeQuery(const std::string& engine, const std::string& prefix, const AddresseeSets& sets);

}  // namespace brev::extmeta
