#include "mail/desktop_mail.h"

#include <fcntl.h>
#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "paths/private_folder.h"

extern char** environ;

namespace brev::mail {

namespace fs = std::filesystem;

namespace {

constexpr int kXdgToolMissing = 3;  // xdg-email: no mail client could be found
constexpr int kNotRun = -1;  // the program could not be started or did not end normally

int RunProgram(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  // The desktop's tools report every step of their search for a client on
  // the terminal; the exit status says what the caller needs to know.
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&quiet, STDOUT_FILENO, STDERR_FILENO);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, args[0], &quiet, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&quiet);
  if (spawned != 0) return kNotRun;
  int status = 0;
  if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status)) return kNotRun;
  return WEXITSTATUS(status);
}

ProgramRunner& Runner() {
  static ProgramRunner runner = RunProgram;
  return runner;
}

// A plain address, local@domain of letters, digits and ". _ + -", and
// nothing the mail tool or the client could take for more: xdg-email hands
// each recipient on inside a mailto: link, where a "mailto:" of its own, a
// "?" (the link's fields, ?attach= among them), a "%" escape, "&", "," or a
// blank would add to the message, and a leading "-" would pass for an option.
bool IsPlainAddress(std::string_view address) {
  const std::size_t at = address.find('@');
  if (at == std::string_view::npos || at == 0 || at + 1 == address.size() ||
      address.find('@', at + 1) != std::string_view::npos)
    return false;
  const std::string_view local = address.substr(0, at), domain = address.substr(at + 1);
  const auto all_of = [](std::string_view text, std::string_view allowed) {
    for (const char c : text) {
      const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
      if (!alnum && allowed.find(c) == std::string_view::npos) return false;
    }
    return true;
  };
  const auto dots_inside = [](std::string_view text) {
    return text.front() != '.' && text.back() != '.' && text.find("..") == std::string_view::npos;
  };
  return all_of(local, "._+-") && local.front() != '-' && dots_inside(local) && all_of(domain, ".-") &&
         domain.front() != '-' && dots_inside(domain);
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

// The copy's name: the attachment's name, with its file's own extension
// when the name does not end in it already (a stored "Tide tables" that is
// "tides.pdf" goes as "Tide tables.pdf").
std::string CopyName(const MailAttachment& attachment) {
  std::string name = SafeBaseName(attachment.name);
  const std::string extension = fs::path(attachment.path).extension().string();
  if (extension.size() > 1 && (name.size() <= extension.size() ||
                               strcasecmp(name.c_str() + name.size() - extension.size(), extension.c_str()) != 0))
    name += extension;
  return name;
}

// Why this desktop has no mail client to hand over to, after the text the
// programs have always shown for it.
std::string NoMailClient(const std::string& reason) {
  return std::string(kNoMailClient) + "\n\nThis desktop hands mail to its mail client with xdg-email: " + reason;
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
  if (!HasDisplay())
    return NoMailClient("there is no display to open it on (neither DISPLAY nor WAYLAND_DISPLAY is set).");
  // The user may name the recipients in the client's window.
  if (std::string problem = CheckHeaderLines(message); !problem.empty()) return problem;
  for (const auto* list : {&message.to, &message.bcc})
    for (const std::string& address : *list)
      if (!IsPlainAddress(address)) return "The address \"" + address + "\" is not valid.";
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
      const fs::path copy = FreeName(pattern, CopyName(attachment));
      std::error_code error;
      fs::copy_file(attachment.path, copy, error);
      if (error) return "Cannot read the attachment " + attachment.path + ".";
      argv.insert(argv.end(), {"--attach", copy.string()});
    }
  }
  argv.insert(argv.end(), message.to.begin(), message.to.end());
  const int status = Runner()(argv);
  if (status == 0) return "";
  if (status < 0) return NoMailClient("xdg-email could not be run (it comes with the xdg-utils package).");
  if (status == kXdgToolMissing) return NoMailClient("xdg-email found no mail client set up on this desktop.");
  return "The mail client could not open the message (status " + std::to_string(status) + ").";
}

bool IsNoMailClient(const std::string& problem) { return problem.starts_with(kNoMailClient); }

}  // namespace brev::mail
