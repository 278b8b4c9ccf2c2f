// How a server session must treat a statement it was handed: one that ends a
// transaction, one known to only read, which may be sent again when its
// session was cut under it, or any other, which never runs twice.
#pragma once

#include <string_view>

namespace brev::ado {

enum class StatementRole { Commit, RollBack, Read, Change };

// A SELECT is a read only when nothing in it can have an effect: it calls
// no function but the plain ones the system's statements use (a sequence's
// nextval, a lock or any function of a database's own may change something),
// makes no table (INTO), takes no row locks (FOR UPDATE, FOR SHARE) and is
// the text's one statement. Everything else is a change.
StatementRole RoleOf(std::string_view sql);

}  // namespace brev::ado
