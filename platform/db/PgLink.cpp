#include "platform/db/PgLink.h"

#include "platform/db/Connection.h"
#include "platform/db/ErrorText.h"
#include "platform/db/PgConnectFailure.h"
#include "platform/db/PgEngine.h"
#include "platform/db/ServerEngine.h"
#include "platform/db/SqlWords.h"
#include "platform/text/Gbk.h"

#include <libpq-fe.h>
#include <netdb.h>
#include <poll.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <locale.h>

namespace db {

namespace {

const char kUnknownOutcomeText[] = "与数据库服务器的连接中断，无法确定操作是否完成，请刷新后核对。";
const char kCutText[] = "与数据库服务器的连接中断，本次操作没有保存，请重试。";

void RouteNotice(void*, const char* message)
{
    if (GetServerLinkEvents().notice)
        GetServerLinkEvents().notice(text::FromUtf8Lenient(message ? message : ""));
}

// What the session must be whatever postgresql.conf, the database or the role says: text
// literals without backslash escapes (the embedded engine has none), UTF-8, the tables of
// the database's own schema, and the lock wait the embedded engine has.
bool PinSession(PGconn* conn)
{
    PQsetNoticeProcessor(conn, &RouteNotice, nullptr);
    PGresult* r = PQexec(conn, "SET standard_conforming_strings = on; SET client_encoding = 'UTF8'; "
                               "SET search_path = public; SET lock_timeout = 5000");
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    return ok;
}

// libpq's sslmode for the target, or false with *error set.
bool SslMode(const ConnectionTarget& target, std::string& mode, std::string& error)
{
    const std::string written = LowerAscii(TrimBlanks(target.sslMode));
    if (written.empty()) {
        // A socket folder is local (libpq has no TLS there); anything else is a network.
        mode = !target.host.empty() && target.host[0] == '/' ? "disable" : "require";
        return true;
    }
    if (written == "disable" || written == "require" || written == "verify-full") {
        mode = written;
        return true;
    }
    error = "连接字符串中的 SSL Mode 只能是 disable、require 或 verify-full。";
    return false;
}

// libpq words its own failures in the desk's language, but ConnectPg tells the reasons
// apart by their English words: while it lasts, this thread's messages stay untranslated
// (the user reads the program's own text; libpq's follows it as the detail).
class UntranslatedLibpqTexts
{
public:
    UntranslatedLibpqTexts()
    {
        if (locale_t base = duplocale(LC_GLOBAL_LOCALE)) {
            m_locale = newlocale(LC_MESSAGES_MASK, "C", base);
            if (!m_locale)
                freelocale(base);
        }
        if (m_locale)
            m_previous = uselocale(m_locale);
    }
    ~UntranslatedLibpqTexts()
    {
        if (!m_locale)
            return;
        uselocale(m_previous);
        freelocale(m_locale);
    }
    UntranslatedLibpqTexts(const UntranslatedLibpqTexts&) = delete;
    UntranslatedLibpqTexts& operator=(const UntranslatedLibpqTexts&) = delete;

private:
    locale_t m_locale = nullptr;
    locale_t m_previous = nullptr;
};

const char* ValueOf(const char* const* keys, const char* const* values, const char* key)
{
    for (; *keys; ++keys, ++values)
        if (std::strcmp(*keys, key) == 0)
            return *values;
    return "";
}

// Whether libpq has another address to try after one that stays silent: several hosts or
// ports listed, or a name that resolves to several addresses. A socket folder has one.
bool MayHaveOtherAddress(const char* const* keys, const char* const* values)
{
    const std::string host = ValueOf(keys, values, "host");
    if (host.empty() || host[0] == '/')
        return false;
    if (host.find(',') != std::string::npos || std::strchr(ValueOf(keys, values, "port"), ','))
        return true;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0)
        return false;
    const bool several = found && found->ai_next;
    ::freeaddrinfo(found);
    return several;
}

// libpq's blocking connect, but with the server's refusals in their verbose form, which
// carries each one's SQLSTATE (the server words them in its own language). Null with *why
// set (UTF-8) when no link was made. Each wait is bounded as connect_timeout bounds it
// in libpq's own loop. libpq offers no call to give up on one address and poll on with the
// next, so when an address stays silent and another may answer, its blocking connect takes
// over (from the first address again): its refusals are plain text, which
// DescribeConnectFailure also reads.
PGconn* ConnectVerbose(const char* const* keys, const char* const* values, std::string& why)
{
    PGconn* conn = PQconnectStartParams(keys, values, 0);
    PostgresPollingStatusType status = PGRES_POLLING_WRITING;
    if (conn && PQstatus(conn) != CONNECTION_BAD)
        PQsetErrorVerbosity(conn, PQERRORS_VERBOSE);
    else
        status = PGRES_POLLING_FAILED;
    while (status != PGRES_POLLING_OK && status != PGRES_POLLING_FAILED) {
        pollfd p{PQsocket(conn), short(status == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        const int ready = ::poll(&p, 1, ConnectWaitMs());
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            why = std::string(PQerrorMessage(conn)) + "timeout expired";
            PQfinish(conn);
            if (!MayHaveOtherAddress(keys, values))
                return nullptr;
            conn = PQconnectdbParams(keys, values, 0);
            status = conn && PQstatus(conn) == CONNECTION_OK ? PGRES_POLLING_OK : PGRES_POLLING_FAILED;
            break;
        }
        status = PQconnectPoll(conn);
    }
    if (status == PGRES_POLLING_OK) {
        PQsetErrorVerbosity(conn, PQERRORS_DEFAULT); // statements' failures are read by field
        return conn;
    }
    why = conn ? PQerrorMessage(conn) : "out of memory";
    PQfinish(conn);
    return nullptr;
}

} // namespace

PGconn* ConnectPg(const ConnectionTarget& target, const std::string& gbkDatabase, std::string& error)
{
    std::vector<std::pair<const char*, std::string>> settings;
    auto add = [&](const char* key, const std::string& gbk) {
        if (gbk.empty())
            return true;
        std::string utf8;
        if (!text::GbkToUtf8(gbk, utf8)) {
            error = "连接字符串含有无法识别的字符。";
            return false;
        }
        settings.emplace_back(key, utf8);
        return true;
    };
    std::string sslMode;
    if (!SslMode(target, sslMode, error))
        return nullptr;
    if (!add("host", target.host) || !add("port", target.port) || !add("dbname", gbkDatabase) ||
        !add("user", target.user) || !add("password", target.password))
        return nullptr;
    // Given explicitly, so no environment variable of the desk's account weakens it.
    settings.emplace_back("sslmode", sslMode);
    // An unchecked certificate proves nothing, so under require the server must prove it
    // knows the password instead: SCRAM bound to this TLS link, which a server in the
    // middle cannot relay. A request for the password in the clear or as md5 is refused.
    if (sslMode == "require")
        settings.emplace_back("channel_binding", "require");
    if (!target.sslRootCert.empty())
        settings.emplace_back("sslrootcert", text::NativePath(TrimBlanks(target.sslRootCert)));
    settings.emplace_back("gssencmode", "disable");
    settings.emplace_back("client_encoding", "UTF8");
    settings.emplace_back("application_name", "brindo");
    // libpq's own loop (a lost link made again, a silent address passed) waits as long.
    settings.emplace_back("connect_timeout", std::to_string((ConnectWaitMs() + 999) / 1000));
    std::vector<const char*> keys, values;
    for (const auto& [k, v] : settings) {
        keys.push_back(k);
        values.push_back(v.c_str());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    UntranslatedLibpqTexts untranslated;
    std::string why;
    if (PGconn* conn = ConnectVerbose(keys.data(), values.data(), why)) {
        if (PinSession(conn))
            return conn;
        error = "数据库服务器的会话设置失败。 (" + text::FromUtf8Lenient(PQerrorMessage(conn)) + ")";
        PQfinish(conn);
        return nullptr;
    }
    // libpq does not quote the password; make sure no text of it reaches the user anyway.
    std::string password;
    text::GbkToUtf8(target.password, password);
    if (password.size() >= 3)
        for (size_t at; (at = why.find(password)) != std::string::npos;)
            why.replace(at, password.size(), "***");
    error = DescribeConnectFailure(target, gbkDatabase, why);
    return nullptr;
}

struct StatementWatch::State
{
    PGcancel* cancel = nullptr;
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::thread thread;
};

StatementWatch::StatementWatch(PGconn* conn, int ms)
{
    if (ms <= 0 || !conn)
        return;
    m_state = std::make_unique<State>();
    m_state->cancel = PQgetCancel(conn);
    if (!m_state->cancel)
        return;
    State* s = m_state.get();
    s->thread = std::thread([s, ms] {
        std::unique_lock<std::mutex> lock(s->mutex);
        if (!s->ended.wait_for(lock, std::chrono::milliseconds(ms), [s] { return s->done; })) {
            char why[256];
            PQcancel(s->cancel, why, sizeof why);
        }
    });
}

StatementWatch::~StatementWatch()
{
    if (!m_state)
        return;
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->done = true;
    }
    m_state->ended.notify_one();
    if (m_state->thread.joinable())
        m_state->thread.join();
    PQfreeCancel(m_state->cancel);
}

bool ResetPg(PGconn* conn)
{
    PQreset(conn);
    return PQstatus(conn) == CONNECTION_OK && PinSession(conn);
}

bool LinkLost(PGconn* conn)
{
    if (PQstatus(conn) == CONNECTION_OK) {
        pollfd p{PQsocket(conn), POLLIN, 0};
        // Between statements the server sends nothing unasked but notices; its termination
        // notice goes to the notice processor, the closed stream marks the link bad.
        if (::poll(&p, 1, 0) > 0)
            PQconsumeInput(conn);
    }
    return PQstatus(conn) != CONNECTION_OK;
}

bool LinkEnded(PGconn* conn, const PGresult* result)
{
    if (PQstatus(conn) != CONNECTION_OK)
        return true;
    const char* severity = result ? PQresultErrorField(result, PG_DIAG_SEVERITY_NONLOCALIZED) : nullptr;
    return severity && (std::strcmp(severity, "FATAL") == 0 || std::strcmp(severity, "PANIC") == 0);
}

PGresult* AwaitAnswer(PGconn* conn, bool sent, bool& delivered)
{
    // When a write fails libpq goes on to read what the server last said, so a link that
    // broke while the statement went out is bad already; a statement sent whole leaves the
    // link as it was until its answer is read.
    delivered = sent && PQstatus(conn) == CONNECTION_OK;
    PGresult* kept = nullptr;
    while (sent) {
        PGresult* r = PQgetResult(conn);
        if (!r)
            break;
        const ExecStatusType s = PQresultStatus(r);
        if (kept && !PgResultOk(kept)) {
            PQclear(r);
        } else {
            PQclear(kept);
            kept = r;
        }
        if (s == PGRES_COPY_IN || s == PGRES_COPY_OUT || s == PGRES_COPY_BOTH) {
            // Rows are streamed only by StreamCopy: a COPY sent otherwise is answered with
            // its COPY state, as PQexec answers, and ended now so the link stays usable.
            if (s != PGRES_COPY_OUT)
                PQputCopyEnd(conn, "COPY is not run this way");
            char* row = nullptr;
            while (s != PGRES_COPY_IN && PQgetCopyData(conn, &row, 0) > 0)
                PQfreemem(row);
            while (PGresult* rest = PQgetResult(conn))
                PQclear(rest);
            break;
        }
        if (PQstatus(conn) == CONNECTION_BAD)
            break;
    }
    return kept;
}

// A server restart or a network cut ends the link; libpq only notices when it next reads
// the socket. A statement is sent again on a new link only when the server cannot have
// run it (the link was found gone before it was sent, or while it was being sent) or when
// it only reads. A write whose answer was lost may have been carried out: it is reported
// so and never sent twice. Inside a transaction the transaction's work is gone with the
// link: it stays failed (every statement refused unsent) until the caller ends it, and the
// next statement after that connects.
bool PgEngine::Relink()
{
    if (!ResetPg(m_pConn))
        return false;
    m_cursors.clear(); // the server's cursors went with the old link
    for (const auto& [name, sql] : m_prepared)
        PQclear(PQexec(m_pConn, ("PREPARE " + QuoteIdentifier(name) + " AS " + sql).c_str()));
    TellRestored();
    return true;
}

std::string PgEngine::LostLink(Kind kind, bool alone, bool delivered, const PGresult* result)
{
    const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    std::string detail = primary ? primary : m_pConn ? PQerrorMessage(m_pConn) : "";
    while (!detail.empty() && (detail.back() == '\n' || detail.back() == ' '))
        detail.pop_back();
    detail = detail.empty() ? std::string() : " (" + text::FromUtf8Lenient(detail) + ")";
    // A transaction goes with the link whatever is said of the statement, so no later
    // statement of it says anything else; nobody waits on its locks any more, so the
    // link's notice need not wait for it either.
    if (m_nLevel > 0) {
        m_bLostTransaction = true;
        m_transactionHold.reset();
    }
    if (delivered && (kind == Kind::Commit || (alone && kind == Kind::Write)))
        return std::string(kUnknownOutcomeText) + detail;
    if (m_nLevel > 0 || (!alone && kind != Kind::Read))
        return std::string(kCutText) + detail;
    return Describe(result); // a read, or a write the server never had, that found no new link
}

} // namespace db
