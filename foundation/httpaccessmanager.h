#pragma once

#include <QNetworkAccessManager>

// A network manager whose HTTP and HTTPS GET, POST and HEAD requests run through HttpReply: each
// on a connection of its own, every byte of the answer framed by the program itself, so that an
// answer cut off on its way always ends as a network error, whatever its framing. (Qt's own
// HTTP layer takes a connection that closes in the middle of a chunked body for the end of the
// body at times, and for a form it posted always.) Redirects are never followed here: callers
// follow them under RedirectRule, one request per hop, each taking its cookies from the jar
// anew. Other schemes and operations go to Qt's own handling.
class HttpAccessManager : public QNetworkAccessManager
{
    Q_OBJECT
public:
    explicit HttpAccessManager(QObject *parent = nullptr);

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request,
                                 QIODevice *outgoingData = nullptr) override;
};
