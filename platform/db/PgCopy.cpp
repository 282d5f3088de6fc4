// The server's COPY FROM STDIN: many rows in one statement and a few round trips, where
// an INSERT takes one (and three under its savepoint) per row.
#include "platform/db/PgEngine.h"
#include "platform/db/PgSql.h"

#include <libpq-fe.h>

namespace db {

namespace {

// Data goes to libpq in pieces of about this size.
constexpr size_t kChunkBytes = 256 * 1024;

// A value in the text format: \N for NULL; backslash, tab, newline and carriage return
// escaped, since they would end or split the field; a blob in the bytea input form.
void AppendField(std::string& out, const Value& value)
{
    const PgParam p = ToParam(value);
    if (p.isNull) {
        out += "\\N";
        return;
    }
    std::string hex;
    if (p.binary) {
        static const char kDigits[] = "0123456789abcdef";
        hex = "\\x";
        for (unsigned char c : p.text) {
            hex += kDigits[c >> 4];
            hex += kDigits[c & 15];
        }
    }
    for (char c : p.binary ? hex : p.text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
}

} // namespace

std::string CopySql(const std::string& table, const std::vector<std::string>& columns)
{
    std::string names;
    for (const std::string& c : columns)
        names += (names.empty() ? "" : ", ") + QuoteIdentifier(pg::ServerName(c));
    return "COPY " + QuoteIdentifier(pg::ServerName(table)) + " (" + names + ") FROM STDIN";
}

PGresult* StreamCopy(PGconn* conn, const std::string& sql, std::span<const std::vector<Value>> rows)
{
    PGresult* started = PQexec(conn, sql.c_str());
    if (PQresultStatus(started) != PGRES_COPY_IN)
        return started;
    PQclear(started);
    std::string data;
    bool sent = true;
    for (size_t i = 0; i < rows.size() && sent; ++i) {
        for (size_t f = 0; f < rows[i].size(); ++f) {
            if (f > 0)
                data += '\t';
            AppendField(data, rows[i][f]);
        }
        data += '\n';
        if (data.size() >= kChunkBytes || i + 1 == rows.size()) {
            sent = PQputCopyData(conn, data.data(), static_cast<int>(data.size())) == 1;
            data.clear();
        }
    }
    // A failed send ends the COPY with an error of the client's own: nothing is kept.
    PQputCopyEnd(conn, sent ? nullptr : "行数据没有全部送出");
    PGresult* result = PQgetResult(conn);
    // What follows the statement's result (nothing on a sound link) is read away.
    for (int tries = 0; tries < 8; ++tries) {
        PGresult* rest = PQgetResult(conn);
        if (!rest)
            break;
        PQclear(rest);
    }
    return result;
}

} // namespace db
