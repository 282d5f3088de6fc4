/*
 * Sends small CSV files through the importer and exporter against a temporary SQLite database and
 * checks the stored rows, the failure count, the message and, for exports, the bytes written. The
 * fixture gives each of its tests a fresh directory, database and importer. A typical test writes
 * in.csv, passes a list that pairs file columns with table columns by position, and reads the
 * result back as one joined string. Import returns the number of records stored, while m_nFailed
 * and m_strError tell of those refused. Other tests add a second connection, a thread or a forked
 * child to check locking, a kill in mid-import and memory use; the last part also covers the field
 * definition list.
 */
#include "shared/db/CsvExporter.h"
#include "shared/db/CsvImporter.h"
#include "shared/db/CsvReader.h"
#include "shared/db/DbConnection.h"
#include "shared/db/DbFunctions.h"
#include "shared/db/DbRecordset.h"
#include "shared/db/FieldDefList.h"
#include "platform/text/Gbk.h"
#include "tests/platform/db/DbTestUtil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using testsupport::TempDir;

class CsvImportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The CHECK on Name gives the tests a record that the importer's own number checks let
        // through and the engine then refuses.
        ASSERT_EQ(m_db.Open(dbtest::MakeDatabase(m_dir, dbtest::SchemaScript() +
                                                            "create table Checked(KeyId INTEGER PRIMARY KEY, Name "
                                                            "VARCHAR(50) CHECK (Name <> 'bad'), N INTEGER, P DOUBLE);")),
                  1);
        m_importer.SetConnection(&m_db);
    }
    // Rows come back joined by ";", so a query glues its columns together with ||. One NULL makes
    // such a whole expression NULL in SQL, which is why columns that may be empty are wrapped in
    // ifnull.
    std::string Column(const std::string& sql)
    {
        std::string out;
        EXPECT_GE(QueryFirstColumn(&m_db, sql, out), 0) << m_db.m_strError;
        return out;
    }
    // Declared before the connection and so destroyed after it: the database is closed by the time
    // its directory goes.
    TempDir m_dir;
    CDbConnection m_db;
    CCsvImporter m_importer;
};

TEST_F(CsvImportTest, NumbersNewKeysInFileOrderSkippingFailedRecords)
{
    ASSERT_EQ(m_db.Execute("insert into Checked(KeyId, Name) values (5, 'old')"), 1);
    // In the last record both N and P are malformed. The message asked for below names N, the
    // earlier column, and quotes the value with its leading blanks.
    testsupport::WriteFileBytes(m_dir.File("in.csv"), "Name,N,P\r\n"
                                                      "甲,1,1.5\r\n"
                                                      "bad,2,2\r\n"
                                                      "\r\n"
                                                      "丁,  42abc,3e1x\r\n");
    CFieldDefList defs;
    defs.Add("Name", "名称", 200);
    defs.Add("N", "数量", 3);
    defs.Add("P", "价格", 5);
    defs.GetAt(0)->m_strDefault = "无名";
    // The importer holds a pointer to the list, so defs has to live until Import returns.
    m_importer.m_pFieldDefs = &defs;
    // The first three entries take the file's columns in order. "#" has no column in the file: it
    // asks for new keys, counted on from the largest one stored, so with key 5 present the first
    // record gets 6.
    std::vector<std::string> columns = {"Name", "N", "P", "#"};
    // The header does not count as a record but the blank line does. That makes four records, two
    // stored and two failed, and puts the last failure at record 4.
    EXPECT_EQ(m_importer.Import(m_dir.File("in.csv"), "Checked", &columns), 2);
    EXPECT_TRUE(m_importer.HasKeyColumn());
    EXPECT_EQ(m_importer.m_nFailed, 2);
    // The last failure, its field named as the user knows it.
    EXPECT_EQ(m_importer.m_strError, "第 4 条记录没有导入：字段 数量 的值 \"  42abc\" 不是数字。");
    // Keys 7 and 9 belonged to the failed records; the empty line became a record of
    // defaults (number columns without one stay empty).
    EXPECT_EQ(Column("select KeyId || ':' || Name || ':' || ifnull(N,'-') from Checked order by KeyId"),
              "5:old:-;6:甲:1;8:无名:-");
    EXPECT_EQ(Column("select ifnull(P,'-') from Checked order by KeyId"), "-;1.5;-");
    // Failed records must not leave the import's transaction open, as it would hold the write lock
    // against other connections.
    EXPECT_FALSE(m_db.m_pConnection->InTransaction());
}

TEST_F(CsvImportTest, WithoutDefinitionsEveryColumnIsTextAndShortRecordsGetEmptyValues)
{
    testsupport::WriteFileBytes(m_dir.File("in.csv"), "a,b,c\r\nAcme,skip me,021-1\r\nShort\r\n");
    // An empty name skips the file's column at that position, so "skip me" goes nowhere and the
    // third field still reaches Phone.
    std::vector<std::string> columns = {"CustomerName", "", "Phone"};
    EXPECT_EQ(m_importer.Import(m_dir.File("in.csv"), "CustomerData", &columns), 2);
    // "Short" has no third field, and its Phone must be empty text: a NULL would have made its
    // whole joined row NULL. IsProvider is not in the list and shows the table's default of 0.
    EXPECT_EQ(Column("select CustomerName || '|' || Phone || '|' || IsProvider from CustomerData order by rowid"),
              "Acme|021-1|0;Short||0");
    // Imported customers show in the customer lists.
    EXPECT_EQ(Column("select count(*) from CustomerData where IsProvider<1"), "2");
}

TEST_F(CsvImportTest, AUtf8FileWithItsByteOrderMarkIsStoredAsTheSameText)
{
    // What a spreadsheet saves as "CSV UTF-8", then the same names as GBK: both store the
    // same text.
    const std::u8string utf8 = u8"\uFEFF客户名称,电话\r\n华东贸易,021-1\r\n";
    // Both files go into the same table, so the final query shows the two rows side by side and a
    // difference in decoding would be seen there.
    for (const std::string& bytes :
         { std::string(utf8.begin(), utf8.end()), std::string("客户名称,电话\r\n华东贸易,021-1\r\n") }) {
        testsupport::WriteFileBytes(m_dir.File("in.csv"), bytes);
        std::vector<std::string> columns = { "CustomerName", "Phone" };
        EXPECT_EQ(m_importer.Import(m_dir.File("in.csv"), "CustomerData", &columns), 1);
    }
    EXPECT_EQ(Column("select CustomerName || '|' || Phone from CustomerData order by rowid"),
              "华东贸易|021-1;华东贸易|021-1");
}

TEST_F(CsvImportTest, ARecordThatIsNotUtf8InAFileMarkedUtf8IsRefusedNotGuessed)
{
    // A GBK line pasted into a "CSV UTF-8" file: its bytes name no characters, so the record
    // is refused rather than stored with stand-ins.
    const std::u8string head = u8"\uFEFF客户名称,电话\r\n华东贸易,021-1\r\n";
    std::string bytes(head.begin(), head.end());
    // 0xBB is a continuation byte in UTF-8 and cannot begin a character, so the line fails at its
    // first byte. The comma after \xAB also ends the escape, which would otherwise run on through
    // any hex digits.
    bytes += "\xBB\xAA\xB6\xAB,021-2\r\n"; // 华东 in GBK
    const std::u8string tail = u8"江南机电,021-3\r\n";
    bytes += std::string(tail.begin(), tail.end());
    testsupport::WriteFileBytes(m_dir.File("in.csv"), bytes);
    std::vector<std::string> columns = { "CustomerName", "Phone" };
    // The bad record does not end the import: the UTF-8 line after it is still stored.
    EXPECT_EQ(m_importer.Import(m_dir.File("in.csv"), "CustomerData", &columns), 2);
    EXPECT_EQ(m_importer.m_nFailed, 1);
    // Records are numbered without the header, so the third line of the file is record 2.
    EXPECT_NE(m_importer.m_strError.find("第 2 条记录"), std::string::npos) << m_importer.m_strError;
    EXPECT_EQ(Column("select CustomerName || '|' || Phone from CustomerData order by rowid"),
              "华东贸易|021-1;江南机电|021-3");
}

TEST_F(CsvImportTest, TableColumnsWhenNoListIsGiven)
{
    std::vector<std::string> names;
    // With no table name set the answer is 0 columns, the same as for an unknown table.
    EXPECT_EQ(m_importer.ReadTableColumns(names), 0); // no table yet
    m_importer.m_strTable = "Checked";
    ASSERT_EQ(m_importer.ReadTableColumns(names), 4);
    EXPECT_EQ(names, (std::vector<std::string>{"KeyId", "Name", "N", "P"}));
    m_importer.m_strTable = "Nowhere";
    EXPECT_EQ(m_importer.ReadTableColumns(names), 0);
    // The user may see this message, so it must not carry the text of the failed query.
    EXPECT_EQ(m_importer.m_strError.find("select"), std::string::npos) << m_importer.m_strError;

    testsupport::WriteFileBytes(m_dir.File("in.csv"), "KeyId,Name,N,P\r\n3,x,1,2\r\n");
    // Without a list the fields go to the table's columns in their own order. KeyId is then an
    // ordinary field, and the record keeps the 3 from the file instead of getting a new number.
    EXPECT_EQ(m_importer.Import(m_dir.File("in.csv"), "Checked"), 1);
    EXPECT_EQ(Column("select KeyId || Name from Checked"), "3x");
}

TEST_F(CsvImportTest, StopsWhenItCannotReadTheLargestKeyOrTheFile)
{
    testsupport::WriteFileBytes(m_dir.File("in.csv"), "a\r\nx\r\n");
    std::vector<std::string> columns = {"Name", "#"};
    // "#" needs the largest key before the first record can be numbered, and a table that does not
    // exist has none to give.
    EXPECT_EQ(m_importer.Import(m_dir.File("in.csv"), "Nowhere", &columns), 0);
    EXPECT_FALSE(m_importer.m_strError.empty());
    // The table exists this time, so the missing file is what stops the import, and its message
    // replaces the one from the call before.
    EXPECT_EQ(m_importer.Import(m_dir.File("missing.csv"), "Checked", &columns), 0);
    EXPECT_EQ(m_importer.m_strError, "打开源文件失败!");
    EXPECT_EQ(Column("select count(*) from Checked"), "0");
}

TEST_F(CsvImportTest, ExportWritesQuotedTextAndReadsBackTheSameValues)
{
    ASSERT_EQ(m_db.Execute("insert into Checked values (1, 'He said \"hi\", then left', 3, 2.5)"), 1);
    ASSERT_EQ(m_db.Execute("insert into Checked values (2, NULL, NULL, 0.1)"), 1);
    ASSERT_EQ(m_db.Execute("insert into Checked values (3, '两行' || char(13) || char(10) || '文字', -4, 3.0)"), 1);
    CCsvExporter exporter;
    EXPECT_EQ(exporter.Export(m_dir.File("out.csv"), "select * from Checked"), 0); // no connection
    exporter.SetDatabase(&m_db);
    ASSERT_EQ(exporter.Export(m_dir.File("out.csv"), "select * from Checked order by KeyId"), 1);
    // Text is written in quotes and numbers without them, so a NULL name becomes "" and a NULL
    // number becomes nothing at all. Quotes inside text are doubled, and 3.0 is written as 3.
    EXPECT_EQ(testsupport::ReadFileBytes(m_dir.File("out.csv")),
              "KeyId,Name,N,P\r\n"
              "1,\"He said \"\"hi\"\", then left\",3,2.5\r\n"
              "2,\"\",,0.1\r\n"
              "3,\"两行\r\n文字\",-4,3\r\n");

    CCsvReader reader;
    ASSERT_NE(reader.Open(m_dir.File("out.csv")), 0);
    std::vector<std::string> fields;
    // This read passes over the header. The one further down passes over record 2, so the two
    // checked records are those with quotes and with a line break.
    reader.ReadRecord(fields);
    ASSERT_EQ(reader.ReadRecord(fields), 4);
    EXPECT_EQ(fields[1], "He said \"hi\", then left");
    reader.ReadRecord(fields);
    ASSERT_EQ(reader.ReadRecord(fields), 4);
    // A line break inside quotes belongs to the field, so the record spans two lines of the file
    // and still has four fields.
    EXPECT_EQ(fields[1], "两行\r\n文字");

    // A query without rows is no failure: the export succeeds and the file holds just the header.
    ASSERT_EQ(exporter.Export(m_dir.File("empty.csv"), "select Name, N from Checked where 0"), 1);
    EXPECT_EQ(testsupport::ReadFileBytes(m_dir.File("empty.csv")), "Name,N\r\n");

    testsupport::WriteFileBytes(m_dir.File("old.csv"), "previous content");
    // A failed export leaves the old file, whether the query fails at once or halfway
    // through the rows (a text the program cannot read back).
    EXPECT_EQ(exporter.Export(m_dir.File("old.csv"), "select * from Nowhere"), 0);
    EXPECT_EQ(testsupport::ReadFileBytes(m_dir.File("old.csv")), "previous content");
    // The byte FF occurs nowhere in valid UTF-8, so this name cannot be read as text. Key 9 sorts
    // last, which means the rows before it have already been read when the export fails.
    ASSERT_EQ(m_db.Execute("insert into Checked(KeyId, Name) values (9, cast(x'ff' as text))"), 1);
    EXPECT_EQ(exporter.Export(m_dir.File("old.csv"), "select Name from Checked order by KeyId"), 0);
    EXPECT_EQ(testsupport::ReadFileBytes(m_dir.File("old.csv")), "previous content");
    EXPECT_EQ(exporter.Export(m_dir.File("no/such/dir/x.csv"), "select * from Checked"), 0);
}

TEST_F(CsvImportTest, NumberColumnsTakeTheirDefaultForEmptyFieldsAndRefuseText)
{
    // No field definitions: the table's own column types decide.
    testsupport::WriteFileBytes(m_dir.File("in.csv"), "name,provider,reseller\r\n"
                                                      "Acme,,1\r\n"
                                                      "Bad,abc,0\r\n"
                                                      "Worse,1,-\r\n"
                                                      "Blanks, 1 ,0\r\n");
    std::vector<std::string> columns = {"CustomerName", "IsProvider", "IsReseller"};
    // Acme's empty provider takes the column's default 0, and the blanks around the 1 in the last
    // record are accepted. "abc" and "-" are no numbers, so records 2 and 3 are refused.
    EXPECT_EQ(m_importer.Import(m_dir.File("in.csv"), "CustomerData", &columns), 2);
    EXPECT_EQ(m_importer.m_nFailed, 2);
    // The message still tells of record 3 although record 4 was stored after it.
    EXPECT_NE(m_importer.m_strError.find("第 3 条记录"), std::string::npos) << m_importer.m_strError;
    EXPECT_NE(m_importer.m_strError.find("IsReseller"), std::string::npos) << m_importer.m_strError;
    // SQLite would keep text in an integer column without complaint, so typeof is needed to show
    // that real integers were stored.
    EXPECT_EQ(Column("select CustomerName || ':' || typeof(IsProvider) || IsProvider from CustomerData order by rowid"),
              "Acme:integer0;Blanks:integer1");
    // The imported customer shows in the customer list.
    EXPECT_EQ(Column("select CustomerName from CustomerData where IsProvider<1"), "Acme");

    // "1e999" has no place in a double column: that record is refused, the others stay.
    testsupport::WriteFileBytes(m_dir.File("big.csv"), "Name,P\r\nhuge,1e999\r\nfine,2.5\r\n");
    columns = {"Name", "P"};
    // The largest double is about 1.8e308, so "1e999" has the form of a number but would become
    // infinity.
    EXPECT_EQ(m_importer.Import(m_dir.File("big.csv"), "Checked", &columns), 1);
    EXPECT_EQ(m_importer.m_nFailed, 1);
    EXPECT_NE(m_importer.m_strError.find("\"1e999\" 超出范围"), std::string::npos) << m_importer.m_strError;
    EXPECT_EQ(Column("select Name || ':' || P from Checked"), "fine:2.5");
}

TEST_F(CsvImportTest, ColumnsNotInTheTableStopTheImportBeforeAnything)
{
    testsupport::WriteFileBytes(m_dir.File("in.csv"), "a,b\r\nx,1\r\n");
    // The second entry would change the insert statement if it were pasted in as a name. Names are
    // looked up among the table's columns instead, and this one is simply not found.
    std::vector<std::string> columns = {"Name", "N) values (1); drop table Checked; --"};
    EXPECT_EQ(m_importer.Import(m_dir.File("in.csv"), "Checked", &columns), 0);
    EXPECT_NE(m_importer.m_strError.find("没有列"), std::string::npos) << m_importer.m_strError;
    // The query also shows that the table is still there.
    EXPECT_EQ(Column("select count(*) from Checked"), "0");
}

TEST_F(CsvImportTest, HeldWriteLockStopsTheImportBeforeAnyRecord)
{
    testsupport::WriteFileBytes(m_dir.File("in.csv"), "Name\r\na\r\nb\r\n");
    auto other = dbtest::OpenDatabase(m_db.m_strConnect);
    // The second connection takes the write lock and keeps it through the import. The short busy
    // timeout below makes the importer give up soon instead of holding up the test.
    ASSERT_TRUE(other->BeginTrans());
    m_db.m_pConnection->SetBusyTimeout(100);
    std::vector<std::string> columns = {"Name", "#"};
    EXPECT_EQ(m_importer.Import(m_dir.File("in.csv"), "Checked", &columns), 0);
    // A position of 0 means the message begins with these words, so it says that nothing was
    // started rather than blaming a record.
    EXPECT_EQ(m_importer.m_strError.find("导入没有开始"), 0u) << m_importer.m_strError;
    ASSERT_TRUE(other->CommitTrans());
    EXPECT_EQ(Column("select count(*) from Checked"), "0");
    // The transaction that could not begin must not be left marked as open.
    EXPECT_FALSE(m_db.m_pConnection->InTransaction());
}

TEST_F(CsvImportTest, TwoDesksImportingAtOnceKeepBothImports)
{
    // The other desk holds the write lock and has added key 6 when this import starts; the
    // import waits, then numbers after it instead of clashing.
    ASSERT_EQ(m_db.Execute("insert into Checked(KeyId, Name) values (5, 'old')"), 1);
    testsupport::WriteFileBytes(m_dir.File("in.csv"), "Name\r\na\r\nb\r\n");
    auto other = dbtest::OpenDatabase(m_db.m_strConnect);
    ASSERT_TRUE(other->BeginTrans());
    ASSERT_TRUE(other->Execute("insert into Checked(KeyId, Name) values (6, 'other desk')"));
    int imported = -1;
    // The thread has the importer and its connection to itself until join, while this one works
    // through the other connection. The result is read after join for the same reason.
    std::thread desk([&] {
        std::vector<std::string> columns = {"Name", "#"};
        imported = m_importer.Import(m_dir.File("in.csv"), "Checked", &columns);
    });
    // Gives the thread time to reach the lock. The importer must read the largest key after it
    // gets the lock: read earlier it would be 5, and the first new key would clash with the other
    // desk's 6. Should the thread start late, the result is the same but no waiting is tested.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(other->CommitTrans());
    desk.join();
    EXPECT_EQ(imported, 2) << m_importer.m_strError;
    EXPECT_EQ(Column("select KeyId || Name from Checked order by KeyId"), "5old;6other desk;7a;8b");
}

TEST_F(CsvImportTest, KilledImportLeavesTheDatabaseAsItWas)
{
    ASSERT_EQ(m_db.Execute("insert into Checked(KeyId, Name) values (1, 'before')"), 1);
    // Has to be the name MakeDatabase gives its file; the stat below stops the test if it is not.
    const std::string file = m_dir.File("brindo.mdb");
    const std::string fifo = m_dir.File("in.csv");
    // The import reads from a pipe, so it goes no further than the records fed to it and cannot
    // reach the end of its input before the kill.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // An open SQLite connection must not be carried across fork, so the parent closes its own and
    // the child opens another.
    m_db.Close();
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    const off_t sizeBefore = st.st_size;

    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child imports whatever the pipe brings until it is killed.
        CDbConnection db;
        if (db.Open("Provider=SQLite;Data Source=" + file) != 1)
            _exit(2);
        CCsvImporter importer;
        importer.SetConnection(&db);
        std::vector<std::string> columns = {"Name", "N", "#"};
        importer.Import(fifo, "Checked", &columns);
        // _exit leaves without running the test framework's exit code or destructors a second time
        // in the child.
        _exit(0);
    }
    // Opening a pipe for writing blocks until someone opens it for reading, so from here on the
    // child's import is known to have started.
    int fd = open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    std::string chunk;
    // A record is 53 to 55 bytes long, which makes a chunk of about 55 kB. The names have 49
    // characters and fit the column's 50.
    for (int i = 0; i < 1000; ++i)
        chunk += "a customer name long enough to fill pages quickly," + std::to_string(i) + "\r\n";
    ASSERT_EQ(write(fd, "Name,N\r\n", 8), 8);
    // Feed records until the import has written pages into the database file itself, so
    // the kill lands in the middle of real writes.
    bool spilled = false;
    // Writes block while the pipe is full, so feeding keeps step with the import. The limit of
    // 2000 rounds, some 110 MB, ends the test if nothing ever reaches the file.
    for (int round = 0; round < 2000 && !spilled; ++round) {
        ASSERT_EQ(write(fd, chunk.data(), chunk.size()), static_cast<ssize_t>(chunk.size()));
        // Both signs are needed. A larger file shows that changed pages have left SQLite's cache,
        // and the journal shows that their transaction is not committed. A kill before that would
        // find the file untouched and prove nothing.
        spilled = stat(file.c_str(), &st) == 0 && st.st_size > sizeBefore &&
                  testsupport::FileExists(file + "-journal");
    }
    ASSERT_TRUE(spilled);
    // SIGKILL cannot be caught, so the child gets no chance to roll back by itself.
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status));
    // The pipe is closed after the child is dead. Closed earlier it would mean the end of the
    // file, and the import could finish and commit.
    close(fd);

    ASSERT_EQ(m_db.Open("Provider=SQLite;Data Source=" + file), 1) << m_db.m_strError;
    // The first read after the reopening makes SQLite roll back the unfinished transaction from
    // the journal left behind.
    EXPECT_EQ(Column("select * from pragma_integrity_check"), "ok");
    EXPECT_EQ(Column("select KeyId || Name from Checked"), "1before");
}

TEST_F(CsvImportTest, CharactersOutsideGbkSurviveRecordDatabaseExportAndImport)
{
    // Typed text (Qt) with an emoji, Korean and "ñ" goes in as a record, out as CSV and
    // back in through the importer unchanged.
    const QString typed = QString::fromUtf8("Pe\xC3\xB1" "a \xED\x95\x9C\xEA\xB5\xAD \xF0\x9F\x98\x80 客户");
    {
        // The block ends the recordset's life before the export and the delete use the same
        // connection.
        CDbRecordset rs(&m_db);
        ASSERT_EQ(rs.Open("select * from Checked"), 1);
        ASSERT_EQ(rs.AddNew(), 1);
        ASSERT_EQ(rs.SetFieldString("KeyId", "1"), 1);
        ASSERT_EQ(rs.SetFieldString("Name", text::FromQString(typed)), 1);
        ASSERT_EQ(rs.Update(), 1) << rs.m_strError;
    }
    CCsvExporter exporter;
    exporter.SetDatabase(&m_db);
    ASSERT_EQ(exporter.Export(m_dir.File("out.csv"), "select Name from Checked"), 1);
    // The table is emptied so that the name read at the end can have come from the exported file
    // alone.
    ASSERT_EQ(m_db.Execute("delete from Checked"), 1);
    std::vector<std::string> columns = {"Name", "#"};
    ASSERT_EQ(m_importer.Import(m_dir.File("out.csv"), "Checked", &columns), 1) << m_importer.m_strError;
    std::string name = Column("select Name from Checked");
    EXPECT_EQ(text::ToQString(name), typed);
    EXPECT_EQ(name.find('?'), std::string::npos);
}

TEST(FieldDefList, LooksUpByNameOrCaption)
{
    CFieldDefList defs;
    // Add returns the position of the new entry, counted from 0, so GetAt(2) below is just past
    // the end and gives null.
    EXPECT_EQ(defs.Add("CustomerName", "客户名称", 202), 0);
    EXPECT_EQ(defs.Add("Price", "Price Each", 5), 1);
    EXPECT_EQ(defs.GetCount(), 2);
    EXPECT_EQ(defs.GetAt(2), nullptr);
    EXPECT_STREQ(defs.CaptionOf("customername"), "客户名称");
    EXPECT_STREQ(defs.NameOf("客户名称"), "CustomerName");
    EXPECT_STREQ(defs.NameOf("price each"), "Price");
    EXPECT_EQ(defs.NameOf("Nothing"), nullptr);
    EXPECT_EQ(defs.TypeOf("PRICE"), 5);
    // "Price Each" is a caption and so unknown to TypeOf, which answers 200 for a name it does not
    // find.
    EXPECT_EQ(defs.TypeOf("Price Each"), 200); // types and defaults go by name only
    // A known field without a default gives empty text and an unknown field gives null, so a
    // caller can tell the two apart.
    EXPECT_STREQ(defs.DefaultOf("Price"), "");
    EXPECT_EQ(defs.DefaultOf("Nothing"), nullptr);
}

// One very wide line once took about 55 times its size in memory (a mebibyte of commas
// some 55 MiB). Now it fails its own record, the records around it are imported, and the
// import's peak memory stays a small multiple of the line. Measured in a child process,
// whose peak is reset before the import.
TEST_F(CsvImportTest, AVeryWideLineFailsItsRecordInBoundedMemory)
{
    // 20 MiB of commas make a record of 20,971,521 empty fields.
    const size_t width = 20 * 1024 * 1024;
    testsupport::WriteFileBytes(m_dir.File("wide.csv"), "Name\r\n甲\r\n" + std::string(width, ',') + "\r\n乙\r\n");
    // The child reports its three numbers through this pipe, since expectations that fail in a
    // forked process do not reach the parent's test result.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const std::string connect = m_db.m_strConnect;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Reads the peak resident size in KiB from the line that begins with the six characters
        // "VmHWM:". atol skips the blanks before the number and stops at the unit; -1 means there
        // was no such line.
        auto peakKiB = [] {
            std::string status = testsupport::ReadFileBytes("/proc/self/status");
            size_t at = status.find("VmHWM:");
            return at == std::string::npos ? -1L : std::atol(status.c_str() + at + 6);
        };
        // This write resets the peak, so it has to come before the first reading.
        testsupport::WriteFileBytes("/proc/self/clear_refs", "5");
        const long before = peakKiB();
        CDbConnection own;
        CCsvImporter importer;
        // The importer is given the connection before it is open; Open follows two lines down,
        // ahead of Import. If it fails, -1 is reported, which no import count can match.
        importer.SetConnection(&own);
        std::vector<std::string> columns = { "Name" };
        const int inserted = own.Open(connect) == 1 ? importer.Import(m_dir.File("wide.csv"), "Checked", &columns) : -1;
        const std::string out = std::to_string(inserted) + " " + std::to_string(importer.m_nFailed) + " " +
                                std::to_string(peakKiB() - before);
        _exit(::write(fds[1], out.data(), out.size()) == static_cast<ssize_t>(out.size()) ? 0 : 1);
    }
    ::close(fds[1]);
    char buf[128] = {};
    // The parent has closed its own writing end, so if the child dies without a report this read
    // returns 0 instead of waiting forever. One byte of the zeroed buffer is left free to end the
    // text for sscanf.
    const ssize_t got = ::read(fds[0], buf, sizeof buf - 1);
    ::close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_GT(got, 0);
    int inserted = 0, failed = 0;
    long grewKiB = 0;
    ASSERT_EQ(std::sscanf(buf, "%d %d %ld", &inserted, &failed, &grewKiB), 3) << buf;
    EXPECT_EQ(inserted, 2);
    EXPECT_EQ(failed, 1);
    // The limit is five times the line: 102,400 KiB, or 100 MiB. At 55 times its size the same
    // line would need about 1,100 MiB.
    EXPECT_LT(grewKiB, static_cast<long>(5 * width / 1024)) << "peak grew by " << grewKiB << " KiB";
    EXPECT_EQ(Column("select Name from Checked order by KeyId"), "甲;乙");
}
