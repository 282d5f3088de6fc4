// Statement pieces of the list views, checked on a real database where matching counts.
#include "shared/views/ListSql.h"

#include "tests/support/DatabaseTest.h"

// Checks the listsql helpers that turn grid cells and finished select statements into pieces of
// new SQL. The string helpers are compared by exact output, spaces included, since their results
// are joined to other text. The class path condition is judged by the rows it selects, because its
// escaping only shows its effect in a running database. Each test walks a table of cases and
// prints the failing input.
TEST(ListSql, RowKeysAreParsedNeverPasted)
{
    struct Case
    {
        // The whole cell has to be a number that fits an int: "12abc" gives 0, not 12, and
        // 99999999999 gives 0 instead of wrapping. A result of 0 therefore means no usable key.
        const char* cell;
        int key;
    } cases[] = {
        { "17", 17 }, { "1", 1 }, { "0", 0 }, { "-4", 0 }, { "", 0 }, { nullptr, 0 },
        { "X", 0 }, { "3 or 1=1", 0 }, { "12abc", 0 }, { "99999999999", 0 }, { "2147483647", 2147483647 },
    };
    // A null cell is printed as a word, because a null char pointer must not be streamed.
    for (const Case& c : cases)
        EXPECT_EQ(listsql::ParseRowKey(c.cell), c.key) << (c.cell ? c.cell : "null");
}

TEST(ListSql, TotalStatement)
{
    struct Case
    {
        // Only the select list is replaced and the closing order by cut off; a trailing space
        // stays. Without a from there is nothing to sum, so the result is empty.
        const char* sql;
        const char* total;
    } cases[] = {
        { "select KeyId,Name from OrderData where CustomerId=3 order by FDTime desc",
          "select sum(fdtotal) as asSumup from OrderData where CustomerId=3" },
        { "select KeyId from OrderData ", "select sum(fdtotal) as asSumup from OrderData " },
        // Words in quoted text are text: " order " and " from " typed into a criterion.
        { "select KeyId from OrderData where a=' order x' order by b",
          "select sum(fdtotal) as asSumup from OrderData where a=' order x'" },
        { "select KeyId from OrderData where a='it''s from '' order ' order by b",
          "select sum(fdtotal) as asSumup from OrderData where a='it''s from '' order '" },
        { "select 1", "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(listsql::TotalStatement(c.sql), c.total) << c.sql;
    // The clause keeps its leading space, so it can follow a select list directly.
    EXPECT_EQ(listsql::FromClause("select KeyId,Name from CustomerData where a=1 order by LastTime desc"),
              " from CustomerData where a=1");
    EXPECT_EQ(listsql::FromClause("select 1"), "");
}

class ClassPathConditionTest : public DatabaseTest
{
};

TEST_F(ClassPathConditionTest, SelectsTheBranchAndTakesNamesLiterally)
{
    // "乗" and "乢" end with the bytes "\" and "_" in GBK.
    const char* paths[] = { "/A/", "/A/B/", "/AB/", "/50%_off/", "/50xxoff/", "/50%_off2/", "/O'Neil/",
                            "/x乗/", "/x乢/", "/x\\/", "/xa/", "未分类/" };
    // Keys count up in array order, so the expected lists are positions: "/A/" is 1 and
    // "/50%_off/" is 4.
    int key = 0;
    for (const char* path : paths) {
        ++key;
        Exec("insert into CustomerData(KeyId, ClassPath) values (" + std::to_string(key) + ", '"
             + std::string(path == std::string("/O'Neil/") ? "/O''Neil/" : path) + "')");
    }
    struct Case
    {
        // "/A/" takes 1 and 2 but not "/AB/", as the closing slash counts. Letter case does not.
        // "/" leaves out key 12, whose path has no leading slash.
        const char* path;
        const char* keys;
    } cases[] = {
        { "/", "1;2;3;4;5;6;7;8;9;10;11" }, { "/A/", "1;2" }, { "/A/B/", "2" }, { "/a/", "1;2" },
        { "/50%_off/", "4" }, { "/O'Neil/", "7" }, { "/x乗/", "8" }, { "/x乢/", "9" }, { "/x\\/", "10" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Column("select KeyId from CustomerData where " + listsql::ClassPathCondition(c.path)
                         + "order by KeyId"),
                  c.keys)
            << c.path;
    // An empty path means no condition at all, unlike "/".
    EXPECT_EQ(listsql::ClassPathCondition(""), "");
}

TEST(ListSql, ConditionSetsFlagOnlyWhenItAsksForOne)
{
    struct Case
    {
        // The flag must be a whole name compared with exactly 1: "IsProvider=10" and
        // "NotIsProvider=1" do not count, while a table prefix, other letter case or spaces around
        // the equals sign do no harm.
        const char* condition;
        const char* flag;
        bool sets;
    } cases[] = {
        { " (IsReseller=1 or Category='代理商')", "IsReseller", true },
        { " IsProvider=1 ", "IsProvider", true },
        { " isprovider = 1 ", "IsProvider", true },
        { "c.IsProvider=1", "IsProvider", true },
        { " IsProvider<1 ", "IsProvider", false },
        { " IsProvider=10 ", "IsProvider", false },
        { " NotIsProvider=1 ", "IsProvider", false },
        { " (IsReseller=1 or Category='代理商')", "IsProvider", false },
        { "", "IsReseller", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(listsql::ConditionSetsFlag(c.condition, c.flag), c.sets) << c.condition << " " << c.flag;
}
