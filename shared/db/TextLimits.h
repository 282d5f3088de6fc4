#pragma once
// The text lengths a table's columns declare (VARCHAR(100)), which neither engine enforces:
// statements the program writes as text are checked here before they run, as record sets
// and the importer check their values, so a longer text is refused on every write path,
// on old database files too.

#include <map>
#include <string>
#include <string_view>

class CDbConnection;
class CFieldDefList;

// Empty when every text (field name to GBK value) fits its column of the table; else the
// message naming the first field that does not, by its caption in the list when it has
// one there, and its length. A field the table does not have is left to the statement to
// fail.
std::string CheckTextLengths(CDbConnection* pDb, std::string_view table,
                             const std::map<std::string, std::string>& texts,
                             const CFieldDefList* captions = nullptr);

// The characters a text column of the table may hold; 0 when it sets no limit or the table
// cannot be read.
int TextLimit(CDbConnection* pDb, std::string_view table, std::string_view field);
