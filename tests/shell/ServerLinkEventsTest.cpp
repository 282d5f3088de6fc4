// Links made again in one command are told once, after the command, and never while work
// that holds the notices (a transaction, a command, a progress window) is under way.
#include "shell/ServerLinkEvents.h"

#include "platform/db/ServerLinkEvents.h"
#include "platform/win/Hooks.h"
#include "platform/win/Styles.h"
#include "shell/PopupProgress.h"
#include "tests/support/DatabaseTest.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <optional>

namespace {

class ServerLinkEventsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_hooks->messageBox = [this](const win::MessageBoxRequest& r) {
            m_messages.push_back(r.text);
            return IDOK;
        };
        InstallServerLinkEvents();
    }
    void TearDown() override { db::SetServerLinkEvents({}); }
    static void Pump()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    win::ScopedHooks m_hooks;
    std::vector<std::string> m_messages;
};

class ServerLinkNoticeTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        InstallServerLinkEvents();
    }
    void TearDown() override
    {
        db::SetServerLinkEvents({});
        DatabaseTest::TearDown();
    }
};

} // namespace

TEST_F(ServerLinkEventsTest, OneMessageForLinksRestoredInOneCommand)
{
    // What the links of one command say (PgLink calls these).
    db::TellRestored();
    db::TellRestored();
    EXPECT_TRUE(m_messages.empty()) << "not inside the statement";
    Pump();
    EXPECT_EQ(m_messages, std::vector<std::string>{kLinkRestoredText});
    db::TellRestored();
    Pump();
    EXPECT_EQ(m_messages.size(), 2u);
}

TEST_F(ServerLinkEventsTest, HeldWorkLetsTheQueueThroughWithoutTheMessageThenTellsItOnce)
{
    {
        const db::LinkNoticeHold command;
        {
            // Said outside the inner work, whose queue runs before the command has ended.
            db::TellRestored();
            std::optional<db::LinkNoticeHold> transaction(std::in_place);
            Pump();
            db::TellRestored();
            Pump();
            transaction.reset();
            Pump();
        }
        EXPECT_TRUE(db::LinkNoticesHeld());
        Pump();
        EXPECT_TRUE(m_messages.empty()) << "not before the command has ended";
    }
    EXPECT_FALSE(db::LinkNoticesHeld());
    Pump();
    EXPECT_EQ(m_messages, std::vector<std::string>{kLinkRestoredText});
    // Nothing is left waiting for the next hold.
    {
        const db::LinkNoticeHold next;
    }
    Pump();
    EXPECT_EQ(m_messages.size(), 1u);
}

TEST_F(ServerLinkNoticeTest, AProgressWindowAndATransactionKeepTheNoticeUntilBothHaveEnded)
{
    if (!OnServer())
        GTEST_SKIP() << "a file has no link to lose";
    std::string error;
    ASSERT_TRUE(PgServer::Shared()->Restart(error)) << error;
    {
        // An import as the lists run it: the window up, the transaction begun on the new link.
        CPopupProgress progress(nullptr, "正在导入数据", FALSE);
        progress.BeginModal("正在导入数据", FALSE);
        ASSERT_EQ(m_db.BeginTrans(), 1) << m_db.m_strError;
        for (int i = 0; i < 3; ++i)
            progress.PumpMessages(TRUE);
        EXPECT_TRUE(m_messages.empty());
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_messages.empty()) << "the transaction is still open";
    Exec("insert into CustomerData (KeyId, CustomerName) values (1, 'A')");
    ASSERT_EQ(m_db.CommitTrans(), 1) << m_db.m_strError;
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(m_messages, std::vector<std::string> { kLinkRestoredText });
}
