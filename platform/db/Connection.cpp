#include "platform/db/Connection.h"

#include "platform/db/Statement.h"
#include "platform/db/TypeCodes.h"
#include "platform/text/Gbk.h"
#include "platform/text/Numbers.h"

#include <sqlite3.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace db {

namespace {

// The engine waits this long for another desk's write to finish before giving up.
constexpr int kBusyTimeoutMs = 5000;

const char kClosedText[] = "对象关闭时，不允许操作。";

std::string LowerAscii(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string Trim(std::string_view s)
{
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos)
        return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(b, e - b + 1));
}

// "[Name]", "`Name`" and "\"Name\"" all name Name.
std::string Unquote(const std::string& ident)
{
    if (ident.size() >= 2) {
        char f = ident.front(), l = ident.back();
        if ((f == '[' && l == ']') || (f == '"' && l == '"') || (f == '`' && l == '`'))
            return ident.substr(1, ident.size() - 2);
    }
    return ident;
}

// The schema's rule for a number column: the stored value's class must be a number (or
// NULL), so text the column's affinity could not convert, even '', is refused. Empty for
// other columns.
std::string NumberCheck(const std::string& utf8Column, int code)
{
    const char* classes = IsIntegerCode(code) ? "'integer','null'" : IsRealCode(code) ? "'integer','real','null'" : nullptr;
    if (!classes)
        return {};
    return " CHECK (typeof(" + QuoteIdentifier(utf8Column) + ") IN (" + classes + "))";
}

std::string PathForMessage(const std::string& nativePath) { return text::FromNativePath(nativePath); }

bool ExecUtf8(sqlite3* db, const char* sql, std::string& error)
{
    char* msg = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) == SQLITE_OK)
        return true;
    // The same words as the handle's last error, described as every engine failure is.
    sqlite3_free(msg);
    error = EngineMessage(db);
    return false;
}

// A path of a new file beside the target, created empty with the given mode; empty text
// on failure.
std::string MakeTempBeside(const std::string& nativePath, std::string& error)
{
    std::string tmpl = nativePath + ".XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    int fd = mkstemp(buf.data());
    if (fd < 0) {
        error = "无法创建文件: " + PathForMessage(nativePath) + " (" + text::FromUtf8Lenient(std::strerror(errno)) + ")";
        return {};
    }
    // Database files hold the login table and every customer: private to their owner,
    // whatever the umask.
    fchmod(fd, 0600);
    ::close(fd);
    return std::string(buf.data());
}

// One column definition inside a CREATE TABLE body, split at its type.
struct ColumnDef
{
    size_t begin = 0; // offsets in the CREATE text
    size_t typeBegin = 0;
    size_t typeEnd = 0;
    size_t end = 0; // the end of the definition
    std::string rest; // constraints after the type, upper-cased
};

// Splits the CREATE TABLE text into its top-level items and finds the definition of the
// named column. Quotes and parentheses are respected so a default value or a CHECK with
// commas does not split an item.
bool FindColumnDef(const std::string& create, const std::string& column, ColumnDef& def)
{
    size_t open = create.find('(');
    if (open == std::string::npos)
        return false;
    std::vector<std::pair<size_t, size_t>> items;
    int depth = 0;
    char quote = 0;
    size_t start = open + 1;
    for (size_t i = open + 1; i < create.size(); ++i) {
        char c = create[i];
        if (quote) {
            if (c == quote)
                quote = 0;
            continue;
        }
        if (c == '\'' || c == '"' || c == '`')
            quote = c;
        else if (c == '[')
            quote = ']';
        else if (c == '(')
            ++depth;
        else if (c == ')') {
            if (depth == 0) {
                items.emplace_back(start, i);
                break;
            }
            --depth;
        } else if (c == ',' && depth == 0) {
            items.emplace_back(start, i);
            start = i + 1;
        }
    }
    static const char* const kConstraintWords[] = {"CONSTRAINT", "PRIMARY", "NOT",     "NULL",      "UNIQUE",
                                                   "CHECK",      "DEFAULT", "COLLATE", "REFERENCES", "GENERATED",
                                                   "AS"};
    for (auto [b, e] : items) {
        size_t p = create.find_first_not_of(" \t\r\n", b);
        if (p == std::string::npos || p >= e)
            continue;
        // The column's name: a quoted identifier or a bare word.
        size_t nameEnd;
        char f = create[p];
        char close = f == '[' ? ']' : (f == '"' || f == '`') ? f : 0;
        if (close) {
            nameEnd = create.find(close, p + 1);
            if (nameEnd == std::string::npos || nameEnd >= e)
                continue;
            ++nameEnd;
        } else {
            nameEnd = create.find_first_of(" \t\r\n", p);
            if (nameEnd == std::string::npos || nameEnd > e)
                nameEnd = e;
        }
        if (LowerAscii(Unquote(create.substr(p, nameEnd - p))) != LowerAscii(column))
            continue;
        def.begin = p;
        def.typeBegin = nameEnd;
        // The type runs until the first constraint word outside parentheses.
        size_t i = nameEnd;
        size_t typeEnd = e;
        int d = 0;
        while (i < e) {
            char c = create[i];
            if (c == '(') {
                ++d;
                ++i;
                continue;
            }
            if (c == ')') {
                --d;
                ++i;
                continue;
            }
            if (d == 0 && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) {
                size_t w = i;
                while (w < e && ((create[w] >= 'A' && create[w] <= 'Z') || (create[w] >= 'a' && create[w] <= 'z')))
                    ++w;
                std::string word = create.substr(i, w - i);
                for (char& ch : word)
                    if (ch >= 'a' && ch <= 'z')
                        ch = static_cast<char>(ch - 'a' + 'A');
                bool isConstraint = false;
                for (const char* k : kConstraintWords)
                    isConstraint = isConstraint || word == k;
                if (isConstraint) {
                    typeEnd = i;
                    break;
                }
                i = w;
                continue;
            }
            ++i;
        }
        def.typeEnd = typeEnd;
        def.end = e;
        def.rest = create.substr(typeEnd, e - typeEnd);
        for (char& ch : def.rest)
            if (ch >= 'a' && ch <= 'z')
                ch = static_cast<char>(ch - 'a' + 'A');
        return true;
    }
    return false;
}

// A converted value for the rebuilt column.
struct Converted
{
    sqlite3_int64 rowid = 0;
    int cls = ClassNull;
    sqlite3_int64 i = 0;
    double d = 0;
    std::string s;
};

// Converts one stored value to the new column's kind; false when it cannot be held.
bool ConvertValue(sqlite3_stmt* st, int col, int code, Converted& out)
{
    int cls = sqlite3_column_type(st, col);
    out.cls = cls;
    if (cls == SQLITE_NULL)
        return true;
    if (cls == SQLITE_INTEGER)
        out.i = sqlite3_column_int64(st, col);
    else if (cls == SQLITE_FLOAT)
        out.d = sqlite3_column_double(st, col);
    else {
        const unsigned char* t = sqlite3_column_text(st, col);
        out.s.assign(reinterpret_cast<const char*>(t ? t : reinterpret_cast<const unsigned char*>("")),
                     static_cast<size_t>(sqlite3_column_bytes(st, col)));
    }
    if (IsIntegerCode(code)) {
        if (cls == SQLITE_INTEGER)
            return true;
        if (cls == SQLITE_FLOAT) {
            if (std::nearbyint(out.d) != out.d || std::fabs(out.d) > 9.2e18)
                return false;
            out.cls = SQLITE_INTEGER;
            out.i = static_cast<sqlite3_int64>(out.d);
            return true;
        }
        if (cls == SQLITE_BLOB)
            return false;
        std::string t = Trim(out.s);
        if (t.empty()) {
            out.cls = SQLITE_NULL;
            return true;
        }
        long long v = 0;
        double dv = 0;
        if (text::ParseLong(t, v)) {
            out.i = v;
        } else if (text::ParseDouble(t, dv) && std::nearbyint(dv) == dv && std::fabs(dv) < 9.2e18) {
            out.i = static_cast<sqlite3_int64>(dv);
        } else {
            return false;
        }
        out.cls = SQLITE_INTEGER;
        return true;
    }
    if (IsRealCode(code)) {
        if (cls == SQLITE_FLOAT)
            return true;
        if (cls == SQLITE_INTEGER) {
            out.cls = SQLITE_FLOAT;
            out.d = static_cast<double>(out.i);
            return true;
        }
        if (cls == SQLITE_BLOB)
            return false;
        std::string t = Trim(out.s);
        if (t.empty()) {
            out.cls = SQLITE_NULL;
            return true;
        }
        if (!text::ParseDouble(t, out.d))
            return false;
        out.cls = SQLITE_FLOAT;
        return true;
    }
    if (IsTextCode(code)) {
        if (cls == SQLITE_INTEGER)
            out.s = std::to_string(out.i);
        else if (cls == SQLITE_FLOAT)
            out.s = text::FormatShortest(out.d);
        else
            return true;
        out.cls = SQLITE_TEXT;
        return true;
    }
    return true;
}

std::string DescribeValue(const Converted& c, int cls, sqlite3_stmt* st, int col)
{
    (void)c;
    if (cls == SQLITE_TEXT) {
        std::string gbk;
        const unsigned char* t = sqlite3_column_text(st, col);
        return StoredTextToGbk(t, sqlite3_column_bytes(st, col), gbk) ? gbk : text::FromUtf8Lenient(reinterpret_cast<const char*>(t));
    }
    if (cls == SQLITE_FLOAT)
        return text::FormatShortest(sqlite3_column_double(st, col));
    if (cls == SQLITE_INTEGER)
        return std::to_string(sqlite3_column_int64(st, col));
    return "(binary)";
}

} // namespace

Connection::~Connection()
{
    Close();
}

bool Connection::Open(std::string_view connectionString)
{
    Close();
    ConnectionTarget target;
    if (!ParseConnectionString(connectionString, target, &m_strError))
        return false;
    if (Trim(target.dataSource).empty()) {
        m_strError = "连接字符串没有指定数据库文件 (Data Source)。";
        return false;
    }
    std::string path = text::NativePath(Trim(target.dataSource));
    if (!CheckDatabaseFile(path, m_strError))
        return false;
    sqlite3* db = nullptr;
    // Read-write without create: a missing file must fail, never become an empty database.
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        m_strError = "无法打开数据库文件 " + PathForMessage(path) + ": " + EngineMessage(db);
        sqlite3_close(db);
        return false;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    std::string error;
    // Reading the schema proves the header; the journal mode keeps one file per database
    // so that copying the file is a whole backup.
    if (!ExecUtf8(db, "PRAGMA journal_mode=DELETE", error) ||
        !ExecUtf8(db, "SELECT count(*) FROM sqlite_master", error)) {
        m_strError = "无法打开数据库文件 " + PathForMessage(path) + ": " + error;
        sqlite3_close(db);
        return false;
    }
    m_pDb = db;
    m_nTransDepth = 0;
    return true;
}

void Connection::Close()
{
    if (!m_pDb)
        return;
    // Statements a record set still holds keep the engine handle alive until they go;
    // close_v2 defers the close until then instead of failing.
    sqlite3_close_v2(m_pDb);
    m_pDb = nullptr;
    m_nTransDepth = 0;
}

std::string Connection::EngineError() const
{
    return EngineMessage(m_pDb);
}

bool Connection::Execute(std::string_view sql, long long* affected)
{
    if (affected)
        *affected = 0;
    if (!m_pDb) {
        m_strError = kClosedText;
        return false;
    }
    std::string utf8;
    if (!text::GbkToUtf8(sql, utf8)) {
        m_strError = "SQL 语句含有无法识别的字符。";
        return false;
    }
    // Only statements that start with "alter" need a second look.
    size_t first = utf8.find_first_not_of(" \t\r\n");
    if (first != std::string::npos && LowerAscii(utf8.substr(first, 5)) == "alter") {
        static const std::regex alterColumn(
            R"(^\s*alter\s+table\s+(\S+)\s+alter\s+column\s+(\S+)\s+(.*?)[\s;]*$)",
            std::regex::icase | std::regex::ECMAScript);
        static const std::regex addColumn(R"(^\s*alter\s+table\s+\S+\s+add\s+(?:column\s+)?(\S+)\s+(.*?)[\s;]*$)",
                                          std::regex::icase | std::regex::ECMAScript);
        std::smatch m;
        if (std::regex_match(utf8, m, alterColumn))
            return AlterColumn(Unquote(m[1].str()), Unquote(m[2].str()), Trim(m[3].str()));
        if (std::regex_match(utf8, m, addColumn)) {
            // Text compared without regard to case, and numbers only in a number column, as
            // in every column of the schema.
            std::string decl = m[2].str();
            int code = TypeCodeFromDeclared(decl);
            std::string head = utf8.substr(0, static_cast<size_t>(m.position(2) + m.length(2)));
            if (IsTextCode(code) && LowerAscii(decl).find("collate") == std::string::npos)
                utf8 = head + " COLLATE NOCASE";
            else if (LowerAscii(decl).find("check") == std::string::npos && !NumberCheck(Unquote(m[1].str()), code).empty())
                utf8 = head + NumberCheck(Unquote(m[1].str()), code);
        }
    }
    return RunUtf8(utf8, affected);
}

bool Connection::RunUtf8(const std::string& utf8, long long* affected)
{
    Statement st;
    if (!st.Prepare(m_pDb, utf8, m_strError))
        return false;
    sqlite3_int64 before = sqlite3_total_changes64(m_pDb);
    int rc = sqlite3_step(st.Get());
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
        m_strError = EngineMessage(m_pDb);
        return false;
    }
    if (affected)
        *affected = sqlite3_total_changes64(m_pDb) - before;
    return true;
}

bool Connection::AlterColumn(const std::string& table, const std::string& column, const std::string& type)
{
    Statement st;
    if (!st.Prepare(m_pDb, "SELECT sql FROM sqlite_master WHERE type='table' AND name=? COLLATE NOCASE", m_strError))
        return false;
    sqlite3_bind_text(st.Get(), 1, table.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(st.Get()) != SQLITE_ROW) {
        m_strError = "找不到表 " + text::FromUtf8Lenient(table) + "。";
        return false;
    }
    std::string create = reinterpret_cast<const char*>(sqlite3_column_text(st.Get(), 0));
    st.Finalize();

    ColumnDef def;
    if (!FindColumnDef(create, column, def)) {
        m_strError = "表 " + text::FromUtf8Lenient(table) + " 中没有列 " + text::FromUtf8Lenient(column) + "。";
        return false;
    }
    if (def.rest.find("PRIMARY") != std::string::npos) {
        m_strError = "不能更改键列 " + text::FromUtf8Lenient(column) + " 的类型。";
        return false;
    }
    int code = TypeCodeFromDeclared(type);
    std::string newType = " " + type;
    if (IsTextCode(code) && def.rest.find("COLLATE") == std::string::npos)
        newType += " COLLATE NOCASE";
    newType += NumberCheck(column, code) + " ";
    // The old type's number check goes with the old type.
    static const std::regex oldCheck(R"(\s*CHECK\s*\(\s*typeof\s*\([^)]*\)\s*IN\s*\([^)]*\)\s*\))",
                                     std::regex::icase | std::regex::ECMAScript);
    std::string constraints = std::regex_replace(create.substr(def.typeEnd, def.end - def.typeEnd), oldCheck, "");
    const std::string tmpName = table + "__rebuild";
    size_t open = create.find('(');
    std::string newCreate = "CREATE TABLE " + QuoteIdentifier(tmpName) + " " +
                            create.substr(open, def.typeBegin - open) + newType + constraints +
                            create.substr(def.end);

    // Column names in table order, and whether the rowid has a name of its own.
    std::vector<std::string> names;
    bool rowidAlias = false;
    if (!st.Prepare(m_pDb, "PRAGMA table_info(" + QuoteIdentifier(table) + ")", m_strError))
        return false;
    int pkCount = 0;
    std::string pkType;
    while (sqlite3_step(st.Get()) == SQLITE_ROW) {
        names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st.Get(), 1)));
        if (sqlite3_column_int(st.Get(), 5) > 0) {
            ++pkCount;
            const unsigned char* t = sqlite3_column_text(st.Get(), 2);
            pkType = LowerAscii(t ? reinterpret_cast<const char*>(t) : "");
        }
    }
    st.Finalize();
    rowidAlias = pkCount == 1 && pkType == "integer";

    // Every value is converted before anything changes, so a refusal leaves the table as it was.
    std::vector<Converted> values;
    if (!st.Prepare(m_pDb, "SELECT rowid, " + QuoteIdentifier(column) + " FROM " + QuoteIdentifier(table), m_strError))
        return false;
    int rc;
    while ((rc = sqlite3_step(st.Get())) == SQLITE_ROW) {
        Converted c;
        c.rowid = sqlite3_column_int64(st.Get(), 0);
        int cls = sqlite3_column_type(st.Get(), 1);
        if (!ConvertValue(st.Get(), 1, code, c)) {
            m_strError = "列 " + text::FromUtf8Lenient(column) + " 的值 \"" + DescribeValue(c, cls, st.Get(), 1) +
                         "\" 不能转换为 " + text::FromUtf8Lenient(type) + "，类型没有更改。";
            return false;
        }
        values.push_back(std::move(c));
    }
    if (rc != SQLITE_DONE) {
        m_strError = EngineMessage(m_pDb);
        return false;
    }
    st.Finalize();

    std::vector<std::string> extras; // indexes and triggers, recreated after the rename
    if (!st.Prepare(m_pDb,
                    "SELECT sql FROM sqlite_master WHERE type IN ('index','trigger') AND tbl_name=? COLLATE NOCASE "
                    "AND sql IS NOT NULL",
                    m_strError))
        return false;
    sqlite3_bind_text(st.Get(), 1, table.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(st.Get()) == SQLITE_ROW)
        extras.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st.Get(), 0)));
    st.Finalize();

    // The retyped column is copied as NULL and then given its converted values, so the new
    // type's number check never sees an unconverted value.
    std::string cols, sources;
    for (size_t i = 0; i < names.size(); ++i) {
        cols += (i ? "," : "") + QuoteIdentifier(names[i]);
        sources += (i ? "," : "") + (LowerAscii(names[i]) == LowerAscii(column) ? std::string("NULL") : QuoteIdentifier(names[i]));
    }
    std::string copyCols = rowidAlias ? cols : "rowid," + cols;
    std::string copySources = rowidAlias ? sources : "rowid," + sources;

    std::string error;
    if (!ExecUtf8(m_pDb, "SAVEPOINT brindo_alter", m_strError))
        return false;
    auto fail = [&](const std::string& why) {
        m_strError = why;
        std::string ignored;
        ExecUtf8(m_pDb, "ROLLBACK TO brindo_alter", ignored);
        ExecUtf8(m_pDb, "RELEASE brindo_alter", ignored);
        return false;
    };
    if (!ExecUtf8(m_pDb, newCreate.c_str(), error))
        return fail(error);
    std::string copy = "INSERT INTO " + QuoteIdentifier(tmpName) + "(" + copyCols + ") SELECT " + copySources +
                       " FROM " + QuoteIdentifier(table);
    if (!ExecUtf8(m_pDb, copy.c_str(), error))
        return fail(error);
    if (!st.Prepare(m_pDb, "UPDATE " + QuoteIdentifier(tmpName) + " SET " + QuoteIdentifier(column) + "=? WHERE rowid=?",
                    error))
        return fail(error);
    for (const Converted& c : values) {
        sqlite3_reset(st.Get());
        switch (c.cls) {
        case SQLITE_INTEGER:
            sqlite3_bind_int64(st.Get(), 1, c.i);
            break;
        case SQLITE_FLOAT:
            sqlite3_bind_double(st.Get(), 1, c.d);
            break;
        case SQLITE_TEXT:
            sqlite3_bind_text(st.Get(), 1, c.s.data(), static_cast<int>(c.s.size()), SQLITE_STATIC);
            break;
        case SQLITE_BLOB:
            sqlite3_bind_blob(st.Get(), 1, c.s.data(), static_cast<int>(c.s.size()), SQLITE_STATIC);
            break;
        default:
            sqlite3_bind_null(st.Get(), 1);
        }
        sqlite3_bind_int64(st.Get(), 2, c.rowid);
        if (sqlite3_step(st.Get()) != SQLITE_DONE)
            return fail(EngineMessage(m_pDb));
    }
    st.Finalize();
    std::string drop = "DROP TABLE " + QuoteIdentifier(table);
    std::string rename = "ALTER TABLE " + QuoteIdentifier(tmpName) + " RENAME TO " + QuoteIdentifier(table);
    if (!ExecUtf8(m_pDb, drop.c_str(), error) || !ExecUtf8(m_pDb, rename.c_str(), error))
        return fail(error);
    for (const std::string& sql : extras)
        if (!ExecUtf8(m_pDb, sql.c_str(), error))
            return fail(error);
    if (!ExecUtf8(m_pDb, "RELEASE brindo_alter", error))
        return fail(error);
    return true;
}

void Connection::SetBusyTimeout(int ms)
{
    if (m_pDb)
        sqlite3_busy_timeout(m_pDb, ms);
}

bool Connection::InTransaction() const
{
    return m_pDb && !sqlite3_get_autocommit(m_pDb);
}

bool Connection::BeginTrans()
{
    if (!m_pDb) {
        m_strError = kClosedText;
        return false;
    }
    if (sqlite3_get_autocommit(m_pDb))
        m_nTransDepth = 0;
    // IMMEDIATE takes the write lock now, so the busy wait happens here and never as a
    // deadlock halfway through the writes.
    std::string sql = m_nTransDepth == 0 ? std::string("BEGIN IMMEDIATE")
                                         : "SAVEPOINT brindo_" + std::to_string(m_nTransDepth);
    if (!ExecUtf8(m_pDb, sql.c_str(), m_strError))
        return false;
    ++m_nTransDepth;
    return true;
}

bool Connection::CheckOpenTransaction()
{
    if (!m_pDb) {
        m_strError = kClosedText;
        return false;
    }
    if (sqlite3_get_autocommit(m_pDb) || m_nTransDepth == 0) {
        m_nTransDepth = 0;
        m_strError = "没有进行中的事务。";
        return false;
    }
    return true;
}

bool Connection::CommitTrans()
{
    if (!CheckOpenTransaction())
        return false;
    std::string sql = m_nTransDepth == 1 ? std::string("COMMIT") : "RELEASE brindo_" + std::to_string(m_nTransDepth - 1);
    if (!ExecUtf8(m_pDb, sql.c_str(), m_strError))
        return false;
    --m_nTransDepth;
    return true;
}

// The embedded engine's transactions take the write lock when they begin (IMMEDIATE),
// which already holds every table and row against other desks.
bool Connection::LockTableForKeys(const std::string&) { return CheckOpenTransaction(); }

bool Connection::LockRow(const std::string&, long long) { return CheckOpenTransaction(); }

bool Connection::RollbackTrans()
{
    if (!CheckOpenTransaction())
        return false;
    if (m_nTransDepth == 1) {
        if (!ExecUtf8(m_pDb, "ROLLBACK", m_strError))
            return false;
    } else {
        std::string sp = "brindo_" + std::to_string(m_nTransDepth - 1);
        if (!ExecUtf8(m_pDb, ("ROLLBACK TO " + sp).c_str(), m_strError) ||
            !ExecUtf8(m_pDb, ("RELEASE " + sp).c_str(), m_strError))
            return false;
    }
    --m_nTransDepth;
    return true;
}

bool Connection::BackupTo(const std::string& path)
{
    if (!m_pDb) {
        m_strError = kClosedText;
        return false;
    }
    std::string native = text::NativePath(path);
    // A backup holds password hashes and whatever else the tables keep: private to its owner.
    std::string tmp = MakeTempBeside(native, m_strError);
    if (tmp.empty())
        return false;
    sqlite3* dest = nullptr;
    bool ok = sqlite3_open_v2(tmp.c_str(), &dest, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    if (ok) {
        sqlite3_backup* b = sqlite3_backup_init(dest, "main", m_pDb, "main");
        ok = b && sqlite3_backup_step(b, -1) == SQLITE_DONE;
        sqlite3_backup_finish(b);
        if (!ok)
            m_strError = "备份失败: " + EngineMessage(dest);
    } else {
        m_strError = "备份失败: " + EngineMessage(dest);
    }
    sqlite3_close(dest);
    // link() refuses an existing target: a backup never replaces a file.
    if (ok && ::link(tmp.c_str(), native.c_str()) != 0) {
        ok = false;
        m_strError = "备份失败: " + PathForMessage(native) + " (" + text::FromUtf8Lenient(std::strerror(errno)) + ")";
    }
    ::unlink(tmp.c_str());
    return ok;
}

bool Connection::RestoreFrom(const std::string& path)
{
    if (!m_pDb) {
        m_strError = kClosedText;
        return false;
    }
    std::string native = text::NativePath(path);
    if (!CheckDatabaseFile(native, m_strError))
        return false;
    if (InTransaction()) {
        m_strError = "事务进行中，不能恢复数据库。";
        return false;
    }
    sqlite3* src = nullptr;
    bool ok = sqlite3_open_v2(native.c_str(), &src, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
    if (!ok) {
        m_strError = "恢复失败: " + EngineMessage(src);
    } else {
        sqlite3_busy_timeout(src, kBusyTimeoutMs);
        sqlite3_backup* b = sqlite3_backup_init(m_pDb, "main", src, "main");
        if (!b) {
            ok = false;
            m_strError = "恢复失败: " + EngineMessage(m_pDb);
        } else {
            int rc = sqlite3_backup_step(b, -1);
            ok = rc == SQLITE_DONE;
            sqlite3_backup_finish(b);
            if (!ok)
                m_strError = "恢复失败: " + EngineMessage(m_pDb);
        }
    }
    sqlite3_close(src);
    return ok;
}

bool ParseConnectionString(std::string_view connectionString, ConnectionTarget& target, std::string* error)
{
    target = ConnectionTarget();
    size_t i = 0;
    const size_t n = connectionString.size();
    while (i < n) {
        size_t eq = connectionString.find('=', i);
        size_t semi = connectionString.find(';', i);
        if (eq == std::string_view::npos || (semi != std::string_view::npos && semi < eq)) {
            i = semi == std::string_view::npos ? n : semi + 1;
            continue;
        }
        std::string key = LowerAscii(Trim(connectionString.substr(i, eq - i)));
        size_t v = eq + 1;
        while (v < n && (connectionString[v] == ' ' || connectionString[v] == '\t'))
            ++v;
        std::string value;
        if (v < n && (connectionString[v] == '"' || connectionString[v] == '\'')) {
            // A quoted value may hold ";"; a doubled quote stands for one.
            char q = connectionString[v++];
            while (v < n) {
                if (connectionString[v] == q) {
                    if (v + 1 < n && connectionString[v + 1] == q) {
                        value += q;
                        v += 2;
                        continue;
                    }
                    ++v;
                    break;
                }
                value += connectionString[v++];
            }
            size_t next = connectionString.find(';', v);
            i = next == std::string_view::npos ? n : next + 1;
        } else {
            size_t end = semi == std::string_view::npos ? n : semi;
            value = Trim(connectionString.substr(v, end - v));
            i = end + 1;
        }
        if (key == "provider")
            target.provider = value;
        else if (key == "data source")
            target.dataSource = value;
    }
    std::string provider = LowerAscii(Trim(target.provider));
    if (!provider.empty() && provider != "microsoft.jet.oledb.4.0" && provider != "sqlite") {
        if (error)
            *error = "不支持的数据提供程序 \"" + target.provider + "\"：本版本只能打开它自己的数据库文件。";
        return false;
    }
    return true;
}

std::string ConnectionStringForFile(const std::string& gbkPath)
{
    std::string value = gbkPath;
    if (gbkPath.find_first_of(";\"'") != std::string::npos || gbkPath != Trim(gbkPath)) {
        value = "\"";
        for (char c : gbkPath) {
            if (c == '"')
                value += '"';
            value += c;
        }
        value += '"';
    }
    return "Provider=SQLite;Data Source=" + value;
}

bool CheckDatabaseFile(const std::string& nativePath, std::string& error)
{
    struct stat stbuf;
    if (::stat(nativePath.c_str(), &stbuf) != 0) {
        error = "找不到数据库文件: " + PathForMessage(nativePath);
        return false;
    }
    if (!S_ISREG(stbuf.st_mode)) {
        error = "不是数据库文件: " + PathForMessage(nativePath);
        return false;
    }
    int fd = ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = "无法读取数据库文件: " + PathForMessage(nativePath) + " (" + text::FromUtf8Lenient(std::strerror(errno)) + ")";
        return false;
    }
    char header[32] = {};
    ssize_t got = ::read(fd, header, sizeof header);
    ::close(fd);
    if (got >= 19 && (std::memcmp(header + 4, "Standard Jet DB", 15) == 0 || std::memcmp(header + 4, "Standard ACE DB", 15) == 0)) {
        error = "这是 Access 数据库文件: " + PathForMessage(nativePath) + "。本版本只能打开它自己格式的数据库文件。";
        return false;
    }
    if (got < 16 || std::memcmp(header, "SQLite format 3", 16) != 0) {
        error = "不是数据库文件: " + PathForMessage(nativePath);
        return false;
    }
    return true;
}

bool HasTables(const std::string& nativePath, const std::vector<std::string>& tables, std::string& error)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(nativePath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        error = EngineMessage(db);
        sqlite3_close(db);
        return false;
    }
    bool ok = true;
    for (const std::string& table : tables) {
        sqlite3_stmt* stmt = nullptr;
        const char* sql = "SELECT 1 FROM sqlite_master WHERE type='table' AND name=?1 COLLATE NOCASE";
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
            error = EngineMessage(db);
            ok = false;
            break;
        }
        const std::string utf8 = text::ToUtf8Lenient(table);
        sqlite3_bind_text(stmt, 1, utf8.c_str(), int(utf8.size()), SQLITE_TRANSIENT);
        const int rc = sqlite3_step(stmt);
        if (rc != SQLITE_ROW) {
            error = rc == SQLITE_DONE ? "缺少数据表: " + table : EngineMessage(db);
            ok = false;
        }
        sqlite3_finalize(stmt);
        if (!ok)
            break;
    }
    sqlite3_close(db);
    return ok;
}

bool CreateDatabaseFile(const std::string& nativePath, const std::string& utf8Script, std::string& error)
{
    struct stat stbuf;
    if (::lstat(nativePath.c_str(), &stbuf) == 0) {
        error = "文件已存在: " + PathForMessage(nativePath);
        return false;
    }
    std::string tmp = MakeTempBeside(nativePath, error);
    if (tmp.empty())
        return false;
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(tmp.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    if (!ok)
        error = EngineMessage(db);
    ok = ok && ExecUtf8(db, "PRAGMA journal_mode=DELETE", error) && ExecUtf8(db, "BEGIN", error) &&
         ExecUtf8(db, utf8Script.c_str(), error) && ExecUtf8(db, "COMMIT", error);
    sqlite3_close(db);
    // link() refuses an existing target, so a file that appeared meanwhile is never replaced.
    if (ok && ::link(tmp.c_str(), nativePath.c_str()) != 0) {
        ok = false;
        error = "无法创建文件: " + PathForMessage(nativePath) + " (" + text::FromUtf8Lenient(std::strerror(errno)) + ")";
    }
    ::unlink(tmp.c_str());
    return ok;
}

bool CreateServerDatabase(const std::string&, const std::string&, std::string& error)
{
    error = "本版本不能连接数据库服务器。";
    return false;
}

} // namespace db
