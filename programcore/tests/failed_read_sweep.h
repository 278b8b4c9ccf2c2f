// Every event handler of a window fired with its records out of reach, for
// the tests that hold both programs' windows to one rule: whatever a
// handler read, the program goes on; a handler whose reads failed tells the
// failure once (the server named while it is gone; beside it only messages
// of its own, such as "No record selected"), leaves no run-time error and
// leaves its window enabled; and with the records back no message names the
// server. Settings read with their defaults (OnlySettings) are no records a
// window shows, and neither is a window that a handler closed.
#pragma once

#include <QPointer>

#include <algorithm>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/record_layer.h"
#include "core/unreachable_records.h"
#include "forms/testing/handler_sweep.h"
#include "forms/testing/harness.h"
#include "unreachable_reads.h"

namespace brev::core::testkit {

// How the records stand while the handlers run: the server gone (every read
// answers 94), a lock held past the lock wait (88), or the records back.
enum class Records { Away, Locked, Back };
inline constexpr int16_t kHeldPastTheLockWait = 88;
// The files of settings that a window reads with its designed defaults when
// they cannot be read: the user's own window places and column widths
// (UCFG), and the installation's captions (CONF), read again as each window
// opens. A failure of those alone shows no record as read.
inline bool OnlySettings(const std::string& failed_files) {
  std::istringstream files(failed_files);
  for (std::string file; files >> file;)
    if (file != "UCFG" && file != "CONF") return false;
  return true;
}

inline const char* NameOf(Records records) {
  switch (records) {
    case Records::Away: return "the server gone";
    case Records::Locked: return "a lock held past the lock wait";
    default: return "the records back";
  }
}

// The record library's reason, as the messages name the records out of
// reach (without the status after it).
inline std::string ServerNamed() {
  const std::string message = UnreachableRecordsMessage();
  return message.substr(0, message.find(" Erc = "));
}

// Fires each handler of the window `open` gives (loading it afresh when a
// handler closed it; nullptr when it declines to open) in turn, but those
// `passed_over` names, with the records as given; what breaks the rule, one
// line each, "handler: what [messages]".
inline std::vector<std::string> FailedReadFindings(forms::testing::Harness& h,
                                                   const std::function<forms::Form*()>& open, Records records,
                                                   const std::function<bool(const std::string&)>& passed_over = {}) {
  std::vector<std::string> findings;
  for (size_t i = 0;; ++i) {
    forms::Form* form = open();
    if (form == nullptr) break;
    std::vector<forms::testing::FiredHandler> handlers = forms::testing::HandlersOf(*form);
    if (i >= handlers.size()) break;
    const std::string handler = handlers[i].name;
    if (passed_over && passed_over(handler)) continue;
    const QPointer<forms::Form> watched = form;
    const size_t before = h.Ui().Prompts().size();
    ForgetUnreachableRecords();
    int failed_reads = 0;
    std::string failed_files;
    {
      std::optional<UnreachableReads> failing;
      if (records == Records::Away) failing.emplace(UnreachableReads::kEveryFile, kUnreachable);
      if (records == Records::Locked) failing.emplace(UnreachableReads::kEveryFile, kHeldPastTheLockWait);
      handlers[i].fire();
      h.Process();
      failed_reads = failing ? UnreachableReads::Failures() : 0;
      failed_files = failing ? UnreachableReads::FailedFiles() : "";
      if (OnlySettings(failed_files)) failed_reads = 0;
    }
    const std::vector<std::string> all = h.Ui().Prompts();
    const std::vector<std::string> shown(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    const auto note = [&](const std::string& what) {
      findings.push_back(handler + ": " + what + " " + ::testing::PrintToString(shown));
    };
    if (records == Records::Back) {
      for (const std::string& prompt : shown)
        if (prompt.find(ServerNamed()) != std::string::npos) note("names the server with the records back");
      continue;
    }
    if (failed_reads == 0) continue;
    for (const std::string& prompt : shown)
      if (prompt.find("Run-time error") != std::string::npos || prompt.find("Run Time Error") != std::string::npos)
        note("a run-time error");
    // A window that went (Cancel, Close) shows nothing that could be taken
    // for what was read.
    if (shown.empty() && watched && watched->IsLoaded()) note("told nothing of its failed reads of " + failed_files);
    if (shown.empty()) continue;
    const std::string failure = records == Records::Away ? ServerNamed() : "#" + std::to_string(kHeldPastTheLockWait);
    const auto telling = std::count_if(shown.begin(), shown.end(),
                                       [&](const std::string& prompt) { return prompt.find(failure) != std::string::npos; });
    if (records == Records::Away && telling == 0) note("no message names the server");
    if (telling > 1) note("told its failed reads of " + failed_files + " " + std::to_string(telling) + " times");
    if (watched && watched->IsLoaded() && !watched->Enabled()) note("left its window disabled");
  }
  return findings;
}

// The findings of the three ways the records stand, one block each.
inline std::string EveryHandlerFindings(forms::testing::Harness& h, const std::function<forms::Form*()>& open,
                                        const std::function<bool(const std::string&)>& passed_over = {}) {
  std::string listed;
  for (const Records records : {Records::Away, Records::Locked, Records::Back})
    for (const std::string& finding : FailedReadFindings(h, open, records, passed_over))
      listed += std::string("  with ") + NameOf(records) + ": " + finding + "\n";
  return listed;
}

}  // namespace brev::core::testkit
