// The recovery works in two steps: it first decides, for every entry it is to
// extract, the folder the entry goes to (refusing the whole recovery on any
// unsafe entry), then extracts. The archive and the recordset close when they
// go out of scope, on every path; the update runs only after every file is
// back, so a failure leaves the dump marks in place.
#include "attachments/profile_recovery.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "ado/ado.h"
#include "attachments/component_files.h"
#include "attachments/recovery_connection.h"
#include "attachments/secure_store.h"
#include "core/detail_window_values.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/session.h"
#include "core/show_message.h"
#include "core/sql_literals.h"
#include "core/texts.h"
#include "forms/forms_collection.h"
#include "forms/run_time_error.h"
#include "forms/ui_services.h"
#include "layouts/column_names.h"
#include "paths/paths.h"

namespace brev::attachments {

namespace fs = std::filesystem;
namespace columns = layouts::columns;

namespace {

bool IsDigits(const std::string& text, size_t count) {
  if (text.size() != count) return false;
  for (const char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// The error ends the whole recovery: it is caught in RecoverDocumentProfiles, before the dump
// marks are touched.
[[noreturn]] void Unsafe(const DumpEntry& entry) {
  throw forms::RunTimeError(kErrUnsafeEntry, "Unsafe archive entry: " + entry.stored_folder +
                                                 (entry.stored_folder.empty() ? "" : "\\") + entry.file_name);
}

// One entry to extract, with its folder decided.
struct Extraction {
  int index;
  std::string folder;     // POSIX
  std::string file_name;  // as stored (Windows-1252)
  std::string store_name; // "00000001\name" for the secure store
};

// Only decides and writes nothing, so an unsafe entry throws before the first file is extracted.
// Without a store_name from the database, it is built from the last eight characters of the
// entry's folder: "Images\00000001" and "a.doc" give "00000001\a.doc".
Extraction Plan(const ProfileDumpArchive& archive, int index, std::string store_name = {}) {
  const DumpEntry entry = archive.Item(index);
  std::string folder = RecoveryTargetFolder(entry);
  if (store_name.empty())
    store_name = entry.stored_folder.substr(entry.stored_folder.size() - 8) + "\\" + core::Trim(entry.file_name);
  return {index, std::move(folder), entry.file_name, std::move(store_name)};
}

// The store's numbered folder of a step, at the image folder's descriptor
// with no link followed, made with the image folder's mode when missing.
files::HeldFolder StoreFolder(const files::HeldFolder& image_root, const std::string& folder) {
  struct stat root {};
  // Permission bits only; if the image folder's mode cannot be read, a new folder is open to its
  // owner alone.
  const mode_t mode = fstat(image_root.fd(), &root) == 0 ? (root.st_mode & 07777) : 0700;
  files::HeldFolder held = image_root.OpenOrMakeFolder(fs::path(folder).filename().string(), mode);
  if (held.IsOpen()) return held;
  // errno still comes from OpenOrMakeFolder, so no call may be put in between. A missing path or
  // right is a path error; any other cause is treated as an unsafe entry.
  if (errno == ENOENT || errno == EACCES) throw forms::RunTimeError(76, "Path not found: " + folder);
  throw forms::RunTimeError(kErrUnsafeEntry, "Unsafe archive entry: " + folder + " is not a folder");
}

// Carries out the steps in order and stops at the first failure by throwing. Files extracted
// before that stay where they are.
void ExtractAll(const ProfileDumpArchive& archive, const std::vector<Extraction>& plan) {
  // Every step's folder is one name in the image folder (RecoveryTargetFolder).
  const files::HeldFolder image_root = files::HeldFolder::OpenNamed(paths::ToPosix(core::ComponentStoreDir));
  if (!image_root.IsOpen()) throw forms::RunTimeError(76, "Path not found: " + core::ComponentStoreDir);
  for (const Extraction& step : plan) {
    const files::HeldFolder folder = StoreFolder(image_root, step.folder);
    // The file's POSIX name goes through the path boundary (Windows-1252 to
    // the file system's names); its folder is the one decided above.
    const std::string name = fs::path(paths::ToPosix(step.file_name, step.folder)).filename().string();
    // StoreFolder has made the folder by now, which StoreFileMode needs in order to open it and
    // take the mode from it.
    archive.Extract(step.index, folder, name, StoreFileMode(step.folder));
    // Comes after Extract, when the file has its final name in the store.
    if (SecureComponentsEnabled()) SecureComponentTransfer(step.store_name, 0);
    forms::DoEvents();
  }
}

// The internal number of the profile in the DOCS buffer, as its eight digits.
std::string BufferedInternalNumber() {
  const int32_t number = core::FieldNumber(core::DOCS_internal_no);
  char digits[16];
  std::snprintf(digits, sizeof digits, "%08d", static_cast<int>(number));
  // The format pads but does not cut: 1234 gives "00001234", while a negative number or one above
  // 99999999 fails this check.
  if (!IsDigits(digits, 8)) throw forms::RunTimeError(forms::kErrInvalidCall, "Invalid internal number");
  return digits;
}

}  // namespace

// Each statement has a single parameter, bound by the caller. Only table and column names are
// joined into the text, so values such as the dump file's name stay out of it.
std::string RecoveryStatementText(RecoveryStatement statement, bool oracle, const std::string& prefix) {
  using namespace columns;
  const std::string documents = layouts::PrefixedTable(prefix, kDocs);
  // Oracle takes an empty string as null, so there both marks are cleared with the same literal;
  // the other engine sets the count to 0.
  const std::string marks_cleared = " set " + doc_dump_file_name + " = '', " + doc_dump_file_count +
                                    (oracle ? " = '' " : " = 0 ");
  switch (statement) {
    case RecoveryStatement::ComponentsOfProfile: {
      const std::string components = layouts::PrefixedTable(prefix, kComp);
      return oracle ? "select HEXTOCHAR(RAWTOHEX(" + comp_filename + ")) as " + comp_filename + " from " +
                          components + " where " + comp_docintno + " = HEXTORAW(RAWTOHEX(?))"
                    : "select " + comp_filename + " from " + components + " where " + comp_docintno + " = ?";
    }
    case RecoveryStatement::MarksOfDumpFile:
      // HEXTORAW expects hexadecimal text, so for Oracle the caller passes the file name through
      // HexOfEveryByte first.
      return "update " + documents + marks_cleared + "where " + doc_dump_file_name +
             (oracle ? " = HEXTORAW(?)" : " = ?");
    case RecoveryStatement::MarksOfProfile:
      return "update " + documents + marks_cleared +
             (oracle ? "where " + doc_internal_no + " = HEXTORAW(RAWTOHEX(?))"
                     : "where convert(char, " + doc_internal_no + ") = ?");
  }
  return {};
}

// Decides the folder of an entry and throws unless it is an eight-digit folder directly inside the
// image folder. Nothing is created here; StoreFolder makes a missing folder later.
std::string RecoveryTargetFolder(const DumpEntry& entry) {
  const std::string& name = entry.file_name;
  if (name.empty() || name == "." || name == ".." || name.find_first_of(":/\\") != std::string::npos) Unsafe(entry);
  // Normalized before the checks, so that ".." steps in the stored folder are worked out first and
  // the digits are tested on the folder really meant.
  const std::string folder = paths::NormalizePosix(paths::ToPosix(core::GetProgramPath() + entry.stored_folder));
  if (folder.empty() || !IsDigits(fs::path(folder).filename().string(), 8)) Unsafe(entry);
  std::error_code error;
  const fs::path image_root = fs::canonical(paths::ToPosix(core::ComponentStoreDir), error);
  if (error) throw forms::RunTimeError(76, "Path not found: " + core::ComponentStoreDir);
  // Both sides are resolved through links before they are compared, so two spellings of the image
  // folder match and a link leading elsewhere does not. A parent that does not exist fails too.
  const fs::path parent = fs::canonical(fs::path(folder).parent_path(), error);
  if (error || parent != image_root) Unsafe(entry);
  struct stat existing {};
  // A missing folder is fine. An existing one has to be a real folder, and lstat reports a link as
  // a link, so that is refused.
  if (lstat(folder.c_str(), &existing) == 0 && !S_ISDIR(existing.st_mode)) Unsafe(entry);
  return folder;
}

// Restores either all files of the dump or those of the profile in the DOCS buffer, then clears
// the dump marks. Standard exceptions do not leave this method: they set RecoveryFailed to -1 and
// show a message.
void RecoverDocumentProfiles(int32_t /*dump_file_count*/) {
  core::RecoveryFailed = 0;
  try {
    const bool oracle = core::DbEngineLetter == 'O';
    std::string sql;
    std::vector<std::string> parameters;
    ProfileDumpArchive archive;
    // Opened before the question, so a missing or damaged dump is reported without asking the user
    // first.
    archive.Open(core::RecoveryDumpFile);
    const int answer = core::ShowMessageAnswer(
        "Do you want to recover all documents profiles in the dumped file? If you select yes, it will take longer "
        "time to process, otherwise, the system will only recover the current document profile.",
        forms::vbYesNo, "");
    const std::string prefix = core::TrimRight(core::DbPrefix);
    if (answer == forms::vbYes) {
      std::vector<Extraction> plan;
      // All entries are planned before ExtractAll starts, so one unsafe entry anywhere in the dump
      // stops the recovery with no file written.
      for (int i = 0; i < archive.Count(); ++i)
        if (!archive.Item(i).is_folder) plan.push_back(Plan(archive, i));
      ExtractAll(archive, plan);
      const std::string dump_file = archive.FileName();
      archive.Close();
      // For viewing only, the files are brought back but the marks stay, so the profile still
      // counts as dumped.
      if (core::RecoveryViewOnly != 0) return;
      sql = RecoveryStatementText(RecoveryStatement::MarksOfDumpFile, oracle, prefix);
      parameters = {oracle ? core::HexOfEveryByte(dump_file) : dump_file};
    } else {
      const std::string number = BufferedInternalNumber();
      ado::Recordset rows;
      rows.Open(RecoveryStatementText(RecoveryStatement::ComponentsOfProfile, oracle, prefix),
                RecoveryConnection(), {number});
      // Open closes the handle from above before it opens the file again.
      archive.Open(core::RecoveryDumpFile);
      std::vector<Extraction> plan;
      for (; !rows.Eof(); rows.MoveNext()) {
        const std::string stored = core::Trim(rows.Field(columns::comp_filename).value_or(""));
        // Drops the eight digits and the backslash: "00000001\a.doc" gives "a.doc". A null or
        // shorter value gives an empty name, which matches no entry.
        const std::string proper = stored.size() > 9 ? core::Trim(stored.substr(9)) : std::string();
        for (int i = 0; i < archive.Count(); ++i) {
          const DumpEntry entry = archive.Item(i);
          // Compares the file name alone, letter case included; the entry's own folder decides
          // where the file goes, while the database's name is passed on for the secure store.
          if (!entry.is_folder && !proper.empty() && entry.file_name == proper) plan.push_back(Plan(archive, i, stored));
        }
      }
      ExtractAll(archive, plan);
      archive.Close();
      rows.Close();
      if (core::RecoveryViewOnly != 0) return;
      sql = RecoveryStatementText(RecoveryStatement::MarksOfProfile, oracle, prefix);
      parameters = {number};
    }
    // Reached only after the files are extracted: with an engine other than 'S' or 'O' the
    // recovery is reported as failed and no mark is cleared.
    if (core::DbEngineLetter != 'S' && core::DbEngineLetter != 'O')
      throw forms::RunTimeError(3704, "Operation is not allowed when the object is closed.");
    RecoveryConnection().Execute(sql, parameters);
  } catch (const std::exception& error) {
    core::RecoveryFailed = -1;
    const core::RunTimeErrorInfo info{forms::ErrorNumberOf(error), error.what()};
    core::ShowMessage("Error in RecoverFiles" + std::to_string(info.number) + info.description, forms::vbOKOnly, "");
  }
}

}  // namespace brev::attachments
