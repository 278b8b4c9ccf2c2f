/*
 * Builds the bound SELECT that finds extended records of type A by the texts in their two memo
 * columns. Each of the two frames gives a group of one or two contained-text tests, and the
 * condition ends in AND so that the type test can follow directly. The sets must arrive trimmed
 * and in upper case, as NormaliseSet gives them, because the statement upper-cases the columns and
 * the builder does not convert the sets.
 */
#include "extmeta/addressee_statement.h"

#include "codepage/codepage.h"
#include "core/texts.h"
#include "layouts/column_names.h"

namespace brev::extmeta {

namespace columns = layouts::columns;

namespace {

const char* JoinText(SetJoin join) {
  switch (join) {
    case SetJoin::And: return " AND ";
    case SetJoin::ButNot: return " AND NOT ";
    case SetJoin::Or: break;
  }
  return " OR ";
}

// A first set that searches: neither blank nor "*ALL".
bool Searches(const std::string& set) { return !core::IsBlank(set) && !core::SameText(set, "*ALL"); }

// One frame's group: column LIKE first set, with the second joined.
void AppendGroup(BoundStatement& c, const std::string& column, const std::string& first, const std::string& second,
                 SetJoin join) {
  // Without a second set the join is not used: SMITH alone gives the column, LIKE and the one
  // value %SMITH%.
  if (core::IsBlank(second)) {
    c.text += column + " LIKE ";
    c.Bind("%" + first + "%");
    c.text += " ";
    return;
  }
  // The parentheses keep an OR between the two sets from reaching past the AND that joins the next
  // group or the type test.
  c.text += "(" + column + " LIKE ";
  c.Bind("%" + first + "%");
  c.text += std::string(" ") + JoinText(join) + column + " LIKE ";
  c.Bind("%" + second + "%");
  c.text += " ) ";
}

}  // namespace

std::string NormaliseSet(const std::string& typed) { return codepage::ToUpper1252(core::Trim(typed)); }

BoundStatement BuildAddresseeCondition(const std::string& engine, const AddresseeSets& sets) {
  const bool sql_server = engine == "S";
  const auto upper = [sql_server](layouts::SqlName memo) {
    return sql_server ? "UPPER(LTRIM(RTRIM(" + memo + ")))" : "UPPER(TRIM(HEXTOCHAR(RAWTOHEX(" + memo + "))))";
  };
  const std::string e1 = upper(columns::ext_memo1);
  const std::string e2 = upper(columns::ext_memo2);
  BoundStatement c;
  if (Searches(sets.sets[0])) AppendGroup(c, e1, sets.sets[0], sets.sets[1], sets.addressee_join);
  if (Searches(sets.sets[2])) {
    if (!core::IsBlank(c.text)) c.text += " AND ";
    AppendGroup(c, e2, sets.sets[2], sets.sets[3], sets.other_join);
  }
  // With no set to search for, the text stays empty and the statement goes from where straight to
  // the type test.
  if (!core::IsBlank(c.text)) c.text += " AND ";
  return c;
}

BoundStatement BuildAddresseeQuery(const std::string& engine, const std::string& prefix, const AddresseeSets& sets) {
  BoundStatement condition = BuildAddresseeCondition(engine, sets);
  BoundStatement query;
  const std::string table = layouts::PrefixedTable(prefix, kExt);
  if (engine == "S")
    query.text = "SELECT convert(char(8)," + columns::ext_internal_no + ") from " + table + " where " +
                 condition.text + columns::ext_type + " = convert(binary(1),'A')";
  else
    query.text = "SELECT RAWTOHEX(" + columns::ext_internal_no + ") from " + table + " where " + condition.text +
                 columns::ext_type + " = RAWTOHEX('A')";
  query.values = std::move(condition.values);
  return query;
}

}  // namespace brev::extmeta
