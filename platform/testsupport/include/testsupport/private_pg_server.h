// A PostgreSQL server of a test's own, which the test may stop and start
// again on the same port (what an administrator's restart does to the
// sessions of every workstation). It is made by the project's cluster script
// (scripts/pg-cluster.sh, whose path the test is given) on a free port, in a
// folder of its own, and goes with the object. While it lives, this process's
// BREVWIN_PG_* variables name it, so that the tests' server databases
// (pg_test_database.h) and every program started from here use it and no
// other test's server is ever stopped. What the script and the server said
// while it started is kept for a failure's message (log()).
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
    std::string folder = "/tmp/brevpgrestart.XXXXXX";
    if (!mkdtemp(folder.data())) return;
    folder_ = folder;
    // The server's own account (as root) reaches its folder.
    chmod(folder_.c_str(), 0755);
    port_ = FreePort();
    if (port_.empty() || Logged("bash '" + script_ + "' start '" + folder_ + "' " + port_ + " --no-fsync") != 0)
      return;
    for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{
             {"BREVWIN_PG_HOST", "127.0.0.1"},
             {"BREVWIN_PG_PORT", port_},
             {"BREVWIN_PG_USER", "brevwin"},
             {"BREVWIN_PG_DATABASE", "postgres"},
             {"BREVWIN_PG_PASSWORD_FILE", folder_ + "/brevwin.password"},
             {"PGPASSFILE", folder_ + "/pgpass"}})
      environment_.push_back(std::make_unique<ScopedEnv>(name, value));
    // The address the script gave on the command line is kept in the
    // server's own settings, so that a plain start brings it back there.
    started_ = Psql("ALTER SYSTEM SET port = " + port_) && Psql("ALTER SYSTEM SET listen_addresses = '127.0.0.1'") &&
               Psql("ALTER SYSTEM SET unix_socket_directories = '" + folder_ + "'") &&
               Psql("ALTER SYSTEM SET fsync = off");
  }
  ~PrivatePgServer() {
    environment_.clear();
    if (!folder_.empty()) Shell("bash '" + script_ + "' stop '" + folder_ + "'");
  }
  PrivatePgServer(const PrivatePgServer&) = delete;
  PrivatePgServer& operator=(const PrivatePgServer&) = delete;

  bool started() const { return started_; }
  // What the cluster script, the server and psql said while it started.
  std::string log() const {
    std::ifstream in(folder_ + "/start.log");
    std::ostringstream text;
    text << in.rdbuf();
    return "the test's own PostgreSQL server in " + folder_ + ":\n" + text.str();
  }
  const std::string& port() const { return port_; }
  // host:port, as the programs name the server.
  std::string address() const { return "127.0.0.1:" + port_; }

  // The administrator's fast shutdown: every session is ended at once.
  bool Stop() const { return PgCtl("-m fast -w stop") == 0; }
  // Started again on the same port; true once it accepts sessions.
  bool Start() const { return PgCtl("-l '" + folder_ + "/server.log' -w start") == 0; }

 private:
  static int Shell(const std::string& command) { return std::system((command + " > /dev/null 2>&1").c_str()); }
  int Logged(const std::string& command) const {
    return std::system((command + " >> '" + folder_ + "/start.log' 2>&1").c_str());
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

  bool Psql(const std::string& statement) const {
    return Logged("psql -X -q -h 127.0.0.1 -p " + port_ + " -U brevwin -d postgres -v ON_ERROR_STOP=1 -c \"" +
                  statement + "\"") == 0;
  }

  // pg_ctl of the newest server installed, as the cluster's owner.
  int PgCtl(const std::string& arguments) const {
    const std::filesystem::path pg_ctl = NewestPgCtl();
    if (pg_ctl.empty()) return -1;
    const std::string owner = geteuid() == 0 ? "runuser -u postgres -- " : "";
    return Shell(owner + "'" + pg_ctl.string() + "' -D '" + folder_ + "/data' " + arguments);
  }

  std::string script_, folder_, port_;
  bool started_ = false;
  std::vector<std::unique_ptr<ScopedEnv>> environment_;
};

}  // namespace brev::testsupport
