#pragma once
// A fresh program folder and database for each test, a fixed clock, and message boxes
// answered and recorded through the window layer's hooks.

#include "platform/db/Connection.h"
#include "platform/sys/AppPath.h"
#include "platform/win/Hooks.h"
#include "platform/win/Styles.h"
#include "shared/db/DbConnection.h"
#include "shared/db/DbFunctions.h"
#include "shared/db/TimeText.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

class DatabaseTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        sys::SetProgramDirForTesting(m_dir.Path());
        const char* source = std::getenv("BRINDO_SOURCE_DIR");
        std::string script = testsupport::ReadFileBytes(std::string(source ? source : ".") + "/resources/schema.sql");
        std::string error;
        ASSERT_TRUE(db::CreateDatabaseFile(m_dir.File("brindo.mdb"), script, error)) << error;
        ASSERT_EQ(m_db.Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + m_dir.File("brindo.mdb")), 1)
            << m_db.m_strError;
        timetext::SetClockForTesting([this] { return m_now; });
        m_hooks->messageBox = [this](const win::MessageBoxRequest& r) {
            m_messages.push_back(r.text);
            return m_answers.empty() ? IDOK : TakeAnswer();
        };
    }
    void TearDown() override { timetext::SetClockForTesting({}); }

    int TakeAnswer()
    {
        int answer = m_answers.front();
        m_answers.erase(m_answers.begin());
        return answer;
    }
    void Exec(const std::string& sql) { ASSERT_EQ(m_db.Execute(sql), 1) << sql << ": " << m_db.m_strError; }
    // The first column of the query's rows joined by ";".
    std::string Column(const std::string& sql)
    {
        std::string out;
        EXPECT_GE(QueryFirstColumn(&m_db, sql, out), 0) << sql << ": " << m_db.m_strError;
        return out;
    }

    testsupport::TempDir m_dir;
    CDbConnection m_db;
    win::ScopedHooks m_hooks;
    std::time_t m_now = 1700000000;
    std::vector<std::string> m_messages;
    std::vector<int> m_answers; // answers to the next message boxes; IDOK when none is left
};
