/*
 * Decides from an open descriptor whether an account other than the effective user and root holds
 * a write right, and answers yes when the file or its list can't be read. The owner is judged
 * first, then the access control list if it has entries, and the plain mode bits only when it has
 * none. Both ways put a group that may write to GroupOfRunnerAlone, which keeps recent answers in
 * a mutex-guarded list and walks the account database only when none fits.
 */
#include "files/who_may_write.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "files/access_list.h"

namespace brev::files {

namespace {

constexpr std::uint16_t kWrite = 2;
// How long an answer about a group's members is kept.
constexpr std::chrono::seconds kGroupAnswerKept{5};

bool Trusted(uid_t user) { return user == ::geteuid() || user == 0; }

// The account database's answer, asked afresh.
bool AskedGroupOfRunnerAlone(gid_t group, uid_t me) {
  const passwd* mine = ::getpwuid(me);
  if (mine == nullptr) return false;
  const std::string my_name = mine->pw_name;
  const struct group* entry = ::getgrgid(group);
  if (entry == nullptr) return false;
  bool member = false;
  for (char** name = entry->gr_mem; name != nullptr && *name != nullptr; ++name) {
    if (my_name != *name) return false;
    member = true;
  }
  // The walk goes on after a foreign account is found, so that endpwent is reached.
  bool alone = true;
  ::setpwent();
  while (const passwd* account = ::getpwent()) {
    if (account->pw_gid != group) continue;
    if (account->pw_uid != me) alone = false;
    member = true;
  }
  ::endpwent();
  // A group in which the runner was not found either is not the runner's alone: an empty one gives
  // false.
  return alone && member;
}

// Whether the entries of an access control list let another write.
bool ListLetsOthersWrite(const std::vector<AccessEntry>& list, gid_t owning_group) {
  // The mask caps named users and groups and the owning group, but not the others' entry. With
  // u:nobody:rw under m::r, 4 & 2 is 0 and nobody's write right doesn't count.
  const bool mask_writes = (AccessMask(list) & kWrite) != 0;
  for (const AccessEntry& entry : list) {
    if ((entry.rights & kWrite) == 0) continue;
    switch (entry.tag) {
      case AccessEntry::kOthers:
        return true;
      case AccessEntry::kUser:
        if (mask_writes && !Trusted(static_cast<uid_t>(entry.id))) return true;
        break;
      case AccessEntry::kOwningGroup:
        if (mask_writes && !GroupOfRunnerAlone(owning_group)) return true;
        break;
      case AccessEntry::kGroup:
        if (mask_writes && !GroupOfRunnerAlone(static_cast<gid_t>(entry.id))) return true;
        break;
      default:
        break;
    }
  }
  return false;
}

}  // namespace

bool GroupOfRunnerAlone(gid_t group) {
  struct Answer {
    gid_t group;
    uid_t me;
    bool alone;
    std::chrono::steady_clock::time_point asked;
  };
  static std::mutex lock;
  static std::vector<Answer> answers;
  const uid_t me = ::geteuid();
  const auto now = std::chrono::steady_clock::now();
  {
    const std::lock_guard<std::mutex> held(lock);
    std::erase_if(answers, [now](const Answer& answer) { return now - answer.asked > kGroupAnswerKept; });
    for (const Answer& answer : answers)
      if (answer.group == group && answer.me == me) return answer.alone;
  }
  const bool alone = AskedGroupOfRunnerAlone(group, me);
  const std::lock_guard<std::mutex> held(lock);
  answers.push_back({group, me, alone, now});
  return alone;
}

bool OthersMayWrite(int fd) {
  struct stat entry {};
  if (::fstat(fd, &entry) != 0 || !Trusted(entry.st_uid)) return true;
  const std::optional<std::vector<AccessEntry>> list = AccessListOf(fd);
  if (!list) return true;
  // Where a list has entries, the mode's group bits show its mask and not the owning group's
  // right, so they must not be asked.
  if (!list->empty()) return ListLetsOthersWrite(*list, entry.st_gid);
  if ((entry.st_mode & S_IWOTH) != 0) return true;
  return (entry.st_mode & S_IWGRP) != 0 && !GroupOfRunnerAlone(entry.st_gid);
}

}  // namespace brev::files
