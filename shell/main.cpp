// The main program: the application object and the event loop.
#include "shell/MainApp.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    CMainApp theApp;
    if (!theApp.InitInstance())
        return 0;
    return QApplication::exec();
}
