#pragma once
// What the program does with its links to a database server: the server's notices go to
// the trace log, and a link lost and made again (a server restart) is told to the user
// once, after the command that noticed it has finished.

inline constexpr const char kLinkRestoredText[] = "与数据库服务器的连接曾中断，现已恢复。";

void InstallServerLinkEvents();
