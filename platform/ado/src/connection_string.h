// The connection strings the system builds, reduced to what a back end needs.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace brev::ado {

struct ConnectionTarget {
  std::string data_source;
  std::string user;
  std::string password;
  char dialect = 'O';  // 'S' for the ODBC provider, 'O' otherwise
};

// Accepts
//   "Provider=MSDASQL.1;...;User ID=u;Password=p;Data Source=d"   dialect S
//   "Provider=MSDAORA.1;Password=p;User ID=u;Data Source=d"       dialect O
//   "DSN=d;UID=u;PWD=p"                                           dialect O
//   "d" (a bare data source name; user and password passed apart)  dialect O
// Keywords are matched without case; a value may stand in braces (a closing
// brace doubled inside) or in quotes. nullopt for a string of another shape
// or with no data source.
std::optional<ConnectionTarget> ParseConnectionString(std::string_view text, std::string_view user,
                                                      std::string_view password);

}  // namespace brev::ado
