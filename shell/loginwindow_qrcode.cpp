// The QR tab: the one-time code the flow fetched, and how its poll goes. A confirmed code is a
// login: the window stays busy while the flow loads the class's data.
#include "shell/loginwindow.h"

#include "foundation/progressbar.h"
#include "foundation/scale.h"

#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include <algorithm>

void LoginWindow::on_btnReGetQRCode_clicked()
{
    mFlow.fetchQrCode();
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

void LoginWindow::onQrFetching()
{
    showQrStatus(QStringLiteral("正在获取二维码"));
    mForm.qrcodeProgressBar->show();
    mForm.qrcodeProgressBar->start();
    mForm.btnReGetQRCode->hide();
    mForm.labelQRCode->hide();
}

void LoginWindow::onQrShown(const QPixmap &picture)
{
    stopQrBusy();
    mForm.labelQRCodeStatus->hide();
    mForm.labelQRCode->setPixmap(picture);
    mForm.labelQRCode->show();
}

void LoginWindow::onQrStopped(LoginFlow::QrEnd why, const QString &msg)
{
    switch (why) {
    case LoginFlow::QrEnd::FetchFailed:
        stopQrBusy();
        showQrStatus(QStringLiteral("获取二维码失败:") + msg);
        break;
    case LoginFlow::QrEnd::Expired:
        showQrStatus(QStringLiteral("二维码已过期"));
        break;
    case LoginFlow::QrEnd::ScanFailed:
        showQrStatus(QStringLiteral("登录失败:") + msg);
        break;
    case LoginFlow::QrEnd::LoginEnded:
        // The status would go on saying that the data is on its way.
        mForm.labelQRCodeStatus->hide();
        break;
    }
    mForm.btnReGetQRCode->show();
}

void LoginWindow::onQrConfirmed()
{
    applyUseTime();
    showQrStatus(QStringLiteral("登录成功，正在获取数据"));
    setBusy(true);
}
