// Drives an installation laid out by its own script as a user does: the
// launcher started from its program folder on a private X server, keys and
// clicks through xdotool, and what the windows show read through the
// programs' test control windows (formcontrol/test_control.h; the PDF
// viewer's in pdfviewer/test_control.h).
#pragma once

#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "formcontrol/test_control.h"
#include "ipcstore/session.h"
#include "testsupport/files.h"
#include "testsupport/private_x_server.h"
#include "testsupport/temp_dir.h"
#include "testsupport/wait.h"
#include "winmsg/command_window.h"

extern char** environ;

namespace brev::road {

namespace fs = std::filesystem;

// The PDF viewer's test control window (pdfviewer/test_control.h).
inline constexpr std::string_view kViewerControl = "BREVPDFVIEW.TESTCONTROL";

struct Rect {
  int left = 0, top = 0, width = 0, height = 0;
  int right() const { return left + width; }
  int bottom() const { return top + height; }
  int centre_x() const { return left + width / 2; }
  int centre_y() const { return top + height / 2; }
  bool empty() const { return width <= 0 || height <= 0; }
  bool Inside(const Rect& outer) const {
    return left >= outer.left && top >= outer.top && right() <= outer.right() && bottom() <= outer.bottom();
  }
  bool Overlaps(const Rect& other) const {
    return left < other.right() && other.left < right() && top < other.bottom() && other.top < bottom();
  }
};

inline Rect ParseRect(const std::string& text) {
  Rect r;
  char comma;
  std::istringstream in(text);
  in >> r.left >> comma >> r.top >> comma >> r.width >> comma >> r.height;
  return in ? r : Rect{};
}

inline std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts(1);
  for (char c : text) {
    if (c == separator)
      parts.emplace_back();
    else
      parts.back() += c;
  }
  return parts;
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines = Split(text, '\n');
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

// Waits until `done` answers true, at most `seconds`.
inline bool WaitFor(const std::function<bool()>& done, int seconds = 30) {
  return testsupport::WaitUntil(done, std::chrono::seconds(seconds), std::chrono::milliseconds(100));
}

struct FormInfo {
  std::string name, caption;
  bool visible = false, enabled = false, mdi_child = false;
  Rect rect;
};

struct ControlInfo {
  std::string name, index, text;
  bool visible = false, enabled = false;
  Rect rect;
};

// An installation laid out before, and the local account whose desktop
// runs its programs (empty: this user).
struct InstalledAt {
  fs::path prefix;
  std::string as_user;
};

// A local account (made by the test, root only) whose desktop lays out an
// installation of its own (Desktop::LayOut) and runs its programs.
struct OwnAccount {
  std::string name;
};

class Desktop {
  // What the desktop's programs do not take from the test's environment. The
  // user's data folder is the default one in the desktop's home
  // (~/.local/share), as the run command lays the installation out: not one
  // the test's own environment names. Another account's programs use /tmp:
  // the caller's temporary folder may be private to it.
  std::vector<const char*> NotPassedOn() const {
    if (as_user_.empty()) return {"XDG_DATA_HOME"};
    return {"XDG_DATA_HOME", "TMPDIR"};
  }

 public:
  // Lays out the installation in a temporary folder (the user's home, which
  // holds the default data folder, and settings folder there too, for the
  // layout and every program started here) and starts the X server.
  // `layout_options` are added to the layout script's command line as they
  // stand (shell words).
  Desktop(const std::string& layout_script, const std::string& build_dir, const std::string& layout_options = "")
      : prefix_(dir_ / "install") {
    if (MakeOwnFolders()) LayOut(layout_script, build_dir, layout_options);
  }
  // A desktop of its own on an installation laid out before, which other
  // desktops may share; another account's (root only) has its own runtime
  // folder too.
  explicit Desktop(const InstalledAt& installation)
      : prefix_(installation.prefix), as_user_(installation.as_user) {
    layout_status_ = TakeAccount() && MakeOwnFolders() && fs::exists(program_dir() / "dovrane") ? 0 : -1;
  }
  // The account's desktop, its installation still to be laid out by it.
  explicit Desktop(const OwnAccount& account) : prefix_(dir_ / "install"), as_user_(account.name) {
    if (!TakeAccount() || !MakeOwnFolders()) return;
    fs::create_directories(prefix_);
    // Where the account does not get the folder, its layout fails and says so.
    [[maybe_unused]] const int given = chown(prefix_.c_str(), uid_, gid_);
  }
  ~Desktop() {
    for (auto it = started_.rbegin(); it != started_.rend(); ++it) {
      kill(*it, SIGKILL);
      waitpid(*it, nullptr, 0);
    }
    // What the programs started in turn (the search program, the viewer):
    // the processes that run a program of this installation.
    for (pid_t pid : ProcessesOfInstallation()) kill(pid, SIGKILL);
  }

  std::vector<pid_t> ProcessesOfInstallation() const {
    std::vector<pid_t> found;
    std::error_code error;
    const fs::path folder = fs::weakly_canonical(program_dir());
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
      const std::string name = entry.path().filename().string();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      std::error_code link_error;
      const fs::path exe = fs::read_symlink(entry.path() / "exe", link_error);
      if (!link_error && exe.parent_path() == folder) found.push_back(std::stoi(name));
    }
    return found;
  }

  // The process that runs the installation's program of that name (0: none).
  pid_t ProcessOf(const std::string& program) const {
    for (pid_t pid : ProcessesOfInstallation()) {
      std::error_code error;
      if (fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error).filename() == program) return pid;
    }
    return 0;
  }

  // The layout script run by the desktop's user from a terminal there; its
  // exit status. `layout_options` are added to its command line as they
  // stand (shell words).
  int LayOut(const std::string& layout_script, const std::string& build_dir, const std::string& layout_options) {
    const fs::path log = home() / "layout.log";
    layout_status_ = Shell("bash '" + layout_script + "' '" + prefix().string() + "' --build '" + build_dir + "' " +
                           layout_options + " > '" + log.string() + "' 2>&1");
    layout_log_ = testsupport::ReadFileBytes(log);
    return layout_status_;
  }
  // Runs a shell command as the desktop's user at a terminal there: with that
  // account's rights and groups, its home and folders; its exit status.
  int Shell(const std::string& command) const {
    std::string line = as_user_.empty() ? "env" : "/usr/sbin/runuser -u " + as_user_ + " -- env";
    for (const char* name : NotPassedOn()) line += std::string(" -u ") + name;
    for (const auto& [name, value] : environment_) line += " " + name + "='" + value + "'";
    std::string quoted;
    for (char c : command) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    line += " /bin/sh -c '" + quoted + "'";
    return std::system(line.c_str());
  }

  bool laid_out() const { return layout_status_ == 0 && !x_.Name().empty(); }
  const std::string& layout_log() const { return layout_log_; }
  fs::path prefix() const { return prefix_; }
  fs::path program_dir() const { return prefix() / "DOVRANE"; }
  // The default data folder, as the run command lays it out.
  fs::path data_folder() const { return home() / ".local/share/brevwin"; }
  fs::path home() const { return dir_ / "home"; }
  fs::path work(const std::string& name) const { return dir_ / name; }
  fs::path control_folder() const { return dir_ / "control"; }
  const std::string& display() const { return x_.Name(); }
  // The file of the display's cookie, which a client of the display needs.
  std::string authority_file() const { return x_.AuthorityFile(); }

  // Sets a variable of the environment the desktop's programs start with.
  void SetEnvironment(const std::string& name, const std::string& value) { environment_[name] = value; }

  // Starts the launcher from its program folder, as the start script does,
  // and joins its session once its test control window is there.
  bool StartLauncher(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{"./dovrane"};
    // runuser keeps the environment given here (-m), not the caller's rights.
    if (!as_user_.empty()) argv = {"/usr/sbin/runuser", "-m", "-u", as_user_, "--", "./dovrane"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> env;
    const std::vector<const char*> not_passed_on = NotPassedOn();
    for (char** entry = environ; *entry != nullptr; ++entry) {
      const std::string text = *entry;
      const std::string name = text.substr(0, text.find('='));
      if (name == "QT_QPA_PLATFORM" || name == "DISPLAY" || name == "XAUTHORITY" ||
          name == ipcstore::kSessionEnvironmentVariable || environment_.contains(name) ||
          std::ranges::find(not_passed_on, name) != not_passed_on.end())
        continue;
      env.push_back(text);
    }
    for (const auto& [name, value] : environment_) env.push_back(name + "=" + value);
    env.push_back("DISPLAY=" + display());
    env.push_back("XAUTHORITY=" + x_.AuthorityFile());
    env.push_back("QT_QPA_PLATFORM=xcb");
    env.push_back(std::string(formcontrol::kTestSwitch) + "=" + control_folder().string());
    env.push_back("BREVPDFVIEW_TEST_CONTROL=1");
    std::vector<char*> args, envp;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, program_dir().c_str());
    pid_t pid = 0;
    const std::string program = as_user_.empty() ? (program_dir() / "dovrane").string() : argv[0];
    const int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) return false;
    started_.push_back(pid);
    const fs::path session_file = control_folder() / "DOVRANE.session";
    if (!WaitFor([&] { return fs::exists(session_file); })) return false;
    session_ = testsupport::ReadFileBytes(session_file);
    return true;
  }

  bool ProgramServes(const std::string& program) const {
    return fs::exists(control_folder() / (program + ".session"));
  }

  // One command to a program's test control window; empty when it does not answer.
  std::string Ask(const std::string& program, const std::string& command) const {
    return InSession([&] {
      return winmsg::AskCommandWindow(formcontrol::kTestControlClass, program,
                                      std::string(formcontrol::kTestControlClass) + "." + program, command, 20000);
    });
  }
  // One command to the PDF viewer's test control window.
  std::string AskViewer(const std::string& command) const {
    return InSession([&] { return winmsg::AskCommandWindow(kViewerControl, kViewerControl, kViewerControl, command, 20000); });
  }

  std::vector<FormInfo> Forms(const std::string& program) const {
    std::vector<FormInfo> forms;
    for (const std::string& line : Lines(Ask(program, "FORMS"))) {
      const auto f = Split(line, '|');
      if (f.size() < 6) continue;
      forms.push_back({f[0], f[1], f[2] == "1", f[3] == "1", f[5] == "1", ParseRect(f[4])});
    }
    return forms;
  }
  std::optional<FormInfo> Form(const std::string& program, const std::string& name) const {
    for (const FormInfo& form : Forms(program))
      if (form.name == name) return form;
    return std::nullopt;
  }
  // Waits until the form is loaded and shown.
  std::optional<FormInfo> WaitForForm(const std::string& program, const std::string& name, int seconds = 30) const {
    std::optional<FormInfo> found;
    WaitFor([&] {
      found = Form(program, name);
      return found && found->visible && !found->rect.empty();
    }, seconds);
    return found && found->visible ? found : std::nullopt;
  }
  std::vector<ControlInfo> Controls(const std::string& program, const std::string& form) const {
    std::vector<ControlInfo> controls;
    for (const std::string& line : Lines(Ask(program, "CONTROLS|" + form))) {
      const auto f = Split(line, '|');
      if (f.size() < 6) continue;
      controls.push_back({f[0], f[1], f[2], f[3] == "1", f[4] == "1", ParseRect(f[5])});
    }
    return controls;
  }
  std::optional<ControlInfo> Control(const std::string& program, const std::string& form, const std::string& name,
                                     const std::string& index = "") const {
    for (const ControlInfo& control : Controls(program, form))
      if (control.name == name && control.index == index) return control;
    return std::nullopt;
  }
  std::vector<std::string> Rows(const std::string& program, const std::string& form, const std::string& control,
                                const std::string& index = "") const {
    return Lines(Ask(program, "ROWS|" + form + "|" + control + "|" + index));
  }

  // Keys and clicks as a user gives them.
  int Xdo(const std::string& arguments) const { return x_.Run("xdotool " + arguments + " >/dev/null 2>&1"); }
  void Click(int x, int y, int count = 1) const {
    Xdo("mousemove --sync " + std::to_string(x) + " " + std::to_string(y) + " click --repeat " +
        std::to_string(count) + " --delay 80 1");
  }
  void Click(const Rect& rect, int count = 1) const { Click(rect.centre_x(), rect.centre_y(), count); }
  void Keys(const std::string& keys) const { Xdo("key --delay 60 " + keys); }
  void Type(const std::string& text) const { Xdo("type --delay 30 '" + text + "'"); }
  // Clicks a control; false when it is not there, hidden or disabled.
  bool ClickControl(const std::string& program, const std::string& form, const std::string& name,
                    const std::string& index = "", int count = 1) const {
    std::optional<ControlInfo> control;
    if (!WaitFor([&] {
          control = Control(program, form, name, index);
          return control && control->visible && control->enabled && !control->rect.empty();
        }, 10))
      return false;
    Click(control->rect, count);
    return true;
  }
  // Clicks a row of a list control (twice to open it).
  bool ClickRow(const std::string& program, const std::string& form, const std::string& control, int row,
                int count = 1, const std::string& index = "") const {
    const Rect rect = ParseRect(Ask(program, "ROWRECT|" + form + "|" + control + "|" + index + "|" + std::to_string(row)));
    if (rect.empty()) return false;
    Click(rect.left + std::min(20, rect.width / 2), rect.centre_y(), count);
    return true;
  }
  // Picks a menu item by clicking the bar, then the item. A window manager
  // that frames the window just then moves the bar under the click: the bar
  // is asked for again and clicked where it lies now.
  bool PickMenu(const std::string& program, const std::string& form, const std::string& menu,
                const std::string& item) const {
    for (int attempt = 0; attempt < 3; ++attempt) {
      const Rect bar = ParseRect(Ask(program, "MENU|" + form + "|" + menu));
      if (bar.empty()) return false;
      Click(bar);
      Rect entry;
      if (WaitFor([&] { return !(entry = ParseRect(Ask(program, "MENU|" + form + "|" + item))).empty(); }, 5)) {
        Click(entry);
        return true;
      }
    }
    return false;
  }

 private:
  // Another account's ids and its own runtime folder; false when it is not there.
  bool TakeAccount() {
    if (as_user_.empty()) return true;
    const passwd* account = getpwnam(as_user_.c_str());
    if (account == nullptr) return false;
    uid_ = account->pw_uid;
    gid_ = account->pw_gid;
    environment_["XDG_RUNTIME_DIR"] = (dir_ / "run").string();
    // The account's programs show the display's cookie; the test, as root, reads it still.
    return x_.GiveTo(uid_, gid_);
  }
  // The user's own folders, theirs alone; the temporary folder is only
  // passed through by another account.
  bool MakeOwnFolders() {
    environment_["XDG_CONFIG_HOME"] = (dir_ / "config").string();
    environment_["HOME"] = home().string();
    // The desktop's file associations are the installation's alone (in the
    // user's data folder): no program this machine has installed opens a
    // file, while the types and icons of the machine's shared data stay.
    const fs::path shared_data = dir_ / "desktop-share";
    environment_["XDG_DATA_DIRS"] = shared_data.string();
    // Nor a web browser: the opener's last resort fails at once, rather than
    // after looking for a dozen browsers in turn.
    environment_["BROWSER"] = "false";
    std::vector<fs::path> own{dir_ / "config", home(), control_folder(), shared_data};
    if (environment_.contains("XDG_RUNTIME_DIR")) own.push_back(environment_["XDG_RUNTIME_DIR"]);
    for (const fs::path& folder : own) {
      fs::create_directories(folder);
      fs::permissions(folder, fs::perms::owner_all);
      if (!as_user_.empty() && chown(folder.c_str(), uid_, gid_) != 0) return false;
    }
    for (const char* kept : {"mime", "icons"}) {
      std::error_code ignored;
      fs::create_directory_symlink(fs::path("/usr/share") / kept, shared_data / kept, ignored);
    }
    // Another account reads this folder as any parent of an installation
    // (the programs find Windows names in it without regard to case).
    if (!as_user_.empty())
      fs::permissions(dir_.path(), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    return true;
  }

  // Asks in the launcher's session (a test may drive several desktops, each
  // with a session of its own); another account's windows are asked from a
  // child process with that account's rights, as only its own user may
  // reach a session.
  std::string InSession(const std::function<std::string()>& ask) const {
    if (session_.empty()) return {};
    if (as_user_.empty()) {
      // For this question alone: the session ends with the desktop, and the
      // processes a later case starts would otherwise join it.
      const testsupport::ScopedEnv session(ipcstore::kSessionEnvironmentVariable, session_);
      return ask();
    }
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
      close(pipe_ends[0]);
      setenv(ipcstore::kSessionEnvironmentVariable, session_.c_str(), 1);
      setenv("XDG_RUNTIME_DIR", environment_.at("XDG_RUNTIME_DIR").c_str(), 1);
      if (setgid(gid_) != 0 || setuid(uid_) != 0) _exit(1);
      const std::string answer = ask();
      for (std::size_t at = 0; at < answer.size();) {
        const ssize_t written = write(pipe_ends[1], answer.data() + at, answer.size() - at);
        if (written <= 0) _exit(1);
        at += static_cast<std::size_t>(written);
      }
      _exit(0);
    }
    close(pipe_ends[1]);
    std::string answer;
    char buffer[4096];
    for (ssize_t got; child > 0 && (got = read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
      answer.append(buffer, static_cast<std::size_t>(got));
    close(pipe_ends[0]);
    if (child > 0) waitpid(child, nullptr, 0);
    return answer;
  }

  // Under /tmp: another account reaches it (its home, its runtime folder,
  // an installation other desktops share) whatever the caller's TMPDIR is.
  testsupport::TempDir dir_{"/tmp"};
  testsupport::PrivateXServer x_{"1280x1024x24"};
  fs::path prefix_;
  std::string as_user_;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
  std::map<std::string, std::string> environment_;
  std::string session_;
  int layout_status_ = -1;
  std::string layout_log_;
  std::vector<pid_t> started_;
};

}  // namespace brev::road
