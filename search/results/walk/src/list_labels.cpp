/*
 * Holds the label names of each list kind, gives them their starting captions and looks captions
 * and tags up by name. DesignLabels runs through the names of a kind and lets DesignCaption choose
 * each caption by rule; the restriction checks read these captions as no criterion set. A lookup
 * of an absent name gives an empty string, so a caller cannot tell a missing label from an empty
 * one.
 */
#include "results/list_labels.h"

#include "codepage/codepage.h"

namespace brev::results {

namespace {

// Steering and echo labels: design captions as the opener expects to
// overwrite them.
const std::vector<std::string> kDocumentLabels{
    "parent", "DoRestriction", "SortField", "Ascending", "text1", "text2", "text3", "text4", "opt1", "opt2", "opt3",
    // criteria
    "date_from", "date_to", "received_from", "received_to", "sent_from", "sent_to", "evdate1_from", "evdate1_to",
    "evdate2_from", "evdate2_to", "activeunt_from", "activeunt_to", "archive_from", "archive_to", "doc_type",
    "author_type", "UserCode1", "UserCode2", "UserCode3", "supplemental", "RecordCategory", "Publication_From",
    "Publication_To", "OrigOrg", "lblFormat", "MediaType", "PermanentRecord", "VitalRecordType", "CurLoc"};
const std::vector<std::string> kFolderLabels{
    "parent", "DoRestriction", "SortField", "Ascending", "text1", "text2", "opt1", "opt2",
    "create_from", "create_to", "closed_from", "closed_to", "archive_from", "archive_to", "evdate1_from",
    "evdate1_to", "evdate2_from", "evdate2_to", "activeunt_from", "activeunt_to", "disposition", "department",
    "UserCode1", "UserCode2", "UserCode3", "RCid", "RCname", "RCdesc", "PermanentRecord", "VitalRecordType",
    "CurLoc"};
const std::vector<std::string> kBoxLabels{
    "parent", "DoRestriction", "SortField", "Ascending", "text1", "text2", "opt1", "opt2",
    "create_from", "create_to", "closed_from", "closed_to", "archive_from", "archive_to", "evdate1_from",
    "evdate1_to", "evdate2_from", "evdate2_to", "activeunt_from", "activeunt_to", "cont_from_from",
    "cont_from_to", "cont_to_from", "cont_to_to", "boxtype", "disposition", "department", "PermanentRecord",
    "VitalRecordType", "CurLoc"};

bool IsDateLabel(const std::string& name) {
  return name.ends_with("_from") || name.ends_with("_to") || name.ends_with("_From") || name.ends_with("_To");
}

// The order of the tests matters, as "*ALL" is what remains when no earlier rule takes the name. A
// date label gets exactly one blank, because the restriction checks compare with " " and would
// take an empty caption for a bound.
std::string DesignCaption(const std::string& name) {
  if (name == "parent" || name.starts_with("text") || name.starts_with("opt")) return "";
  if (name == "DoRestriction") return "N";
  if (name == "SortField") return "0";
  if (name == "Ascending") return "-1";
  if (name == "PermanentRecord" || name == "RCname" || name == "RCdesc") return "";
  if (IsDateLabel(name)) return " ";
  return "*ALL";
}

}  // namespace

// Leading digits are enough: "12abc" gives 12. Text without a number, or one too large for an int,
// gives 0, the same result as "0".
int32_t NumberOf(const std::string& text) {
  try {
    return std::stoi(text);
  } catch (const std::exception&) {
    return 0;
  }
}

std::string ListLabels::Caption(const std::string& name) const {
  auto found = captions.find(name);
  return found == captions.end() ? std::string() : found->second;
}

std::string ListLabels::Tag(const std::string& name) const {
  auto found = tags.find(name);
  return found == tags.end() ? std::string() : found->second;
}

// Upper-cased, so that "g" and "G" both select the global search.
std::string ListLabels::Parent() const { return codepage::ToUpper1252(Caption("parent")); }

const std::vector<std::string>& HiddenLabelNames(ListKind kind) {
  switch (kind) {
    case ListKind::Documents: return kDocumentLabels;
    case ListKind::Folders: return kFolderLabels;
    default: return kBoxLabels;
  }
}

ListLabels DesignLabels(ListKind kind) {
  ListLabels labels;
  for (const std::string& name : HiddenLabelNames(kind)) labels.captions[name] = DesignCaption(name);
  return labels;
}

}  // namespace brev::results
