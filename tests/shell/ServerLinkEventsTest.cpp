// Links made again in one command are told once, after the command.
#include "shell/ServerLinkEvents.h"

#include "platform/db/ServerLinkEvents.h"
#include "platform/win/Hooks.h"
#include "platform/win/Styles.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

TEST(ServerLinkEvents, OneMessageForLinksRestoredInOneCommand)
{
    win::ScopedHooks hooks;
    std::vector<std::string> messages;
    hooks->messageBox = [&](const win::MessageBoxRequest& r) {
        messages.push_back(r.text);
        return IDOK;
    };
    InstallServerLinkEvents();
    // What the links of one command say (PgLink calls these).
    db::TellRestored();
    db::TellRestored();
    EXPECT_TRUE(messages.empty()) << "not inside the statement";
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(messages, std::vector<std::string>{kLinkRestoredText});
    db::TellRestored();
    QCoreApplication::processEvents();
    EXPECT_EQ(messages.size(), 2u);
    db::SetServerLinkEvents({});
}
