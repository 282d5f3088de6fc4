#pragma once
// One statement prepared once and run many times, with new values bound for each run (an
// import's INSERT, one row at a time). Values and SQL are GBK. The statement's engine
// handle is released with the object or when the connection is closed and reopened.

#include <memory>
#include <string>
#include <string_view>

namespace db {

class Connection;
class Engine;
class EngineStatement;
struct Value;

class Command
{
public:
    explicit Command(std::shared_ptr<Connection> connection);
    ~Command();
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

    // One statement only, with "?" for its values. False with LastError() set.
    bool Prepare(std::string_view sql);
    int ParameterCount() const;

    // Positions count from 1. Bound values stay until Execute.
    bool BindText(int pos, std::string_view value); // false: the text does not convert
    void BindLong(int pos, long long value);
    bool BindDouble(int pos, double value); // false for infinity and NaN
    void BindNull(int pos);
    void Bind(int pos, const Value& value); // a value in the engines' form (UTF-8 text)

    // Runs the statement once with the bound values, then clears them. False with
    // LastError() set; the statement stays ready for the next values either way.
    bool Execute();

    const std::string& LastError() const { return m_strError; }

private:
    bool Ready();

    std::shared_ptr<Connection> m_pConnection;
    std::shared_ptr<Engine> m_pEngine; // the engine the statement was prepared on
    unsigned long long m_nOpenSerial = 0;
    std::unique_ptr<EngineStatement> m_pStmt;
    std::string m_strError;
};

} // namespace db
