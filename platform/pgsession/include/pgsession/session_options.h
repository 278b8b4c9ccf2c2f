// The settings a PostgreSQL session of this system starts with, whatever the
// server or its database sets by default. Statements quote texts by doubling
// the quote only, so a backslash must stay an ordinary character in a string
// literal; record bytes and texts are Windows-1252.
#pragma once

namespace brev::pgsession {

// The connection's client encoding ("client_encoding" keyword).
inline constexpr const char* kClientEncoding = "WIN1252";

// Server settings fixed for the whole session ("options" keyword), so that a
// database whose default differs cannot change what a literal means.
inline constexpr const char* kSessionOptions = "-c standard_conforming_strings=on";

}  // namespace brev::pgsession
