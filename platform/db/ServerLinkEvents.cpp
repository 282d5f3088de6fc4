#include "platform/db/ServerLinkEvents.h"

#include <utility>

namespace db {

namespace {

ServerLinkEvents& Events()
{
    static ServerLinkEvents events;
    return events;
}

} // namespace

void SetServerLinkEvents(ServerLinkEvents events)
{
    Events() = std::move(events);
}

const ServerLinkEvents& GetServerLinkEvents()
{
    return Events();
}

void TellRestored()
{
    if (Events().restored)
        Events().restored();
}

} // namespace db
