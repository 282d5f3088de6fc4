#pragma once
// Connection strings as text: "Key=Value;..." split into its pairs and written back with
// the values quoted where they must be, so a value typed by the user (a host, a password)
// can never add a key of its own. Also the stored form of a string, whose Password value
// is kept protected with the user's secret key (see platform/sys/SecretProtect.h).
// Texts are GBK; ";", "=" and quotes are never GBK trail bytes.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace db {

using ConnectionPairs = std::vector<std::pair<std::string, std::string>>; // key as written, value unquoted

// Read as the connection reads it: keys and unquoted values trimmed, a value in double or
// single quotes taken as it stands with a doubled quote standing for one.
ConnectionPairs SplitConnectionString(std::string_view connectionString);
std::string JoinConnectionString(const ConnectionPairs& pairs);
// The value as it must be written: quoted when it holds ";" or a quote, or starts or ends
// with a blank.
std::string QuoteConnectionValue(const std::string& value);

struct DataSourceChoice;

// "Provider=PostgreSQL;Host=...;Port=...;Database=...;User ID=...;Password=...;SSL Mode=...;
// SSL Root Cert=..." from a chosen server's fields; keys with an empty value are left out.
std::string ConnectionStringForServer(const DataSourceChoice& server);

// The string with its Password value protected (unchanged when it has none or it is
// protected already). False with *error set when the secret key cannot be used; nothing
// is to be stored then.
bool ProtectConnectionPassword(const std::string& connectionString, std::string& stored, std::string* error);
// The string to open from a stored one: a protected Password is decrypted, a clear one
// (written by hand, or by older versions) is taken as it stands. False with a text that
// never holds the password when it does not decrypt with this user's key.
bool RevealConnectionPassword(const std::string& stored, std::string& connectionString, std::string& error);

} // namespace db
