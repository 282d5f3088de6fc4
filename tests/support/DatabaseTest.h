#pragma once
// A fresh program folder and database for each test, a fixed clock, and message boxes
// answered and recorded through the window layer's hooks. The database is a file of the
// embedded engine, or with BRINDO_TEST_ENGINE=postgresql a fresh database on the test
// process's own PostgreSQL server (tests/support/PgServer.h): the same tests on both.

#include "platform/db/Connection.h"
#include "platform/sys/AppPath.h"
#include "platform/text/Gbk.h"
#include "platform/win/Hooks.h"
#include "platform/win/Styles.h"
#include "shared/db/DbConnection.h"
#include "shared/db/DbFunctions.h"
#include "shared/db/DbRecordset.h"
#include "shared/db/TimeText.h"
#include "shared/settings/TraceLog.h"
#include "tests/support/PgServer.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

class DatabaseTest : public ::testing::Test
{
public:
    static bool OnServer()
    {
        const char* engine = std::getenv("BRINDO_TEST_ENGINE");
        return engine && std::string(engine) == "postgresql";
    }

    void SetUp() override
    {
        sys::SetProgramDirForTesting(m_dir.Path());
        // What failures leave for whoever looks into them (Trace()).
        m_strOldTrace = theTraceLog.GetPath();
        theTraceLog.Close();
        theTraceLog.SetPath(m_dir.File("trace.log"));
        const char* source = std::getenv("BRINDO_SOURCE_DIR");
        std::string script = testsupport::ReadFileBytes(std::string(source ? source : ".") + "/resources/schema.sql");
        std::string error;
        if (OnServer()) {
            PgServer* server = PgServer::Shared();
            ASSERT_TRUE(server->CreateFromSchema(script, m_strServerDb, error)) << error;
            m_strConnect = server->ConnectionString(m_strServerDb);
            // A frame started by the test opens the same database.
            testsupport::WriteFileBytes(m_dir.File("database.ini"), "[Brindo]\r\nConnect=" + m_strConnect + "\r\n");
        } else {
            ASSERT_TRUE(db::CreateDatabaseFile(m_dir.File("brindo.mdb"), script, error)) << error;
            m_strConnect = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + m_dir.File("brindo.mdb");
        }
        ASSERT_EQ(m_db.Open(m_strConnect), 1) << m_db.m_strError;
        timetext::SetClockForTesting([this] { return m_now; });
        m_hooks->messageBox = [this](const win::MessageBoxRequest& r) {
            m_messages.push_back(r.text);
            return m_answers.empty() ? IDOK : TakeAnswer();
        };
    }
    void TearDown() override
    {
        theTraceLog.Close();
        theTraceLog.SetPath(m_strOldTrace);
        timetext::SetClockForTesting({});
        if (!m_strServerDb.empty()) {
            m_db.Close();
            std::string error;
            EXPECT_TRUE(PgServer::Shared()->DropDatabase(m_strServerDb, error)) << error;
        }
    }

    int TakeAnswer()
    {
        int answer = m_answers.front();
        m_answers.erase(m_answers.begin());
        return answer;
    }
    void Exec(const std::string& sql) { ASSERT_EQ(m_db.Execute(sql), 1) << sql << ": " << m_db.m_strError; }
    // Trace records with keys 10 .. last, 400 characters of text each, written past the data
    // layer: enough of them that a backup takes a while.
    void FillTraces(int last)
    {
        const std::string n = std::to_string(last);
        if (OnServer()) {
            std::string error;
            ASSERT_TRUE(PgServer::Shared()->ExecIn(m_strServerDb,
                                                   "insert into tracedata (keyid, fdtext) select g, repeat('x', 400) "
                                                   "from generate_series(10, " + n + ") g",
                                                   error))
                << error;
        } else {
            Exec("with recursive n(i) as (select 10 union all select i + 1 from n where i < " + n + ") "
                 "insert into TraceData (KeyId, FDText) select i, substr(hex(zeroblob(200)), 1, 400) from n");
        }
    }
    // The fields of the first row "select <fields> from <fromWhere>" gives, joined by "|",
    // each as the data layer writes a value (a real in its shortest form: "10", "12.5"),
    // whichever engine holds it.
    std::string Values(const std::string& fields, const std::string& fromWhere)
    {
        CDbRecordset rs(&m_db);
        EXPECT_EQ(rs.Open("select " + fields + " from " + fromWhere), 1) << rs.m_strError;
        std::string out;
        for (int i = 0; !rs.IsEOF() && i < rs.GetFieldCount(); ++i) {
            const char* value = rs.GetFieldStringAt(i);
            out += (i ? "|" : "") + std::string(value ? value : "");
        }
        return out;
    }
    // Makes the engine refuse a write, with message as its error text: event is "delete",
    // "insert" or "update of <column>"; when, a condition on old./new. columns or empty.
    // A trigger in the dialect of the engine under test, made past the data layer.
    void RefuseWrites(const std::string& trigger, const std::string& event, const std::string& table,
                      const std::string& when, const std::string& message)
    {
        if (!OnServer()) {
            Exec("create trigger " + trigger + " before " + event + " on " + table +
                 (when.empty() ? "" : " when " + when) + " begin select raise(abort, '" + message + "'); end");
            return;
        }
        std::string sql, error;
        ASSERT_TRUE(text::GbkToUtf8("create function " + trigger + "_refuse() returns trigger language plpgsql as $f$ "
                                    "begin raise exception '" + message + "'; end $f$; create trigger " + trigger +
                                    " before " + event + " on " + table + " for each row" +
                                    (when.empty() ? "" : " when (" + when + ")") + " execute function " + trigger +
                                    "_refuse()",
                                    sql));
        ASSERT_TRUE(PgServer::Shared()->ExecIn(m_strServerDb, sql, error)) << error;
    }
    // Appends the column's name to logTable (one text column) after every update that sets
    // the column, in the dialect of the engine under test.
    void LogUpdates(const std::string& table, const std::string& column, const std::string& logTable)
    {
        const std::string trigger = "log_" + column;
        if (!OnServer()) {
            Exec("create trigger " + trigger + " after update of " + column + " on " + table +
                 " begin insert into " + logTable + " values ('" + column + "'); end");
            return;
        }
        std::string error;
        ASSERT_TRUE(PgServer::Shared()->ExecIn(m_strServerDb,
                                               "create function " + trigger + "() returns trigger language plpgsql as "
                                               "$f$ begin insert into " + logTable + " values ('" + column +
                                                   "'); return null; end $f$; create trigger " + trigger +
                                                   " after update of " + column + " on " + table +
                                                   " for each row execute function " + trigger + "()",
                                               error))
            << error;
    }
    void AllowWrites(const std::string& trigger, const std::string& table)
    {
        if (!OnServer()) {
            Exec("drop trigger " + trigger);
            return;
        }
        std::string error;
        ASSERT_TRUE(PgServer::Shared()->ExecIn(m_strServerDb, "drop trigger " + trigger + " on " + table, error))
            << error;
    }
    // The first column of the query's rows joined by ";".
    std::string Column(const std::string& sql)
    {
        std::string out;
        EXPECT_GE(QueryFirstColumn(&m_db, sql, out), 0) << sql << ": " << m_db.m_strError;
        return out;
    }

    // What the program wrote to trace.log during the test.
    std::string Trace() const { return testsupport::ReadFileBytes(m_dir.File("trace.log")); }
    // A failure told to the user without the words (a statement, the engine's own text),
    // which went to trace.log instead.
    ::testing::AssertionResult OnlyInTrace(const std::string& shown, const std::string& words) const
    {
        if (shown.find(words) != std::string::npos)
            return ::testing::AssertionFailure() << "shown: " << shown;
        if (Trace().find(words) == std::string::npos)
            return ::testing::AssertionFailure() << "not traced: " << words << "\n" << Trace();
        return ::testing::AssertionSuccess();
    }

    testsupport::TempDir m_dir;
    std::string m_strOldTrace;
    CDbConnection m_db;
    std::string m_strConnect; // what m_db was opened with
    std::string m_strServerDb; // the server database's name; empty on the file engine
    win::ScopedHooks m_hooks;
    std::time_t m_now = 1700000000;
    std::vector<std::string> m_messages;
    std::vector<int> m_answers; // answers to the next message boxes; IDOK when none is left
};
