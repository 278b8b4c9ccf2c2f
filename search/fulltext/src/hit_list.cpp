// The hit list of the text search window: each found document turned back
// into the attachment it came from (COMP by the engine's file name, ATTS,
// DOCS), without the attachments the user may not see, one row per hit.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/audit_trail.h"
#include "core/dictionary_fields.h"
#include "core/fcb_table.h"
#include "core/field_access.h"
#include "core/network_paths.h"
#include "core/record_layer.h"
#include "core/rights.h"
#include "core/session.h"
#include "core/texts.h"
#include "core/unreachable_records.h"
#include "forms/ui_services.h"
#include "fulltext/display_window.h"
#include "fulltext/doc_profile.h"
#include "fulltext/hit_state.h"
#include "fulltext/tarq_session.h"
#include "fulltext/tarq_text.h"
#include "fulltext/text_search_window.h"
#include "program_message.h"

namespace brev::fulltext {

namespace {

constexpr int kMaximumRows = 2000;

// Reads the record whose key fields the buffer holds: true when found, false
// when there is none. A read that failed otherwise throws: records that
// could not be read never shorten the hit list as though they were missing.
bool ReadByKey(RecordFile file, int16_t key) {
  core::db_io_find(file, key);
  if (core::RecordFound(file)) core::db_io_read(file, key, 0);
  return core::RecordFound(file);
}

// A field's bytes without the blanks that pad it, skipped eight at a time:
// a stored name fills a tenth of its 256-byte field, and the hit list trims
// one for every component of the file.
std::string_view WithoutPadding(std::string_view bytes) {
  constexpr uint64_t kEightBlanks = 0x2020202020202020;
  uint64_t word;
  while (bytes.size() >= sizeof word) {
    std::memcpy(&word, bytes.data() + bytes.size() - sizeof word, sizeof word);
    if (word != kEightBlanks) break;
    bytes.remove_suffix(sizeof word);
  }
  return bytes;
}

std::string LastComponent(const std::string& path) {
  const std::size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace

void ComponentNames::Load() {
  by_name_.clear();
  // The later components of names already taken; almost never any, as
  // stored names differ in their part after the folder.
  std::unordered_map<std::string, std::vector<Component>> later;
  core::db_io_keys(kComp, 2, [&](std::string_view key, int32_t bookmark) {
    // Key 2 is the stored name's field alone, ascending: its bytes are the
    // field's, read as FieldText and Trim read them.
    std::string stored;
    if (key.find('\0') == std::string_view::npos) {
      stored = core::Trim(WithoutPadding(key));
    } else {
      std::string bytes(key);
      core::StripNuls(bytes);
      stored = core::Trim(bytes);
    }
    const std::size_t slash = stored.find('\\');
    if (slash == std::string::npos) return;
    // One look-up: when the name is taken, nothing is moved from.
    const auto [taken, added] = by_name_.try_emplace(stored.substr(slash + 1), std::move(stored), bookmark);
    if (!added) later[taken->first].push_back(Component{std::move(stored), bookmark});
  });
  if (core::db_io_erc != 0 && !core::NoSuchRecord(core::db_io_erc)) throw core::RecordReadError(kComp, core::db_io_erc);
  for (const auto& [name, others] : later) ChooseFirst(name, others);
}

// Of the components sharing a name, the first in key-1 order: by the
// original name's bytes (the key), then by record number, as the record
// library orders duplicates. Components with the name's stored name already
// cannot change the answer, and are not read.
void ComponentNames::ChooseFirst(const std::string& name, const std::vector<Component>& others) {
  Component& chosen = by_name_.at(name);
  if (std::all_of(others.begin(), others.end(), [&](const Component& c) { return c.stored == chosen.stored; })) return;
  std::optional<std::pair<std::string, int32_t>> first;
  auto consider = [&](const Component& component) {
    int32_t bookmark = component.bookmark;
    core::db_io_readrec(kComp, bookmark, 0);
    if (!core::RecordFound(kComp)) return;  // removed since the scan
    const char* record = core::Fcb(kComp).record;
    std::pair<std::string, int32_t> order{
        std::string(record + core::COMP_original_name.offset, core::COMP_original_name.length), bookmark};
    if (!first || order < *first) {
      first = std::move(order);
      chosen = component;
    }
  };
  const Component initial = chosen;
  consider(initial);
  for (const Component& component : others) consider(component);
}

std::string ComponentNames::Find(const std::string& path) const {
  const std::string trimmed = core::Trim(path);
  if (trimmed.empty()) return "";
  const auto found = by_name_.find(LastComponent(trimmed));
  return found == by_name_.end() ? "" : found->second.stored;
}

std::string FindComponentByName(const std::string& path) {
  if (core::Trim(path).empty()) return "";
  ComponentNames names;
  names.Load();
  return names.Find(path);
}

void TextSearch::SetHitColumnWidths(int32_t found) {
  const bool many = found >= 12;
  lstHitList->SetColWidth(2, many ? 500 : 600);
  lstHitList->SetColWidth(3, many ? 800 : 900);
  lstHitList->SetColWidth(4, many ? 500 : 532);
}

// Adds found document n to the list when it is an attachment the user may
// see; false when it is left out.
bool TextSearch::ListHit(int32_t n) {
  Engine().Get_Document_Record(n, &HitDocumentRecord, MessageBlock());
  CheckTarqError("General_LoadList");
  if (TarqErrorFlag) return false;
  const std::string name = HitDocumentFileName();
  if (name.empty()) return false;
  const std::string stored = core::Trim(core::RelationalBackEnd ? component_names_.Find(name) : LastFolderAndName(name));
  if (stored.empty()) return false;

  core::ClearRecordBuffer(kComp);
  core::SetField(core::COMP_filename, stored);
  if (!ReadByKey(kComp, 2)) return false;
  const int32_t document = core::FieldNumber(core::COMP_docintno);
  const int32_t version = core::FieldNumber(core::COMP_ver_no);
  const int32_t attachment = core::FieldNumber(core::COMP_att_no);
  std::string source = core::Trim(core::FieldText(core::COMP_original_name));
  HitFileNames[n] = core::FieldText(core::COMP_filename);

  core::ClearRecordBuffer(kAtts);
  core::SetField(core::ATTS_no, attachment);
  core::SetField(core::ATTS_docintno, document);
  if (!ReadByKey(kAtts, 0) || core::IsAttachmentRestricted()) return false;

  core::ClearRecordBuffer(kDocs);
  core::SetField(core::DOCS_internal_no, document);
  if (!ReadByKey(kDocs, 1)) return false;
  const std::string registration = core::Trim(core::FieldText(core::DOCS_registration));

  source = core::GetMappedDrive(source);
  // The new row is filled by its number; the list's current row is set
  // once, when the loading ends.
  lstHitList->SetRows(lstHitList->Rows() + 1);
  const int row = lstHitList->Rows() - 1;
  lstHitList->SetTextMatrix(row, 0, registration);
  lstHitList->SetTextMatrix(row, 1, core::Trim(source));
  lstHitList->SetTextMatrix(row, 2, std::to_string(version));
  lstHitList->SetTextMatrix(row, 3, std::to_string(HitDocumentRecord.word_count));
  lstHitList->SetTextMatrix(row, 4, std::to_string(HitDocumentRecord.hit_count));
  lstShadow->AddItem(std::to_string(n));
  return true;
}

void TextSearch::LoadLists() {
  try {
    for (int i : {1, 3, 5}) cmdall[i]->SetEnabled(false);
    core::GetNetConnections();
    SetHitColumnWidths(FindSummary.documents);
    // The engine names the copies it indexed: one scan of COMP maps them all.
    if (core::RelationalBackEnd) component_names_.Load();
    for (int32_t n = 1; n <= FindSummary.documents; ++n) {
      if (ListHit(n) && lstHitList->Rows() - 1 == kMaximumRows) {
        Tell("Only the first 2000 entries will be displayed.");
        break;
      }
    }
    if (lstHitList->Rows() > 1) {
      lstHitList->SetRow(1);
      for (int i : {1, 3, 5}) cmdall[i]->SetEnabled(true);
    }
  } catch (const std::exception& error) {
    // Hits that could not be read are not shown as fewer hits under the find's counts.
    ShowSearchIncomplete();
    ShowProcError(error.what());
  }
}

void TextSearch::optSort_Click(int Index) {
  if (Index == SortKey) {
    SelectHitRow();
    return;
  }
  try {
    SortKey = static_cast<int16_t>(Index);
    Engine().Sort_Documents(SortKey, MessageBlock());
    if (FindSummary.documents > 0) {
      lstHitList->SetRows(1);
      lstHitList->SetRow(0);
      lstShadow->Clear();
      LoadLists();
      lstHitList->SetFocus();
    }
  } catch (const std::exception& error) {
    ShowProcError(error.what());
    SortKey = 1;
  }
}

bool TextSearch::HasCurrentHit() {
  if (lstHitList->Row() >= 1) return true;
  Tell(lstHitList->Rows() > 1 ? "Select an attachment to Display" : "Run a search first");
  return false;
}

void TextSearch::ViewAttach() {
  if (!HasCurrentHit()) return;
  if (core::Trim(lstHitList->TextMatrix(lstHitList->Row(), 0)).empty()) return;
  DisplayAttachment();
  cmdall[2]->SetCaption("&Close");
}

void TextSearch::DisplayAttachment() {
  try {
    const int row = lstHitList->Row();
    if (lstHitList->TextMatrix(row, 0).empty()) return;
    lstShadow->SetListIndex(row - 1);
    SelectedHitDocument = std::stoi(lstShadow->List(row - 1));
    LoadDisplayForm(*this);
    core::AuditTrail("4I", "");
  } catch (const std::exception& error) {
    ShowProcError(error.what());
  }
}

void TextSearch::lstHitList_DblClick() {
  if (SearchRunning == -1) return;  // no second find inside the running one
  try {
    if (lstHitList->Rows() <= 1) {
      if (!core::Trim(txtSearch[0]->Text()).empty())
        cmdall_Click(0);
      else
        txtSearch[0]->SetFocus();
      return;
    }
    SelectHitRow();
    DisplayAttachment();
  } catch (const std::exception&) {
  }
}

void TextSearch::ViewProfile() {
  if (!HasCurrentHit()) return;
  const std::string registration = core::Trim(lstHitList->TextMatrix(lstHitList->Row(), 0));
  if (!registration.empty()) ViewDocProfile(registration);
}

void TextSearch::SelectHitRow() {
  if (!IsLoaded() || lstHitList->Rows() < 1) return;
  lstHitList->SetCol(5);
  lstHitList->SetColSel(0);
  lstHitList->SetLeftCol(0);
}

void TextSearch::SelectWordRow() {
  lstDisplay->SetCol(2);
  lstDisplay->SetColSel(0);
  lstDisplay->SetLeftCol(0);
}

}  // namespace brev::fulltext
