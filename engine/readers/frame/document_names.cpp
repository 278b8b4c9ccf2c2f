// Document names, paths and the extraction of message attachments.
#include "engine/readers/frame/document_names.h"

#include <cstdio>

#include "engine/frame/checked_reads.h"
#include "engine/frame/code_pages.h"
#include "engine/frame/database_state.h"
#include "engine/frame/document_files.h"
#include "engine/frame/files.h"
#include "engine/frame/host_path.h"
#include "engine/frame/index_config.h"
#include "engine/frame/names.h"
#include "engine/frame/own_files.h"
#include "engine/frame/short_strings.h"

namespace brev::engine {

namespace {

std::string Upper(std::string_view text) { return Upper_Case_String(text); }

}  // namespace

std::string Get_Container_File_Name(const std::string& name, std::uint8_t format) {
  std::string file = Document_Name_Parts_Of(name, format).file;
  // A name that yields no file part is returned whole, so callers always have something to open or
  // test.
  return file.empty() ? name : file;
}

std::string Get_Member_Name(const std::string& name) { return Document_Name_Parts_Of(name).member; }

bool Document_File_Exists(const std::string& name) {
  // A URL counts as existing without any test, so alternate roots are not tried for it.
  return Is_URL_Document_Name(name) || File_Exists(Get_Container_File_Name(name));
}

void Try_Alternate_Roots(std::string& name) {
  const DatabaseState& db = Database();
  if (!db.net_paths || db.net_paths->empty() || name.rfind("\\\\", 0) == 0 || Document_File_Exists(name)) return;
  const std::string upper = Upper(name);
  for (const Net_Path_Entry& entry : *db.net_paths) {
    // Only the name is upper-cased here, so a prefix holding lower-case letters would never match.
    if (upper.rfind(entry.prefix, 0) != 0) continue;
    const std::string rest = name.substr(entry.prefix.size());
    // Exactly one separator is supplied when the rest lacks it. Prefix "F:\DATA" leaves "\a.txt"
    // and nothing is added; prefix "F:\" leaves "data\a.txt" and a backslash goes in between.
    std::string candidate = entry.replacement + (rest.rfind('\\', 0) == 0 ? "" : "\\") + rest;
    if (Document_File_Exists(candidate)) {
      name = std::move(candidate);
      return;
    }
  }
}

std::string Make_Document_Path(const std::string& name, std::uint8_t format) {
  // The length test comes first because the substring start, size minus 4, would wrap around for
  // shorter names.
  if (format == format::kExternal && Upper(name).size() >= 4 && Upper(name).substr(name.size() - 4) != ".PDF")
    return name;
  if (format == format::kExternal && name.size() < 4) return name;
  if (format == format::kSql || format == format::kEmail || format == format::kNotes || Is_URL_Document_Name(name) ||
      Is_Mail_Store_Name(name) || Is_Dms_Name(name) || name.rfind("\\\\", 0) == 0)
    return name;
  // A name with its drive stands as it is; any other lies under the index
  // folder. Either is looked for under the TARQ.NET roots when missing.
  std::string full = name.size() > 1 && name[1] == ':' ? name : Database().database_folder + name;
  Try_Alternate_Roots(full);
  return full;
}

bool Extract_Message_Attachment(ReaderState& r, std::string& name) {
  // Not an attachment name, so there is nothing to extract and the open goes on with the name
  // unchanged.
  if (!Is_Msg_Member_Name(name)) return true;
  const std::optional<Attachment_Name_Parts> parts = Attachment_Name_Parts_Of(name);
  if (!parts) return false;
  const std::string& storage_name = parts->key;
  const std::string& message_file = parts->message;
  StorageRef root;
  Open_Storage_File(message_file, root);
  if (!root) return false;
  StorageRef sub;
  Open_Sub_Storage(storage_name, root, sub);
  // The stream name takes three characters from position 16 of the storage name, so at least 19
  // are needed. In "__attach_version1.0_#00000000" they are "1.0", giving "__substg1.0_37010102",
  // the stream of the attachment's data.
  if (!sub || storage_name.size() < 19) return false;
  StreamRef stream;
  Open_Storage_Stream(sub, stream, "__substg" + storage_name.substr(16, 3) + "_37010102");
  if (!stream) return false;
  // The work file gets the message file's time; if the message cannot be opened for this, the
  // stamp stays 0.
  std::int32_t stamp = 0;
  {
    RecordFile source;
    if (source.file.Open(Document_Read_Path(message_file), FileAccessMode::kRead, OpenDisposition::kOpenExisting) == 0)
      Get_File_Time(source, stamp);
  }
  const std::string temp = Temp_File_Name_With_Ext(Work_File_Extension(parts->attachment));
  Save_Stream_To_File(stream, temp, stamp);
  // Recording the name here is what makes Close_Document_Source delete the file.
  r.work_file_name = temp;
  // An attachment may itself be a container. Its member is put back behind the temporary name so
  // that later steps can take the composite name apart again.
  name = parts->member.empty() ? temp : temp + " " + parts->member;
  r.document_name = name;
  return true;
}

std::string Work_File_Extension(std::string_view name) {
  std::string out;
  for (const char c : File_Extension(name)) {
    if (out.size() >= 9) break;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) out.push_back(c);
  }
  return out;
}

void Delete_Document_Work_File(ReaderState& r) {
  // This deletes whatever document_name holds, so it may only run while document_is_work_file is
  // set. Open_Document_File sets the flag and the name together for an extracted member.
  if (!r.document_name.empty()) Remove_Own_File(Host_Path(r.document_name));
  r.document_is_work_file = false;
}

}  // namespace brev::engine
