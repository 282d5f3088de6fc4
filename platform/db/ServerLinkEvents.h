#pragma once
// What the rest of the program hears from the server links: kept in libbrindo.so, so the
// program sets it at start-up without loading the server engine (libbrindo_pg.so), which
// reads it when a link has something to tell.

#include <functional>
#include <string>

namespace db {

// Set once at start-up; either may be empty.
struct ServerLinkEvents
{
    std::function<void(const std::string& gbkText)> notice; // a notice of the server
    std::function<void()> restored; // a lost link was made again and the statement ran
};
void SetServerLinkEvents(ServerLinkEvents events);
const ServerLinkEvents& GetServerLinkEvents();
// Tells the program a lost link was made again (its restored event, when set); while a
// LinkNoticeHold lives, once when the last one goes.
void TellRestored();

// Held by work that a message waiting for a person must not interrupt: a transaction open
// on a server link (other desks wait on its locks while the box stands), a command until
// it has ended, long work with its progress window up. Holds nest; the restored event
// waits for the last of them. The server's notices (for the trace) are never held.
class LinkNoticeHold
{
public:
    LinkNoticeHold();
    ~LinkNoticeHold();
    LinkNoticeHold(const LinkNoticeHold&) = delete;
    LinkNoticeHold& operator=(const LinkNoticeHold&) = delete;
};
bool LinkNoticesHeld();

} // namespace db
