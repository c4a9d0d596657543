#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

#include <functional>

// Set as the desktop's handler of a URL scheme, or in the place of the desktop's opener of files
// (recordFileOpens): keeps the URLs the code asked the desktop to open, and when each came (ms on
// a monotonic clock), so that nothing real opens.
class UrlOpenRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
    QList<qint64> times;
    // Runs as each URL comes, as the desktop's program would start then.
    std::function<void(const QUrl &)> onOpen;

    void clear();
    // Stands for the desktop's opener of local files (ShellOpen) until releaseFileOpens(): each
    // file comes as its file URL, on the thread that opens it, and opens.
    void recordFileOpens();
    static void releaseFileOpens();

public Q_SLOTS:
    void open(const QUrl &url);
};
