// Two desks save one row at once: the second save waits for the first and then sees the row
// changed, whatever the row's key is; nothing the first desk wrote is lost.
#include "shared/views/EditedRecord.h"

#include "shared/db/DbConnection.h"
#include "platform/win/Wnd.h"
#include "tests/support/DatabaseTest.h"

#include <chrono>
#include <thread>

class EditedRecordTest : public DatabaseTest
{
protected:
    // Desks A (the test's connection) and B load the row; A's save writes and, before it
    // commits, B saves the same row from another thread. Returns B's Save.
    int SaveOnBoth(const std::string& table, const RowKey& key, const std::string& column)
    {
        CDbConnection other;
        EXPECT_EQ(other.Open(m_strConnect), 1) << other.m_strError;
        const std::string where = " where " + key.Condition();
        CEditedRecord a(table, {column}), b(table, {column});
        for (auto [db, record] : {std::pair{&m_db, &a}, std::pair{&other, &b}}) {
            CDbRecordset rs(db);
            EXPECT_EQ(rs.Open("select * from " + table + where), 1) << rs.m_strError;
            record->Remember(rs, key);
        }
        int savedB = -1;
        CWnd owner; // no window: the message goes to the test's hook
        std::thread deskB;
        auto writeA = [&] {
            EXPECT_EQ(m_db.Execute("update " + table + " set " + column + "='from A'" + where), 1) << m_db.m_strError;
            deskB = std::thread([&] {
                savedB = b.Save(&owner, &other,
                                [&] { return other.Execute("update " + table + " set " + column + "='from B'" + where); },
                                [] {});
            });
            // B is waiting for A's transaction by now (or would have written over it).
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            return 1;
        };
        m_answers = {IDNO};
        EXPECT_EQ(a.Save(&owner, &m_db, writeA, [] {}), 1);
        deskB.join();
        EXPECT_EQ(Values(column, table + where), "from A");
        return savedB;
    }
};

TEST_F(EditedRecordTest, TheSecondSaveOfARowSeesTheFirstWhateverItsKey)
{
    Exec("insert into PayMode(KeyId, Name) values (7, 'cash')");
    EXPECT_EQ(SaveOnBoth("PayMode", RowKey::Number("KeyId", 7), "Name"), 0);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "此记录已被其他用户修改。\r\n是否重新读取？");

    // A table of the table-definition lists, keyed by text.
    Exec("create table Region (Code VARCHAR(10) PRIMARY KEY, Caption VARCHAR(50))");
    Exec("insert into Region(Code, Caption) values ('bj''1', 'north')");
    m_messages.clear();
    EXPECT_EQ(SaveOnBoth("Region", RowKey::Text("Code", "bj'1"), "Caption"), 0);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "此记录已被其他用户修改。\r\n是否重新读取？");
}

// A write that fails inside a save shows its message once the transaction has ended, so
// that other desks are not kept waiting for as long as the message stays open.
TEST_F(EditedRecordTest, AFailedWriteIsShownAfterTheTransactionEnds)
{
    Exec("insert into PayMode(KeyId, Name) values (7, 'cash')");
    CWnd owner;
    std::vector<bool> inTransaction;
    m_hooks->messageBox = [&](const win::MessageBoxRequest& r) {
        m_messages.push_back(r.text);
        inTransaction.push_back(m_db.m_pConnection->InTransaction());
        return IDOK;
    };
    auto failingWrite = [&] {
        EXPECT_EQ(m_db.Execute("update PayMode set Name='half' where KeyId=7"), 1);
        owner.MessageBox("写入失败");
        return 0;
    };
    EXPECT_EQ(SaveInTransaction(&owner, &m_db, failingWrite), 0);

    CEditedRecord record("PayMode", {"Name"});
    CDbRecordset rs(&m_db);
    ASSERT_EQ(rs.Open("select * from PayMode where KeyId=7"), 1);
    record.Remember(rs, RowKey::Number("KeyId", 7));
    EXPECT_EQ(record.Save(&owner, &m_db, failingWrite, [] {}), 0);

    EXPECT_EQ(m_messages, (std::vector<std::string> {"写入失败", "写入失败"}));
    EXPECT_EQ(inTransaction, (std::vector<bool> {false, false}));
    EXPECT_EQ(Values("Name", "PayMode where KeyId=7"), "cash") << "rolled back";
}
