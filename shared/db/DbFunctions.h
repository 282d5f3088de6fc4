#pragma once
// The free functions of the data layer: key allocation, first-column lists, type tests
// and choosing a data source.

#include <string>
#include <string_view>
#include <vector>

class CDbConnection;

// Largest KeyId of the table; 0 for an empty table; -1 when the query fails. A caller
// that assigns keys must stop on -1 rather than number a record 0.
int GetMaxKeyId(CDbConnection* pDb, std::string_view table);

// Runs one read-only SELECT and joins its first column with ";" (a NULL adds an empty
// item). The number of rows; -1 when the query fails or is not a single read-only SELECT
// (choice lists come from stored data, so nothing else may run from here).
int QueryFirstColumn(CDbConnection* pDb, std::string_view sql, std::string& out);
// The same rows as separate values, so a value holding ";" stays whole.
int QueryFirstColumn(CDbConnection* pDb, std::string_view sql, std::vector<std::string>& out);

// How a value of the type code is written into SQL or CSV: text quoted, float as a
// floating number, anything else as an integer.
bool IsTextType(int type);
bool IsFloatType(int type);

// 1 with a connection string when the user chose a database file or server, 0 otherwise.
int PromptDataLink(std::string& connectionString);
