/*
 * Lays typed file and registration numbers out on templates kept in the CONF record "C00", and
 * looks files and documents up by number. The two Generate methods upper-case the number, search
 * for it, and only when it is new read a template and pass both to LayOutNumber. The lookups share
 * the record buffers and db_io_erc, so a result must be taken before the next db_io call or buffer
 * restore replaces it. The int16_t methods answer -1 for yes and 0 for no, and leave the buffers
 * they searched with changed.
 */
#include "core/number_entry.h"

#include <cctype>
#include <optional>

#include "ascii_digit.h"
#include "codepage/codepage.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/record_layer.h"
#include "core/rights.h"
#include "core/scope_exit.h"
#include "core/texts.h"
#include "core/unreachable_records.h"
#include "core/record_files.h"

namespace brev::core {

namespace {

bool g_generating_file_no = false;


// ASCII only: an accented capital of code page 1252 is refused where the template has A.
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The template of "C00", blank-padded to its width; empty when C00 is missing.
std::optional<std::string> ReadTemplate(const FieldDescriptor& field) {
  SetField(CONF_key, std::string("C00"));
  db_io_read(kConf, 0, 0);
  if (db_io_erc != 0) return std::nullopt;
  return PadToLength(FieldText(field), field.length);
}

}  // namespace

// Walks the template one position at a time, taking a typed character or writing a literal. With
// width 10 and no tail flag, "ab12" on "AA/9999" gives A, B, the slash, 1 and 2, then has nothing
// for the third 9: RanOut, step 8, text "AB/12".
LayoutResult LayOutNumber(const std::string& typed_number, const std::string& number_template, int width,
                          bool blank_tail_appends) {
  const std::string typed = TrimRight(codepage::ToUpper1252(typed_number));
  std::string pattern = PadToLength(number_template, width);
  std::string result(static_cast<size_t>(width), ' ');
  size_t in = 0, out = 0;
  auto done = [&](LayoutOutcome outcome, int step) { return LayoutResult{outcome, TrimRight(result), step}; };
  for (size_t p = 0; p < static_cast<size_t>(width); ++p) {
    char t = pattern[p];
    // Only blanks reaching to the end form a tail; a blank with more template behind it is a
    // literal. On "AA/", "ab12/x" fills "AB/" and the rest, "12/X", is appended, cut at the width.
    if (blank_tail_appends && t == ' ' && IsBlank(std::string_view(pattern).substr(p))) {
      const std::string rest = in < typed.size() ? typed.substr(in) : std::string();
      result.replace(out, std::min(rest.size(), result.size() - out), rest.substr(0, result.size() - out));
      return done(LayoutOutcome::TailAppended, 0);
    }
    if (t == 'Y' || t == 'S') t = pattern[p] = '9';
    const bool has = in < typed.size();
    const char c = has ? typed[in] : '\0';
    if (t == '9' && has && !IsDigit(c)) return {LayoutOutcome::Refused, {}, 4};
    if (t == 'A') {
      if (!has) return done(LayoutOutcome::RanOut, 5);
      if (!IsLetter(c)) return {LayoutOutcome::Refused, {}, 6};
    }
    // In effect this serves X, since A and 9 have already refused a blank; under * a blank is
    // accepted.
    if ((t == 'A' || t == 'X' || t == '9') && has && c == ' ') return {LayoutOutcome::Refused, {}, 7};
    if (t == 'A' || t == 'X' || t == '9' || t == '*') {
      if (!has) return done(LayoutOutcome::RanOut, 8);
      result[out] = c;
      ++in;
    } else {
      result[out] = t;
      // A typed literal is used up and an omitted one supplied, so "AB12" and "AB/12" come out
      // alike.
      if (has && c == t) ++in;
    }
    ++out;
  }
  return done(LayoutOutcome::Complete, 0);
}

void GenerateFileNo(std::string& number) {
  // Writing the result into a text box can call this again.
  if (g_generating_file_no) return;
  g_generating_file_no = true;
  TraceMsg("GenerateFileNo Start");
  try {
    if (IsBlank(TrimRight(number))) {
      TraceMsg("GenerateFileNo Exit 1: empty");
    } else {
      number = codepage::ToUpper1252(number);
      SaveRecordBuffer(kFile);
      SetField(FILE_no, number);
      SetField(FILE_part_no, std::string("    "));
      db_io_start(kFile, 0, 0, 1);
      db_io_next(kFile, 0);
      // Decided here because db_io_endstart sets db_io_erc anew and the restore overwrites the
      // record just read. The scan can land on another file number, hence the comparison.
      const bool exists = db_io_erc == 0 && SameText(FieldText(FILE_no), number);
      db_io_endstart(kFile);
      RestoreRecordBuffer(kFile);
      const auto pattern = exists ? std::nullopt : ReadTemplate(CONF_file_no_template);
      if (exists) {
        TraceMsg("GenerateFileNo Exit 2");
      } else if (!pattern) {
        TraceMsg("GenerateFileNo Exit 3");
      } else {
        const LayoutResult laid = LayOutNumber(number, *pattern, 20, true);
        // A refused number keeps its upper-cased form.
        if (laid.outcome != LayoutOutcome::Refused) number = laid.text;
        if (laid.exit_step != 0) TraceMsg("GenerateFileNo Exit " + std::to_string(laid.exit_step));
      }
    }
  } catch (const std::exception&) {
    // A failing step leaves the number as far as it got.
  }
  g_generating_file_no = false;
  TraceMsg("GenerateFileNo Exit");
}

void GenerateRegistrationNo(std::string& number) {
  try {
    if (IsBlank(TrimRight(number))) return;
    number = codepage::ToUpper1252(number);
    SaveRecordBuffer(kDocs);
    SetField(DOCS_registration, number);
    db_io_find(kDocs, 2);
    const bool exists = db_io_erc == 0;
    RestoreRecordBuffer(kDocs);
    if (exists) return;
    const auto pattern = ReadTemplate(CONF_regno_template);
    if (!pattern) return;
    const LayoutResult laid = LayOutNumber(number, *pattern, 10, false);
    if (laid.outcome != LayoutOutcome::Refused) number = laid.text;
  } catch (const std::exception&) {
    // A failing step leaves the number as far as it got.
  }
}

int16_t FileExists(const std::string& file_no) {
  bool result = false;
  SetField(FILE_no, file_no);
  SetField(FILE_part_no, std::string("    "));
  try {
    db_io_start(kFile, 0, 0, 1);
    TraceMsg("FileExists before db_io_next");
    db_io_next(kFile, 0);
    result = db_io_erc == 0 && SameText(FieldText(FILE_no), file_no) && !IsFileRestricted();
  } catch (const std::exception&) {
    result = false;
  }
  // Outside the try, so the scan is ended after an exception too.
  db_io_endstart(kFile);
  return result ? -1 : 0;
}

int16_t GetLastPartNo(const std::string& file_no, std::string& part_no) {
  SetField(FILE_no, file_no);
  // Starts from the top part number and steps back once; part_no stays untouched when that record
  // belongs to another file.
  SetField(FILE_part_no, std::string("9999"));
  db_io_start(kFile, 0, 0, 2);
  db_io_prev(kFile, 0);
  bool found = false;
  {
    const ScopeExit end_scan([] { db_io_endstart(kFile); });
    found = RecordFound(kFile) && SameText(FieldText(FILE_no), file_no);
  }
  if (found) part_no = PadToLength(FieldText(FILE_part_no), 4);
  return found ? -1 : 0;
}

int16_t DocumentIsVisible(const std::string& registration_no) {
  try {
    SetField(DOCS_registration, registration_no);
    db_io_read(kDocs, 2, 0);
    if (db_io_erc != 0 || IsDocumentRestricted()) return 0;
    // This read only fills the FILE buffer: an error code from it does not change the answer.
    if (SameText(FieldText(DOCS_on_file), "Y")) {
      SetField(FILE_no, FieldText(DOCS_file_no));
      SetField(FILE_part_no, FieldText(DOCS_file_part_no));
      db_io_read(kFile, 0, 0);
    }
    return -1;
  } catch (const std::exception&) {
    return 0;
  }
}

}  // namespace brev::core
