#pragma once
// An INSERT run for many rows (an import). Where the engine streams rows (the server's
// COPY) the rows are held and sent in batches, a few round trips a batch where the INSERT
// takes three a row; a batch the engine refuses is sent again in halves, down to single
// rows run through the INSERT, so every row is stored or refused, with the same error, as
// the INSERT alone would store or refuse it. Elsewhere each row runs through the INSERT as
// it is added. Values, names and SQL are GBK.

#include "platform/db/Command.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace db {

class Connection;
struct Value;

class BatchInsert
{
public:
    struct Refusal
    {
        long long tag; // as the row was added
        std::string error;
    };

    explicit BatchInsert(std::shared_ptr<Connection> connection);
    ~BatchInsert();
    BatchInsert(const BatchInsert&) = delete;
    BatchInsert& operator=(const BatchInsert&) = delete;

    // The INSERT, with "?" for its values, and the table and the columns it fills, in the
    // order of its values. False with LastError() set.
    bool Prepare(std::string_view sql, std::string_view table, const std::vector<std::string>& columns);

    // As Command's: positions count from 1; values stay bound until the row is added.
    bool BindText(int pos, std::string_view value); // false: the text does not convert
    void BindLong(int pos, long long value);
    bool BindDouble(int pos, double value); // false for infinity and NaN
    void BindNull(int pos);

    // The values bound become a row, known by the tag, written now or with its batch.
    void Add(long long tag);
    // Writes the rows still held.
    void Flush();

    // Rows stored so far.
    long long Stored() const { return m_nStored; }
    // The rows refused since the last call, in the order they were added. After a refusal
    // that ended the engine's transaction nothing more is written.
    std::vector<Refusal> TakeRefusals();

    const std::string& LastError() const { return m_insert.LastError(); }

private:
    void Set(int pos, Value&& value);
    // Rows [from, to) of those held, in one batch where it helps.
    void Write(size_t from, size_t to);
    void Refuse(size_t row, std::string error);

    std::shared_ptr<Connection> m_pConnection;
    Command m_insert;
    bool m_bStream = false; // rows go in batches
    std::string m_strTable; // UTF-8, for the stream
    std::vector<std::string> m_columns;
    std::vector<Value> m_row; // the values bound
    std::vector<std::vector<Value>> m_rows; // held for the next batch
    std::vector<long long> m_tags;
    size_t m_nBytes = 0; // about what the rows held take
    bool m_bStopped = false;
    long long m_nStored = 0;
    std::vector<Refusal> m_refused;
};

} // namespace db
