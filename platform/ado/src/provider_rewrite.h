// The provider: statements keep the exact text of their dialect; this turns
// the vendor constructs they use into SQL both back ends run.
//
// Storage on both back ends: text columns hold the text with its trailing
// blanks removed, number columns numbers, date columns dates (ISO text on
// SQLite). Every provider connection has the functions
//   rawtohex(x)      upper-case hexadecimal digits of x's Windows-1252 bytes
//   hextochar(h)     the text the hexadecimal digits give
//   hextoraw(h)      the same, trailing blanks removed (raw values are
//                    compared as fixed-width fields: padding does not count)
//   numfield(n, w)   a whole number as the record keeps it: zero-padded digits
//
// Both dialects:
//   0x4142%                    -> 'AB%'          (bytes; "%" kept)
//   TOP n                      -> LIMIT n        (at the end of the statement)
//   TO_DATE('...', '...')      -> the date as 'YYYY-MM-DD'
//   <date column> op '<date>'  -> the date as 'YYYY-MM-DD'
//                                 (accepted: YYYY-MM-DD, MM/DD/YYYY, DD-Mon-YYYY)
//   SET <number column> = ''   -> = NULL
// Dialect "S":
//   CONVERT(char[(n)], <number column>) -> numfield(column, field width)
//   CONVERT(char[(n)], x)      -> x for a text column, else CAST(x AS TEXT)
//   CONVERT(int, x)            -> x as an integer, blank text as 0
//   CONVERT(real|float, x)     -> x as a real number, blank text as 0
//   CONVERT(binary(n), x)      -> x             (text columns hold the bytes)
//   CONVERT(datetime, x, style)-> x             (date columns are dates)
//   LIKE '..[%]..'             -> LIKE '..\%..' ESCAPE '\' (one-character classes)
//   LIKE on PostgreSQL         -> ILIKE          (the server compares without case)
// Both dialects on PostgreSQL:
//   LIKE ?                     -> LIKE ? ESCAPE ''  (a bound backslash is a character; a
//                                 statement's own ESCAPE is kept)
// Dialect "O" (text columns stand for their raw bytes):
//   RAWTOHEX(<number column>)  -> RAWTOHEX(numfield(column, field width))
//   HEXTOCHAR(<column>)        -> HEXTOCHAR(RAWTOHEX(column))
//   <column> op '<hex>'        -> <column> op '<text>'  (trailing blanks dropped;
//                                 a number column compares with the number)
//   <column> LIKE '<hex>%'     -> <column> LIKE '<text>%'
//   <column> op RAWTOHEX(..)   -> <column> op hextoraw(RAWTOHEX(..))
//   <number column> op HEXTORAW(..) -> op CAST(HEXTORAW(..) AS NUMERIC)
// Both dialects, as the servers convert implicitly:
//   <text> op <number>         -> <text> read as a number op <number>
//                                 (text: a text column or CONVERT(char, ..);
//                                 number: a literal, bookmark, a number column)
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace brev::ado {

enum class BackendKind { Sqlite, Postgres };

struct RewrittenStatement {
  std::string sql;
  // The texts of the statement's select list as written (empty for other
  // statements), so that a field can be found by its expression.
  std::vector<std::string> select_items;
};

// Throws ado::Error for a construct the provider cannot serve.
RewrittenStatement RewriteStatement(std::string_view sql, char dialect, BackendKind backend);

}  // namespace brev::ado
