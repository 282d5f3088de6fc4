#pragma once
// A CREATE TABLE read as the embedded engine reads it: the table's name, the items of its
// body (split at commas outside parentheses) and a column definition split into its name,
// declared type and constraints. Quoted text, quoted names and comments are the tokens of
// SqlTokens, so a comma, a parenthesis or a quote inside them splits nothing. UTF-8; every
// reading is linear in the text.

#include <string>
#include <vector>

namespace db::sql {

struct Span
{
    size_t begin = 0;
    size_t end = 0;
};

struct CreateTable
{
    bool ifNotExists = false;
    Span name;               // as written, quotes kept
    size_t open = 0;         // the body's "("
    size_t close = 0;        // its ")"
    std::vector<Span> items; // the text between the commas, blanks and comments included
};

// Whether the text's first words are CREATE TABLE.
bool StartsCreateTable(const std::string& sql);
// "CREATE TABLE [IF NOT EXISTS] name ( item, ... )"; false when the text is not one or its
// body is never closed. What follows the ")" is not read.
bool ReadCreateTable(const std::string& sql, CreateTable& table);

// Whether an item is a constraint on the table (PRIMARY KEY (...), UNIQUE, CHECK, FOREIGN
// KEY, CONSTRAINT) rather than a column.
bool IsTableConstraint(const std::string& sql, const Span& item);

struct ColumnDefinition
{
    Span name;        // one token: a word, a quoted name or a 'literal' (the engine takes one)
    Span type;        // the declared type; empty (at the name's end) when there is none
    Span constraints; // from the first constraint word to the last token; empty (at the
                      // type's end) when there are none
};
// Splits a column item; false when it has no name.
bool ReadColumnDefinition(const std::string& sql, const Span& item, ColumnDefinition& column);

} // namespace db::sql
