// Connection strings: any text splits, and what the quoter writes reads back as written.
// The input is a connection string, and split at NUL bytes, the seven values typed into the
// server connection's fields: no value, whatever it holds, may add or change a key.
#include "platform/db/ConnectionStringText.h"
#include "platform/db/DataLink.h"
#include "tests/fuzz/FuzzTarget.h"

#include <array>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes = fuzz::Bytes(data, size);

    const db::ConnectionPairs pairs = db::SplitConnectionString(bytes);
    fuzz::Require(db::SplitConnectionString(db::JoinConnectionString(pairs)) == pairs,
                  "a split string joined and split again gives the same pairs");

    std::array<std::string, 7> fields; // host, port, database, user, password, SSL mode, root cert
    size_t start = 0;
    for (std::string& field : fields) {
        const size_t end = std::min(bytes.find('\0', start), bytes.size());
        if (start < bytes.size())
            field = bytes.substr(start, end - start);
        start = end + 1;
    }
    db::DataSourceChoice choice;
    choice.server = true;
    std::string* const typed[] = { &choice.host, &choice.port, &choice.database, &choice.user,
                                   &choice.password, &choice.sslMode, &choice.sslRootCert };
    for (size_t i = 0; i < fields.size(); ++i)
        *typed[i] = fields[i];
    const db::ConnectionPairs server = db::SplitConnectionString(db::ConnectionStringForServer(choice));
    db::ConnectionPairs expected{{"Provider", "PostgreSQL"}};
    const char* const keys[] = {"Host", "Port", "Database", "User ID", "Password", "SSL Mode", "SSL Root Cert"};
    for (size_t i = 0; i < fields.size(); ++i)
        if (!fields[i].empty())
            expected.emplace_back(keys[i], fields[i]);
    fuzz::Require(server == expected, "every typed value reads back as its own key's value");
    return 0;
}
