/*
 * Splits a command line at blanks and records its switches in the shared CommandLineSwitches;
 * ParseCommandLine loops over a working copy from which NextCommandWord removes one word per call.
 */
#include "launcher/command_line.h"

#include "codepage/codepage.h"
#include "core/texts.h"

namespace brev::launcher {

// The result says whether a blank was found, not whether the word has text: the last word comes
// back with false. Two blanks in a row give an empty word between them.
bool NextCommandWord(std::string& rest, std::string& word) {
  const auto blank = rest.find(' ');
  if (blank == std::string::npos) {
    word = rest;
    return false;
  }
  word = core::TrimRight(std::string_view(rest).substr(0, blank + 1));
  rest.erase(0, blank + 1);
  return true;
}

void ParseCommandLine(const std::string& command_line) {
  auto& s = CommandLineSwitches;
  s.trace = false;
  s.no_network_sign_on = false;
  s.user_given = s.database_given = s.kind_given = s.number_given = false;

  std::string rest = command_line;
  std::string word;
  bool more = true;
  while (more) {
    more = NextCommandWord(rest, word);
    const std::string upper = codepage::ToUpper1252(word);
    // Slash switches match by their first letters, ignoring case, so "/trace" counts as "/T"; the
    // dash switches below must match whole and take the next word as their value.
    if (upper.starts_with("/T")) {
      s.trace = true;
    } else if (upper.starts_with("/X")) {
      s.remote_trace = true;
      const std::string digits = upper.substr(2);
      // "/X" alone turns on all five channels; "/X13" turns on channels 1 and 3 and turns the
      // others off.
      for (int channel = 0; channel < 5; ++channel)
        s.remote_channels[channel] = digits.empty() || digits.find(static_cast<char>('0' + channel)) != std::string::npos;
    } else if (upper.starts_with("/D")) {
      s.no_network_sign_on = true;
    } else if (upper.starts_with("/B")) {
      s.trace_menu = true;
    } else if (upper == "-U" || upper == "-B" || upper == "-T" || upper == "-R") {
      if (!more) break;  // nothing follows: the switch has no value
      std::string value;
      more = NextCommandWord(rest, value);
      auto set = [&](bool& given, std::string& target) {
        given = true;
        target = value;
      };
      if (upper == "-U") set(s.user_given, s.user);
      else if (upper == "-B") set(s.database_given, s.database);
      else if (upper == "-T") set(s.kind_given, s.kind);
      else set(s.number_given, s.number);
    }
  }
}

}  // namespace brev::launcher
