#include "shell/updaterwindow.h"

#include "foundation/scale.h"

#include <QLabel>
#include <QProgressBar>

UpdaterWindow::UpdaterWindow(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("UpdateWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("软件升级"));
    setFixedSize(scaledSize(QSize(543, 213)));

    label = new QLabel(this);
    label->setObjectName(QStringLiteral("label"));
    // It shows the platform's version name.
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(scaledRect(QRect(50, 40, 431, 41)));
    progressBar = new QProgressBar(this);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setGeometry(scaledRect(QRect(50, 110, 461, 23)));
    progressBar->setValue(0);
}

void UpdaterWindow::setDownloadVersion(QString version)
{
    label->setText(QStringLiteral("正在下载升级文件，版本号：") + version);
}

void UpdaterWindow::setProgress(int progress)
{
    progressBar->setValue(progress);
}

void UpdaterWindow::setWaitingForRun()
{
    label->setText(QStringLiteral("升级文件已下载，答题或测验结束后自动升级"));
}

void UpdaterWindow::setDownloadFailed()
{
    label->setText(QStringLiteral("下载升级文件失败"));
}
