/*
 * Logs each opened URL and its arrival time at matching indexes, then runs the test's callback.
 */
#include "urlopenrecorder.h"

#include "platform/shellopen.h"

#include <QElapsedTimer>

void UrlOpenRecorder::clear()
{
    urls.clear();
    times.clear();
}

void UrlOpenRecorder::open(const QUrl &url)
{
    urls << url;
    QElapsedTimer now;
    now.start();
    times << now.msecsSinceReference();
    if (onOpen)
        onOpen(url);
}

void UrlOpenRecorder::recordFileOpens()
{
    // The starter captures this, so releaseFileOpens() must run before the recorder is destroyed.
    ShellOpen::setStarter([this](const QString &, const QStringList &arguments) {
        open(QUrl::fromLocalFile(arguments.value(0)));
        return true;
    });
}

void UrlOpenRecorder::releaseFileOpens()
{
    ShellOpen::setStarter(nullptr);
}
