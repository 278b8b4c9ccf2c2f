// The restriction criteria of a matched-records list held against the
// record current in the list's file buffer (DOCS, FILE or BOX; for a
// document also its folder, made current by ReadParentFile).
//
// The first failing test ends the check; a test whose label restricts
// nothing reads no field. A date label that names no date raises
// forms::RunTimeError 13 for the caller's handler.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/dates.h"
#include "results/list_labels.h"

namespace brev::results {

// 1 when every criterion label holds its no-restriction value, else 0.
int16_t NoRestrictionCriteria(ListKind kind, const ListLabels& labels);
// 0 when the current record passes, -1 when it fails.
int16_t CheckRestrictions(ListKind kind, const ListLabels& labels);
// The same for labels known to restrict (NoRestrictionCriteria 0): a walk
// asks NoRestrictionCriteria once for its labels, not once a record.
int16_t CheckRestrictionCriteria(ListKind kind, const ListLabels& labels);

// A criterion label the checks read; the labels are numbered where the
// checks are written.
enum class Criterion : uint8_t;

// The labels of a walk that tests many records against them: captions and
// tags looked up by hashing, the criteria's captions once for the walk, date
// bounds read once per date pattern.
class CriteriaLabels {
 public:
  explicit CriteriaLabels(const ListLabels& labels);

  // As ListLabels answers them.
  const std::string& Caption(std::string_view name) const;
  const std::string& Tag(std::string_view name) const;
  const std::string& Caption(Criterion criterion) const { return criteria_[static_cast<size_t>(criterion)]; }
  const std::string& Parent() const { return parent_; }
  // The date a bound label names; empty when it names none.
  std::optional<core::Date> Bound(const std::string& text) const { return bounds_.Read(text); }

 private:
  // Label names differ in length or in a few letters: hashing those is
  // enough (a collision costs one more compare) and much cheaper than the
  // whole name, as a check asks a few dozen a record.
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const {
      if (name.empty()) return 0;
      const auto at = [&](size_t i) { return static_cast<unsigned char>(name[i]); };
      return ((name.size() * 131 + at(0)) * 131 + at(name.size() / 2)) * 131 + at(name.size() - 1);
    }
  };
  using Index = std::unordered_map<std::string, std::string, NameHash, std::equal_to<>>;

  Index captions_, tags_;
  std::vector<std::string> criteria_;  // the criteria's captions, by Criterion
  std::string parent_;
  mutable core::DateTextCache bounds_;
};

// CheckRestrictionCriteria with the labels indexed once for the walk.
int16_t CheckRestrictionCriteria(ListKind kind, const CriteriaLabels& labels);

}  // namespace brev::results
