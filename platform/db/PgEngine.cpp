#include "platform/db/PgEngine.h"

namespace db {

std::shared_ptr<Engine> OpenPgEngine(const ConnectionTarget&, std::string& error)
{
    error = "x";
    return nullptr;
}

bool CreatePgDatabase(const ConnectionTarget&, const std::string&, std::string& error)
{
    error = "x";
    return false;
}

} // namespace db
