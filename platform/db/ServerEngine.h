#pragma once
// The server engine is built as libbrindo_pg.so beside libbrindo.so: libpq brings some
// twenty libraries (TLS, Kerberos, LDAP) whose loading and relocation cost more than the
// rest of start-up, so they are loaded when a server database is first opened, and a
// program working on its file never loads them.

#include <memory>
#include <string>

namespace db {

class Engine;
struct ConnectionTarget;

// The entries of the server engine (see PgEngine.h).
struct ServerEngineEntries
{
    std::shared_ptr<Engine> (*open)(const ConnectionTarget& target, std::string& error);
    bool (*create)(const ConnectionTarget& target, const std::string& utf8Script, std::string& error);
};

// The entries, the library loaded on first use; null with *error set when it cannot be
// loaded (a broken installation).
const ServerEngineEntries* ServerEngine(std::string& error);

// The longest wait (ms) for one address of the server while connecting: 10 s. Kept here,
// not in the loaded library, so tests can shorten it (0 restores it).
int ConnectWaitMs();
void SetConnectWaitForTesting(int ms);

} // namespace db

// The one symbol libbrindo_pg.so exports for the loader.
extern "C" const db::ServerEngineEntries* brindo_server_engine();
