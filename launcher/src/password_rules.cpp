/*
 * Rules for a sign-on password's age and minimum length, plus the date source and operating system
 * user name that go with them. The limits come from the configuration record, which is read afresh
 * on each call. The change date comes as text from the user record already in the buffer, so that
 * record must be read before the life check. Dates are turned into day counts for the arithmetic
 * and back into calendar dates for the messages.
 */
#include "launcher/password_rules.h"

#include <pwd.h>
#include <unistd.h>

#include <chrono>

#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/raw_date.h"
#include "core/record_layer.h"
#include "core/scope_exit.h"
#include "core/show_message.h"
#include "core/texts.h"
#include "forms/ui_services.h"
#include "launcher/launcher_files.h"

namespace brev::launcher {

namespace {

using std::chrono::days;
using std::chrono::sys_days;

// The source is a function-local static handed out by reference, so assigning through it replaces
// the clock for every later call of Today.
std::function<core::Date()>& TodaySource() {
  static std::function<core::Date()> source = [] {
    const auto today = std::chrono::floor<days>(std::chrono::system_clock::now());
    const std::chrono::year_month_day ymd{today};
    return core::Date{int(ymd.year()), int(unsigned(ymd.month())), int(unsigned(ymd.day()))};
  };
  return source;
}

sys_days ToDays(const core::Date& date) {
  return sys_days{std::chrono::year{date.year} / std::chrono::month{unsigned(date.month)} /
                  std::chrono::day{unsigned(date.day)}};
}

core::Date FromDays(sys_days day) {
  const std::chrono::year_month_day ymd{day};
  return core::Date{int(ymd.year()), int(unsigned(ymd.month())), int(unsigned(ymd.day()))};
}

// The change date as the password change writes it: "dd/mm/yyyy".
std::optional<core::Date> ReadChangeDate(const std::string& text) {
  int day = 0, month = 0, year = 0;
  char s1 = 0, s2 = 0;
  // The separators are read as characters and checked afterwards, because the format alone would
  // accept any sign between the numbers. "05/03/2024" gives 5, 3 and 2024, while "05-03-2024"
  // converts all five items but is turned down.
  if (std::sscanf(text.c_str(), "%2d%c%2d%c%4d", &day, &s1, &month, &s2, &year) != 5 || s1 != '/' || s2 != '/')
    return std::nullopt;
  const std::chrono::year_month_day ymd{std::chrono::year{year}, std::chrono::month{unsigned(month)},
                                        std::chrono::day{unsigned(day)}};
  // ok() rejects days that do not exist, such as 31/02/2024; the year bound rejects a short year,
  // such as 24 from "05/03/24".
  if (!ymd.ok() || year < 1000) return std::nullopt;
  return core::Date{year, month, day};
}

std::string Shown(const core::Date& date) { return core::FormatShortDate(date); }

}  // namespace

void SetTodaySource(std::function<core::Date()> source) { TodaySource() = std::move(source); }
core::Date Today() { return TodaySource()(); }

int16_t GetMinPasswordLength() {
  ReadConfigurationRecord(0);
  if (core::db_io_erc != 0) return -1;
  int32_t minimum = 0;
  core::GetField(core::CONF_x1201, minimum);
  // A stored minimum outside 0 to 10 counts as no minimum, so 12 gives 0. The value -1 is kept for
  // a configuration record that could not be read.
  return minimum >= 0 && minimum <= 10 ? static_cast<int16_t>(minimum) : 0;
}

bool CheckPasswordLife() {
  core::TraceMsg("Begin CheckPasswordLife-------------");
  const core::ScopeExit end_line([] { core::TraceMsg("End CheckPasswordLife-------------"); });
  ReadConfigurationRecord(0);
  if (core::db_io_erc != 0) {
    core::ShowMessage("Error: Password Life could not be read.", forms::vbCritical, "");
    return false;
  }
  int32_t life = 0;
  core::GetField(core::CONF_x1115, life);
  core::TraceMsg("fld_c_password_life: " + std::to_string(life));
  // Zero switches password ageing off, so it has to be let through before the range check below,
  // which would refuse it.
  if (life == 0) return true;
  if (life < 15 || life > 999) {
    core::ShowMessage("Error: An Invalid number of days was set for the Password Life.", forms::vbCritical, "");
    return false;
  }
  const std::string user = core::FieldText(core::UID_user_id);
  const std::string title = "User ID: '" + user + "'";
  const std::string changed_text = FieldText(kUid, 165, 10);
  core::TraceMsg("Password last changed: '" + changed_text + "'");
  const auto changed = ReadChangeDate(changed_text);
  // Without a readable change date there is no day to count from, so the check passes.
  if (!changed) return true;
  const sys_days expiry = ToDays(*changed) + days{life};
  core::TraceMsg("Expiry Date: " + Shown(FromDays(expiry)));
  const sys_days today = ToDays(Today());
  // The expiry day itself is still good. Changed on 01/03/2024 with a life of 30, the password
  // expires on 31/03/2024 and is refused from 01/04/2024.
  if (expiry < today) {
    core::ShowMessage("Your Password expired on:  " + Shown(FromDays(expiry)) + "\r\n" +
                          "Please see your Brevant System Administrator to obtain a new password.",
                      forms::vbCritical, title);
    return false;
  }
  // Reminders start 15 days before expiry: in the same example from 16/03/2024. With the shortest
  // life, 15, they start on the day of the change.
  if (today >= ToDays(*changed) + days{life - 15}) {
    core::ShowMessage("Your password MUST be changed prior to " + Shown(FromDays(expiry + days{1})) + "." + "\r\n" +
                          "You will be reminded each time you sign on until you change your Password." + "\r\n" +
                          "If you do not change your Password, you will lose Brevant system access after " +
                          Shown(FromDays(expiry)) + ".",
                      forms::vbInformation, title);
  }
  return true;
}

std::string OperatingSystemUser() {
  // getpwuid gives null when the user id has no entry, which becomes an empty name here.
  const struct passwd* entry = getpwuid(getuid());
  return entry && entry->pw_name ? std::string(entry->pw_name) : std::string();
}

}  // namespace brev::launcher
