#include "urlopenrecorder.h"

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
