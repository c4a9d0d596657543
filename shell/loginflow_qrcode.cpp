// The QR login: a one-time key from the platform, its picture, and a poll once a second until the
// phone app has confirmed the key, the code has expired or the scan failed. A confirmed key is a
// login: the platform's login answer follows and the login's loading takes it from there.
#include "shell/loginflow.h"

#include "cloud/platmgr.h"
#include "cloud/qrloginapi.h"
#include "foundation/settings.h"

#include <QDebug>
#include <QPixmap>
#include <QTimer>

void LoginFlow::offerQrCode()
{
    // A code on show stays, and so does its polling: only a refresh replaces it.
    if (mQrShown)
        return;
    // Nor is a code fetched twice while the first is still on its way.
    if (mQrStep == QrStep::FetchingKey || mQrStep == QrStep::FetchingPicture)
        return;
    fetchQrCode();
}

void LoginFlow::fetchQrCode()
{
    mQrStep = QrStep::FetchingKey;
    mScanPending = false;
    mQrPollTimer->stop();
    Q_EMIT qr_fetching();
    mServices.platform.qrLogin()->create_key();
}

void LoginFlow::stopQrCode(QrEnd why, const QString &msg)
{
    mQrStep = QrStep::Stopped;
    mScanPending = false;
    mQrPollTimer->stop();
    Q_EMIT qr_stopped(why, msg);
}

void LoginFlow::endQrLogin()
{
    // The window would go on saying that the data is on its way.
    if (mQrStep == QrStep::Confirmed)
        stopQrCode(QrEnd::LoginEnded);
}

void LoginFlow::onCreateKeyResult(int code, const QString &keyOrMsg)
{
    // Only the answer to this flow's own request for a key.
    if (mQrStep != QrStep::FetchingKey)
        return;
    if (code != 0) {
        qWarning().noquote() << QStringLiteral("create key failed: ") + keyOrMsg;
        stopQrCode(QrEnd::FetchFailed, keyOrMsg);
        return;
    }
    // The key stands for the teacher's login until it expires: it never goes to the log.
    mQrKey = keyOrMsg;
    mQrStep = QrStep::FetchingPicture;
    mServices.platform.qrLogin()->get_qrcode(mQrKey);
}

void LoginFlow::onGetQrCodeResult(int code, const QString &text)
{
    if (mQrStep != QrStep::FetchingPicture)
        return;
    if (code != 0) {
        qWarning().noquote() << QStringLiteral("get qrcode failed: ") + text;
        stopQrCode(QrEnd::FetchFailed, text);
        return;
    }
    mQrShown = true;
    // The picture comes from the platform: decoded off the GUI thread within the bounds of a
    // picture from outside, at no more than the size a code is shown at.
    if (mQrRead)
        mQrRead->store(true);
    mQrRead = ScaledImage::readLater(mServices.platform.qrLogin()->qrcodeImagePath(), QSize(kQrSide, kQrSide),
                                     this, [this, text](const ScaledImage::Result &read) {
                                         if (mQrStep != QrStep::FetchingPicture)
                                             return;
                                         if (read.status != ScaledImage::Status::Ok) {
                                             qWarning() << "qrcode picture unreadable";
                                             stopQrCode(QrEnd::FetchFailed, text);
                                             return;
                                         }
                                         mQrStep = QrStep::Polling;
                                         Q_EMIT qr_shown(QPixmap::fromImage(read.image));
                                         sendScanKey();
                                     });
}

void LoginFlow::sendScanKey()
{
    mScanPending = true;
    mServices.platform.qrLogin()->scan_key(mQrKey);
}

void LoginFlow::onQrPollTimeout()
{
    if (mQrStep == QrStep::Polling && !mScanPending)
        sendScanKey();
}

void LoginFlow::onScanKeyResult(int code, const QString &msg)
{
    // Answers to a poll of a code that was replaced meanwhile are not this code's.
    if (mQrStep != QrStep::Polling || !mScanPending)
        return;
    mScanPending = false;
    switch (code) {
    case 1:
        qInfo() << "qrcode confirmed";
        mQrShown = false;
        mQrStep = QrStep::Confirmed;
        mServices.settings.setLastLoginType(1);
        // The teacher's own login, whichever tab shows now.
        mLoginKind = LoginKind::QrCode;
        mServices.platform.setAgentAccount(QString());
        // The platform's login answer comes next and is this flow's, whichever tab shows.
        mLoad.setLoading(false);
        mLoginPending = true;
        Q_EMIT qr_confirmed();
        return;
    case 0:
        mQrPollTimer->start();
        return;
    case -2:
        stopQrCode(QrEnd::Expired);
        return;
    default:
        // -1, and any answer the platform may add or the client's time-out (2): the polling has
        // ended, and the tab must not look as if it still waited for the phone.
        qWarning().noquote().nospace() << "scan key failed, code: " << code << " " << msg;
        stopQrCode(QrEnd::ScanFailed, msg);
        return;
    }
}
