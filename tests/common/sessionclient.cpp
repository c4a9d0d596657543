// A program of the desktop session as every program of the suite is one: it follows the session
// (Termination::followSession) and quits in order on a termination signal. Once Qt has joined the
// session manager named in SESSION_MANAGER it says so on standard output ("joined <client id>").
#include "common/termination.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    Termination::quitOnSignals();
    Termination::followSession();
    // Qt joins the session while it builds the application object.
    std::printf("joined %s\n", qPrintable(app.sessionId()));
    std::fflush(stdout);
    return app.exec();
}
