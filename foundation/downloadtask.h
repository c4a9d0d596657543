#pragma once

#include <QString>

// One file download waiting in a queue: where from, where to, the label its finished signal
// carries back, and whether an existing file is fetched again.
struct DownloadTask
{
    DownloadTask() = default;
    DownloadTask(QString url, QString path, QString tag, bool forceUpdate)
        : url(std::move(url)), path(std::move(path)), tag(std::move(tag)), forceUpdate(forceUpdate)
    {
    }

    QString url;
    QString path;
    QString tag;
    bool forceUpdate = false;
};
