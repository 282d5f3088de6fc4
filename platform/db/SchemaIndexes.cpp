#include "platform/db/SchemaIndexes.h"

#include "platform/db/Connection.h"
#include "platform/db/Engine.h"
#include "platform/db/SqlTokens.h"
#include "platform/db/SqlWords.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

namespace db {

namespace {

using namespace db::sql;

struct SchemaIndex
{
    std::string name;    // as written
    std::string table;   // lower case
    std::string columns; // lower case, joined by ","
    std::string create;  // the statement
};

// Reads a script's tokens one at a time, passing over blanks and comments.
class ScriptReader
{
public:
    explicit ScriptReader(const std::string& s) : m_s(s) { Skip(0); }
    bool AtEnd() const { return m_t.begin == m_s.size(); }
    const Token& Current() const { return m_t; }
    void Next() { Skip(m_t.end); }
    bool Word(const char* w) const { return !AtEnd() && IsWord(m_s, m_t, w); }
    bool Bare() const { return !AtEnd() && m_t.kind == Tok::Word; }
    bool Char(char c) const { return !AtEnd() && IsChar(m_s, m_t, c); }
    std::string Text() const { return m_s.substr(m_t.begin, m_t.end - m_t.begin); }

private:
    void Skip(size_t i)
    {
        m_t = Token{Tok::Blank, m_s.size(), m_s.size()};
        while (i < m_s.size() && IsSpace(m_t = NextToken(m_s, i)))
            i = m_t.end;
        if (i >= m_s.size())
            m_t = Token{Tok::Blank, m_s.size(), m_s.size()};
    }
    const std::string& m_s;
    Token m_t;
};

// At the start of a statement: "CREATE INDEX name ON table(column, ...)" as the schema
// writes it, ended by ";" or the script's end. Anything else (other statements, expressions
// or orders in the column list) is not the schema's plain index.
bool ReadCreateIndex(const std::string& script, ScriptReader& r, SchemaIndex& index)
{
    const size_t from = r.Current().begin;
    if (!r.Word("create") || (r.Next(), !r.Word("index")) || (r.Next(), !r.Bare()))
        return false;
    index.name = r.Text();
    r.Next();
    if (!r.Word("on") || (r.Next(), !r.Bare()))
        return false;
    index.table = LowerAscii(r.Text());
    r.Next();
    if (!r.Char('('))
        return false;
    index.columns.clear();
    for (r.Next(); r.Bare(); r.Next()) {
        index.columns += (index.columns.empty() ? "" : ",") + LowerAscii(r.Text());
        r.Next();
        if (r.Char(')')) {
            index.create = script.substr(from, r.Current().end - from);
            r.Next();
            return r.AtEnd() || r.Char(';');
        }
        if (!r.Char(','))
            return false;
    }
    return false;
}

// The schema's plain indexes, in one pass over the script.
std::vector<SchemaIndex> ReadSchemaIndexes(const std::string& script)
{
    std::vector<SchemaIndex> out;
    ScriptReader r(script);
    while (!r.AtEnd()) {
        SchemaIndex index;
        if (ReadCreateIndex(script, r, index))
            out.push_back(std::move(index));
        while (!r.AtEnd() && !r.Char(';')) // to the statement's end
            r.Next();
        r.Next();
    }
    return out;
}

} // namespace

bool PlanSchemaIndexes(const std::shared_ptr<Connection>& c, const std::string& schema,
                       std::vector<std::string>& statements)
{
    statements.clear();
    if (!c->IsOpen()) {
        c->SetLastError("对象关闭时，不允许操作。");
        return false;
    }
    std::set<std::string> tables;
    std::map<std::pair<std::string, std::string>, std::string> indexes; // (table, index) -> columns
    // The engine's own rows: the names are ASCII or UTF-8, compared as they are.
    std::string error;
    std::unique_ptr<EngineStatement> st = c->SharedEngine()->Prepare(c->SharedEngine()->IndexCatalogQuery(), error);
    StepResult step = st ? st->Step(error) : StepResult::Error;
    for (std::vector<Value> row; step == StepResult::Row; step = st->Step(error)) {
        st->ReadRow(row);
        tables.insert(row.at(0).bytes);
        if (row.at(1).cls != ClassNull)
            indexes[{row[0].bytes, row[1].bytes}] = row.at(2).bytes;
    }
    if (step == StepResult::Error) {
        c->SetLastError(error); // the engines describe failures in the program's text
        return false;
    }
    if (!tables.count("userdata"))
        return true; // another program's database: nothing of it is changed
    for (const SchemaIndex& index : ReadSchemaIndexes(schema)) {
        if (!tables.count(index.table))
            continue; // a table this database does not have
        const auto found = indexes.find({index.table, LowerAscii(index.name)});
        if (found != indexes.end() && found->second == index.columns)
            continue;
        if (found != indexes.end())
            statements.push_back("DROP INDEX " + index.name);
        statements.push_back(index.create);
    }
    return true;
}

bool UpdateSchemaIndexes(const std::shared_ptr<Connection>& c, const std::string& schema)
{
    std::vector<std::string> statements;
    if (!PlanSchemaIndexes(c, schema, statements))
        return false;
    if (statements.empty())
        return true;
    if (!c->BeginTrans())
        return false;
    std::string refused; // the first index left out
    auto fail = [&c] {
        const std::string error = c->LastError();
        while (c->InTransaction() && c->RollbackTrans()) {
        }
        c->SetLastError(error);
        return false;
    };
    for (size_t i = 0; i < statements.size();) {
        // An index dropped to be made again goes with its new form, in a savepoint of its own.
        const size_t end = std::min(statements.size(), statements[i].rfind("DROP INDEX ", 0) == 0 ? i + 2 : i + 1);
        if (!c->BeginTrans())
            return fail();
        bool ok = true;
        for (; ok && i < end; ++i)
            ok = c->Execute(statements[i]);
        i = end;
        if (ok && c->CommitTrans())
            continue;
        if (refused.empty())
            refused = c->LastError();
        if (!c->RollbackTrans())
            return fail();
        if (!c->InTransaction()) { // a lost server link took the whole transaction with it
            c->SetLastError(refused);
            return false;
        }
    }
    if (!c->CommitTrans())
        return false;
    c->SetLastError(refused);
    return refused.empty();
}

} // namespace db
