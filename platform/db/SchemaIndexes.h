#pragma once
// A database made by an earlier version keeps the indexes of its day: the schema's indexes
// are brought to it when it is opened, so the lists' orders find an index to page along.

#include <memory>
#include <string>
#include <vector>

namespace db {

class Connection;

// The statements (UTF-8) that bring the database's indexes up to the schema's (the script,
// UTF-8): an index missing on a table that exists is created, one whose columns differ is
// dropped and made again. Empty when nothing is to do, and for a database without the
// login table (UserData): that is not one of this program's, and is left as it is. One read
// of the engine's catalogue; false with LastError() when it could not be read.
bool PlanSchemaIndexes(const std::shared_ptr<Connection>& c, const std::string& schema,
                       std::vector<std::string>& statements);

// Runs the plan in one transaction, each index whole or not at all: an index the database
// refuses (a column an old table lacks) is left out and the others are made; when the
// transaction itself fails (no right to make indexes on a server) nothing changes. No
// transaction when nothing is to do. False with LastError() set when anything was left out.
bool UpdateSchemaIndexes(const std::shared_ptr<Connection>& c, const std::string& schema);

} // namespace db
