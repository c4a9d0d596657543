#include "courseware/orvixplayer.h"

#include "common/boundedprocess.h"
#include "common/linereader.h"
#include "courseware/imagewidget.h"
#include "foundation/appdir.h"

#include <QDateTime>
#include <QDebug>
#include <QFileInfo>
#include <QPixmap>
#include <QPointer>
#include <QVBoxLayout>


OrvixPlayer::OrvixPlayer(QWidget *parent) : QWidget(parent), mPicture(new ImageWidget(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mPicture);

    mDisplayTimer.setSingleShot(true);
    // A card's time is its time: a coarse timer may end it a twentieth early.
    mDisplayTimer.setTimerType(Qt::PreciseTimer);
    connect(&mDisplayTimer, &QTimer::timeout, this, &OrvixPlayer::onDisplayTimeout);
}

// The video player is told to leave with the board and is killed when it has not in a moment;
// neither its end nor a word it says meanwhile (the wait below reads its output) reaches this
// player, which is half gone by then, nor the board, whose members are gone already.
OrvixPlayer::~OrvixPlayer()
{
    QProcess *const process = mProcess;
    // Every handler of the player's words and end looks whether its process is still the current
    // one: none is now.
    mProcess = nullptr;
    for (QProcess *child : findChildren<QProcess *>(QString(), Qt::FindDirectChildrenOnly)) {
        disconnect(child, nullptr, this, nullptr);
        for (QObject *reader : child->findChildren<QObject *>())
            disconnect(reader, nullptr, this, nullptr);
    }
    if (process && process->state() != QProcess::NotRunning) {
        process->write(LineWords::line("close"));
        process->closeWriteChannel();
        process->waitForFinished(1000);
    }
}

bool OrvixPlayer::isPicture(const QString &path)
{
    for (const char *suffix : {"PNG", "JPG", "JPEG", "BMP", "GIF"}) {
        if (path.endsWith(QLatin1String(suffix), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QString OrvixPlayer::videoPlayerProgram()
{
    return AppDir::filePath(QStringLiteral("OrvixVideoPlayer"));
}

void OrvixPlayer::play(const TeacherCard &card)
{
    mLastItemFailed = false;
    // The item before is over, whatever time it had left.
    mDisplayTimer.stop();
    mPausedRemainingMs = -1;
    if (!isPicture(card.photo)) {
        startVideo(card.photo);
        return;
    }
    // A picture that does not load says so on the board for the card's whole time. The board
    // goes round its cards all day: one that could not be shown is not decoded again each round
    // (a picture too large to show would cost its whole decode every time) while the file is the
    // same.
    const QString photo = card.photo;
    const QString version = fileVersion(photo);
    const auto known = mUnshowable.constFind(photo);
    if (known != mUnshowable.cend() && known->first == version) {
        mPicture->setPixmap(QPixmap());
        mPicture->setMessage(known->second);
    } else {
        mUnshowable.remove(photo);
        QPointer<OrvixPlayer> self(this);
        mPicture->loadFile(photo, [self, photo, version](bool shown) {
            if (shown || !self)
                return;
            qWarning().noquote() << "board picture does not load:" << photo;
            self->mUnshowable.insert(photo, qMakePair(version, self->mPicture->message()));
        });
    }
    if (mPaused)
        mPausedRemainingMs = card.duration * mSecondMs;
    else
        mDisplayTimer.start(card.duration * mSecondMs);
}

void OrvixPlayer::pause()
{
    if (mPaused)
        return;
    mPaused = true;
    mPausedRemainingMs = mDisplayTimer.isActive() ? qMax(0, mDisplayTimer.remainingTime()) : -1;
    mDisplayTimer.stop();
}

void OrvixPlayer::resume()
{
    if (!mPaused)
        return;
    mPaused = false;
    if (mPausedRemainingMs >= 0)
        mDisplayTimer.start(mPausedRemainingMs);
    mPausedRemainingMs = -1;
}

QString OrvixPlayer::fileVersion(const QString &path)
{
    const QFileInfo info(path);
    return QStringLiteral("%1 %2").arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch());
}

bool OrvixPlayer::isKnownUnshowable(const QString &path) const
{
    const auto known = mUnshowable.constFind(path);
    return known != mUnshowable.cend() && known->first == fileVersion(path);
}

void OrvixPlayer::startVideoPlayer()
{
    auto *process = new BoundedProcess(BoundedProcess::kPlayerMemoryBytes, this);
    mProcess = process;
    // Its diagnostics are not kept piling up here for the whole break.
    process->setStandardErrorFile(QProcess::nullDevice());
    // The player says a few words an item; a stream without line ends is not kept.
    auto *words = new LineReader(4096, process);
    connect(words, &LineReader::lineReceived, this, [this, process](const QByteArray &line) {
        if (process == mProcess)
            onVideoPlayerLine(LineWords::split(line));
    });
    connect(process, &QProcess::readyReadStandardOutput, words,
            [process, words] { words->feed(process->readAllStandardOutput()); });
    connect(process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), process,
            &QObject::deleteLater);
    // A player that ended with a video under way ended that video; a player no longer the
    // current one says nothing.
    connect(process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            [this, process](int exitCode, QProcess::ExitStatus exitStatus) {
                if (process != mProcess)
                    return;
                mProcess = nullptr;
                if (mVideoPending)
                    processFinished(exitCode, exitStatus);
            });
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        if (process == mProcess)
            processError(error);
    });
    // Few malloc arenas: the decoders' threads of one file after another would otherwise leave
    // memory behind in arenas of their own.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MALLOC_ARENA_MAX"), QStringLiteral("2"));
    process->setProcessEnvironment(environment);
    process->start(videoPlayerProgram(), {QStringLiteral("--words")}, QIODevice::ReadWrite);
}

void OrvixPlayer::startVideo(const QString &path)
{
    // One player for as long as the board shows: a fresh one costs its start (the libraries, the
    // window, the decoders' set-up) each time. What it keeps between files is bounded by the
    // kernel's memory bound for players; one that dies is replaced by the next video.
    if (!mProcess)
        startVideoPlayer();
    mVideoPending = true;
    mProcess->write(LineWords::line("play", {LineWords::encode(path)}));
}

void OrvixPlayer::onVideoPlayerLine(const QList<QByteArray> &words)
{
    if (words.size() != 2 || words.first() != "ended" || !mVideoPending)
        return;
    qInfo().noquote() << QStringLiteral("media ended: %1").arg(QString::fromLatin1(words.last()));
    videoEnded(words.last().toInt(), QProcess::NormalExit);
}

void OrvixPlayer::onDisplayTimeout()
{
    Q_EMIT play_finished();
}

void OrvixPlayer::processFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    qInfo().noquote() << QStringLiteral("media processFinished: %1").arg(exitCode);
    videoEnded(exitCode, exitStatus);
}

void OrvixPlayer::videoEnded(int exitCode, QProcess::ExitStatus exitStatus)
{
    if (!mVideoPending)
        return;
    mVideoPending = false;
    // A crashed player made no choice: its code is whatever the crash left, and the item simply
    // counts as over.
    if (exitStatus == QProcess::CrashExit) {
        mLastItemFailed = true;
        Q_EMIT play_finished();
    } else if (exitCode == 0) {
        Q_EMIT play_finished();
    } else {
        Q_EMIT close_by_user(exitCode);
    }
}

void OrvixPlayer::processError(QProcess::ProcessError error)
{
    // A word that could not reach a player that is gone is told by the player's own end.
    if (error == QProcess::WriteError)
        return;
    qWarning().noquote() << "processError" << error;
    // One that crashed reports through its finished().
    if (error != QProcess::FailedToStart || !mProcess)
        return;
    // One that never ran gives no finished().
    mProcess->deleteLater();
    mProcess = nullptr;
    if (!mVideoPending)
        return;
    mVideoPending = false;
    mLastItemFailed = true;
    // Through the event loop: a player that cannot start fails at once, and the board must not
    // go round its cards inside this call.
    QTimer::singleShot(0, this, &OrvixPlayer::play_finished);
}
