#pragma once
// The embedded engine: one SQLite database file.

#include "platform/db/Engine.h"

#include <memory>
#include <string>

struct sqlite3_stmt;

namespace db {

// Opens the database file at the native path read-write, never creating it. Null with
// *error set when it is missing or not a database of this format.
std::shared_ptr<Engine> OpenSqliteEngine(const std::string& nativePath, std::string& error);

// A path of a new empty file beside the target, private to its owner; empty text on failure.
std::string MakeTempBeside(const std::string& nativePath, std::string& error);
// When ok, gives the finished file tmp its target's name, never over an existing file (also
// on file systems without hard links, such as a USB stick's); removes tmp either way. False
// with error set (failure + the path) when that fails or !ok, errno then telling why.
bool LinkIntoPlace(const std::string& tmp, const std::string& nativePath, bool ok, const char* failure,
                   std::string& error);

// The schema's rule for a number column (see resources/schema.sql); empty for others.
std::string NumberCheck(const std::string& utf8Column, int code);
Value ReadSqliteValue(sqlite3_stmt* st, int col);
// The same into v, reusing its buffer.
void ReadSqliteValue(sqlite3_stmt* st, int col, Value& v);
void BindSqliteValue(sqlite3_stmt* st, int pos, const Value& v);

} // namespace db
