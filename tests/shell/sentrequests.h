#pragma once

#include <QChildEvent>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QUrl>

// Records the addresses of a client's requests in the order the client sends them. The fake
// platform sees the same requests, but in the order its several parallel connections happen to
// deliver them. Every reply of a network access manager starts life as the manager's child, and
// every manager as the client's: the recorder watches both for new children and reads each
// reply's address once the reply is complete (from the event loop, long before it can finish).
class SentRequests : public QObject
{
public:
    explicit SentRequests(QObject *client)
    {
        client->installEventFilter(this);
        for (QNetworkAccessManager *m :
             client->findChildren<QNetworkAccessManager *>(QString(), Qt::FindDirectChildrenOnly))
            m->installEventFilter(this);
        mClient = client;
    }

    QList<QUrl> urls() const { return mUrls; }
    void clear() { mUrls.clear(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::ChildAdded)
            return false;
        QObject *child = static_cast<QChildEvent *>(event)->child();
        if (watched == mClient) {
            // Perhaps a new manager (the client makes one at every logout): its replies count too.
            child->installEventFilter(this);
            return false;
        }
        // Still being built: its type and address are known once control is back in the loop.
        const QPointer<QObject> pending(child);
        mPending.append(pending);
        QMetaObject::invokeMethod(
            this, [this] { resolve(); }, Qt::QueuedConnection);
        return false;
    }

private:
    void resolve()
    {
        while (!mPending.isEmpty()) {
            const QPointer<QObject> child = mPending.takeFirst();
            if (auto *reply = qobject_cast<QNetworkReply *>(child.data()))
                mUrls.append(reply->url());
        }
    }

    QObject *mClient = nullptr;
    QList<QPointer<QObject>> mPending;
    QList<QUrl> mUrls;
};
