#pragma once
// Address lists for mass mailing, SMS and fax tools: the e-mail addresses, mobile numbers
// or fax numbers of every record of a query, one record a "\r\n" line of GBK text.

#include <string>
#include <string_view>

class CDbConnection;

namespace addresslist {

enum class Kind { Email, Mobile, Fax };

// The line of one record ("value,name", or the fax number with "-" and blanks removed),
// without its line end; false when the record gives no line (empty value, a fax number
// not starting with 0). Line breaks inside values become blanks, so one record stays one
// line.
bool LineFor(Kind kind, std::string_view value, std::string_view name, std::string& line);

struct Result
{
    int count = -1;          // lines written; -1 when nothing was written
    bool noRecords = false;  // the query found no record: no file is written
    std::string error;       // why nothing was written (query or file)
};

// Runs the query and writes the lines of all its records to the file, replacing it whole
// or leaving it untouched.
Result Export(CDbConnection* pDb, std::string_view sql, Kind kind, const std::string& path);

} // namespace addresslist
