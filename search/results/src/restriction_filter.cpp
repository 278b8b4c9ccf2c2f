/*
 * Decides whether the record now in the record layer's buffer meets the criteria held in a list's
 * labels. CheckRestrictions first asks NoRestrictionCriteria whether any criterion is set, and
 * lets the record through without looking at its fields if none is. Otherwise the check for the
 * record's kind runs a Filter over fields at fixed offsets and stops at the first criterion that
 * is not met. The record must therefore be read before the call. Which criteria count also depends
 * on the labels' parent and, for documents and folders, on the shared core::SearchKind. A caller
 * with many records to test can build CriteriaLabels once and pass it for each.
 */
#include "results/restriction_filter.h"

#include <iterator>
#include <optional>

#include "codepage/codepage.h"
#include "core/dates.h"
#include "core/field_access.h"
#include "core/field_at.h"
#include "core/locations.h"
#include "core/session_databases.h"
#include "core/texts.h"
#include "forms/run_time_error.h"
#include "core/record_category.h"
#include "trimmed_text.h"
#include "search_kinds.h"

namespace brev::results {

namespace {

using core::FieldAt;
using core::kFieldDate;

// Passing is zero, so a result must be compared with 0 and not used as a truth value.
constexpr int16_t kPass = 0, kFail = -1;

// The labels the checks read, each looked up once when a walk's labels are indexed.
constexpr std::string_view kCriteria[] = {
    "author_type", "doc_type", "CurLoc", "VitalRecordType", "PermanentRecord", "UserCode1", "UserCode2",
    "UserCode3", "MediaType", "lblFormat", "OrigOrg", "RecordCategory", "supplemental", "disposition",
    "department", "boxtype", "RCid", "RCname", "RCdesc", "sent_from", "sent_to", "received_from", "received_to",
    "date_from", "date_to", "evdate1_from", "evdate1_to", "evdate2_from", "evdate2_to", "activeunt_from",
    "activeunt_to", "archive_from", "archive_to", "Publication_From", "Publication_To", "closed_from",
    "closed_to", "create_from", "create_to", "cont_from_from", "cont_from_to", "cont_to_from", "cont_to_to"};

// A criterion named as the form names its label; a name outside the table
// does not compile.
struct CriterionLabel {
  // Runs at compile time, so a check can name a label by its text without a string search for each
  // record.
  consteval CriterionLabel(const char* name) : criterion(Find(name)) {}
  static consteval Criterion Find(std::string_view name) {
    // The position in the table is the criterion's value: "author_type" is 0, "doc_type" 1,
    // "CurLoc" 2. CriteriaLabels stores its captions in the same order, so both must keep
    // following this one table.
    for (size_t i = 0; i < std::size(kCriteria); ++i)
      if (kCriteria[i] == name) return static_cast<Criterion>(i);
    // Never thrown at run time: reaching a throw during constant evaluation is what stops the
    // build.
    throw "not a criterion label";
  }
  // Tags are looked up by name, not by criterion, so the name has to be recoverable.
  std::string_view Name() const { return kCriteria[static_cast<size_t>(criterion)]; }
  Criterion criterion;
};

const std::string& CaptionOf(const CriteriaLabels& labels, CriterionLabel label) {
  return labels.Caption(label.criterion);
}

// Ignores case and surrounding spaces, so " *all " counts as no restriction. An empty caption does
// not, and is taken as a criterion that is set.
bool AtAll(const std::string& label) { return codepage::ToUpper1252(core::Trim(label)) == "*ALL"; }

// Tests one criterion at a time against the current record of one file, and answers true when the
// criterion is not in force. It keeps only a reference to the labels, which must outlive it.
class Filter {
 public:
  Filter(const CriteriaLabels& labels, RecordFile file) : labels_(labels), file_(file) {}

  // Code match; `loose` compares the label with "*ALL" by SameText.
  bool Code(CriterionLabel label, int offset, int length, bool loose = false) const {
    // An empty caption is not "*ALL": it is compared with the field like any other code.
    const std::string& value = CaptionOf(labels_, label);
    if (loose ? core::SameText(value, "*ALL") : value == "*ALL") return true;
    return core::SameText(TrimmedText(file_, offset, length), value);
  }

  bool Location(std::string location) const {
    const std::string& value = CaptionOf(labels_, "CurLoc");
    if (value == "*ALL") return true;
    // A record without a location counts as being in the registry, so a search for "REGISTRY"
    // finds it. The parameter is taken by value because it is changed here.
    if (core::IsBlank(location)) location = "REGISTRY";
    return core::SameText(location, value);
  }

  // A pair is in force when one bound (or, `both`, each bound) is not " ".
  bool DateRange(CriterionLabel from_label, CriterionLabel to_label, int offset, bool both = false) const {
    const std::string &from = CaptionOf(labels_, from_label), &to = CaptionOf(labels_, to_label);
    // An unset bound is exactly one space; an empty caption would count as set. With a "from" date
    // and " " as "to", the range is open-ended normally, but is ignored altogether when `both` is
    // true.
    const bool in_force = both ? (from != " " && to != " ") : (from != " " || to != " ");
    if (!in_force) return true;
    core::FieldValue value;
    core::GetField(FieldAt(file_, offset, 4, kFieldDate), value);
    const core::Date* date = std::get_if<core::Date>(&value);
    // While a range is in force, a record with no date in the field is left out.
    if (date == nullptr) return false;
    // Both bounds are inclusive: for a range from 1 March to 31 March, a record dated 31 March is
    // kept and one dated 1 April is not.
    if (from != " " && Bound(from) > *date) return false;
    if (to != " " && Bound(to) < *date) return false;
    return true;
  }

  // "YES" keeps records with a vital record type, "NO" those without.
  bool Vital(int offset, int length) const {
    const std::string& value = CaptionOf(labels_, "VitalRecordType");
    // Any other caption, "*ALL" among them, sets no restriction.
    if (value != "YES" && value != "NO") return true;
    const bool blank = core::IsBlank(TrimmedText(file_, offset, length));
    return value == "YES" ? !blank : blank;
  }

  bool Permanent(int offset, bool blank_is_none) const {
    const std::string& value = CaptionOf(labels_, "PermanentRecord");
    // With `blank_is_none`, a caption of spaces sets no restriction. Without it only an empty
    // caption does, and spaces are compared with the field.
    if (blank_is_none ? core::IsBlank(value) : value.empty()) return true;
    return core::SameText(TrimmedText(file_, offset, 1), value);
  }

  // Empty label: only records without a category; "*ALL": all; else an ID.
  bool Category(CriterionLabel label, const std::string& category, bool trim_label) const {
    std::string value = CaptionOf(labels_, label);
    if (trim_label) value = core::Trim(value);
    // Must come after the trimming: a caption of " " asks for records without a category if
    // `trim_label` is true, but is compared as an ID if not.
    if (value.empty()) return core::IsBlank(category);
    if (value == "*ALL") return true;
    // The record stores the category's text while the label holds an ID, so the text is turned
    // into its ID before the comparison.
    return core::SameText(core::GetRecordCategoryId(category), value);
  }

  // "Equals" or a substring search, both upper-cased.
  bool NameOrDescription(CriterionLabel label, const std::string& field) const {
    const std::string& wanted = CaptionOf(labels_, label);
    if (wanted.empty()) return true;
    const std::string text = codepage::ToUpper1252(field), look_for = codepage::ToUpper1252(wanted);
    // The label's tag picks the comparison. With "tax" wanted, a field "Tax returns" is found by
    // the substring search but fails under "Equals".
    if (labels_.Tag(label.Name()) == "Equals") return core::SameText(text, look_for);
    return text.find(look_for) != std::string::npos;
  }

 private:
  core::Date Bound(const std::string& label) const {
    std::optional<core::Date> date = labels_.Bound(label);
    // A bound that cannot be read as a date stops the check with an error, instead of silently
    // passing or dropping records.
    if (!date) throw forms::RunTimeError(13, "Type mismatch");
    return *date;
  }

  const CriteriaLabels& labels_;
  RecordFile file_;
};

// Tells whether the further criteria, such as the user codes, count: not for parent "P" and not in
// a global search.
bool SecondGroup(const CriteriaLabels& labels) { return labels.Parent() != "P" && core::SearchKind != kGlobalSearch; }

// Works through the criteria in three stages: those for every search, those a global search skips,
// and those SecondGroup allows. Passing at the end of a stage means that the later criteria were
// not looked at.
int16_t CheckDocument(const CriteriaLabels& labels) {
  const Filter f(labels, kDocs);
  if (!f.Code("author_type", 82, 3) || !f.Code("doc_type", 495, 10)) return kFail;
  // Location makes the same "*ALL" test, but its argument would be worked out before the call.
  // Asking here first saves fetching the location text for each record.
  if (CaptionOf(labels, "CurLoc") != "*ALL" && !f.Location(core::GetDocumentLocationText())) return kFail;
  if (!f.DateRange("sent_from", "sent_to", 97) || !f.DateRange("received_from", "received_to", 89) ||
      !f.DateRange("date_from", "date_to", 85) || !f.DateRange("evdate1_from", "evdate1_to", 515) ||
      !f.DateRange("evdate2_from", "evdate2_to", 519) || !f.DateRange("activeunt_from", "activeunt_to", 523) ||
      !f.DateRange("archive_from", "archive_to", 527))
    return kFail;
  if (core::SearchKind == kGlobalSearch) return kPass;
  if (!f.Vital(896, 10)) return kFail;
  // The phrase form's permanent record choice counts as the words form's does.
  if (!f.Permanent(980, false)) return kFail;
  if (!SecondGroup(labels)) return kPass;
  if (!f.Code("UserCode1", 1095, 10) || !f.Code("UserCode2", 1105, 10) || !f.Code("UserCode3", 1115, 10) ||
      !f.DateRange("Publication_From", "Publication_To", 981) || !f.Code("MediaType", 960, 10, true) ||
      !f.Code("lblFormat", 970, 10, true) || !f.Code("OrigOrg", 985, 10, true))
    return kFail;
  const std::string category = codepage::ToUpper1252(TrimmedText(kDocs, 910, 50));
  // A chosen record category settles the result alone; the supplemental markings below are
  // compared only when the category is "*ALL".
  if (core::Trim(CaptionOf(labels, "RecordCategory")) != "*ALL")
    return f.Category("RecordCategory", category, true) ? kPass : kFail;
  const std::string& markup = CaptionOf(labels, "supplemental");
  if (codepage::ToUpper1252(core::Trim(markup)) == "*ALL") return kPass;
  const std::string wanted = codepage::ToUpper1252(core::TrimRight(markup));
  // Ten slots of 10 bytes each, from offset 995 to 1094; the last one (i = 9) starts at 1085. One
  // matching slot is enough.
  for (int i = 0; i < 10; ++i)
    if (codepage::ToUpper1252(TrimmedText(kDocs, 995 + 10 * i, 10)) == wanted) return kPass;
  return kFail;
}

// Unlike for documents, date ranges follow the second group here, because they count in a global
// search too and that group does not.
int16_t CheckFolder(const CriteriaLabels& labels) {
  const Filter f(labels, kFile);
  if (!f.Code("disposition", 20, 3) || !f.Code("department", 348, 4)) return kFail;
  if (CaptionOf(labels, "CurLoc") != "*ALL" && !f.Location(core::GetFileLocationText())) return kFail;
  if (core::SearchKind != kGlobalSearch && !f.Vital(1159, 10)) return kFail;
  if (SecondGroup(labels)) {
    if (!f.Code("UserCode1", 1274, 10) || !f.Code("UserCode2", 1284, 10) || !f.Code("UserCode3", 1294, 10))
      return kFail;
    // This one field serves three criteria: it is turned into an ID for "RCid", compared itself
    // for "RCname", and used to look up the description for "RCdesc".
    const std::string title = core::FieldText(FieldAt(kFile, 148, 50));
    if (!f.Category("RCid", title, false) || !f.NameOrDescription("RCname", title)) return kFail;
    // Tested before the call so that the description is fetched only when one is wanted.
    if (!CaptionOf(labels, "RCdesc").empty() &&
        !f.NameOrDescription("RCdesc", core::GetRecordCategoryDesc(title)))
      return kFail;
  }
  if (!f.DateRange("archive_from", "archive_to", 370) || !f.DateRange("closed_from", "closed_to", 366) ||
      !f.DateRange("create_from", "create_to", 362) || !f.DateRange("evdate1_from", "evdate1_to", 994) ||
      !f.DateRange("evdate2_from", "evdate2_to", 998) || !f.DateRange("activeunt_from", "activeunt_to", 1002))
    return kFail;
  if (core::SearchKind != kGlobalSearch && !f.Permanent(1173, true)) return kFail;
  return kPass;
}

// Looks at neither the parent nor core::SearchKind, so every criterion here counts in each kind of
// search.
int16_t CheckBox(const CriteriaLabels& labels) {
  const Filter f(labels, kBox);
  if (!f.Code("disposition", 370, 10) || !f.Code("department", 296, 4) || !f.Code("boxtype", 321, 10)) return kFail;
  if (CaptionOf(labels, "CurLoc") != "*ALL" && !f.Location(core::GetLatestBoxMovement())) return kFail;
  // For boxes this caption is a code compared with the field, not the "YES" or "NO" choice it is
  // for documents and folders.
  if (!f.Code("VitalRecordType", 406, 10)) return kFail;
  // A box date range counts only when both of its bounds are set; a single bound leaves the box
  // in.
  constexpr bool kBothBounds = true;
  if (!f.DateRange("archive_from", "archive_to", 292, kBothBounds) ||
      !f.DateRange("create_from", "create_to", 276, kBothBounds) ||
      !f.DateRange("evdate1_from", "evdate1_to", 280, kBothBounds) ||
      !f.DateRange("evdate2_from", "evdate2_to", 284, kBothBounds) ||
      !f.DateRange("activeunt_from", "activeunt_to", 288, kBothBounds) ||
      !f.DateRange("cont_from_from", "cont_from_to", 240, kBothBounds) ||
      !f.DateRange("cont_to_from", "cont_to_to", 244, kBothBounds))
    return kFail;
  return f.Permanent(470, true) ? kPass : kFail;
}

// Answers whether at least one of the named labels differs from its neutral value.
bool AnyOff(const ListLabels& labels, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    const std::string value = labels.Caption(name);
    const std::string label(name);
    // The end of the name tells a date label, whose neutral value is " ", from a code label, whose
    // neutral value is "*ALL". So "cont_to_from" is judged as a date and "boxtype" as a code.
    const bool date = label.ends_with("from") || label.ends_with("to") || label.ends_with("From") ||
                      label.ends_with("To");
    if (date ? value != " " : !AtAll(value)) return true;
  }
  return false;
}

}  // namespace

// Returns 1 when no criterion is set and 0 when at least one is. The labels alone decide this, not
// the record, so the answer holds for a whole walk while the labels stay the same.
int16_t NoRestrictionCriteria(ListKind kind, const ListLabels& labels) {
  const std::string parent = labels.Caption("parent");
  switch (kind) {
    case ListKind::Documents: {
      if (AnyOff(labels, {"author_type", "doc_type", "CurLoc", "sent_from", "sent_to", "received_from",
                          "received_to", "date_from", "date_to", "evdate1_from", "evdate1_to", "evdate2_from",
                          "evdate2_to", "activeunt_from", "activeunt_to", "archive_from", "archive_to"}) ||
          !labels.Caption("PermanentRecord").empty())
        return 0;
      // The vital record choice counts only for parents "P" and "W"; with another parent it cannot
      // make the search a restricted one.
      if ((parent == "P" || parent == "W") && !AtAll(labels.Caption("VitalRecordType"))) return 0;
      if (parent != "W") return 1;
      return AnyOff(labels, {"Publication_From", "Publication_To", "MediaType", "lblFormat", "OrigOrg",
                             "RecordCategory", "supplemental", "UserCode1", "UserCode2", "UserCode3"})
                 ? 0
                 : 1;
    }
    case ListKind::Folders: {
      if (AnyOff(labels, {"disposition", "department", "CurLoc", "create_from", "create_to", "closed_from",
                          "closed_to", "archive_from", "archive_to", "evdate1_from", "evdate1_to", "evdate2_from",
                          "evdate2_to", "activeunt_from", "activeunt_to"}))
        return 0;
      if ((parent == "W" || parent == "P") &&
          (!AtAll(labels.Caption("VitalRecordType")) || !core::IsBlank(labels.Caption("PermanentRecord"))))
        return 0;
      if (parent != "W") return 1;
      // "RCdesc" and "RCname" are judged by their tags, not their captions: a tag that is not
      // empty means the criterion is in use.
      return AnyOff(labels, {"UserCode1", "UserCode2", "UserCode3", "RCid"}) || !labels.Tag("RCdesc").empty() ||
                     !labels.Tag("RCname").empty()
                 ? 0
                 : 1;
    }
    default:
      return AnyOff(labels, {"disposition", "department", "boxtype", "CurLoc", "VitalRecordType", "create_from",
                             "create_to", "closed_from", "closed_to", "archive_from", "archive_to", "evdate1_from",
                             "evdate1_to", "evdate2_from", "evdate2_to", "activeunt_from", "activeunt_to",
                             "cont_from_from", "cont_from_to", "cont_to_from", "cont_to_to"}) ||
                     !core::IsBlank(labels.Caption("PermanentRecord"))
                 ? 0
                 : 1;
  }
}

// Repeats the test for set criteria at each call, and indexes the labels again if there are some.
int16_t CheckRestrictions(ListKind kind, const ListLabels& labels) {
  if (NoRestrictionCriteria(kind, labels) == 1) return kPass;
  return CheckRestrictionCriteria(kind, labels);
}

// Builds the index for this one call, which is wasteful over many records; the overload taking
// CriteriaLabels avoids it.
int16_t CheckRestrictionCriteria(ListKind kind, const ListLabels& labels) {
  return CheckRestrictionCriteria(kind, CriteriaLabels(labels));
}

CriteriaLabels::CriteriaLabels(const ListLabels& labels)
    : captions_(labels.captions.begin(), labels.captions.end()),
      tags_(labels.tags.begin(), labels.tags.end()),
      parent_(labels.Parent()) {
  criteria_.reserve(std::size(kCriteria));
  // Follows the order of kCriteria, on which access by criterion relies. Caption searches
  // `captions_`, which the initialisers above have already filled.
  for (const std::string_view name : kCriteria) criteria_.push_back(Caption(name));
}

const std::string& CriteriaLabels::Caption(std::string_view name) const {
  // Static, so that a reference to it can be returned. A label the list lacks thus reads as empty,
  // which is neither "*ALL" nor the " " of an unset date.
  static const std::string none;
  const auto found = captions_.find(name);
  return found == captions_.end() ? none : found->second;
}

const std::string& CriteriaLabels::Tag(std::string_view name) const {
  // With a missing tag, NameOrDescription falls to the substring search.
  static const std::string none;
  const auto found = tags_.find(name);
  return found == tags_.end() ? none : found->second;
}

// `kind` must match the record last read, since each check reads the buffer of its own file. Kinds
// other than documents and folders are checked as boxes.
int16_t CheckRestrictionCriteria(ListKind kind, const CriteriaLabels& labels) {
  switch (kind) {
    case ListKind::Documents: return CheckDocument(labels);
    case ListKind::Folders: return CheckFolder(labels);
    default: return CheckBox(labels);
  }
}

}  // namespace brev::results
