// A PostgreSQL server of a test's own, which the test may stop and start
// again on the same port (what an administrator's restart does to the
// sessions of every workstation). It is made, stopped, started again and
// deleted by the project's cluster script (scripts/pg-cluster.sh, whose path
// the test is given) on a free port, in a folder of its own, and goes with the
// object. While it lives, this process's BREVWIN_PG_* variables name it, so
// that the tests' server databases (pg_test_database.h) and every program
// started from here use it and no other test's server is ever stopped. What
// the script and the server said is kept for a failure's message (log()).
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport/temp_dir.h"

namespace brev::testsupport {

// The skip reason of a test that starts a PostgreSQL server of its own.
inline constexpr char kNoPgServerPrograms[] =
    "PostgreSQL's server programs (/usr/lib/postgresql/*/bin) are not installed";

class PrivatePgServer {
 public:
  // The newest pg_ctl installed, or empty.
  static std::filesystem::path NewestPgCtl() {
    std::filesystem::path newest;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", error))
      if (std::filesystem::exists(entry.path() / "bin/pg_ctl") &&
          (newest.empty() || std::stoi(entry.path().filename()) > std::stoi(newest.filename())))
        newest = entry.path();
    return newest.empty() ? newest : newest / "bin/pg_ctl";
  }
  static bool ProgramsInstalled() { return !NewestPgCtl().empty(); }

  explicit PrivatePgServer(const std::string& cluster_script) : script_(cluster_script) {
    // The script's messages go beside its folder: the folder it takes must be empty.
    std::string log = "/tmp/brevpgrestart-log.XXXXXX";
    const int log_fd = mkstemp(log.data());
    if (log_fd < 0) return;
    close(log_fd);
    log_ = log;
    // A fresh empty folder of this user's, which the script takes for its own.
    std::string folder = "/tmp/brevpgrestart.XXXXXX";
    if (!mkdtemp(folder.data())) return;
    folder_ = folder;
    port_ = FreePort();
    if (port_.empty() || !Start()) return;
    for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{
             {"BREVWIN_PG_HOST", "127.0.0.1"},
             {"BREVWIN_PG_PORT", port_},
             {"BREVWIN_PG_USER", "brevwin"},
             {"BREVWIN_PG_DATABASE", "postgres"},
             {"BREVWIN_PG_PASSWORD_FILE", folder_ + "/brevwin.password"},
             {"PGPASSFILE", folder_ + "/pgpass"}})
      environment_.push_back(std::make_unique<ScopedEnv>(name, value));
    started_ = true;
  }
  ~PrivatePgServer() {
    environment_.clear();
    if (!folder_.empty()) Cluster("delete");
    if (!log_.empty()) unlink(log_.c_str());
  }
  PrivatePgServer(const PrivatePgServer&) = delete;
  PrivatePgServer& operator=(const PrivatePgServer&) = delete;

  bool started() const { return started_; }
  // What the cluster script and the server said so far.
  std::string log() const {
    std::ifstream in(log_);
    std::ostringstream text;
    text << in.rdbuf();
    return "the test's own PostgreSQL server in " + folder_ + ":\n" + text.str();
  }
  const std::string& port() const { return port_; }
  // host:port, as the programs name the server.
  std::string address() const { return "127.0.0.1:" + port_; }

  // The administrator's fast shutdown: every session is ended at once.
  bool Stop() const { return Cluster("stop") == 0; }
  // Started again on the same port, its password and data kept; true once
  // it accepts sessions.
  bool Start() const { return Cluster("start", port_ + " --no-fsync") == 0; }

 private:
  int Cluster(const std::string& action, const std::string& arguments = "") const {
    return std::system(("bash '" + script_ + "' " + action + " '" + folder_ + "' " + arguments + " >> '" + log_ +
                        "' 2>&1")
                           .c_str());
  }

  static std::string FreePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    const bool bound = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                       getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    if (fd >= 0) close(fd);
    return bound ? std::to_string(ntohs(address.sin_port)) : "";
  }

  std::string script_, folder_, port_, log_;
  bool started_ = false;
  std::vector<std::unique_ptr<ScopedEnv>> environment_;
};

}  // namespace brev::testsupport
