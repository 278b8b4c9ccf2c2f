#include "files/who_may_write.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "files/access_list.h"

namespace brev::files {

namespace {

constexpr std::uint16_t kWrite = 2;

bool Trusted(uid_t user) { return user == ::geteuid() || user == 0; }

std::string UserName(uid_t user) {
  const passwd* entry = ::getpwuid(user);
  return entry != nullptr ? entry->pw_name : std::to_string(user);
}

std::string GroupName(gid_t group) {
  const struct group* entry = ::getgrgid(group);
  return entry != nullptr ? entry->gr_name : std::to_string(group);
}

std::string OfGroup(gid_t group) { return GroupOfRunnerAlone(group) ? "" : "the group " + GroupName(group); }

// Who the entries of an access control list let write, beside the owner.
std::string ByTheList(const std::vector<AccessEntry>& list, gid_t owning_group) {
  const bool mask_writes = (AccessMask(list) & kWrite) != 0;
  for (const AccessEntry& entry : list) {
    if ((entry.rights & kWrite) == 0) continue;
    std::string who;
    switch (entry.tag) {
      case AccessEntry::kOthers:
        return "anyone";
      case AccessEntry::kUser:
        if (mask_writes && !Trusted(static_cast<uid_t>(entry.id))) who = "the user " + UserName(entry.id);
        break;
      case AccessEntry::kOwningGroup:
        if (mask_writes) who = OfGroup(owning_group);
        break;
      case AccessEntry::kGroup:
        if (mask_writes) who = OfGroup(static_cast<gid_t>(entry.id));
        break;
      default:
        break;
    }
    if (!who.empty()) return who;
  }
  return "";
}

}  // namespace

bool GroupOfRunnerAlone(gid_t group) {
  const uid_t me = ::geteuid();
  const passwd* mine = ::getpwuid(me);
  const struct group* entry = ::getgrgid(group);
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
    if (account->pw_gid != group) continue;
    if (account->pw_uid != me) alone = false;
    member = true;
  }
  ::endpwent();
  return alone && member;
}

std::string OthersWhoMayWrite(int fd) {
  struct stat entry {};
  if (::fstat(fd, &entry) != 0) return std::string("whoever may: it cannot be examined (") + std::strerror(errno) + ")";
  if (!Trusted(entry.st_uid)) return "its owner " + UserName(entry.st_uid);
  const std::optional<std::vector<AccessEntry>> list = AccessListOf(fd);
  if (!list) return "whoever its access control list names (the list cannot be read whole)";
  if (!list->empty()) return ByTheList(*list, entry.st_gid);
  if ((entry.st_mode & S_IWOTH) != 0) return "anyone";
  return (entry.st_mode & S_IWGRP) != 0 ? OfGroup(entry.st_gid) : "";
}

}  // namespace brev::files
