// The QR tab: a one-time key from the platform, its picture, and a poll once a second until the
// phone app has confirmed the key, the code has expired or the scan failed. A confirmed key is a
// login: the platform's login answer follows and loginwindow_loading.cpp takes it from there.
#include "shell/loginwindow.h"

#include "cloud/platmgr.h"
#include "cloud/qrloginapi.h"
#include "foundation/progressbar.h"
#include "foundation/scale.h"

#include <QDebug>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

void LoginWindow::on_btnReGetQRCode_clicked()
{
    fetchQrCode();
}

void LoginWindow::fetchQrCode()
{
    mQrStep = QrStep::FetchingKey;
    mScanPending = false;
    mQrPollTimer->stop();
    showQrStatus(QStringLiteral("正在获取二维码"));
    mForm.qrcodeProgressBar->show();
    mForm.qrcodeProgressBar->start();
    mForm.btnReGetQRCode->hide();
    mForm.labelQRCode->hide();
    mPlatMgr->qrLogin()->create_key();
}

void LoginWindow::showQrStatus(const QString &text)
{
    // A short status sits in the code's middle; a long one (what to configure, and where) takes
    // the panel's width and the lines it needs, so that none of it is cut.
    QLabel *status = mForm.labelQRCodeStatus;
    status->setText(text);
    const int width = scaledInt(400);
    const int height = std::max(scaledInt(40), status->heightForWidth(width) + scaledInt(8));
    status->setGeometry((mForm.qrcodeFrame->width() - width) / 2, scaledInt(90), width, height);
    status->show();
}

void LoginWindow::stopQrBusy()
{
    mForm.qrcodeProgressBar->stop();
    mForm.qrcodeProgressBar->hide();
}

void LoginWindow::stopQrCode(const QString &text)
{
    mQrStep = QrStep::Stopped;
    mScanPending = false;
    mQrPollTimer->stop();
    if (text.isNull())
        mForm.labelQRCodeStatus->hide();
    else
        showQrStatus(text);
    mForm.btnReGetQRCode->show();
}

void LoginWindow::endQrLogin()
{
    // The status would go on saying that the data is on its way.
    if (mQrStep == QrStep::Confirmed)
        stopQrCode(QString());
}

void LoginWindow::onCreateKeyResult(int code, QString keyOrMsg)
{
    // Only the answer to this window's own request for a key.
    if (mQrStep != QrStep::FetchingKey)
        return;
    if (code != 0) {
        qWarning().noquote() << QStringLiteral("create key failed: ") + keyOrMsg;
        stopQrBusy();
        stopQrCode(QStringLiteral("获取二维码失败:") + keyOrMsg);
        return;
    }
    // The key stands for the teacher's login until it expires: it never goes to the log.
    mQrKey = keyOrMsg;
    mQrStep = QrStep::FetchingPicture;
    mPlatMgr->qrLogin()->get_qrcode(mQrKey);
}

void LoginWindow::onGetQRcodeResult(int code, QString text)
{
    if (mQrStep != QrStep::FetchingPicture)
        return;
    stopQrBusy();
    if (code != 0) {
        qWarning().noquote() << QStringLiteral("get qrcode failed: ") + text;
        stopQrCode(QStringLiteral("获取二维码失败:") + text);
        return;
    }
    mQrShown = true;
    mForm.labelQRCodeStatus->hide();
    QPixmap picture;
    if (!mPlatMgr->qrLogin()->load_qrcode_image(picture)) {
        qWarning() << "qrcode picture unreadable";
        stopQrCode(QStringLiteral("获取二维码失败:") + text);
        return;
    }
    mForm.labelQRCode->setPixmap(picture);
    mForm.labelQRCode->show();
    mQrStep = QrStep::Polling;
    sendScanKey();
}

void LoginWindow::sendScanKey()
{
    mScanPending = true;
    mPlatMgr->qrLogin()->scan_key(mQrKey);
}

void LoginWindow::onTimeoutToScanQRCode()
{
    if (mQrStep == QrStep::Polling && !mScanPending)
        sendScanKey();
}

void LoginWindow::onScanKeyResult(int code, QString msg)
{
    // Answers to a poll of a code that was replaced meanwhile are not this code's.
    if (mQrStep != QrStep::Polling || !mScanPending)
        return;
    mScanPending = false;
    switch (code) {
    case 1:
        qInfo() << "qrcode confirmed";
        mPlatMgr->timetable()->setClassOutTime(classOutSeconds());
        mQrShown = false;
        mQrStep = QrStep::Confirmed;
        mServices.settings.setLastLoginType(1);
        showQrStatus(QStringLiteral("登录成功，正在获取数据"));
        // The platform's login answer comes next and is this window's, whichever tab shows.
        mLoad.setLoading(false);
        mLoginPending = true;
        setBusy(true);
        return;
    case 0:
        mQrPollTimer->start();
        return;
    case -2:
        stopQrCode(QStringLiteral("二维码已过期"));
        return;
    default:
        // -1, and any answer the platform may add or the client's time-out (2): the polling has
        // ended, and the tab must not look as if it still waited for the phone.
        qWarning().noquote().nospace() << "scan key failed, code: " << code << " " << msg;
        stopQrCode(QStringLiteral("登录失败:") + msg);
        return;
    }
}
