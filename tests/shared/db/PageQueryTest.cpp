// A list's pages on the file and on the server: read by number and from a neighbour page
// (下页, 上页), they show the same rows in the same places, whatever NULLs, equal values and
// text the order columns hold, also where a contains search reads a stretch of the index
// first and filters the table when the stretch falls short; and a list stays readable while
// another desk changes its table.
#include "platform/db/PageQuery.h"
#include "tests/support/DatabaseTest.h"

#include <algorithm>
#include <cctype>
#include <functional>

namespace {

// Customers whose order columns hold NULLs, equal values and text that differs in case
// alone: a row per character, "." for NULL in LastTime and Handler.
struct Customers
{
    const char* name;
    const char* times;
    const char* handlers;
};

struct Row
{
    int key;
    std::string handler, time; // empty: NULL
    bool isNull[2];
    bool provider;
};

class PageQueryTest : public DatabaseTest
{
protected:
    std::vector<Row> Fill(const Customers& c)
    {
        Exec("delete from CustomerData");
        std::vector<Row> rows;
        const int n = static_cast<int>(std::string(c.times).size());
        for (int i = 0; i < n; ++i) {
            Row r { (i * 7) % n + 1, {}, {}, { c.handlers[i] == '.', c.times[i] == '.' }, i % 3 == 0 };
            if (!r.isNull[0])
                r.handler = std::string(1, c.handlers[i]);
            if (!r.isNull[1])
                r.time = "2024-01-0" + std::string(1, c.times[i]) + " 08:00:00";
            Exec("insert into CustomerData (KeyId, CustomerName, Handler, LastTime, IsProvider) values ("
                 + std::to_string(r.key) + ", 'c" + std::to_string(r.key) + "', "
                 + (r.isNull[0] ? "NULL" : "'" + r.handler + "'") + ", " + (r.isNull[1] ? "NULL" : "'" + r.time + "'")
                 + ", " + (r.provider ? "1" : "0") + ")");
            rows.push_back(r);
        }
        return rows;
    }
};

// The keys of the rows shown, in order.
std::vector<std::string> Keys(const db::PageQuery& page)
{
    std::vector<std::string> keys;
    for (int i = 0; i < page.RowCount(); ++i)
        keys.push_back(page.Text(i, 0));
    return keys;
}

} // namespace

TEST_F(PageQueryTest, NeighbourPagesReachEveryRowWhereThePagesByNumberShowIt)
{
    const Customers sets[] = {
        { "NULLs here and there", "1.2.31..2.1.3..21", "aA.b.ab.Ba..bA.a." },
        { "no NULL", "12312312312312312", "abAbaBabaAbabAbab" },
        { "NULL only", ".............", "............." },
    };
    // Each order as the lists write it, and its terms for the expected order: Handler (0)
    // compared without regard to case, LastTime (1); the key ends every order.
    struct Order
    {
        const char* text;
        std::vector<std::pair<int, bool>> terms; // (column, descending)
        bool keyDescending;
    };
    const Order orders[] = {
        { "order by LastTime desc", { { 1, true } }, true },  // NULLs at the end
        { "order by LastTime", { { 1, false } }, false },     // NULLs at the start
        { "order by Handler, LastTime desc", { { 0, false }, { 1, true } }, false }, // and between
        { "order by Handler desc, LastTime desc", { { 0, true }, { 1, true } }, true },
        { "order by LastTime desc, Handler", { { 1, true }, { 0, false } }, true },
        { "order by KeyId desc", {}, true },
    };
    // The conditions as owners add them, and which rows they pass. A contains search reads
    // a stretch of so few rows that pages are filled from it, found by filtering when it
    // falls short, and taken as they are when it holds the rest of the list; with the
    // usual stretch it holds all these rows.
    auto contains = [](const Row& r, char digit) { return std::to_string(r.key).find(digit) != std::string::npos; };
    struct Condition
    {
        std::vector<std::string> texts;
        std::function<bool(const Row&)> passes;
        long long stretch = db::PageQuery::kStretchRows;
    };
    const Condition conditions[] = {
        { {}, [](const Row&) { return true; } },
        { { "IsProvider<1" }, [](const Row& r) { return !r.provider; } },
        { { "IsProvider<1", " CustomerName like '%1%'" }, [&](const Row& r) { return !r.provider && contains(r, '1'); }, 3 },
        { { "IsProvider<1", " CustomerName like '%1%'" }, [&](const Row& r) { return !r.provider && contains(r, '1'); } },
        // Joined by "and", a loose "or" binds the conditions around it: the stretch reads by none.
        { { "CustomerName like '%1%' or IsProvider=1", "KeyId>2" },
          [&](const Row& r) { return contains(r, '1') || (r.provider && r.key > 2); }, 2 },
    };
    for (const Customers& set : sets) {
        const std::vector<Row> rows = Fill(set);
        for (const Order& order : orders) {
            for (const Condition& condition : conditions) {
                // The rows in the order both engines must show them: NULL below every value.
                std::vector<Row> expected;
                for (const Row& r : rows)
                    if (condition.passes(r))
                        expected.push_back(r);
                std::stable_sort(expected.begin(), expected.end(), [&](const Row& a, const Row& b) {
                    for (const auto& [column, descending] : order.terms) {
                        auto fold = [&](const Row& r) {
                            std::string v = column == 0 ? r.handler : r.time;
                            for (char& ch : v)
                                ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
                            return v;
                        };
                        const bool an = a.isNull[column], bn = b.isNull[column];
                        if (an != bn)
                            return descending ? bn : an;
                        if (!an && fold(a) != fold(b))
                            return descending ? fold(a) > fold(b) : fold(a) < fold(b);
                    }
                    return order.keyDescending ? a.key > b.key : a.key < b.key;
                });
                for (int size : { 1, 3, 4 }) {
                    std::string where;
                    for (const std::string& c : condition.texts)
                        where += (where.empty() ? "" : " and ") + c;
                    SCOPED_TRACE(std::string(set.name) + ", " + order.text + ", where " + where + ", stretch "
                                 + std::to_string(condition.stretch) + ", pages of " + std::to_string(size));
                    db::PageQuery page(m_db.m_pConnection);
                    page.SetStretchRows(condition.stretch);
                    page.SetStatement("KeyId,CustomerName,Handler", "CustomerData", condition.texts, order.text);
                    std::vector<std::vector<std::string>> byNumber;
                    for (size_t at = 0; at < expected.size(); at += size) {
                        std::vector<std::string> keys;
                        for (size_t i = at; i < std::min(expected.size(), at + size); ++i)
                            keys.push_back(std::to_string(expected[i].key));
                        byNumber.push_back(keys);
                    }
                    const int pages = static_cast<int>(byNumber.size());
                    for (int p = 0; p < pages; ++p) {
                        ASSERT_TRUE(page.Load(db::PageQuery::From::Offset, p * size, size)) << page.LastError();
                        ASSERT_EQ(Keys(page), byNumber[p]) << "page " << p << " by number";
                    }
                    ASSERT_TRUE(page.Load(db::PageQuery::From::Offset, 0, size)) << page.LastError();
                    for (int p = 1; p < pages; ++p) {
                        ASSERT_TRUE(page.MoreAfter()) << "page " << p;
                        ASSERT_TRUE(page.CanSeek(db::PageQuery::From::After));
                        ASSERT_TRUE(page.Load(db::PageQuery::From::After, 0, size)) << page.LastError();
                        ASSERT_EQ(Keys(page), byNumber[p]) << "page " << p << " by 下页";
                    }
                    EXPECT_FALSE(page.MoreAfter());
                    for (int p = pages - 1; p-- > 0;) {
                        ASSERT_TRUE(page.MoreBefore()) << "page " << p;
                        ASSERT_TRUE(page.Load(db::PageQuery::From::Before, 0, size)) << page.LastError();
                        ASSERT_EQ(Keys(page), byNumber[p]) << "page " << p << " by 上页";
                    }
                    EXPECT_FALSE(page.MoreBefore());
                }
            }
        }
    }
}

namespace {

class PageAfterColumnChangeTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        Exec("alter table WageData add d1 VARCHAR(100)");
        Exec("insert into WageData (KeyId, WageTerm, StaffName, d1) values (1, '2024-01', '王五', '12'), "
             "(2, '2024-01', '赵六', '7.5'), (3, '2024-02', '王五', NULL)");
        ASSERT_EQ(m_other.Open(m_strConnect), 1) << m_other.m_strError;
    }
    CDbConnection m_other; // the desk that shows the list
};

} // namespace

TEST_F(PageAfterColumnChangeTest, AShownListReadsOnAfterAnotherDeskChangesItsColumns)
{
    for (const char* columns : { "KeyId,StaffName,d1", "*" }) {
        SCOPED_TRACE(columns);
        db::PageQuery page(m_other.m_pConnection);
        page.SetStatement(columns, "WageData", { "WageTerm='2024-01'" }, "order by KeyId");
        ASSERT_TRUE(page.Load(db::PageQuery::From::Offset, 0, 1)) << page.LastError();
        ASSERT_TRUE(page.Load(db::PageQuery::From::After, 0, 1)) << page.LastError();
        ASSERT_TRUE(page.Load(db::PageQuery::From::Before, 0, 1)) << page.LastError();
        const int d1 = page.FieldCount() - 1; // the last column either way

        // The other desk retypes the user-defined column as the definition editor does.
        Exec("alter table WageData alter column d1 Double");
        ASSERT_TRUE(page.Load(db::PageQuery::From::Offset, 0, 1)) << page.LastError();
        ASSERT_EQ(page.RowCount(), 1);
        EXPECT_EQ(page.Text(0, d1), "12");
        ASSERT_TRUE(page.Load(db::PageQuery::From::After, 0, 1)) << page.LastError();
        ASSERT_EQ(page.RowCount(), 1);
        EXPECT_EQ(page.Text(0, d1), "7.5");
        ASSERT_TRUE(page.Load(db::PageQuery::From::Before, 0, 1)) << page.LastError();
        ASSERT_EQ(page.RowCount(), 1);
        EXPECT_EQ(page.Text(0, 0), "1");
        Exec("alter table WageData alter column d1 VARCHAR(100)");
    }
}
