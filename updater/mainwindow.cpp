#include "updater/mainwindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDebug>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent), ui(new Form)
{
    setupForm();
    setWindowTitle(QStringLiteral("Tavoro升级"));
    connect(ui->btnStartAnswer, &QPushButton::clicked, this, &MainWindow::on_btnStartAnswer_clicked);
}

MainWindow::~MainWindow() = default;

void MainWindow::setupForm()
{
    // Fixed positions and sizes: the window is small and looks the same on every screen.
    setObjectName(QStringLiteral("MainWindow"));
    resize(581, 255);
    setWindowTitle(QStringLiteral("MainWindow"));

    ui->centralWidget = new QWidget(this);
    ui->centralWidget->setObjectName(QStringLiteral("centralWidget"));

    ui->progressBar = new QProgressBar(ui->centralWidget);
    ui->progressBar->setObjectName(QStringLiteral("progressBar"));
    ui->progressBar->setGeometry(50, 110, 521, 31);
    ui->progressBar->setRange(0, 100);
    ui->progressBar->setValue(0);

    ui->label = new QLabel(ui->centralWidget);
    ui->label->setObjectName(QStringLiteral("label"));
    ui->label->setGeometry(50, 50, 491, 51);

    ui->btnStartAnswer = new QPushButton(ui->centralWidget);
    ui->btnStartAnswer->setObjectName(QStringLiteral("btnStartAnswer"));
    ui->btnStartAnswer->setGeometry(210, 180, 171, 41);
    ui->btnStartAnswer->setText(QStringLiteral("启动Tavoro"));
    // Return on the focused button starts the program, as Space does.
    ui->btnStartAnswer->setAutoDefault(true);
    ui->btnStartAnswer->hide();

    setCentralWidget(ui->centralWidget);
}

void MainWindow::startUpdate(const QString &zipPath, const QString &installDir)
{
    mInstallDir = installDir;
    // The worker's backup goes to the installer's own per-user folder, not to the shared
    // temporary folder, where another user could plant or read it.
    auto *thread = new UpdateThread(this);
    mThread = thread;
    connect(thread, &UpdateThread::progressChanged, this, &MainWindow::onProgressChanged,
            Qt::QueuedConnection);
    connect(thread, &UpdateThread::actionChanged, this, &MainWindow::onActionChanged, Qt::QueuedConnection);
    connect(thread, &UpdateThread::updateFinished, this, &MainWindow::onUpdateFinished, Qt::QueuedConnection);
    thread->setZipPath(zipPath);
    thread->setInstallDir(installDir);
    thread->setCheckpoint(mCheckpoint);
    mUpdating = true;
    thread->start();
}

void MainWindow::onProgressChanged(int progress)
{
    ui->progressBar->setValue(progress);
}

void MainWindow::onActionChanged(const QString &action)
{
    ui->label->setText(action);
}

void MainWindow::onUpdateFinished(bool ret)
{
    mUpdating = false;
    // From here a termination signal ends the installer in order.
    qDebug() << "outcome shown:" << (ret ? "success" : "failure");
    // A failure names its cause; the installation is the old one again, and the button starts it.
    ui->label->setText(ret ? QStringLiteral("升级成功") : failureText());
    ui->btnStartAnswer->setVisible(true);
    ui->btnStartAnswer->setFocus();
}

QString MainWindow::failureText() const
{
    const UpdateThread::Failure failure = mThread ? mThread->failure() : UpdateThread::Failure::Other;
    return QStringLiteral("升级失败：%1。已恢复原来的版本").arg(UpdateThread::failureText(failure));
}

void MainWindow::on_btnStartAnswer_clicked()
{
    mStarter.start(mInstallDir);
    QCoreApplication::quit();
}

void MainWindow::keyPressEvent(QKeyEvent *event)
{
    // Escape closes the window as its title bar's close button does: not while installing.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Closed half way, the installation would be left to the next start's rollback: the window
    // stays until the worker has finished either way.
    if (mUpdating) {
        qDebug() << "the update is running, the window stays open";
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}
