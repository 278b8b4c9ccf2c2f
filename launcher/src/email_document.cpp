// E-mail of a document profile. The command reads only: it writes nothing
// into the database, and everything it puts on disk lives in a fresh private
// folder inside the user's own folder under "tmp", removed by its ending.
#include "launcher/email_document.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "attachments/secure_store.h"
#include "core/configuration.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/field_at.h"
#include "core/form_helpers.h"
#include "core/network_paths.h"
#include "core/record_layer.h"
#include "core/rights.h"
#include "core/session.h"
#include "core/show_message.h"
#include "core/texts.h"
#include "files/files.h"
#include "files/held_folder.h"
#include "forms/ui_services.h"
#include "launcher/launcher_files.h"
#include "launcher/launcher_state.h"
#include "launcher/main_window.h"
#include "launcher/module_table.h"
#include "launcher/user_work_folder.h"
#include "paths/paths.h"
#include "workflow/email_senders.h"

namespace brev::launcher {

namespace fs = std::filesystem;
using core::FieldDescriptor;

namespace {

constexpr char kCrLf[] = "\r\n";
constexpr char kMissingAttachment[] = "Cannot locate document attachment ";
constexpr char kExplanation[] =
    " This function will e-mail the last selected Document Profile and Attachments to a specified recipient.";

// Where the stored names say less than the metadata file's captions.
const FieldDescriptor& kAuthorType = core::DOCS_action_code;
// In the action records FACT_delegator supplies the Responsible Officer column and FACT_ao_no the
// Delegating Officer column; the two aliases keep the table code from mixing them up.
const FieldDescriptor& kActResponsible = core::FACT_delegator;
const FieldDescriptor& kActDelegating = core::FACT_ao_no;

// The message is what the user sees when this file fails to open.
struct FileToOpen {
  RecordFile file;
  const char* message;
};
// The files of the command, in the order they are opened; SEC first, in the
// standard database.
constexpr FileToOpen kFilesToOpen[] = {
    {kSec, "Error opening SEC table."},   {kCode, "Error opening CODE table."}, {kAo, "Error opening AO table."},
    {kFact, "Error opening ACT table."},  {kComp, "Error opening COMP table."}, {kAtts, "Error opening ATTS table."},
    {kAsec, "Error opening ASEC table."}, {kSndr, "Error opening SND table."}, {kConf, "Error opening CONF table."},
};

// A stored file of the image folder, which other workstations' users write:
// its folder held from the image folder down with no link followed, and its
// name there.
struct StoredFile {
  // Held open, so that copying and removing work by name inside this very folder instead of
  // following the path again.
  files::HeldFolder folder;
  std::string name;
};

// Set by each run of the command: the database keeps its attachment files in
// the secure component store, and the files fetched from it into the image
// folder (removed again by the ending, at the folders held when they came).
bool SecureStoreInUse = false;
std::vector<StoredFile> FetchedFiles;

std::string Text(const FieldDescriptor& field) { return core::FieldText(field); }
// A date in the short date form; a single blank for no date.
std::string DateText(const FieldDescriptor& field) {
  const core::FieldValue date = core::FieldDate(field);
  return std::holds_alternative<core::Date>(date) ? core::ValueText(date) : std::string(" ");
}

// Callers that must tell a missing value from a blank one use ipcReadString directly, as the
// registration number check does.
std::string Value(const char* name) {
  std::string value;
  core::ipcReadString(name, value);
  return value;
}

// An empty folder becomes a single backslash.
std::string WithBackslash(std::string folder) {
  if (folder.empty() || folder.back() != '\\') folder += '\\';
  return folder;
}

// What the command leaves on disk and opens, undone by its ending.
struct EmailWork {
  // Listed in the order of opening; EndEmail closes them in reverse.
  std::vector<RecordFile> opened;
  UserWorkFolder folder;
  // Parallel lists: entry i of names is the name the mail shows for the file at entry i of paths.
  // The metadata file is entry 0.
  std::vector<std::string> paths, names;
};

// The copy's name: the source name, or the stored file's base name where the
// source name is no plain file name; a second of one name gets " (2)".
std::string CopyName(const std::string& source, const std::string& stored, const std::string& posix_folder) {
  std::string name = source;
  // A separator, a colon or a dot name could lead out of the work folder or name no file at all,
  // so the stored file's base name is used instead.
  if (name.empty() || name == "." || name == ".." || name.find_first_of("\\/:") != std::string::npos) {
    const size_t separator = stored.find_last_of("\\/");
    name = separator == std::string::npos ? stored : stored.substr(separator + 1);
  }
  const fs::path plain(name);
  std::string candidate = name;
  std::error_code error;
  // With "report.pdf" already in the folder the copy becomes "report (2).pdf", and the next one
  // "report (3).pdf".
  for (int n = 2; fs::exists(fs::path(posix_folder) / candidate, error); ++n)
    candidate = plain.stem().string() + " (" + std::to_string(n) + ")" + plain.extension().string();
  return candidate;
}

// The stored file `stored` (one that StaysInImageFolder) of the image folder
// held; its folder is not open when a folder on the way is missing or a
// link.
StoredFile HoldStoredFile(const files::HeldFolder& images, const std::string& stored) {
  const size_t separator = stored.find_last_of("\\/");
  // Opening "." gives the result its own hold on the image folder. Entries of FetchedFiles need
  // that, as they outlive the `images` folder of GetAttachments.
  StoredFile file{images.OpenFolder("."), separator == std::string::npos ? stored : stored.substr(separator + 1)};
  if (separator == std::string::npos) return file;
  const std::string folders = stored.substr(0, separator);
  // Opens one folder after another, each from the one before: "2020\05\a.tif" opens 2020, then 05
  // inside it, and leaves a.tif as the name. Doubled separators give empty pieces, which are
  // skipped, and the walk stops at the first folder that does not open.
  for (size_t start = 0; start <= folders.size() && file.folder.IsOpen();) {
    const size_t end = std::min(folders.find_first_of("\\/", start), folders.size());
    if (end > start) file.folder = file.folder.OpenFolder(folders.substr(start, end - start));
    start = end + 1;
  }
  return file;
}

files::HeldFolder HoldImageFolder(const std::string& image_folder) {
  return files::HeldFolder::OpenNamed(paths::ToPosix(image_folder));
}

// Removes a file the store fetched, while a plain file stands at its name.
void RemoveFetched(const StoredFile& file) {
  struct stat found {};
  // The check does not follow links, so a link standing at the name is not taken for the fetched
  // file and is left alone.
  if (file.folder.IsOpen() && fstatat(file.folder.fd(), file.name.c_str(), &found, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISREG(found.st_mode))
    file.folder.RemoveName(file.name);
}

// The stored file's name from the attachment record: the image folder must
// keep it (no drive, no root, no ".." climbing out).
bool StaysInImageFolder(const std::string& stored) {
  // The colon test also catches names relative to a drive, such as "C:a.tif", which have no root
  // and yet leave the folder.
  return !stored.empty() && !core::IsAbsolutePath(stored) && stored.find(':') == std::string::npos &&
         !core::ClimbsAbove(stored, 0);
}

// Drops drive and folder and turns unprintable characters into blanks. The extension is joined
// without adding a dot, so it has to bring its own; a blank extension is left out.
std::string SourceFileName(const std::string& source_path) {
  core::PathParts parts = core::SplitPathParts(source_path);
  for (std::string* part : {&parts.drive, &parts.folder, &parts.name, &parts.extension})
    core::ReplaceNonPrintable(*part, " ");
  const std::string extension = core::TrimRight(parts.extension);
  return core::TrimRight(parts.name) + (core::IsBlank(extension) ? std::string() : extension);
}

// Builds the text in memory and writes it in one go. The caller must have read the DOCS record and
// loaded the captions first. The window's helper methods read SNDR, FACT, CODE, AO, BXCT and BOX,
// so the DOCS fields remain valid between the lines.
void WriteMetadata(Brevwin& window, const std::string& posix_path, const std::string& registration_number) {
  const auto& f = core::FileCaptions;
  const auto& d = core::DocumentCaptions;
  std::string out;
  const auto line = [&out](const std::string& text) { out += text + kCrLf; };
  // A document attached to a file is described by file and part number; a loose one by
  // DOCS_on_file_no alone.
  const bool attached = core::SameText(Text(core::DOCS_on_file), "Y");
  line(d[1] + ": " + registration_number);
  if (attached)
    line(f[0] + ": " + Text(core::DOCS_file_no) + " " + f[1] + ": " + Text(core::DOCS_file_part_no));
  else
    line(f[0] + ": " + Text(core::DOCS_on_file_no));
  line(std::string("Attached/Loose: ") + (attached ? "Attached" : "Loose"));
  line("");
  line(d[5] + ": " + Text(core::DOCS_author));
  line(window.OutputSenderInformation(core::FieldNumber(core::DOCS_internal_no)));
  line("");
  line(d[7] + ": " + Text(core::DOCS_abstract));
  line("");
  line(d[17] + ": " + DateText(core::DOCS_date));
  line(d[18] + ": " + DateText(core::DOCS_date_received));
  line(d[19] + ": " + DateText(core::DOCS_reply_due));
  line(d[20] + ": " + DateText(core::DOCS_reply_sent));
  line("");
  const std::string actions =
      window.OutputActionControlEntries(Text(core::DOCS_file_no), Text(core::DOCS_file_part_no), Text(core::DOCS_no));
  // The action table is empty when the document has no actions, and then the heading is left out
  // too.
  if (!core::IsBlank(actions)) {
    line("WORKFLOW");
    line("");
    line(actions);
  }
  line(d[12] + (core::SameText(Text(core::DOCS_major), "Y") ? ": Yes" : ": No"));
  line("Security: " + core::GetSecurityCodeAt(core::FieldNumber(core::DOCS_sec)));
  const std::string doc_type = Text(core::DOCS_type), author_type = Text(kAuthorType);
  line(d[14] + ": " + doc_type + " - " + window.CodeDescription(doc_type, "G"));
  line(d[15] + ": " + author_type + " - " + window.CodeDescription(author_type, "A"));
  // "G2" is not a stored code type: CodeDescription answers it with the reply period of the same G
  // code whose description was written above.
  line(d[16] + ": " + window.CodeDescription(doc_type, "G2"));
  const std::string delegator = Text(core::DOCS_delegator), officer = Text(core::DOCS_ao_no);
  line(d[2] + ": " + delegator + " - " + window.aoname(delegator));
  line(d[4] + ": " + officer + " - " + window.aoname(officer));
  line(d[6] + ": " + Text(core::DOCS_location_note));
  line(d[28] + ": " + Text(core::DOCS_barcode));
  line(d[3] + ": " + Text(core::DOCS_senders_ref));
  line(d[30] + ": " + Text(core::DOCS_retention));
  line(d[25] + ": " + DateText(core::DOCS_event_date1));
  line(d[26] + ": " + DateText(core::DOCS_event_date2));
  line(d[29] + ": " + DateText(core::DOCS_active_until));
  line(d[27] + ": " + DateText(core::DOCS_date_archived));
  line(window.OutputBoxInformation(registration_number));
  // Binary mode keeps the CR LF pairs exactly as built.
  std::ofstream file(posix_path, std::ios::binary | std::ios::trunc);
  file.write(out.data(), static_cast<std::streamsize>(out.size()));
  // The flush brings out a failed write while it can still be reported; the exception stops the
  // command before a mail is made from an incomplete file.
  if (!file.flush()) throw std::runtime_error("Path/File access error: metadata.txt");
}

// Steps 3 to 13 of the command; a `false` return or an exception leads to
// the ending.
void EmailDocument(Brevwin& window, EmailWork& work) {
  // A plain return is enough to give up anywhere in this function, since EmailDocumentCommand runs
  // EndEmail afterwards in each case.
  RefreshRunningModules();
  const std::string database_name = Value("DATABASENAME");
  const std::string prefix = Value("DB_PREFIX"), directory = Value("DATABASEDIR");
  // The store's settings are read for the database the session names, on the
  // launcher's one connection.
  core::MainConnection = ConnectionHandle;
  core::DatabaseName = core::PadToLength(database_name, 10);
  core::DatabaseDir = directory;
  core::DbPrefix = prefix;
  SecureStoreInUse = attachments::LoadSecureComponentSettings() != 0;
  // The load closes DB, which the launcher keeps open with the user files.
  if (UserFilesOpen) {
    // DB belongs to the standard database, so the selection is moved for this opening; the
    // session's database is selected again right after.
    SelectStandardDatabase();
    core::db_io_open(kDb, "");
  }
  SelectDatabase(directory, prefix);

  SelectStandardDatabase();
  for (const FileToOpen& entry : kFilesToOpen) {
    // SEC is the first entry and is opened in the standard database; from CODE on the session's
    // database is selected. The order of kFilesToOpen therefore matters.
    if (entry.file == kCode) SelectDatabase(directory, prefix);
    core::db_io_open(entry.file, "");
    if (core::db_io_erc != 0) {
      // If SEC fails, the standard database is still selected, so the session's one has to be put
      // back before leaving.
      if (entry.file == kSec) SelectDatabase(directory, prefix);
      core::ShowMessage(entry.message, forms::vbCritical, "");
      return;
    }
    // Recorded only after a successful opening, so the ending closes no file that this command
    // failed to open.
    work.opened.push_back(entry.file);
  }

  std::string registration_number;
  // Two cases with their own messages: no profile has been selected at all, or the selected one
  // has a blank registration number.
  if (!core::ipcReadString("DFAULT-REGNO", registration_number)) {
    core::ShowMessage(std::string("Please select a document profile from one of the modules.") + kExplanation,
                      forms::vbInformation, "");
    return;
  }
  if (core::IsBlank(registration_number)) {
    core::ShowMessage(std::string("Please select a document profile with a registration number.") + kExplanation,
                      forms::vbInformation, "");
    return;
  }
  core::ClearRecordBuffer(kDocs);
  core::SetField(core::DOCS_registration, registration_number);
  core::db_io_read(kDocs, 2, 0);
  if (core::db_io_erc != 0) {
    core::ShowMessage("Document profile " + registration_number + " was not found in the database.",
                      forms::vbInformation, "");
    return;
  }
  // The user's security and the code tables are loaded before the restriction test, which judges
  // the DOCS record just read. The test comes before anything is written to disk.
  core::LoadUserSecurity();
  core::LoadSecurityCodeTables();
  if (core::IsDocumentRestricted()) {
    core::ShowMessage("You do not have sufficient security privileges to view this document.", forms::vbInformation,
                      "");
    return;
  }
  const std::string subject = core::TrimRight(registration_number);
  if (core::ShowMessageAnswer("Click OK to email document " + subject, forms::vbOKCancel, "") == forms::vbCancel)
    return;

  core::ShowHourglass(window);
  // Made only after the user has agreed, so a cancelled command leaves nothing to remove but its
  // open files.
  work.folder = MakeUserWorkFolder();
  const std::string metadata = work.folder.windows + "metadata.txt";
  // The file on disk is metadata.txt, while the mail shows it under the registration number. It is
  // written before the attachments are copied, so an attachment of the same name becomes "metadata
  // (2).txt".
  work.paths.push_back(metadata);
  work.names.push_back(subject + "_metadata.txt");
  // Fetched before WriteMetadata, which takes its line captions from the shared caption tables.
  core::ReadConfFields();
  core::LoadBoxSpaceCaptions();
  WriteMetadata(window, paths::ToPosix(metadata), registration_number);

  DocumentAttachments attachments;
  // One attachment that cannot be located stops the whole mail, so no incomplete set goes out.
  if (!window.GetAttachments(core::FieldNumber(core::DOCS_internal_no), attachments)) return;
  const files::HeldFolder images = HoldImageFolder(attachments.image_folder);
  const files::HeldFolder copies = files::HeldFolder::Open(work.folder.posix);
  for (size_t i = 0; i < attachments.stored_paths.size(); ++i) {
    const std::string copy = CopyName(attachments.source_names[i], attachments.stored_paths[i], work.folder.posix);
    // Cleared so that a folder that fails to open reports its own error and not an older one; if
    // errno is still 0 afterwards, ENOENT is used.
    errno = 0;
    const StoredFile stored = HoldStoredFile(images, attachments.stored_names[i]);
    const std::error_code error = stored.folder.IsOpen() && copies.IsOpen()
                                      ? stored.folder.CopyFile(stored.name, copies, copy)
                                      : std::error_code(errno != 0 ? errno : ENOENT, std::generic_category());
    // A single failed copy ends the command; EmailDocumentCommand shows the message and the ending
    // removes the copies already made.
    if (error) throw std::system_error(error, "Path/File access error: " + attachments.stored_paths[i]);
    work.paths.push_back(work.folder.windows + copy);
    // The mail shows the attachment's description, while the path carries the name made by
    // CopyName.
    work.names.push_back(core::TrimRight(attachments.names[i]));
  }

  ReadConfigurationRecord(0);
  if (core::db_io_erc != 0) return;
  const std::string method = core::FieldText(core::CONF_email_method);
  std::string path_list, name_list;
  // Both lists are joined in the same order, with a bar between entries and none at the ends: two
  // files give "a|b".
  for (size_t i = 0; i < work.paths.size(); ++i) {
    path_list += (i ? "|" : "") + work.paths[i];
    name_list += (i ? "|" : "") + work.names[i];
  }
  // The SMTP call gets the paths alone, so the names shown there cannot come from name_list; any
  // other method goes to MAPI with both lists.
  if (core::SameText(core::Trim(method), "SMTP"))
    workflow::SendsmtpEmail("", subject, "", path_list, core::FieldText(core::CONF_smtp_server), true);
  else
    workflow::SendMapiEmail("", subject, "", name_list, path_list, true);
}

// Undoes what the run left behind. Fetched files go first, through the folders held since they
// arrived; clearing the list then lets go of those folders.
void EndEmail(Brevwin& window, EmailWork& work) {
  if (SecureStoreInUse)
    for (const StoredFile& fetched : FetchedFiles) RemoveFetched(fetched);
  FetchedFiles.clear();
  RemoveUserWorkFolder(work.folder);
  work.paths.clear();
  work.names.clear();
  for (auto file = work.opened.rbegin(); file != work.opened.rend(); ++file) core::db_io_close(*file);
  core::ShowDefaultPointer(window);
}

}  // namespace

// The work record stands outside the try block so that the ending can see how far the command
// came. The ending has a try block of its own and runs after success, refusal and exception alike.
void EmailDocumentCommand(Brevwin& window) {
  EmailWork work;
  // Both are shared by the whole file, so they are reset here to keep one run from acting on the
  // state of the run before.
  SecureStoreInUse = false;
  FetchedFiles.clear();
  try {
    EmailDocument(window, work);
  } catch (const std::exception& error) {
    core::ShowMessage(std::string("Error emailing document profile - ") + error.what(), forms::vbExclamation, "");
  }
  try {
    EndEmail(window, work);
  } catch (const std::exception&) {
    // Faults of the ending are ignored.
  }
}

std::string Brevwin::Pad(const std::string& text, int16_t width) {
  // Longer text comes back uncut, so it pushes the later columns of its row to the right. "AB"
  // with width 4 gets two blanks.
  if (static_cast<int>(text.size()) >= width) return text;
  return text + std::string(static_cast<size_t>(width) - text.size(), ' ');
}

// An officer number without a record gives an empty name. The call replaces what the AO record
// buffer held.
std::string Brevwin::aoname(const std::string& officer_number) {
  core::ClearRecordBuffer(kAo);
  core::SetField(core::AO_no, officer_number);
  core::db_io_read(kAo, 0, 0);
  return core::db_io_erc == 0 ? Text(core::AO_name) : std::string();
}

// A type of "G2" reads the G record but returns its reply period in place of the description. A
// code that is not found gives an empty text.
std::string Brevwin::CodeDescription(const std::string& code, const std::string& type) {
  const bool reply_period = type == "G2";
  core::ClearRecordBuffer(kCode);
  core::SetField(core::CODE_type, reply_period ? std::string("G") : type);
  core::SetField(core::CODE_code, code);
  core::db_io_read(kCode, 0, 0);
  if (core::db_io_erc != 0) return "";
  return reply_period ? Text(core::CODE_reply_period) : Text(core::CODE_description);
}

// Lists the actions of one document as a table of fixed columns, or gives an empty text if there
// are none. The rows are collected first and the officers' names are added after the scan has
// ended.
std::string Brevwin::OutputActionControlEntries(const std::string& file_number, const std::string& part_number,
                                                const std::string& document_number) {
  struct Column {
    const char* header;
    int16_t width;
  };
  static constexpr Column kColumns[] = {{"Responsible Officer", 44}, {"Type", 11},    {"Date Completed", 15},
                                        {"Priority", 9},             {"Date Allocated", 15}, {"Date Due", 11},
                                        {"Action Required", 51},     {"Delegating Officer", 44},
                                        {"Hours Budgeted", 15},      {"Hours Spent", 12}};
  core::ClearRecordBuffer(kFact);
  core::SetField(core::FACT_file_no, file_number);
  core::SetField(core::FACT_part_no, part_number);
  core::SetField(core::FACT_doc_no, document_number);
  // The upper end of the range is set with the latest date, then the lower end with an early one.
  // File, part and document number stay the same in both, so the range covers the document's
  // actions whatever their due date.
  core::SetField(core::FACT_date_due, core::Date{9999, 12, 31});
  core::db_io_startRange(kFact, 0);
  core::SetField(core::FACT_date_due, core::Date{1755, 1, 1});
  core::db_io_start(kFact, 0, 0, 1025);
  std::vector<std::array<std::string, 10>> rows;
  for (core::db_io_next(kFact, 0); core::db_io_erc == 0; core::db_io_next(kFact, 0)) {
    // The scan also stops by itself at the first record of another file, part or document.
    if (!core::SameText(Text(core::FACT_file_no), core::TrimRight(file_number)) ||
        !core::SameText(Text(core::FACT_part_no), core::TrimRight(part_number)) ||
        !core::SameText(Text(core::FACT_doc_no), core::TrimRight(document_number)))
      break;
    rows.push_back({Text(kActResponsible), Text(core::FACT_type), DateText(core::FACT_date_completed),
                    Text(core::FACT_priority), DateText(core::FACT_date_allocated), DateText(core::FACT_date_due),
                    Text(core::FACT_required), Text(kActDelegating), Text(core::FACT_hours_budgeted),
                    Text(core::FACT_hours_used)});
  }
  core::db_io_endstart(kFact);
  if (rows.empty()) return "";
  std::string header, underline;
  for (const Column& column : kColumns) {
    header += Pad(column.header, column.width);
    // One dash fewer than the width leaves a gap between columns: a width of 44 gives 43 dashes
    // and a blank.
    underline += std::string(static_cast<size_t>(column.width - 1), '-') + " ";
  }
  std::string table = header + kCrLf + underline + kCrLf;
  // The officers' names once the scan is over: AO reads do not move FACT.
  for (auto& row : rows) {
    // Columns 0 and 7 hold officer numbers; "12" becomes "12 - " followed by the name. Their index
    // must follow the order of kColumns.
    row[0] += " - " + aoname(row[0]);
    row[7] += " - " + aoname(row[7]);
    for (size_t c = 0; c < row.size(); ++c) table += Pad(row[c], kColumns[c].width);
    table += kCrLf;
  }
  return table;
}

std::string Brevwin::OutputSenderInformation(int32_t internal_number) {
  core::ClearRecordBuffer(kSndr);
  core::SetField(core::SNDR_no, internal_number);
  core::db_io_read(kSndr, 0, 0);
  std::string name;
  std::vector<std::string> lines(4);
  // The number in the record is compared as well, so a record of another sender is not printed.
  // Without a match the name and the four lines stay empty.
  if (core::db_io_erc == 0 && core::SameText(Text(core::SNDR_no), std::to_string(internal_number))) {
    name = Text(core::SNDR_name);
    for (int i = 0; i < 4; ++i) lines[i] = Text(core::FieldElement(core::SNDR_address, i));
  }
  std::string text = "Senders Name: " + name + kCrLf + "Senders Address: ";
  for (int i = 0; i < 4; ++i) {
    if (core::IsBlank(lines[i])) continue;
    text += lines[i];
    // The 17 blanks are the length of "Senders Address: ", which puts the following address lines
    // under the first.
    if (i < 3) text += std::string(kCrLf) + std::string(17, ' ');
  }
  return text;
}

// Looks up the document's box in BXCT by registration number and database name, then the box's
// disposition in BOX. If either read finds nothing, the caption is still written, with nothing
// after it.
std::string Brevwin::OutputBoxInformation(const std::string& registration_number) {
  const std::string database_name = Value("DATABASENAME");
  core::ClearRecordBuffer(kBxct);
  core::SetField(core::BXCT_registration, registration_number);
  core::SetField(core::BXCT_database, database_name);
  core::db_io_read(kBxct, 0, 0);
  std::string box, status;
  if (core::db_io_erc == 0 && core::SameText(Text(core::BXCT_registration), core::TrimRight(registration_number)) &&
      core::SameText(Text(core::BXCT_database), core::TrimRight(database_name))) {
    box = Text(core::BXCT_box_no);
    core::ClearRecordBuffer(kBox);
    core::SetField(core::BOX_no, box);
    core::db_io_read(kBox, 0, 0);
    if (core::db_io_erc == 0) status = Text(core::BOX_disposition);
  }
  return core::BoxCaptions[0] + ": " + box + kCrLf + core::BoxCaptions[3] + ": " + status + kCrLf;
}

// Collects the latest version of each attachment the user may see. The lists in the result run in
// parallel. A document without attachments gives true and empty lists; false means that a file is
// missing or that an exception came up.
bool Brevwin::GetAttachments(int32_t internal_number, DocumentAttachments& attachments) {
  attachments = {};
  try {
    const std::string image_folder = WithBackslash(core::MakeAbsolutePath(Value("IMAGEDIR")));
    attachments.image_folder = image_folder;
    const files::HeldFolder images = HoldImageFolder(image_folder);
    core::ClearRecordBuffer(kComp);
    core::SetField(core::COMP_docintno, internal_number);
    // Zeros mark the low end of the document's components and the 9999 below the high end; the
    // scan then starts high and walks backwards with db_io_prev, so that later versions come
    // first.
    for (const FieldDescriptor* field : {&core::COMP_att_no, &core::COMP_ver_no, &core::COMP_no})
      core::SetField(*field, 0);
    core::db_io_startRange(kComp, 0);
    for (const FieldDescriptor* field : {&core::COMP_att_no, &core::COMP_ver_no, &core::COMP_no})
      core::SetField(*field, 9999);
    core::db_io_start(kComp, 0, 0, 1026);
    std::optional<int32_t> last_attachment;
    int32_t last_version = 0;
    bool complete = true;
    for (core::db_io_prev(kComp, 0); core::db_io_erc == 0; core::db_io_prev(kComp, 0)) {
      if (core::FieldNumber(core::COMP_docintno) != internal_number) break;
      const int32_t attachment = core::FieldNumber(core::COMP_att_no), version = core::FieldNumber(core::COMP_ver_no);
      // Of versions 3, 2 and 1 of one attachment, 3 is taken and the others are passed over. A
      // further component with the same version number is passed over too.
      if (last_attachment && attachment == *last_attachment && version <= last_version) continue;
      core::ClearRecordBuffer(kAtts);
      core::SetField(core::ATTS_docintno, internal_number);
      core::SetField(core::ATTS_no, attachment);
      core::db_io_read(kAtts, 0, 0);
      // An attachment without a record, or one the user may not see, is left out without a message
      // and does not make the result false.
      if (core::db_io_erc != 0 || core::IsAttachmentRestricted()) continue;
      std::string stored = Text(core::COMP_filename);
      // A name stored without an extension may end in a dot, so "0001." is looked for as "0001".
      if (!stored.empty() && stored.back() == '.') stored.pop_back();
      attachments.names.push_back(Text(core::ATTS_description));
      attachments.source_names.push_back(SourceFileName(Text(core::COMP_original_name)));
      const std::string path = image_folder + stored;
      // The file is fetched before the test for its presence below, since it may not be in the
      // image folder until the store has put it there. A name that leads out of the folder is
      // never fetched.
      if (SecureStoreInUse && StaysInImageFolder(stored)) {
        core::ComponentStoreDir = image_folder;
        attachments::SecureComponentTransfer(stored, -1);
        // Noted straight after the transfer, so the ending removes the file even if a later step
        // fails.
        FetchedFiles.push_back(HoldStoredFile(images, stored));
      }
      attachments.stored_names.push_back(stored);
      attachments.stored_paths.push_back(path);
      // The name is judged before the disk is asked, so a path outside the image folder is
      // reported as missing without being looked up.
      if (!StaysInImageFolder(stored) || !files::IsFile(path)) {
        core::ShowMessage(kMissingAttachment + path, forms::vbCritical, "");
        complete = false;
        break;
      }
      last_attachment = attachment;
      last_version = version;
    }
    // Reached both when the scan runs out and when the loop breaks off, so the scan is closed
    // before the result is returned.
    core::db_io_endstart(kComp);
    return complete;
  } catch (const std::exception&) {
    // The partly filled lists are thrown away, so a caller never sees half a result together with
    // false from a failure.
    attachments = {};
    return false;
  }
}

}  // namespace brev::launcher
