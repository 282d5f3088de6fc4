// The values a record dialog loaded, compared with the row as it is now: a change of text,
// number or NULL-ness in a remembered column counts; other columns do not.
#include "shared/db/DbConnection.h"
#include "shared/db/DbRecordset.h"
#include "shared/db/RowSnapshot.h"
#include "tests/platform/db/DbTestUtil.h"

#include <gtest/gtest.h>

TEST(RowSnapshot, ComparesTheRememberedColumnsInTheirTextForm)
{
    testsupport::TempDir dir;
    CDbConnection db;
    ASSERT_EQ(db.Open(dbtest::MakeDatabase(dir, dbtest::SchemaScript())), 1) << db.m_strError;
    struct Case
    {
        const char* change; // run after the snapshot, before the compare
        CRowSnapshot::State expected;
    };
    const Case cases[] = {
        { "", CRowSnapshot::State::Same },
        { "update StockChance set StockClass=4", CRowSnapshot::State::Same }, // not remembered
        { "update StockChance set Name='纸张'", CRowSnapshot::State::Changed },
        { "update StockChance set Name='PAPER'", CRowSnapshot::State::Changed }, // case counts
        { "update StockChance set Price=3.5", CRowSnapshot::State::Changed },
        { "update StockChance set Comment=''", CRowSnapshot::State::Changed }, // NULL apart from empty
        { "delete from StockChance", CRowSnapshot::State::Missing },
        { "alter table StockChance rename to Gone", CRowSnapshot::State::Failed },
    };
    for (const Case& c : cases) {
        db.Execute("drop table if exists Gone");
        db.Execute("delete from StockChance");
        ASSERT_EQ(
            db.Execute("insert into StockChance(KeyId, Name, Price, Comment) values (5, 'paper', 3, NULL)"),
            1)
            << db.m_strError;
        CRowSnapshot snapshot;
        {
            CDbRecordset rs(&db);
            ASSERT_EQ(rs.Open("select * from StockChance where keyid=5"), 1);
            snapshot.Take(rs, { "Name", "Price", "Comment" });
        }
        if (*c.change) {
            ASSERT_EQ(db.Execute(c.change), 1) << c.change << ": " << db.m_strError;
        }
        EXPECT_EQ(snapshot.Compare(&db, "StockChance", 5), c.expected) << c.change;
        if (c.expected == CRowSnapshot::State::Failed) {
            // Said without the statement, which goes to the trace.
            EXPECT_FALSE(snapshot.m_strError.empty());
            EXPECT_EQ(snapshot.m_strError.find("StockChance"), std::string::npos) << snapshot.m_strError;
            db.Execute("alter table Gone rename to StockChance");
        }
    }
}
