// The users' passwords as the sign-on sees them: salted hashes in the
// password store beside the standard database's user file, never the clear
// text. A password still held in clear in the user record's old 10-character
// field (an older installation) is accepted once, then hashed and the field
// overwritten with bytes no typed password can match.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "recordio/password_table.h"

namespace brev::launcher {

// The POSIX folder of the standard database, where the store lies. The
// default maps the standard directory through the path boundary.
void SetPasswordFolderSource(std::function<std::string()> source);

// What the old password field holds once its password has moved to the store.
inline constexpr char kPasswordFieldFiller[] = "\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01";

// Checks `typed` against the password of the user whose UID record is in the
// record buffer (the standard database selected). Passwords compare trimmed
// and upper-cased. A store that is there but cannot be reached or read
// throws recordio::PasswordStoreUnreachable, naming it with its own answer:
// that is neither a match nor a wrong password.
bool VerifyUserPassword(const std::string& typed);
// Length of that user's password (0 when the user has none); throws as above.
int UserPasswordLength();
// What the user is told of a store that cannot be reached: its reason in
// plain words (the server's or the system's own where they are plain, never
// the statement a server quotes) as a sentence and the records' unreachable
// status, as a record that cannot be read is told. The store's whole answer
// goes to the trace.
std::string UnreachableStoreMessage(const recordio::PasswordStoreUnreachable& unreachable);
// Stores a new password for the user of the UID record in the buffer; the
// caller rewrites the record (its old field is overwritten here). A store
// that cannot be reached or refuses the write (a full server, a lock held
// past the lock wait) throws recordio::PasswordStoreUnreachable with its
// reason; false when there is no store and none can be made.
bool StoreUserPassword(const std::string& password);

}  // namespace brev::launcher
