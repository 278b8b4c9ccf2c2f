// Records that cannot be reached: a record operation that failed with
// kUnreachable is told to the user in one message, which names the database
// folder or the records server with the system's or the server's own answer,
// as the record library gave it. Nothing of it reads as a missing record, a
// wrong password or a lock another user holds.
#pragma once

#include <cstdint>
#include <string>

namespace brev::core {

// `text` as a sentence: a capital first, a full stop last unless it ends
// one already (the server's own words may end with a question).
std::string AsSentence(std::string text);

// The message of a record operation that failed with kUnreachable: the
// record library's reason as a sentence, then " Erc = " and the status.
std::string UnreachableRecordsMessage();

// A caller's own message for a failed `status`: when the records cannot be
// reached, the record library's reason follows on a line of its own.
std::string WithUnreachableReason(const std::string& message, int16_t status);

}  // namespace brev::core
