#include "mail/desktop_mail.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "paths/private_folder.h"

extern char** environ;

namespace brev::mail {

namespace fs = std::filesystem;

namespace {

constexpr int kXdgToolMissing = 3;  // xdg-email: no mail client could be found

int RunProgram(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

ProgramRunner& Runner() {
  static ProgramRunner runner = RunProgram;
  return runner;
}

bool HasDisplay() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

// A name the copy can carry: the base name, never empty, "." or "..".
std::string SafeBaseName(const std::string& name) {
  const size_t slash = name.find_last_of("\\/");
  std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  if (base.empty() || base == "." || base == "..") base = "attachment";
  return base;
}

// "name.ext", then "name (2).ext" ... when the folder has it already.
fs::path FreeName(const fs::path& folder, const std::string& name) {
  fs::path candidate = folder / name;
  const std::string stem = fs::path(name).stem().string(), extension = fs::path(name).extension().string();
  for (int n = 2; fs::exists(candidate); ++n) candidate = folder / (stem + " (" + std::to_string(n) + ")" + extension);
  return candidate;
}

void RemoveOldCopies(const fs::path& folder) {
  std::error_code error;
  const auto day_ago = fs::file_time_type::clock::now() - std::chrono::hours(24);
  for (const auto& entry : fs::directory_iterator(folder, error))
    if (entry.is_directory(error) && !entry.is_symlink(error) && entry.last_write_time(error) < day_ago)
      fs::remove_all(entry.path(), error);
}

}  // namespace

void SetMailClientRunner(ProgramRunner runner) { Runner() = runner ? std::move(runner) : RunProgram; }

std::string MailCopiesFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::string base = runtime && *runtime ? runtime : "/tmp";
  const std::string folder = base + "/brevmail-" + std::to_string(getuid());
  // Someone else's folder or a link in its place is never used.
  return paths::EnsurePrivateFolder(folder) ? folder : "";
}

std::string ComposeInMailClient(const MailMessage& message) {
  if (!HasDisplay()) return kNoMailClient;
  // The user may name the recipients in the client's window.
  if (std::string problem = CheckHeaderLines(message); !problem.empty()) return problem;
  // An address must not pass for an option of the mail tool.
  for (const auto* list : {&message.to, &message.bcc})
    for (const std::string& address : *list)
      if (address.starts_with("-")) return "The address \"" + address + "\" is not valid.";
  std::vector<std::string> argv{"xdg-email", "--utf8"};
  // xdg-email refuses an empty --subject or --body.
  if (!message.subject.empty()) argv.insert(argv.end(), {"--subject", message.subject});
  if (!message.body.empty()) argv.insert(argv.end(), {"--body", message.body});
  for (const std::string& address : message.bcc) argv.insert(argv.end(), {"--bcc", address});
  if (!message.attachments.empty()) {
    const std::string copies = MailCopiesFolder();
    if (copies.empty()) return "No private folder for the attachments could be made.";
    RemoveOldCopies(copies);
    const std::string pattern = paths::MakeFreshPrivateFolder(copies, "mail.");
    if (pattern.empty()) return "No private folder for the attachments could be made.";
    for (const MailAttachment& attachment : message.attachments) {
      const fs::path copy = FreeName(pattern, SafeBaseName(attachment.name));
      std::error_code error;
      fs::copy_file(attachment.path, copy, error);
      if (error) return "Cannot read the attachment " + attachment.path + ".";
      argv.insert(argv.end(), {"--attach", copy.string()});
    }
  }
  argv.insert(argv.end(), message.to.begin(), message.to.end());
  const int status = Runner()(argv);
  if (status == 0) return "";
  if (status < 0 || status == kXdgToolMissing) return kNoMailClient;
  return "The mail client could not open the message (status " + std::to_string(status) + ").";
}

}  // namespace brev::mail
