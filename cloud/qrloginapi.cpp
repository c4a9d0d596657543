#include "cloud/qrloginapi.h"

#include "cloud/platformarea.h"
#include "cloud/platmgr.h"
#include "foundation/datadir.h"
#include "foundation/qreplytimeout.h"

#include <QDebug>
#include <QTemporaryFile>
#include <QUrl>

namespace {

// The QR login key lets whoever holds it take over the session once the phone has scanned it,
// so it never reaches the log.
QString maskKey(QString url, const QString &key)
{
    if (!key.isEmpty())
        url.replace(QString::fromLatin1(QUrl::toPercentEncoding(key)), QStringLiteral("***"));
    return url;
}

} // namespace

QrLoginApi::QrLoginApi(PlatMgr &client) : mArea(std::make_unique<PlatformArea>(client, *this)) {}

QrLoginApi::~QrLoginApi() = default;

bool QrLoginApi::outcomeUncertain() const
{
    return mArea->outcomeUncertain();
}

void QrLoginApi::create_key()
{
    const QString u = mArea->url(PlatformArea::Base::Cmd, QStringLiteral("/createkey.htm"));
    qInfo().noquote() << QStringLiteral("create key url: ") + u;
    mArea->sendGet(u, &QrLoginApi::onCreateKeyFinished);
}

void QrLoginApi::onCreateKeyFinished(QReplyTimeout *guard)
{
    PlatformArea::ReplyRules rules{QStringLiteral("create key")};
    rules.checkSession = false;
    rules.unreadableIsDataError = true;
    PlatformArea::Reply reply;
    if (!mArea->takeReply(guard, rules, &QrLoginApi::create_key_result, &reply))
        return;
    Q_EMIT create_key_result(ReplyCode::Success, jsonText(reply.object.value(QLatin1String("obj"))));
}

void QrLoginApi::get_qrcode(const QString &key)
{
    const QString u =
        mArea->url(PlatformArea::Base::Cmd, QStringLiteral("/getqrcode.htm"), {{QStringLiteral("key"), key}});
    qDebug().noquote() << maskKey(u, key);
    mArea->sendGet(u, &QrLoginApi::onGetQrcodeFinished);
}

void QrLoginApi::onGetQrcodeFinished(QReplyTimeout *guard)
{
    if (guard->isTimeout()) {
        Q_EMIT get_qrcode_result(ReplyCode::Timeout, QStringLiteral("网络超时"));
        return;
    }
    const QByteArray image = guard->readAll();
    if (mArea->checkTransfer(guard, QStringLiteral("get qrcode")) != PlatformArea::Transfer::Whole) {
        qWarning() << "get qrcode failed:" << guard->error();
        Q_EMIT get_qrcode_result(ReplyCode::Failed, QStringLiteral("下载二维码失败"));
        return;
    }
    // The picture goes to the one reader of pictures from outside as a file, as it came.
    auto file = std::make_unique<QTemporaryFile>(DataDir::instance()->path + QStringLiteral("/qrcode-XXXXXX"));
    if (image.isEmpty() || !file->open() || file->write(image) != image.size() || !file->flush()) {
        qWarning() << "get qrcode: the picture cannot be kept";
        Q_EMIT get_qrcode_result(ReplyCode::Failed, QStringLiteral("下载二维码失败"));
        return;
    }
    file->close();
    mQrcodeFile = std::move(file);
    Q_EMIT get_qrcode_result(ReplyCode::Success, QString());
}

QString QrLoginApi::qrcodeImagePath() const
{
    return mQrcodeFile ? mQrcodeFile->fileName() : QString();
}

void QrLoginApi::scan_key(const QString &key)
{
    PlatformParams query{{QStringLiteral("key"), key}, {QStringLiteral("type"), QStringLiteral("pc")}};
    const int classId = mArea->configuredClassId();
    if (classId > 0)
        query.append({QStringLiteral("groupId"), QString::number(classId)});
    const QString u = mArea->url(PlatformArea::Base::Cmd, QStringLiteral("/scankey.htm"), query);
    qInfo().noquote() << QStringLiteral("scan key: ") + maskKey(u, key);
    mArea->sendGet(u, &QrLoginApi::onScanKeyFinished);
}

void QrLoginApi::onScanKeyFinished(QReplyTimeout *guard)
{
    PlatformArea::ReplyRules rules{QStringLiteral("scan key")};
    rules.checkSession = false;
    rules.unreadableIsDataError = true;
    rules.anyCode = true;
    // Code 1 means "scanned" here, so no reply at all must not read as 1.
    rules.emptyBodyCode = ReplyCode::BadReply;
    PlatformArea::Reply reply;
    if (!mArea->takeReply(guard, rules, &QrLoginApi::scan_key_result, &reply))
        return;
    qDebug().noquote() << QStringLiteral("scan key result: ") + replyExcerpt(reply.body);
    Q_EMIT scan_key_result(reply.code, reply.msg);
    // Code 1: the phone scanned the key and the platform logged this computer in.
    if (reply.code == 1)
        mArea->client().applyLoginData(reply.object.value(QLatin1String("obj")).toObject());
}
