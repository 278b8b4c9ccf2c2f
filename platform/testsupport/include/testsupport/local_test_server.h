// Local servers for tests (FTP with explicit TLS or plain, HTTP or HTTPS),
// run by Debian's own python3 on 127.0.0.1 on a port the system picks, and
// stopped when the object goes. A certificate for them is made by openssl.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#ifndef BREV_LOCAL_TEST_SERVER_SCRIPT
#error "link brevtestsupport: it names the server script"
#endif

namespace brev::testsupport {

// A self-signed certificate with its key, valid for 127.0.0.1 and localhost
// (or for `host` only), made by openssl in the folder.
struct TestCertificate {
  std::filesystem::path cert;
  std::filesystem::path key;

  static TestCertificate Make(const std::filesystem::path& folder, const std::string& name = "test",
                              const std::string& host = "") {
    TestCertificate made{folder / (name + ".pem"), folder / (name + ".key")};
    const std::string names = host.empty() ? "IP:127.0.0.1,DNS:localhost" : "DNS:" + host;
    const std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=" +
                                (host.empty() ? std::string("127.0.0.1") : host) + " -addext subjectAltName=" +
                                names + " -keyout '" + made.key.string() + "' -out '" + made.cert.string() +
                                "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("openssl could not make a certificate");
    return made;
  }
};

class LocalTestServer {
 public:
  struct Options {
    std::string kind = "ftp";  // "ftp" or "http"
    std::filesystem::path root;
    std::string user = "tester";
    std::string password;
    std::filesystem::path cert;  // empty: plain FTP / HTTP
    std::filesystem::path key;
  };

  // script: a server of the test's own taking the same arguments (empty:
  // the stock one).
  explicit LocalTestServer(const Options& options, const std::filesystem::path& script = {}) {
    std::vector<std::string> args{"/usr/bin/python3",
                                  script.empty() ? BREV_LOCAL_TEST_SERVER_SCRIPT : script.string(),
                                  options.kind,
                                  "--root", options.root.string(), "--user", options.user,
                                  "--password", options.password};
    if (options.cert.empty()) {
      if (options.kind == "ftp") args.push_back("--plain");
    } else {
      args.insert(args.end(), {"--cert", options.cert.string(), "--key", options.key.string()});
    }
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      dup2(pipe_ends[1], STDOUT_FILENO);
      close(pipe_ends[0]);
      close(pipe_ends[1]);
      std::vector<char*> argv;
      for (std::string& arg : args) argv.push_back(arg.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(pipe_ends[1]);
    FILE* out = fdopen(pipe_ends[0], "r");
    int port = 0;
    if (!out || std::fscanf(out, "PORT %d", &port) != 1 || port <= 0) {
      if (out) std::fclose(out);
      Stop();
      throw std::runtime_error("the local test server did not start (python3-pyftpdlib and python3-openssl needed)");
    }
    std::fclose(out);
    port_ = port;
  }
  ~LocalTestServer() { Stop(); }
  LocalTestServer(const LocalTestServer&) = delete;
  LocalTestServer& operator=(const LocalTestServer&) = delete;

  int port() const { return port_; }

  void Stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      waitpid(pid_, &status, 0);
      pid_ = -1;
    }
  }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace brev::testsupport
