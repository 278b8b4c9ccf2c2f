// A PostgreSQL server of a test's own, which the test may stop and start
// again on the same port (what an administrator's restart does to the
// sessions of every workstation). It is made, stopped, started again and
// deleted by the project's cluster script (scripts/pg-cluster.sh, whose path
// the test is given) on a free port, in a folder of its own, and goes with the object. While it
// lives, this process's BREVWIN_PG_* variables name it, so that the tests'
// server databases (pg_test_database.h) and every program started from here
// use it and no other test's server is ever stopped.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "testsupport/temp_dir.h"

namespace brev::testsupport {

class PrivatePgServer {
 public:
  explicit PrivatePgServer(const std::string& cluster_script) : script_(cluster_script) {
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
  }
  PrivatePgServer(const PrivatePgServer&) = delete;
  PrivatePgServer& operator=(const PrivatePgServer&) = delete;

  bool started() const { return started_; }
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
    return std::system(("bash '" + script_ + "' " + action + " '" + folder_ + "' " + arguments + " > /dev/null 2>&1")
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

  std::string script_, folder_, port_;
  bool started_ = false;
  std::vector<std::unique_ptr<ScopedEnv>> environment_;
};

}  // namespace brev::testsupport
