#include "foundation/httpaccessmanager.h"

#include "foundation/httpreply.h"

HttpAccessManager::HttpAccessManager(QObject *parent) : QNetworkAccessManager(parent)
{
    // Whatever still goes through Qt's own handling follows no redirect either.
    setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

QNetworkReply *HttpAccessManager::createRequest(Operation op, const QNetworkRequest &request,
                                                QIODevice *outgoingData)
{
    const QString scheme = request.url().scheme().toLower();
    const bool http = scheme == QLatin1String("http") || scheme == QLatin1String("https");
    if (!http || (op != GetOperation && op != PostOperation && op != HeadOperation))
        return QNetworkAccessManager::createRequest(op, request, outgoingData);
    // The manager relays the reply's finished() as its own finished(reply), as for its own replies.
    const QByteArray body = outgoingData ? outgoingData->readAll() : QByteArray();
    return new HttpReply(this, op, request, body);
}
