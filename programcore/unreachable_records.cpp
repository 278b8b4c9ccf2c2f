#include "core/unreachable_records.h"

#include <cctype>

#include "core/record_layer.h"

namespace brev::core {

namespace {

std::string UnreachableReason() {
  const std::string reason = db_io_open_failure();
  return AsSentence(reason.empty() ? "the records database cannot be reached" : reason);
}

}  // namespace

std::string AsSentence(std::string text) {
  if (text.empty()) return text;
  text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  if (text.find_last_of(".?!") != text.size() - 1) text += '.';
  return text;
}

std::string UnreachableRecordsMessage() { return UnreachableReason() + " Erc = " + std::to_string(kUnreachable); }

std::string WithUnreachableReason(const std::string& message, int16_t status) {
  return status == kUnreachable ? message + "\n" + UnreachableReason() : message;
}

}  // namespace brev::core
