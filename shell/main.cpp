// The main program: the application object and the event loop.
#include "platform/win/DeferredStyleIcons.h"
#include "platform/win/QtTranslations.h"
#include "shell/MainApp.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    win::InstallQtTranslations();
    win::InstallDeferredStyleIcons();
    CMainApp theApp;
    if (!theApp.InitInstance())
        return 0;
    return QApplication::exec();
}
