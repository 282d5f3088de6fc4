/*
 * Runs the query, builds the whole CSV text in memory and hands it to a single atomic file write.
 * Query errors go to both the connection and the exporter, a write error to the exporter alone,
 * and a missing connection leaves no message.
 */
#include "shared/db/CsvExporter.h"

#include "platform/db/Recordset.h"
#include "platform/sys/FileIo.h"
#include "platform/text/Gbk.h"
#include "shared/db/DbConnection.h"
#include "shared/db/DbFunctions.h"


int CCsvExporter::Export(std::string_view path, std::string_view sql)
{
    m_strError.clear();
    if (!m_pConnection)
        return 0;
    // The target is not touched until the whole text is ready: a query that fails leaves
    // an existing file as it was.
    std::string native = text::NativePath(path);
    db::Recordset rs(m_pConnection->m_pConnection);
    if (!rs.Open(sql)) {
        m_pConnection->m_strError = m_strError = rs.LastError();
        return 0;
    }
    std::string out;
    const int n = rs.FieldCount();
    for (int i = 0; i < n; ++i) {
        out += *rs.FieldName(i);
        out += i + 1 < n ? "," : "";
    }
    out += "\r\n";
    std::string value;
    bool isNull = false;
    while (!rs.IsEOF()) {
        for (int i = 0; i < n; ++i) {
            if (!rs.GetText(i, value, isNull)) {
                m_pConnection->m_strError = m_strError = rs.LastError();
                return 0;
            }
            // Quoting keeps commas and line breaks inside one field: the text say "hi" comes out
            // as "say ""hi""". Other types go out as read.
            if (IsTextType(rs.FieldType(i))) {
                out += '"';
                for (char c : value) {
                    if (c == '"')
                        out += '"';
                    out += c;
                }
                out += '"';
            } else {
                out += value;
            }
            out += i + 1 < n ? "," : "";
        }
        out += "\r\n";
        // A failure part way through the rows drops the text gathered so far, so a shortened
        // result is not written as if it were complete.
        if (!rs.MoveNext()) {
            m_pConnection->m_strError = m_strError = rs.LastError();
            return 0;
        }
    }
    rs.Close();
    std::string error;
    if (!sys::WriteFileAtomically(native, out, sys::NewFileMode::Normal, &error)) {
        m_strError = text::FromUtf8Lenient(error);
        return 0;
    }
    return 1;
}
