#pragma once
// A desk's link to the server: libpq's connection made from a connection string's keys,
// never sending the password where the string did not allow it (TLS unless "SSL Mode=
// disable" is written, the certificate checked under verify-full), the session's settings
// pinned whatever the server or role is configured with, the server's notices sent to the
// program's trace rather than standard error, and a lost link made again.

#include "platform/db/ServerLinkEvents.h"

#include <functional>
#include <memory>
#include <string>

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

namespace db {

struct ConnectionTarget;

// A ready link to the named database (GBK) with the target's credentials and TLS; null
// with *error set (a clear text that never holds the password) when the server cannot be
// reached, does not offer what the string asks for, or refuses the login.
PGconn* ConnectPg(const ConnectionTarget& target, const std::string& gbkDatabase, std::string& error);

// Cancels the statement running on the link when it runs past the time (ms > 0), from a
// thread of its own; the statement then fails as cancelled (57014). Client-side, so it also
// bounds what statement_timeout does not: a held cursor's query, run at its COMMIT.
class StatementWatch
{
public:
    StatementWatch(PGconn* conn, int ms);
    ~StatementWatch();
    StatementWatch(const StatementWatch&) = delete;
    StatementWatch& operator=(const StatementWatch&) = delete;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// Connects the link again with the parameters it was made with and pins its session;
// false when the server still cannot be reached.
bool ResetPg(PGconn* conn);

// Whether the link is found gone before a statement is sent on it: a server that ended it
// (a restart) left its last words and the end of the stream on the socket, which are read
// now, so the statement is known never to have reached that server.
bool LinkLost(PGconn* conn);

// Whether the link is gone after a statement failed with `result`: libpq found the stream
// ended, or the server answered with an error that ends the session (a restart's
// termination notice can be read before the end of the stream is).
bool LinkEnded(PGconn* conn, const PGresult* result);

// Reads the answer to a statement just handed to one of libpq's PQsend… calls (`sent`: what
// it returned) as PQexec would: the first failure, else the last result. *delivered: false
// when the link broke while the statement was going out, so the server cannot have run it.
PGresult* AwaitAnswer(PGconn* conn, bool sent, bool& delivered);

} // namespace db
