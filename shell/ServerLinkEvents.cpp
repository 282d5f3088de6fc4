#include "shell/ServerLinkEvents.h"

#include "platform/db/ServerLinkEvents.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Styles.h"
#include "shared/settings/TraceLog.h"

#include <QTimer>

void InstallServerLinkEvents()
{
    static bool s_pending = false;
    db::ServerLinkEvents events;
    events.notice = [](const std::string& text) { theTraceLog.Write(text.c_str()); };
    // Every statement that reconnects in one command (each record set of a view) says it
    // once between them; the box waits for the command, never opening inside a statement.
    events.restored = [] {
        if (s_pending)
            return;
        s_pending = true;
        QTimer::singleShot(0, [] {
            // The timer also fires where long work lets the queue through (a restore's
            // progress window, an import): while such work or a transaction holds the
            // notices, it is told again once they are let go.
            if (db::LinkNoticesHeld()) {
                s_pending = false;
                db::TellRestored();
                return;
            }
            win::ShowMessageBox(nullptr, kLinkRestoredText, nullptr, MB_OK | MB_ICONINFORMATION);
            s_pending = false;
        });
    };
    db::SetServerLinkEvents(std::move(events));
}
