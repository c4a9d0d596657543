#include "shell/loginqrcode.h"

#include "cloud/platmgr.h"
#include "cloud/qrloginapi.h"
#include "foundation/settings.h"

#include <QDebug>
#include <QTimer>

namespace {

int g_pollMs = 1000;

} // namespace

void LoginQrCode::setPollInterval(int ms)
{
    g_pollMs = ms;
}

int LoginQrCode::pollInterval()
{
    return g_pollMs;
}

LoginQrCode::LoginQrCode(PlatMgr &platform, Settings &settings, QObject *parent)
    : QObject(parent), mPlatform(platform), mSettings(settings)
{
    QrLoginApi *api = platform.qrLogin();
    connect(api, &QrLoginApi::create_key_result, this, &LoginQrCode::onCreateKeyResult);
    connect(api, &QrLoginApi::get_qrcode_result, this, &LoginQrCode::onGetQrCodeResult);
    connect(api, &QrLoginApi::scan_key_result, this, &LoginQrCode::onScanKeyResult);

    mPollTimer = new QTimer(this);
    mPollTimer->setSingleShot(true);
    mPollTimer->setInterval(g_pollMs);
    connect(mPollTimer, &QTimer::timeout, this, &LoginQrCode::onPollTimeout);
}

void LoginQrCode::offer()
{
    // A code on show stays, and so does its polling: only a refresh replaces it.
    if (mShown)
        return;
    // Nor is a code fetched twice while the first is still on its way.
    if (mStep == Step::FetchingKey || mStep == Step::FetchingPicture)
        return;
    fetch();
}

void LoginQrCode::fetch()
{
    mStep = Step::FetchingKey;
    mScanPending = false;
    mPollTimer->stop();
    Q_EMIT fetching();
    mPlatform.qrLogin()->create_key();
}

void LoginQrCode::stop(End why, const QString &msg)
{
    mStep = Step::Stopped;
    mScanPending = false;
    mPollTimer->stop();
    Q_EMIT stopped(why, msg);
}

void LoginQrCode::endLogin()
{
    // The window would go on saying that the data is on its way.
    if (mStep == Step::Confirmed)
        stop(End::LoginEnded);
}

void LoginQrCode::onCreateKeyResult(int code, const QString &keyOrMsg)
{
    // Only the answer to this code's own request for a key.
    if (mStep != Step::FetchingKey)
        return;
    if (code != 0) {
        qWarning().noquote() << QStringLiteral("create key failed: ") + keyOrMsg;
        stop(End::FetchFailed, keyOrMsg);
        return;
    }
    // The key stands for the teacher's login until it expires: it never goes to the log.
    mKey = keyOrMsg;
    mStep = Step::FetchingPicture;
    mPlatform.qrLogin()->get_qrcode(mKey);
}

void LoginQrCode::onGetQrCodeResult(int code, const QString &text)
{
    if (mStep != Step::FetchingPicture)
        return;
    if (code != 0) {
        qWarning().noquote() << QStringLiteral("get qrcode failed: ") + text;
        stop(End::FetchFailed, text);
        return;
    }
    mShown = true;
    // The picture comes from the platform: decoded off the GUI thread within the bounds of a
    // picture from outside, at no more than the size a code is shown at.
    if (mRead)
        mRead->store(true);
    mRead = ScaledImage::readLater(mPlatform.qrLogin()->qrcodeImagePath(), QSize(kSide, kSide), this,
                                   [this, text](const ScaledImage::Result &read) {
                                       if (mStep != Step::FetchingPicture)
                                           return;
                                       if (read.status != ScaledImage::Status::Ok) {
                                           qWarning() << "qrcode picture unreadable";
                                           stop(End::FetchFailed, text);
                                           return;
                                       }
                                       mStep = Step::Polling;
                                       Q_EMIT shown(QPixmap::fromImage(read.image));
                                       sendScanKey();
                                   });
}

void LoginQrCode::sendScanKey()
{
    mScanPending = true;
    mPlatform.qrLogin()->scan_key(mKey);
}

void LoginQrCode::onPollTimeout()
{
    if (mStep == Step::Polling && !mScanPending)
        sendScanKey();
}

void LoginQrCode::onScanKeyResult(int code, const QString &msg)
{
    // Answers to a poll of a code that was replaced meanwhile are not this code's.
    if (mStep != Step::Polling || !mScanPending)
        return;
    mScanPending = false;
    switch (code) {
    case 1:
        qInfo() << "qrcode confirmed";
        mShown = false;
        mStep = Step::Confirmed;
        mSettings.setLastLoginType(1);
        // The teacher's own login, whichever tab shows now.
        mPlatform.setAgentAccount(QString());
        Q_EMIT confirmed();
        return;
    case 0:
        mPollTimer->start();
        return;
    case -2:
        stop(End::Expired);
        return;
    default:
        // -1, and any answer the platform may add or the client's time-out (2): the polling has
        // ended, and the tab must not look as if it still waited for the phone.
        qWarning().noquote().nospace() << "scan key failed, code: " << code << " " << msg;
        stop(End::ScanFailed, msg);
        return;
    }
}
