/*
 * Exposes opening and creating PostgreSQL databases through one C-linkage symbol.
 */
#include "platform/db/PgEngine.h"
#include "platform/db/ServerEngine.h"

extern "C" __attribute__((visibility("default"))) const db::ServerEngineEntries* brindo_server_engine()
{
    // Static, so the returned pointer outlives the call.
    static const db::ServerEngineEntries entries { &db::OpenPgEngine, &db::CreatePgDatabase };
    return &entries;
}
