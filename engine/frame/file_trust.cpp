// A group is judged by its members: the group file's list and every account
// whose own group it is, as the account database lists them. (A network
// account database that does not list its accounts could hide one whose own
// group this is; a private group of one is made for its one account.)
#include "engine/frame/file_trust.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "files/access_list.h"

namespace brev::engine {

namespace {

constexpr unsigned kWrite = 2;

// True when the group has the runner as its one member.
bool Group_Of_Runner_Alone(gid_t gid) {
  const uid_t me = ::geteuid();
  const passwd* mine = ::getpwuid(me);
  const group* entry = ::getgrgid(gid);
  if (mine == nullptr || entry == nullptr) return false;
  const std::string my_name = mine->pw_name;
  bool member = false;
  for (char** name = entry->gr_mem; name != nullptr && *name != nullptr; ++name) {
    if (my_name != *name) return false;
    member = true;
  }
  bool alone = true;
  ::setpwent();
  while (const passwd* account = ::getpwent()) {
    if (account->pw_gid != gid) continue;
    if (account->pw_uid != me) alone = false;
    member = true;
  }
  ::endpwent();
  return alone && member;
}

bool Owner_Trusted(uid_t owner) { return owner == ::geteuid() || owner == 0; }

}  // namespace

bool Only_Runner_May_Write(int fd) {
  struct stat entry {};
  if (::fstat(fd, &entry) != 0 || !Owner_Trusted(entry.st_uid)) return false;
  const std::vector<files::AccessEntry> list = files::AccessListOf(fd);
  if (list.empty()) {
    if ((entry.st_mode & S_IWOTH) != 0) return false;
    return (entry.st_mode & S_IWGRP) == 0 || Group_Of_Runner_Alone(entry.st_gid);
  }
  const unsigned mask = files::AccessMask(list);
  for (const files::AccessEntry& e : list) {
    const bool writes = (e.rights & kWrite) != 0;
    switch (e.tag) {
      case files::AccessEntry::kOthers:
        if (writes) return false;
        break;
      case files::AccessEntry::kUser:
        if (writes && (mask & kWrite) != 0 && !Owner_Trusted(static_cast<uid_t>(e.id))) return false;
        break;
      case files::AccessEntry::kOwningGroup:
        if (writes && (mask & kWrite) != 0 && !Group_Of_Runner_Alone(entry.st_gid)) return false;
        break;
      case files::AccessEntry::kGroup:
        if (writes && (mask & kWrite) != 0 && !Group_Of_Runner_Alone(static_cast<gid_t>(e.id))) return false;
        break;
      default:
        break;
    }
  }
  return true;
}

}  // namespace brev::engine
