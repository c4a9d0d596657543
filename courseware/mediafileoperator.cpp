#include "courseware/mediafileoperator.h"

#include "common/boundedprocess.h"
#include "common/webaddress.h"
#include "courseware/openedcopies.h"
#include "foundation/appdir.h"
#include "foundation/toastwidget.h"
#include "platform/installationchange.h"
#include "platform/openablefile.h"
#include "platform/privatecopy.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QPointer>
#include <QThreadPool>

// What the pool thread and the operator share: the copy is handed over under the lock, or
// removed by whichever side finds the other gone.
struct MediaFileOperator::CopyJob
{
    QMutex lock;
    bool cancelled = false;
};

MediaFileOperator::MediaFileOperator(const QString &path, QObject *parent) : FileOperator(path, parent) {}

MediaFileOperator::~MediaFileOperator()
{
    if (mCopyJob) {
        QMutexLocker locker(&mCopyJob->lock);
        mCopyJob->cancelled = true;
    }
    if (mProcess && mProcess->state() != QProcess::NotRunning) {
        // Disposed of while the player runs (the executor closes every file): the player ends
        // with its operator. It leaves by itself when its input closes; whatever is still there
        // after a moment is ended.
        disconnect(mProcess, nullptr, this, nullptr);
        mProcess->closeWriteChannel();
        if (!mProcess->waitForFinished(500)) {
            mProcess->kill();
            mProcess->waitForFinished(2000);
        }
    }
    removeCopy();
}

QString MediaFileOperator::playerProgram()
{
    return AppDir::path() + QStringLiteral("/Moxiren");
}

bool MediaFileOperator::play()
{
    // One player per operator: a second play of the path is the executor's resume().
    if (mProcess || mRefused || mCopyJob)
        return !mRefused;
    // The player is given only real audio and video: a playlist or an edit list named .mp4 would
    // have it play other files or fetch addresses. A web address is the phone's own choice.
    if (isWebAddress(mPath)) {
        startPlayer(mPath);
        return true;
    }
    // A file that is no media by its name and first bytes is refused at once; what decides is
    // the check of the copy.
    QString why;
    if (!OpenableFile::isPlayableMedia(mPath, &why)) {
        refuse(why);
        return false;
    }
    // The player reads the file for as long as it plays: it gets a copy that no phone can
    // replace, checked as it is handed on.
    auto job = std::make_shared<CopyJob>();
    mCopyJob = job;
    const QString source = mPath;
    const QString folder = copiesFolder();
    QPointer<MediaFileOperator> self(this);
    QThreadPool::globalInstance()->start([job, source, folder, self] {
        QString why;
        const QString copy = OpenedCopies::acquire(source, folder, &OpenableFile::isPlayableMedia, &why);
        QMutexLocker locker(&job->lock);
        if (job->cancelled) {
            OpenedCopies::release(copy);
            return;
        }
        // Delivered on the GUI thread, where the operator is looked at only while it lives; a
        // copy it never takes is removed there.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [job, self, copy, why] {
                if (self && self->mCopyJob == job && !job->cancelled) {
                    self->copyDone(copy, why);
                    return;
                }
                OpenedCopies::release(copy);
            },
            Qt::QueuedConnection);
    });
    qInfo().noquote() << QStringLiteral("media copy: %1").arg(mPath);
    return true;
}

void MediaFileOperator::copyDone(const QString &copy, const QString &why)
{
    mCopyJob.reset();
    if (copy.isEmpty()) {
        refuse(why);
        return;
    }
    mCopy = copy;
    startPlayer(copy);
}

void MediaFileOperator::refuse(const QString &why)
{
    qWarning().noquote() << QStringLiteral("media refused (%1): %2").arg(why, mPath);
    mRefused = true;
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        auto *toast = new ToastWidget(cannotOpenText());
        toast->setObjectName(QStringLiteral("mediaOpenFailedToast"));
        toast->showShort();
    }
    // As for a player that cannot start: reported once the executor has registered us.
    QMetaObject::invokeMethod(this, &MediaFileOperator::reportClosed, Qt::QueuedConnection);
}

void MediaFileOperator::startPlayer(const QString &file)
{
    // The player decodes a file from outside: the kernel bounds its memory, and a player that does
    // not leave after "close" is ended (see close()).
    mProcess = new BoundedProcess(BoundedProcess::kPlayerMemoryBytes, this);
    // Its diagnostics go where ours go rather than into a buffer that nobody reads.
    mProcess->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(mProcess, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            &MediaFileOperator::processFinished);
    connect(mProcess, &QProcess::errorOccurred, this, &MediaFileOperator::processError);
    connect(mProcess, &QProcess::readyRead, this, &MediaFileOperator::readFromClient);
    const QString program = playerProgram();
    qInfo().noquote() << QStringLiteral("media play: %1 %2").arg(program, mPath);
    InstallationChange::start(mProcess, "the media player", program, {file});
}

qint64 MediaFileOperator::writeCommand(const QByteArray &word)
{
    if (!mProcess)
        return -1;
    if (mProcess->state() == QProcess::NotRunning) {
        qInfo().noquote() << QStringLiteral("media player not running, dropped: ") +
                                 QString::fromLatin1(word);
        return -1;
    }
    return mProcess->write(word + QByteArrayLiteral("\r\n"));
}

bool MediaFileOperator::close()
{
    if (mCopyJob) {
        // Closed before the player started: the copy is dropped and the file counts as closed.
        {
            QMutexLocker locker(&mCopyJob->lock);
            mCopyJob->cancelled = true;
        }
        mCopyJob.reset();
        qInfo().noquote() << QStringLiteral("media closed while its copy was made: %1").arg(mPath);
        QMetaObject::invokeMethod(this, &MediaFileOperator::reportClosed, Qt::QueuedConnection);
        return true;
    }
    const qint64 written = writeCommand(QByteArrayLiteral("close"));
    if (written >= 0) {
        qInfo().noquote() << QStringLiteral("write size: %1").arg(written);
        qInfo().noquote() << QStringLiteral("close");
        // A player stuck in its file's work does not leave by itself: it is ended, and its exit
        // reports the close as ever.
        mProcess->leave();
    }
    return true;
}

void MediaFileOperator::resume()
{
    if (writeCommand(QByteArrayLiteral("resume")) >= 0)
        qInfo().noquote() << QStringLiteral("resume");
}

void MediaFileOperator::pause()
{
    if (writeCommand(QByteArrayLiteral("pause")) >= 0)
        qInfo().noquote() << QStringLiteral("pause");
}

void MediaFileOperator::volume_up()
{
    if (writeCommand(QByteArrayLiteral("volume_up")) >= 0)
        qInfo().noquote() << QStringLiteral("volume_up");
}

void MediaFileOperator::volume_down()
{
    if (writeCommand(QByteArrayLiteral("volume_down")) >= 0)
        qInfo().noquote() << QStringLiteral("volume_down");
}

void MediaFileOperator::fast_forward()
{
    if (writeCommand(QByteArrayLiteral("ff")) >= 0)
        qInfo().noquote() << QStringLiteral("ff");
}

void MediaFileOperator::fast_backward()
{
    if (writeCommand(QByteArrayLiteral("fb")) >= 0)
        qInfo().noquote() << QStringLiteral("fb");
}

void MediaFileOperator::removeCopy()
{
    if (mCopy.isEmpty() || (mProcess && mProcess->state() != QProcess::NotRunning))
        return;
    OpenedCopies::release(mCopy);
    mCopy.clear();
}

void MediaFileOperator::reportClosed()
{
    removeCopy();
    if (mReported)
        return;
    mReported = true;
    const QString path = mPath;
    Q_EMIT closed_by_user(path);
}

void MediaFileOperator::processFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    const QByteArray rest = mProcess->readAll().trimmed();
    if (!rest.isEmpty())
        qInfo().noquote() << QString::fromUtf8(rest);
    qInfo().noquote() << QStringLiteral("media processFinished: %1 file: %2").arg(exitCode).arg(mPath);
    // The player leaves with a code other than 0 (or crashes) when it could not play the file:
    // the teacher, who sent it from the phone, is told on the screen, as for the other kinds. One
    // killed after a close was closed.
    if ((exitStatus == QProcess::CrashExit || exitCode != 0) && !mProcess->wasKilled()) {
        qWarning().noquote() << QStringLiteral("media cannot be played: %1").arg(mPath);
        if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
            auto *toast = new ToastWidget(cannotOpenText());
            toast->setObjectName(QStringLiteral("mediaOpenFailedToast"));
            toast->showShort();
        }
    }
    reportClosed();
}

QString MediaFileOperator::cannotOpenText()
{
    return QStringLiteral("文件无法打开");
}

void MediaFileOperator::processError(QProcess::ProcessError error)
{
    qWarning().noquote() << QStringLiteral("processError %1: %2")
                                .arg(int(error))
                                .arg(mProcess ? mProcess->errorString() : QString());
    if (error != QProcess::FailedToStart)
        return;
    // No player will ever exit, so nothing else would tell the executor that the file is not
    // shown. Reported from the event loop: the executor registers this operator only after
    // play() has returned.
    QMetaObject::invokeMethod(this, &MediaFileOperator::reportClosed, Qt::QueuedConnection);
}

void MediaFileOperator::readFromClient()
{
    qInfo().noquote() << QStringLiteral("readyFromClient");
    // A line of the log for each whole line of the player's; the rest waits for its end.
    while (mProcess->canReadLine())
        qInfo().noquote() << QString::fromUtf8(mProcess->readLine()).trimmed();
}

void MediaFileOperator::onBtnCloseClicked() {}
