// The audit file. Writers in several processes take turns through the
// file's sharing mode: an open that meets another writer is retried up to six
// times after a random wait. A file that cannot be opened for any other
// reason is reported once and then left alone until the audit settings change.
#include "engine/frame/audit.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

#include "engine/frame/clock.h"
#include "engine/frame/dos_time.h"
#include "engine/frame/errors.h"
#include "engine/frame/host_messages.h"
#include "engine/frame/host_path.h"
#include "engine/frame/settings.h"
#include "engine/frame/settings_state.h"
#include "engine/frame/share_mode.h"
#include "engine/frame/short_strings.h"

namespace brev::engine {

namespace {

constexpr int kAttempts = 6;
constexpr std::size_t kActionWidth = 80;
constexpr std::size_t kLineWidth = 160;

std::string Two_Digits(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

uint16_t Random_Wait() {
  static std::minstd_rand generator(static_cast<unsigned>(getpid()) ^ static_cast<unsigned>(Tick_Milliseconds()));
  return static_cast<uint16_t>(generator() % 250);
}

// Holders of an Audit_Details_Withheld now.
int withheld_holders = 0;

// The user id an audit line names: "{UID}" in it (the setting's default,
// and AUDITUID's usual value) is the account's name.
std::string Audit_User(std::string user_id) {
  static constexpr std::string_view kAccount = "{UID}";
  for (std::size_t at = user_id.find(kAccount); at != std::string::npos; at = user_id.find(kAccount, at)) {
    const std::string name = Get_User_Name();
    user_id.replace(at, kAccount.size(), name);
    at += name.size();
  }
  return user_id;
}

}  // namespace

std::string Audit_Field(std::string_view text) {
  std::string out;
  for (char c : text) {
    const auto byte = static_cast<uint8_t>(c);
    if (c == '"') {
      out += "\"\"";
    } else if (byte < 32 || byte == 127) {
      out += '^';
      out += static_cast<char>(byte == 127 ? '?' : byte + 64);
    } else {
      out += c;
    }
  }
  return out;
}

void Write_Audit(std::string_view action) {
  if (!Settings().audit.on) return;
  Append_Audit_Line(action.substr(0, kActionWidth));
}

void Audit_Error(std::string_view message, std::string_view without_detail) {
  const AuditSettings& audit = Settings().audit;
  if (!audit.errors || !audit.on) return;
  const std::string shown = Audit_Details_Withheld::Active() && message != without_detail
                                ? std::string(without_detail) + " (detail withheld)"
                                : std::string(message);
  Write_Audit("ERROR\",\"" + Audit_Field(shown) + "\"");
}

Audit_Details_Withheld::Audit_Details_Withheld() { ++withheld_holders; }
Audit_Details_Withheld::~Audit_Details_Withheld() { --withheld_holders; }
bool Audit_Details_Withheld::Active() { return withheld_holders > 0; }

void Append_Audit_Line(std::string_view action) {
  HostMessageState& messages = State().Part<HostMessageState>();
  if (messages.audit_busy || Settings().audit.unavailable) return;
  messages.audit_busy = true;
  const uint8_t remembered_abort = State().abort_flag;
  const std::string file_name = Settings().audit.file;
  // A name a settings file others may write gave is made and written in
  // that file's folder, held since it was read (control_files.h).
  const Name_In_Folder place = Settings().audit.place;

  SharedFile file;
  int result = kIoFileNotFound;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    result = place.folder ? file.Open_At(place.folder->fd(), place.Host_Name(), Host_Path(place.engine_path),
                                         FileAccessMode::kUpdate, OpenDisposition::kOpenOrCreate)
                    : file.Open(Host_Path(file_name), FileAccessMode::kUpdate, OpenDisposition::kOpenOrCreate);
    // Only another writer is worth waiting for: a missing folder or a refused
    // access stays so, and every audited error would wait through the retries.
    if (result == kIoOk || (result != kIoSharingViolation && result != kIoLockViolation)) break;
    if (attempt + 1 < kAttempts) Delay(Random_Wait());
  }

  if (result != kIoOk) {
    if (result != kIoSharingViolation && result != kIoLockViolation) Settings().audit.unavailable = true;
    Post_Error(kErrorInterrupted, "Could not write to Audit file \"" + file_name + "\", Code=" + std::to_string(result));
  } else {
    DateTimeRecord now;
    Unpack_Time(Dos_Now(), now);
    std::string line = "\"" + std::to_string(now.year) + "/" + Two_Digits(now.month) + "/" + Two_Digits(now.day) +
                       "\",\"" + Two_Digits(now.hour) + ":" + Two_Digits(now.minute) + ":" + Two_Digits(now.second) +
                       "\",\"" + Audit_Field(Audit_User(Settings().audit.user_id)) + "\",\"" + std::string(action) +
                       "\r\n";
    if (line.size() > kLineWidth) line.resize(kLineWidth);
    line += "\r\n";
    const bool written = ::lseek(file.fd(), 0, SEEK_END) >= 0 &&
                         ::write(file.fd(), line.data(), line.size()) == static_cast<ssize_t>(line.size());
    const int write_result = written ? kIoOk : Io_Result_Of_Errno(errno);
    file.Close();
    if (!written) {
      Post_Error(kErrorInterrupted,
                 "Could not write to Audit file \"" + file_name + "\", Code=" + std::to_string(write_result));
    }
  }

  State().abort_flag = remembered_abort;
  State().Part<HostMessageState>().audit_busy = false;
}

}  // namespace brev::engine
