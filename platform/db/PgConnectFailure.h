#pragma once
// Why a desk did not get a link to the server, said so the user or the administrator knows
// what to change: the server's access rules (pg_hba.conf), its certificate, the password,
// channel binding, a server without TLS. Read from libpq's failure text in its verbose
// form, where the server's SQLSTATE follows the severity of each refusal: the code holds
// whatever language the server words its refusals in. GBK.

#include <string>
#include <string_view>

namespace db {

struct ConnectionTarget;

// libpqText: PQerrorMessage of the failed connection (UTF-8, libpq's own words untranslated,
// the password already masked); database: the database asked for (GBK).
std::string DescribeConnectFailure(const ConnectionTarget& target, const std::string& database,
                                   std::string_view libpqText);

} // namespace db
