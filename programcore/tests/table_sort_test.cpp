#include "core/table_sort.h"

#include <gtest/gtest.h>

#include <set>

#include "session_fixture.h"

namespace brev::core {
namespace {

// The To Do list of incomplete actions (view 0): 1 Date Due, 2 Doc RegNo,
// 3 Database, 4 Hrs Budgeted, 5 Action Type, 6 Description; column 0 the
// form's own row id.
class TableSort : public testkit::SessionFixture {
 protected:
  TableSort() { SetShortDate("dd/MM/yyyy"); }
  ~TableSort() override { UndatedLast = 0; }

  void AddRow(const std::string& id, const std::string& due, const std::string& doc = "D1",
              const std::string& type = "ACTION") {
    table.push_back({id, due, doc, "DB", "1", type, ""});
    descriptor.Rows = static_cast<int16_t>(table.size() - 1);
  }
  std::vector<std::string> Ids() const {
    std::vector<std::string> ids;
    for (size_t r = 1; r < table.size(); ++r) ids.push_back(table[r][0]);
    return ids;
  }
  void Sort(int16_t ascending) { SortTable(1, descriptor.Rows, table, descriptor, kinds, 0, ascending); }

  GFTableStorage table{std::vector<std::string>(7)};  // row 0 unused
  GFTable descriptor{0, 0, 0, 6, 6};
  GFColumnTypes kinds{0, kColumnDate, kColumnText, kColumnText, kColumnNumber, kColumnText, 0};
};

TEST_F(TableSort, UndatedRowsFollowTheSessionFlag) {
  AddRow("a", "15/03/2001");
  AddRow("b", "");
  AddRow("c", "01/02/1999");
  AddRow("d", "20/12/2000");
  AddRow("e", "");
  const std::vector<std::string> dated{"c", "d", "a"};
  UndatedLast = -1;
  Sort(-1);
  std::vector<std::string> ids = Ids();
  EXPECT_EQ(std::vector<std::string>(ids.begin(), ids.begin() + 3), dated);
  UndatedLast = 0;
  Sort(-1);
  ids = Ids();
  EXPECT_EQ(std::vector<std::string>(ids.begin() + 2, ids.end()), dated);
  Sort(0);  // descending: latest first, then the undated rows
  ids = Ids();
  EXPECT_EQ(std::vector<std::string>(ids.begin(), ids.begin() + 3), (std::vector<std::string>{"a", "d", "c"}));
}

TEST_F(TableSort, RepliesGoAfterTheOtherActions) {
  AddRow("r1", "01/01/2000", "D1", "reply ");
  AddRow("x", "05/01/2000");
  AddRow("r2", "02/01/2000", "D1", "REPLY");
  AddRow("y", "03/01/2000");
  EXPECT_EQ(CompareTableRows(1, 3, table, kinds, 0), -1);  // both replies: a goes after, either way
  EXPECT_EQ(CompareTableRows(3, 1, table, kinds, 0), -1);
  EXPECT_EQ(CompareTableRows(2, 2, table, kinds, 0), 0);
  Sort(-1);
  EXPECT_EQ(Ids()[0], "y");
  EXPECT_EQ(Ids()[1], "x");
  const std::vector<std::string> ids = Ids();
  EXPECT_EQ(std::set<std::string>(ids.begin() + 2, ids.end()), (std::set<std::string>{"r1", "r2"}));

  // Without a key in column 2 the reply rule does not apply.
  kinds[2] = kColumnNotKey;
  EXPECT_EQ(CompareTableRows(1, 2, table, kinds, 0), 1);
}

TEST_F(TableSort, KeysInViewOrderAndWholeRowsMove) {
  // Database, then document number, then due date.
  table.push_back({"p", "01/01/2000", "D2", "A", "1", "ACTION", "first"});
  table.push_back({"q", "01/01/1999", "D2", "B", "1", "ACTION", "second"});
  table.push_back({"s", "01/01/1998", "D1", "B", "1", "ACTION", "third"});
  table.push_back({"t", "01/01/1997", "D1", "A", "1", "ACTION", "fourth"});
  descriptor.Rows = 4;
  Sort(-1);
  EXPECT_EQ(Ids(), (std::vector<std::string>{"t", "p", "s", "q"}));
  EXPECT_EQ(table[1][6], "fourth");  // the description moved with its row

  std::vector<std::string> before = Ids();
  SortTable(3, 3, table, descriptor, kinds, 0, -1);
  SortTable(3, 2, table, descriptor, kinds, 0, -1);
  EXPECT_EQ(Ids(), before);
}

TEST_F(TableSort, ScansStayInsideTheRange) {
  // Rows outside the sorted range have no key columns: reading one throws.
  table.push_back({"guard"});
  for (int n = 0; n < 200; ++n) AddRow(std::to_string(n), "", "D" + std::to_string(n % 7), n % 3 ? "REPLY" : "A");
  table.push_back({"guard"});
  const int16_t last = static_cast<int16_t>(table.size() - 2);
  for (int16_t ascending : {int16_t{-1}, int16_t{0}}) {
    ASSERT_NO_THROW(SortTable(2, last, table, descriptor, kinds, 0, ascending));
    EXPECT_EQ(table[1][0], "guard");
    EXPECT_EQ(table.back()[0], "guard");
  }
}

}  // namespace
}  // namespace brev::core
