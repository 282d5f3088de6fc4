/*
 * Keeps the program's two callbacks and delays the restored one while holds are alive, folding
 * several restorations into a single call.
 */
#include "platform/db/ServerLinkEvents.h"

#include <utility>

namespace db {

namespace {

ServerLinkEvents& Events()
{
    static ServerLinkEvents events;
    return events;
}

// Everything here runs on the user-interface thread, as the links do.
int s_nHolds = 0;
bool s_bRestoredWaiting = false;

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
    if (s_nHolds > 0) {
        s_bRestoredWaiting = true;
        return;
    }
    if (Events().restored)
        Events().restored();
}

LinkNoticeHold::LinkNoticeHold()
{
    ++s_nHolds;
}

LinkNoticeHold::~LinkNoticeHold()
{
    if (--s_nHolds > 0 || !s_bRestoredWaiting)
        return;
    // Cleared before the call: a callback that takes and drops a hold of its own would otherwise
    // find the flag set and be called again.
    s_bRestoredWaiting = false;
    TellRestored();
}

bool LinkNoticesHeld()
{
    return s_nHolds > 0;
}

} // namespace db
