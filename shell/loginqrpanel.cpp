/*
 * Turns the flow's three QR signals into states of the widgets in the form's QR frame. A fetch
 * hides the old code and runs the progress bar, an arrived code replaces bar and status, and an
 * end brings back the refresh button. The panel keeps no state beyond those widgets.
 */
#include "shell/loginqrpanel.h"

#include "foundation/progressbar.h"
#include "foundation/scale.h"
#include "shell/loginwindowform.h"

#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include <algorithm>

LoginQrPanel::LoginQrPanel(LoginWindowForm &form, LoginFlow &flow, QObject *parent)
    : QObject(parent), mForm(form)
{
    connect(&flow, &LoginFlow::qr_fetching, this, &LoginQrPanel::onFetching);
    connect(&flow, &LoginFlow::qr_shown, this, &LoginQrPanel::onShown);
    connect(&flow, &LoginFlow::qr_stopped, this, &LoginQrPanel::onStopped);
    connect(mForm.btnReGetQRCode, &QPushButton::clicked, &flow, &LoginFlow::fetchQrCode);
}

void LoginQrPanel::showStatus(const QString &text)
{
    QLabel *status = mForm.labelQRCodeStatus;
    status->setText(text);
    const int width = scaledInt(400);
    // Measured after the text is set, because the height follows from it: at a scale of 1, text
    // needing 20 gets the minimum of 40, while text needing 60 gets 68.
    const int height = std::max(scaledInt(40), status->heightForWidth(width) + scaledInt(8));
    status->setGeometry((mForm.qrcodeFrame->width() - width) / 2, scaledInt(90), width, height);
    status->show();
}

void LoginQrPanel::stopBusy()
{
    mForm.qrcodeProgressBar->stop();
    mForm.qrcodeProgressBar->hide();
}

void LoginQrPanel::onFetching()
{
    showStatus(QStringLiteral("正在获取二维码"));
    mForm.qrcodeProgressBar->show();
    mForm.qrcodeProgressBar->start();
    mForm.btnReGetQRCode->hide();
    mForm.labelQRCode->hide();
}

void LoginQrPanel::onShown(const QPixmap &picture)
{
    stopBusy();
    mForm.labelQRCodeStatus->hide();
    mForm.labelQRCode->setPixmap(picture);
    mForm.labelQRCode->show();
}

void LoginQrPanel::onStopped(LoginFlow::QrEnd why, const QString &msg)
{
    // Only a failed fetch has the bar still running from onFetching; for a code on show, onShown
    // has already stopped it.
    switch (why) {
    case LoginFlow::QrEnd::FetchFailed:
        stopBusy();
        showStatus(QStringLiteral("获取二维码失败:") + msg);
        break;
    case LoginFlow::QrEnd::Expired:
        showStatus(QStringLiteral("二维码已过期"));
        break;
    case LoginFlow::QrEnd::ScanFailed:
        showStatus(QStringLiteral("登录失败:") + msg);
        break;
    case LoginFlow::QrEnd::LoginEnded:
        // The status would go on saying that the data is on its way.
        mForm.labelQRCodeStatus->hide();
        break;
    }
    mForm.btnReGetQRCode->show();
}
