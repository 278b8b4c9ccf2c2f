/*
 * Decides whether the record in the list file's buffer meets the criteria held in the search's
 * labels. NoRestrictionCriteria looks at the labels alone and tells whether testing records is
 * needed at all. CheckRestrictionCriteria then tests one record with the check for its list kind,
 * which asks a Filter about one criterion after another and fails at the first that is not met.
 * CriteriaLabels prepares the captions once, so that a walk over many records need not look them
 * up by name each time. The record must have been read before, and core::SearchKind decides which
 * criteria count.
 */
#include "results/restriction_filter.h"

#include <iterator>
#include <optional>

#include "codepage/codepage.h"
#include "core/dates.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/locations.h"
#include "core/session_databases.h"
#include "core/texts.h"
#include "forms/run_time_error.h"
#include "core/record_category.h"
#include "trimmed_text.h"
#include "results/search_kinds.h"

namespace brev::results {

namespace {
// Callers compare with 0 for a pass, so these must not be read as true and false.
// NoRestrictionCriteria goes the other way and returns 1 when nothing restricts.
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
  consteval CriterionLabel(const char* name) : criterion(Find(name)) {}
  // The position in kCriteria is the criterion's value: "author_type" is 0 and "doc_type" is 1.
  // CriteriaLabels fills its captions in the same order, so both must keep using this table.
  static consteval Criterion Find(std::string_view name) {
    for (size_t i = 0; i < std::size(kCriteria); ++i)
      if (kCriteria[i] == name) return static_cast<Criterion>(i);
    throw "not a criterion label";
  }
  std::string_view Name() const { return kCriteria[static_cast<size_t>(criterion)]; }
  Criterion criterion;
};

const std::string& CaptionOf(const CriteriaLabels& labels, CriterionLabel label) {
  return labels.Caption(label.criterion);
}

// Blanks around the caption and its case do not matter here: " *all " counts as "*ALL".
bool AtAll(const std::string& label) { return codepage::ToUpper1252(core::Trim(label)) == "*ALL"; }

// Each test returns true when its criterion is not in force or the record meets it, so the checks
// can chain them freely. The labels are held by reference and must outlive the filter.
class Filter {
 public:
  explicit Filter(const CriteriaLabels& labels) : labels_(labels) {}

  // Code match; `loose` compares the label with "*ALL" by SameText.
  bool Code(CriterionLabel label, const core::FieldDescriptor& field, bool loose = false) const {
    const std::string& value = CaptionOf(labels_, label);
    // Only "*ALL" lifts the criterion; an empty caption still restricts and is compared with the
    // field.
    if (loose ? core::SameText(value, "*ALL") : value == "*ALL") return true;
    return core::SameText(TrimmedText(field), value);
  }

  bool Location(std::string location) const {
    const std::string& value = CaptionOf(labels_, "CurLoc");
    if (value == "*ALL") return true;
    // A record without a known location counts as being in the registry, so it matches a label
    // that asks for "REGISTRY".
    if (core::IsBlank(location)) location = "REGISTRY";
    return core::SameText(location, value);
  }

  // A pair is in force when one bound (or, `both`, each bound) is not " ".
  bool DateRange(CriterionLabel from_label, CriterionLabel to_label, const core::FieldDescriptor& date_field,
                 bool both = false) const {
    const std::string &from = CaptionOf(labels_, from_label), &to = CaptionOf(labels_, to_label);
    // With only a lower bound set, the pair restricts when `both` is false and is ignored when
    // `both` is true.
    const bool in_force = both ? (from != " " && to != " ") : (from != " " || to != " ");
    if (!in_force) return true;
    core::FieldValue value;
    core::GetField(date_field, value);
    const core::Date* date = std::get_if<core::Date>(&value);
    // A record without a date fails a range that is in force, whichever bound was given.
    if (date == nullptr) return false;
    // Both bounds are inclusive: a date equal to either one passes. Each is tested for " " again
    // because a pair may be in force with one side open, and a blank must not reach Bound.
    if (from != " " && Bound(from) > *date) return false;
    if (to != " " && Bound(to) < *date) return false;
    return true;
  }

  // "YES" keeps records with a vital record type, "NO" those without.
  bool Vital(const core::FieldDescriptor& field) const {
    const std::string& value = CaptionOf(labels_, "VitalRecordType");
    // Captions other than these two, "*ALL" among them, set no criterion.
    if (value != "YES" && value != "NO") return true;
    const bool blank = core::IsBlank(TrimmedText(field));
    return value == "YES" ? !blank : blank;
  }

  bool Permanent(const core::FieldDescriptor& field, bool blank_is_none) const {
    const std::string& value = CaptionOf(labels_, "PermanentRecord");
    // With `blank_is_none` a caption of blanks lifts the criterion, as folders and boxes want it.
    // Documents pass false, so only a truly empty caption lifts it.
    if (blank_is_none ? core::IsBlank(value) : value.empty()) return true;
    return core::SameText(TrimmedText(field), value);
  }

  // Empty label: only records without a category; "*ALL": all; else an ID.
  bool Category(CriterionLabel label, const std::string& category, bool trim_label) const {
    std::string value = CaptionOf(labels_, label);
    if (trim_label) value = core::Trim(value);
    // This comes before the "*ALL" test because an empty caption is a criterion of its own.
    // Without `trim_label` a caption of blanks is not empty and is compared as an ID.
    if (value.empty()) return core::IsBlank(category);
    if (value == "*ALL") return true;
    // The record holds the category's term and the label its ID, so the term is turned into an ID
    // before the two are compared.
    return core::SameText(core::GetRecordCategoryId(category), value);
  }

  // "Equals" or a substring search, both upper-cased.
  bool NameOrDescription(CriterionLabel label, const std::string& field) const {
    const std::string& wanted = CaptionOf(labels_, label);
    if (wanted.empty()) return true;
    const std::string text = codepage::ToUpper1252(field), look_for = codepage::ToUpper1252(wanted);
    // The label's tag chooses the comparison: with "Equals" the whole text must match, and with
    // any other tag "nan" finds "Finance".
    if (labels_.Tag(label.Name()) == "Equals") return core::SameText(text, look_for);
    return text.find(look_for) != std::string::npos;
  }

 private:
  core::Date Bound(const std::string& label) const {
    std::optional<core::Date> date = labels_.Bound(label);
    // A caption that is no date raises an error instead of passing or failing the record.
    // DateRange gets here only for a record that has a date.
    if (!date) throw forms::RunTimeError(13, "Type mismatch");
    return *date;
  }

  const CriteriaLabels& labels_;
};

// The further criteria count only outside the global search and when the parent is not "P"; the
// parent was upper-cased when the labels were prepared.
bool SecondGroup(const CriteriaLabels& labels) { return labels.Parent() != "P" && core::SearchKind != kGlobalSearch; }

int16_t CheckDocument(const CriteriaLabels& labels) {
  const Filter f(labels);
  if (!f.Code("author_type", core::DOCS_action_code) || !f.Code("doc_type", core::DOCS_type)) return kFail;
  // Location tests for "*ALL" itself, but its argument would be worked out first; the test here
  // saves finding the location when no criterion needs it.
  if (CaptionOf(labels, "CurLoc") != "*ALL" && !f.Location(core::GetDocumentLocationText())) return kFail;
  if (!f.DateRange("sent_from", "sent_to", core::DOCS_reply_sent) ||
      !f.DateRange("received_from", "received_to", core::DOCS_date_received) ||
      !f.DateRange("date_from", "date_to", core::DOCS_date) ||
      !f.DateRange("evdate1_from", "evdate1_to", core::DOCS_event_date1) ||
      !f.DateRange("evdate2_from", "evdate2_to", core::DOCS_event_date2) ||
      !f.DateRange("activeunt_from", "activeunt_to", core::DOCS_active_until) ||
      !f.DateRange("archive_from", "archive_to", core::DOCS_date_archived))
    return kFail;
  // A global search ends here for documents, so the vital record, permanent and further criteria
  // do not touch its hits.
  if (core::SearchKind == kGlobalSearch) return kPass;
  if (!f.Vital(core::DOCS_vital_record_type)) return kFail;
  // The phrase form's permanent record choice counts as the words form's does.
  if (!f.Permanent(core::DOCS_permanent, false)) return kFail;
  if (!SecondGroup(labels)) return kPass;
  if (!f.Code("UserCode1", core::DOCS_user_code1) || !f.Code("UserCode2", core::DOCS_user_code2) ||
      !f.Code("UserCode3", core::DOCS_user_code3) ||
      !f.DateRange("Publication_From", "Publication_To", core::DOCS_publication_date) ||
      !f.Code("MediaType", core::DOCS_media_type, true) || !f.Code("lblFormat", core::DOCS_format, true) ||
      !f.Code("OrigOrg", core::DOCS_originating_org, true))
    return kFail;
  const std::string category = codepage::ToUpper1252(TrimmedText(core::DOCS_record_category));
  // A category criterion decides alone: the supplemental markup is looked at only when
  // RecordCategory is "*ALL".
  if (core::Trim(CaptionOf(labels, "RecordCategory")) != "*ALL")
    return f.Category("RecordCategory", category, true) ? kPass : kFail;
  const std::string& markup = CaptionOf(labels, "supplemental");
  if (codepage::ToUpper1252(core::Trim(markup)) == "*ALL") return kPass;
  const std::string wanted = codepage::ToUpper1252(core::TrimRight(markup));
  // One matching row is enough; a record fails only when none of its supplemental rows equals the
  // wanted markup.
  for (const core::FieldDescriptor* supplemental : core::DOCS_supplemental_rows)
    if (codepage::ToUpper1252(TrimmedText(*supplemental)) == wanted) return kPass;
  return kFail;
}

int16_t CheckFolder(const CriteriaLabels& labels) {
  const Filter f(labels);
  if (!f.Code("disposition", core::FILE_disposition) || !f.Code("department", core::FILE_department)) return kFail;
  if (CaptionOf(labels, "CurLoc") != "*ALL" && !f.Location(core::GetFileLocationText())) return kFail;
  // Unlike the check for documents, a global search goes on from here, since the folder's date
  // ranges below count for it too.
  if (core::SearchKind != kGlobalSearch && !f.Vital(core::FILE_vital_record_type)) return kFail;
  if (SecondGroup(labels)) {
    if (!f.Code("UserCode1", core::FILE_user_code1) || !f.Code("UserCode2", core::FILE_user_code2) ||
        !f.Code("UserCode3", core::FILE_user_code3))
      return kFail;
    const std::string title = core::FieldText(core::FILE_title1);
    // The first title line serves as the folder's category term: RCid compares its ID, RCname the
    // term itself.
    if (!f.Category("RCid", title, false) || !f.NameOrDescription("RCname", title)) return kFail;
    // The description is fetched only if the label asks for one, which spares a lookup for the
    // other folders.
    if (!CaptionOf(labels, "RCdesc").empty() &&
        !f.NameOrDescription("RCdesc", core::GetRecordCategoryDesc(title)))
      return kFail;
  }
  if (!f.DateRange("archive_from", "archive_to", core::FILE_date_archived) ||
      !f.DateRange("closed_from", "closed_to", core::FILE_date_closed) ||
      !f.DateRange("create_from", "create_to", core::FILE_date_created) ||
      !f.DateRange("evdate1_from", "evdate1_to", core::FILE_event_date1) ||
      !f.DateRange("evdate2_from", "evdate2_to", core::FILE_event_date2) ||
      !f.DateRange("activeunt_from", "activeunt_to", core::FILE_active_until))
    return kFail;
  if (core::SearchKind != kGlobalSearch && !f.Permanent(core::FILE_permanent, true)) return kFail;
  return kPass;
}

int16_t CheckBox(const CriteriaLabels& labels) {
  const Filter f(labels);
  if (!f.Code("disposition", core::BOX_disposition) || !f.Code("department", core::BOX_department) ||
      !f.Code("boxtype", core::BOX_box_type))
    return kFail;
  if (CaptionOf(labels, "CurLoc") != "*ALL" && !f.Location(core::GetLatestBoxMovement())) return kFail;
  // For boxes this label is matched as a code against the field, not read as "YES" or "NO" as
  // Vital does for the other kinds.
  if (!f.Code("VitalRecordType", core::BOX_vital_record_type)) return kFail;
  // A box range needs both ends. With archive_from set and archive_to still " ", the pair is
  // ignored, where the same labels would restrict a folder.
  constexpr bool kBothBounds = true;
  if (!f.DateRange("archive_from", "archive_to", core::BOX_date_archived, kBothBounds) ||
      !f.DateRange("create_from", "create_to", core::BOX_date_created, kBothBounds) ||
      !f.DateRange("evdate1_from", "evdate1_to", core::BOX_event_date1, kBothBounds) ||
      !f.DateRange("evdate2_from", "evdate2_to", core::BOX_event_date2, kBothBounds) ||
      !f.DateRange("activeunt_from", "activeunt_to", core::BOX_active_until, kBothBounds) ||
      !f.DateRange("cont_from_from", "cont_from_to", core::BOX_contents_from, kBothBounds) ||
      !f.DateRange("cont_to_from", "cont_to_to", core::BOX_contents_to, kBothBounds))
    return kFail;
  return f.Permanent(core::BOX_permanent, true) ? kPass : kFail;
}

// A date label is off its default when it is not exactly " ", any other when it is not "*ALL". A
// label missing from the map reads as empty and so counts as set in both cases.
bool AnyOff(const ListLabels& labels, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    const std::string value = labels.Caption(name);
    const std::string label(name);
    const bool date = label.ends_with("from") || label.ends_with("to") || label.ends_with("From") ||
                      label.ends_with("To");
    if (date ? value != " " : !AtAll(value)) return true;
  }
  return false;
}

}  // namespace

// Returns 1 when no label restricts and 0 when one does. No record is read, so the page walk asks
// once and keeps the answer. The design captions of a document list give 1: the codes are "*ALL",
// the dates " ", and the permanent record and parent are empty.
int16_t NoRestrictionCriteria(ListKind kind, const ListLabels& labels) {
  const std::string parent = labels.Caption("parent");
  switch (kind) {
    case ListKind::Documents: {
      if (AnyOff(labels, {"author_type", "doc_type", "CurLoc", "sent_from", "sent_to", "received_from",
                          "received_to", "date_from", "date_to", "evdate1_from", "evdate1_to", "evdate2_from",
                          "evdate2_to", "activeunt_from", "activeunt_to", "archive_from", "archive_to"}) ||
          !labels.Caption("PermanentRecord").empty())
        return 0;
      // The vital record type matters only for the parents "P" and "W", and the group after it
      // only for "W"; other parents are done by then.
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
      // RCname and RCdesc are judged by their tags, not their captions: an empty tag means that
      // the label is not in use.
      return AnyOff(labels, {"UserCode1", "UserCode2", "UserCode3", "RCid"}) || !labels.Tag("RCdesc").empty() ||
                     !labels.Tag("RCname").empty()
                 ? 0
                 : 1;
    }
    default:
      // A range with one bound set already gives 0 here, though CheckBox ignores such a pair; the
      // records are then tested and pass that range.
      return AnyOff(labels, {"disposition", "department", "boxtype", "CurLoc", "VitalRecordType", "create_from",
                             "create_to", "closed_from", "closed_to", "archive_from", "archive_to", "evdate1_from",
                             "evdate1_to", "evdate2_from", "evdate2_to", "activeunt_from", "activeunt_to",
                             "cont_from_from", "cont_from_to", "cont_to_from", "cont_to_to"}) ||
                     !core::IsBlank(labels.Caption("PermanentRecord"))
                 ? 0
                 : 1;
  }
}

// Scans the labels on each call, which suits a single record. The page walk keeps the first answer
// and calls CheckRestrictionCriteria itself.
int16_t CheckRestrictions(ListKind kind, const ListLabels& labels) {
  if (NoRestrictionCriteria(kind, labels) == 1) return kPass;
  return CheckRestrictionCriteria(kind, labels);
}

int16_t CheckRestrictionCriteria(ListKind kind, const ListLabels& labels) {
  // Prepares the labels anew for each call; a loop over records should build one CriteriaLabels
  // and use the overload that takes it.
  return CheckRestrictionCriteria(kind, CriteriaLabels(labels));
}

CriteriaLabels::CriteriaLabels(const ListLabels& labels)
    : captions_(labels.captions.begin(), labels.captions.end()),
      tags_(labels.tags.begin(), labels.tags.end()),
      parent_(labels.Parent()) {
  criteria_.reserve(std::size(kCriteria));
  // The captions must be added in table order, because a Criterion is a position in kCriteria. A
  // label that the list does not have adds an empty caption, which keeps the later positions
  // right.
  for (const std::string_view name : kCriteria) criteria_.push_back(Caption(name));
}

const std::string& CriteriaLabels::Caption(std::string_view name) const {
  // The result is a reference, so the empty string for an absent name must live on after the call.
  static const std::string none;
  const auto found = captions_.find(name);
  return found == captions_.end() ? none : found->second;
}

const std::string& CriteriaLabels::Tag(std::string_view name) const {
  static const std::string none;
  const auto found = tags_.find(name);
  return found == tags_.end() ? none : found->second;
}

int16_t CheckRestrictionCriteria(ListKind kind, const CriteriaLabels& labels) {
  switch (kind) {
    case ListKind::Documents: return CheckDocument(labels);
    case ListKind::Folders: return CheckFolder(labels);
    // Kinds other than documents and folders are checked as boxes.
    default: return CheckBox(labels);
  }
}

}  // namespace brev::results
