#pragma once
// What the server spells differently from the SQL the system writes, translated in one
// place. UTF-8 throughout. Pure text work: no connection. Every function reads its text in
// linear time without recursion, since a restored file can hold any text.

#include <string>
#include <vector>

namespace db::pg {

// The SQL with each "?" outside quotes and comments turned into $1, $2 ...; *count gets
// how many there were.
std::string NumberPlaceholders(const std::string& sql, int* count);

// Every "LIKE <pattern>" without an ESCAPE gets ESCAPE '' after the pattern: text literals
// and parameters, alone or joined by "||" (any other pattern is left as written). The
// server would otherwise take "\" in a pattern as an escape, where the embedded engine
// matches it as itself (a user searching for "a\b"). Quotes, quoted names and comments are
// read as such, with the same tokenizer as NumberPlaceholders.
std::string PlainLike(const std::string& sql);

// Splits a script into its statements at ";" outside quotes and comments; statements that
// hold only blanks and comments are left out.
std::vector<std::string> SplitScript(const std::string& script);

// The offset of the first character after blanks and comments (and "(" when parens).
size_t SkipBlanksAndComments(const std::string& sql, size_t from, bool parens);

// The first word of a statement, lower case, after blanks, comments and "(".
std::string FirstWord(const std::string& sql);

// Whether a statement only reads: a SELECT or VALUES, or a WITH none of whose parts
// inserts, updates, deletes or merges (a word in quotes or a comment is none of these).
// A statement that reads goes through a cursor, which the server refuses for a WITH that
// writes, so a wrong "reads" fails safe; a wrong "writes" makes a query no query (a choice
// list refuses it, a page reads it whole).
bool IsReadingQuery(const std::string& sql);

// The name the server keeps for an identifier as written: a quoted name as it stands, a
// bare one folded to lower case.
std::string ServerName(const std::string& written);

// A single-quoted SQL literal.
std::string Literal(const std::string& text);

// The server's column type for a declared type of the system's DDL: integers bigint (the
// embedded engine keeps 64 bits whatever the declaration), other numbers double precision,
// text citext when it compares without regard to case (else text), blobs bytea. Lengths are
// not kept: the embedded engine does not enforce them either.
std::string ServerType(const std::string& declared, bool noCase);

// The remainder of a column definition after its type, without what only the embedded
// engine needs (COLLATE NOCASE, the number columns' typeof CHECK), from its first word to
// its last (no blanks or comments around it). *noCase tells whether COLLATE NOCASE was there.
std::string ServerConstraints(const std::string& constraints, bool* noCase);

// The comment a column of the system's DDL carries on the server: its name and declared
// type as written, so field names keep their case and type codes their declaration.
std::string ColumnComment(const std::string& name, const std::string& declared);
// Reads such a comment back; false when it is not one.
bool ParseColumnComment(const std::string& comment, std::string& name, std::string& declared);

// Statements that set up the numbering of a table's INTEGER PRIMARY KEY column: a sequence
// and the trigger that takes the next number for a row without a key and moves the
// sequence past a key given explicitly.
std::vector<std::string> KeyNumbering(const std::string& table, const std::string& column);
// The trigger function KeyNumbering uses, created once per database.
std::string KeyNumberingFunction();

// Translates "CREATE TABLE ..." into the server's statements (the table with server types,
// the comments, the key numbering). False with *error set when the text is not a CREATE
// TABLE this layer understands; other statements are not CREATE TABLE.
bool IsCreateTable(const std::string& sql);
bool TranslateCreateTable(const std::string& sql, std::vector<std::string>& out, std::string& error);

// "CREATE [UNIQUE] INDEX name ON table(column, ...)" with NULLS FIRST after each plain
// column but the key (KeyId): the lists order NULL below every value, as the embedded
// engine does (first ascending, last descending), and such an index serves those orders
// read either way. The key is never NULL and keeps the server's default, as its primary
// index does, so an order ending with the key still matches. Other text comes back as it is.
std::string IndexNullsFirst(const std::string& sql);

// "PRAGMA table_info(T)" as a query of the server's catalog with the same columns (cid,
// name, type, notnull, dflt_value, pk); false when the text is not that pragma.
bool TranslateTableInfo(const std::string& sql, std::string& query);

} // namespace db::pg
