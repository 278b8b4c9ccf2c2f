// The scanner's branch for ZIP archives: each member becomes a document of
// its own, "<archive> (<MEMBER>)". Under an Automatic rule a member is listed
// only when its first bytes show a format, read in memory (the scan runs in
// the index folder, which others may share); under a fixed format every
// member is listed with it.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/frame/code_pages.h"
#include "engine/frame/index_config.h"
#include "engine/readers/containers/zip_archive.h"
#include "engine/readers/frame/format_detection.h"
#include "engine/readers/frame/scan_members.h"

namespace brev::engine {
namespace {

constexpr std::size_t kMemberNameRoom = 251;
constexpr std::size_t kExtensionMax = 20;

void List_Member(const std::string& path, DosSearchRecord& entry, int& count, const std::string& name,
                 const std::string& member, std::int32_t size, std::int32_t date_time, Scan_Members& members) {
  if (member.empty() || member.back() == '\\' || path.size() + member.size() > kMemberNameRoom) return;
  entry.size = size;
  entry.time = date_time;
  ++count;
  const std::string upper = Upper_Case_String(member);
  members.Add(path + " (" + upper + ")", entry, Make_Container_Member_Name(name, upper));
}

// The member's extension for detection: at most 20 characters, without a final ")".
std::string Member_Extension(std::string member) {
  if (!member.empty() && member.back() == ')') member.pop_back();
  const std::size_t dot = member.rfind('.');
  const std::size_t folder = member.rfind('\\');
  if (dot == std::string::npos || (folder != std::string::npos && folder > dot)) return {};
  return member.substr(dot + 1, kExtensionMax);
}

}  // namespace

void Scan_Archive_Members(const std::string& path, DosSearchRecord& entry, int& count, const std::string& name,
                          Scan_Members& members) {
  if (!Config().formats_set.test(format::kZip)) return;
  Open_Archive_Directory(path);
  if (State().Part<ZipState>().open_status != zip_result::kOk) return;
  members.Log_Line("    ZIP " + path);
  Scan_Rule& scan = members.Rule();
  std::string member;
  std::int32_t size = 0, date_time = 0;
  if (Accept_Archive_Member()) {
    if (scan.format == format::kAuto) {
      scan.automatic_archive_pass = true;
      std::vector<std::uint8_t> content;
      while (Preview_Archive_Member(member, size, date_time, content)) {
        members.Log_Line("        AUTO " + member);
        scan.format = Detect_Content_Format(content, Member_Extension(member), path + " (" + member + ")");
        if (scan.format > format::kBypass) List_Member(path, entry, count, name, member, size, date_time, members);
      }
      scan.automatic_archive_pass = false;
    } else {
      while (Next_Archive_Member(member, size, date_time)) {
        members.Log_Line("        " + member);
        List_Member(path, entry, count, name, member, size, date_time, members);
      }
    }
  }
  Close_Archive_Directory();
}


}  // namespace brev::engine
