/*
 * Writes one contact value per record of a query into a text file. Export gathers the whole text
 * in memory, asking LineFor for each record's line, and touches the file only after the last
 * record was read without error. A failure at any point therefore returns an error and no partial
 * list.
 */
#include "records/AddressList.h"

#include "platform/sys/FileIo.h"
#include "platform/text/Gbk.h"
#include "shared/db/DbConnection.h"
#include "shared/db/DbErrorMessage.h"
#include "shared/db/DbRecordset.h"

namespace addresslist {

namespace {

// Each break character becomes one blank, so "\r\n" gives two and the length is unchanged.
std::string OneLine(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c == '\r' || c == '\n')
            c = ' ';
    return out;
}

} // namespace

bool LineFor(Kind kind, std::string_view value, std::string_view name, std::string& line)
{
    line.clear();
    // The name is not used for fax lines. "010-12 34" becomes "0101234" and is kept, while "12-34"
    // becomes "1234" and is refused.
    if (kind == Kind::Fax) {
        for (char c : value)
            if (c != '-' && c != ' ' && c != '\r' && c != '\n')
                line += c;
        return !line.empty() && line[0] == '0';
    }
    if (value.empty())
        return false;
    line = OneLine(value) + "," + OneLine(name);
    return true;
}

Result Export(CDbConnection* pDb, std::string_view sql, Kind kind, const std::string& path)
{
    Result result;
    CDbRecordset rs(pDb);
    if (!rs.Open(sql)) {
        result.error = DbErrorMessage(rs.m_strError, sql);
        return result;
    }
    if (rs.IsEOF()) {
        result.noRecords = true;
        return result;
    }
    const char* field = kind == Kind::Email ? "Email" : kind == Kind::Mobile ? "Mobile" : "Fax";
    std::string out;
    std::string line;
    int count = 0;
    while (!rs.IsEOF()) {
        // A value that cannot be read, or a failed step, would otherwise pass for an empty
        // value or the end of the records.
        rs.m_strError.clear();
        // Both texts are copied before MoveNext, and the error text is tested after the reads and
        // again after the step, so either failure ends the export.
        const char* value = rs.GetFieldString(field);
        std::string text = value ? value : "";
        const char* name = rs.GetFieldString("CustomerName");
        std::string nameText = name ? name : "";
        if (rs.m_strError.empty())
            rs.MoveNext();
        if (!rs.m_strError.empty()) {
            result.error = DbErrorMessage(rs.m_strError, sql);
            return result;
        }
        if (LineFor(kind, text, nameText, line)) {
            out += line;
            out += "\r\n";
            ++count;
        }
    }
    rs.Close();
    // Written beside the target and renamed over it: a failure leaves the old file whole.
    std::string error;
    if (!sys::WriteFileAtomically(text::NativePath(path), out, sys::NewFileMode::Normal, &error)) {
        result.error = path + "\r\n" + text::FromUtf8Lenient(error);
        return result;
    }
    // Set only after the write succeeded, so -1 remains on every failure. It is 0 when there were
    // records but none gave a line; the file is then written empty.
    result.count = count;
    return result;
}

} // namespace addresslist
