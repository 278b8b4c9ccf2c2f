#include "lookups/category_pages.h"

#include <algorithm>
#include <cstdio>

#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/record_layer.h"
#include "core/unreachable_records.h"
#include "core/rights.h"
#include "core/texts.h"
#include "layouts/record_file.h"
#include "lookups/visible_scan.h"

namespace brev::lookups {

namespace {

constexpr int16_t kTypeAndTermKey = 0, kTermKey = 1, kTermNumberKey = 2, kRelationKey = 0;
constexpr int kTermWidth = 50;
// Sorts after every term in the key's own byte order.
const std::string kAboveEveryTerm(kTermWidth, '\xFF');
// Scope-note continuation keys are byte 255 and digits: these sort just
// below and just above all of them.
const std::string kBelowScopeRecords = "\xFF" "0";
const std::string kAboveScopeRecords = "\xFF" ":";

std::string TermType() { return core::TrimRight(core::FieldText(core::KWTH_kind)); }
bool IsScopeRecord() { return TermType().starts_with('S'); }
std::string PaddedTerm(const std::string& term) { return core::PadToLength(term, kTermWidth); }

// The scan of one filter: by term alone for all types, else by type and
// term. With all types the continuation records are passed over like
// withheld terms; under a type they end the scan as any other type does.
class CategoryScan {
 public:
  explicit CategoryScan(char filter)
      : filter_(filter),
        scan_(kKwth, filter == ' ' ? kTermKey : kTypeAndTermKey,
              [filter] { return (filter == ' ' && IsScopeRecord()) || (OfFilter(filter) && core::IsTermRestricted()); }) {}

  // Positions the scan at `term` (including it); a record makes the scan
  // stand on that record instead, so that the next read passes it.
  void Start(const std::string& term, int32_t record, bool forward) {
    core::SetField(core::KWTH_kind, std::string(1, filter_ == ' ' ? ' ' : filter_));
    core::SetField(core::KWTH_term, term);
    scan_.Start(kIncludeStart, forward ? kForwardFrom : kBackwardFrom);
    if (record != 0) scan_.GoTo(record);
  }
  // The next visible term of the filter; false at its end.
  bool Step() {
    bool jumped = false;
    while (scan_.Read()) {
      // By term alone the continuation records ("\xFF" and digits) lie
      // together after the terms that begin with byte 255: the scan leaps
      // over them at once instead of reading each.
      if (filter_ == ' ' && IsScopeRecord() && !jumped) {
        jumped = true;
        const bool forward = scan_.forward();
        core::SetField(core::KWTH_kind, std::string(" "));
        core::SetField(core::KWTH_term, forward ? kAboveScopeRecords : kBelowScopeRecords);
        if (!scan_.Start(forward ? kIncludeStart : kPassOverStart, forward ? kForwardFrom : kBackwardFrom)) return false;
        continue;
      }
      if (!scan_.Withheld()) return OfFilter(filter_);
    }
    return false;
  }
  int32_t Bookmark() const { return scan_.Bookmark(); }
  void End() { scan_.End(); }

 private:
  static bool OfFilter(char filter) { return filter == ' ' || TermType() == std::string(1, filter); }
  char filter_;
  VisibleScan scan_;
};

struct Edge {
  std::string term;  // padded
  int32_t record = 0;
};

// The first (last) visible term of the filter; record 0 when there is none.
Edge EdgeTerm(char filter, bool first) {
  CategoryScan scan(filter);
  scan.Start(first ? std::string(1, ' ') : kAboveEveryTerm, 0, first);
  Edge edge;
  if (scan.Step()) edge = {PaddedTerm(core::FieldText(core::KWTH_term)), scan.Bookmark()};
  scan.End();
  return edge;
}

CategoryLine LineOfRecord(int32_t record) {
  return {TermType(), core::TrimRight(core::FieldText(core::KWTH_category_code)),
          core::TrimRight(core::FieldText(core::KWTH_term)), record};
}

}  // namespace

std::string CategoryTypeCode(const std::string& type) {
  if (type == "K") return "KW";
  if (type == "D") return "DE";
  if (type == "F") return "FT";
  return type;
}

std::string CategoryLine::Text() const { return CategoryTypeCode(type) + "\t" + id + "\t" + term; }

CategoryPage FillCategoryPage(char filter, bool forward, bool include, const CategoryStart& start, int lines) {
  CategoryPage page;
  const Edge first = EdgeTerm(filter, true);
  const Edge last = EdgeTerm(filter, false);
  if (first.record == 0) return page;

  std::string term = PaddedTerm(start.term);
  if (forward && start.record == 0 && term > last.term) term = last.term;
  CategoryScan scan(filter);
  // A listed line is passed by its record, so that another record of the
  // same term (all types: one term under two types) still follows it.
  scan.Start(term, include ? 0 : start.record, forward);
  while (static_cast<int>(page.lines.size()) < lines && scan.Step()) {
    CategoryLine line = LineOfRecord(scan.Bookmark());
    if (forward)
      page.lines.push_back(std::move(line));
    else
      page.lines.insert(page.lines.begin(), std::move(line));
  }
  scan.End();
  if (!page.lines.empty()) {
    page.previous = page.lines.front().record != first.record;
    page.next = page.lines.back().record != last.record;
  }
  return page;
}

bool ReadCategoryTerm(const std::string& type, const std::string& term) {
  core::ClearRecordBuffer(kKwth);
  core::SetField(core::KWTH_kind, type);
  core::SetField(core::KWTH_term, term);
  core::db_io_read(kKwth, kTypeAndTermKey, 0);
  return core::RecordFound(kKwth);
}

namespace {

// Reads the term of that number; false when there is none or the user may not see it.
bool ReadVisibleTermNumber(int32_t number) {
  core::ClearRecordBuffer(kKwth);
  core::SetField(core::KWTH_term_no, number);
  core::db_io_read(kKwth, kTermNumberKey, 0);
  return core::RecordFound(kKwth) && !core::IsTermRestricted() && !IsScopeRecord();
}

std::string UseTermLine() {
  return CategoryTypeCode(TermType()) + " " + PaddedTerm(core::FieldText(core::KWTH_term));
}

}  // namespace

ForbiddenTermCheck CheckForbiddenTerm(const std::string& term) {
  ForbiddenTermCheck check;
  if (!ReadCategoryTerm("F", term)) return check;
  check.term_found = true;
  const int32_t use = core::FieldNumber(core::KWTH_use_term_no);
  if (use != 0 && ReadVisibleTermNumber(use)) {
    check.use_found = true;
    check.use_term = core::TrimRight(core::FieldText(core::KWTH_term));
  }
  return check;
}

std::string RelationLine(const std::string& term, const std::string& type) {
  return core::TrimRight(PaddedTerm(core::TrimRight(term)) + "    " + CategoryTypeCode(type));
}

namespace {

std::string ScopeNoteParts() {
  std::vector<core::FieldValue> parts;
  core::GetFieldArray(core::KWTH_scope_note, parts);
  std::string text;
  for (const core::FieldValue& part : parts) text += core::ValueText(part);
  return text;
}

std::string ContinuedScopeNotes(int32_t number) {
  char marker[8];
  std::snprintf(marker, sizeof marker, "%06d", static_cast<int>(number % 1000000));
  core::SetField(core::KWTH_kind, std::string("S"));
  core::SetField(core::KWTH_term, std::string(1, '\xFF') + marker + std::string(6 + 37, ' '));
  std::string text;
  core::db_io_start(kKwth, kTypeAndTermKey, kIncludeStart, kForwardInRange);
  if (core::RecordFound(kKwth)) core::db_io_next(kKwth, 0);
  while (core::RecordFound(kKwth) && IsScopeRecord() && core::FieldNumber(core::KWTH_scope_term_no) == number) {
    text += ScopeNoteParts();
    core::db_io_next(kKwth, 0);
  }
  core::db_io_endstart(kKwth);
  return text;
}

std::vector<std::string> RelationLines(const std::string& kind, int32_t number) {
  std::vector<int32_t> related;
  core::SetField(core::KREL_kind, kind);
  core::SetField(core::KREL_from_term_no, number);
  core::SetField(core::KREL_to_term_no, 0);
  core::db_io_start(kKrel, kRelationKey, kIncludeStart, kForwardInRange);
  if (core::RecordFound(kKrel)) core::db_io_next(kKrel, 0);
  while (core::RecordFound(kKrel) && core::TrimRight(core::FieldText(core::KREL_kind)) == kind &&
         core::FieldNumber(core::KREL_from_term_no) == number) {
    related.push_back(core::FieldNumber(core::KREL_to_term_no));
    core::db_io_next(kKrel, 0);
  }
  core::db_io_endstart(kKrel);
  std::vector<std::string> lines;
  for (int32_t n : related)
    if (ReadVisibleTermNumber(n)) lines.push_back(RelationLine(core::FieldText(core::KWTH_term), TermType()));
  std::sort(lines.begin(), lines.end());
  return lines;
}

}  // namespace

TermDetails ReadTermDetails() {
  TermDetails d;
  d.number = core::FieldNumber(core::KWTH_term_no);
  d.type = TermType();
  d.term = PaddedTerm(core::FieldText(core::KWTH_term));
  d.source = core::FieldText(core::KWTH_source);
  d.id = core::FieldText(core::KWTH_category_code);
  d.series = core::FieldText(core::KWTH_series);
  d.retention = core::FieldText(core::KWTH_retention);
  const int32_t use = core::FieldNumber(core::KWTH_use_term_no);
  std::vector<core::FieldValue> notes;
  core::GetFieldArray(core::KWTH_description, notes);
  for (const core::FieldValue& part : notes) d.scope_notes += core::ValueText(part);
  d.scope_notes += ContinuedScopeNotes(d.number);
  if (d.type != "F") d.related = RelationLines("R", d.number);
  if (d.type == "K") d.narrower = RelationLines("N", d.number);
  if (d.type == "D") {
    d.broader = RelationLines("B", d.number);
    d.narrower = RelationLines("N", d.number);
  }
  if (d.type == "F" && use != 0 && ReadVisibleTermNumber(use)) d.use_line = UseTermLine();
  return d;
}

}  // namespace brev::lookups
