// The password of a server login comes from a file that only its owner may
// read (its first line), never from a setting or a command line: the record
// library and the SQL access layer read it alike.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace brev::pgsession {

// True with *password set when `path` is a regular file of this user that
// neither group nor others may read or write; false with *reason set
// otherwise (the reason names the file).
inline bool ReadPasswordFile(const std::string& path, std::string* password, std::string* reason) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    *reason = "the password file " + path + " cannot be opened";
    return false;
  }
  struct stat info {};
  bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid();
  if (!ok) {
    *reason = "the password file " + path + " is not a file of this user";
  } else if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    ok = false;
    *reason = "the password file " + path + " may be read by others (make it owner-only: chmod 600)";
  }
  std::string text;
  char buffer[512];
  ssize_t got;
  while (ok && (got = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(got));
  close(fd);
  if (!ok) return false;
  *password = text.substr(0, text.find_first_of("\r\n"));
  return true;
}

}  // namespace brev::pgsession
