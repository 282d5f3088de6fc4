#pragma once
// The server engine: one database on a PostgreSQL server, through libpq.

#include "platform/db/Engine.h"

#include <memory>
#include <string>

namespace db {

struct ConnectionTarget;

// Connects to the database the target names. Null with *error set (a clear text that
// never holds the password) when the server cannot be reached or refuses the login.
std::shared_ptr<Engine> OpenPgEngine(const ConnectionTarget& target, std::string& error);

// Creates the target's database from the delivered script (see CreateServerDatabase).
bool CreatePgDatabase(const ConnectionTarget& target, const std::string& utf8Script, std::string& error);

} // namespace db
