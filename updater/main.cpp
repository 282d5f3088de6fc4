/*
 * Sets up Qt, then gives the app object the converted arguments before InitInstance.
 */
#include "platform/text/Gbk.h"
#include "platform/win/MessageBox.h"
#include "platform/win/QtTranslations.h"
#include "updater/UpdaterApp.h"

#include <QApplication>

#include <clocale>

int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    win::InstallQtTranslations();
    // Must follow QApplication, which on Unix adopts the user's locale; 1.5 could otherwise print
    // as 1,5.
    setlocale(LC_NUMERIC, "C");
    win::SetAppTitle("Updater");
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(text::FromNativePath(argv[i]));
    CUpdaterApp app;
    app.SetArguments(arguments);
    app.InitInstance();
    return 0;
}
