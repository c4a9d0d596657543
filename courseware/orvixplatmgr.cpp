#include "courseware/orvixplatmgr.h"

#include "courseware/boardcontentapi.h"
#include "courseware/boardfiles.h"
#include "foundation/datadir.h"
#include "foundation/filedownload.h"
#include "foundation/redirectrule.h"
#include "foundation/replystalltimeout.h"
#include "foundation/storedfile.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace {

const QString kTeacherXml = QStringLiteral("teacher_xml");
const QString kTeacherDetail = QStringLiteral("teacher_detail");
const QString kTeacherImg = QStringLiteral("teacher_img");
const QString kRedflagXml = QStringLiteral("redflag_xml");
const QString kRedflagImg = QStringLiteral("redflag_img");

// Passes over the failed files after the first one; a file is tried once more than this.
constexpr int kMaxRetryPasses = 5;

QByteArray readWholeBoardFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

OrvixPlatMgr::OrvixPlatMgr(QObject *parent)
    : QObject(parent), mManager(new QNetworkAccessManager(this)), mDataDir(DataDir::instance()->path),
      mBoardDir(boardFolder()), mTmpDir(boardTempFolder()),
      mTmpRedflagDir(mTmpDir + QStringLiteral("/redflag")), mTmpImgsDir(mTmpDir + QStringLiteral("/imgs"))
{
    mManager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    mHeartbeat.setInterval(60000);
    connect(&mHeartbeat, &QTimer::timeout, this, &OrvixPlatMgr::onTimeoutHeartbeat);
    mRetryTimer.setSingleShot(true);
    mRetryTimer.setInterval(5000);
    connect(&mRetryTimer, &QTimer::timeout, this, &OrvixPlatMgr::doNextTask);
    qInfo().noquote() << QStringLiteral("orvix folder: ") + mBoardDir;
    qInfo().noquote() << QStringLiteral("orvix tmp folder: ") + mTmpDir;
}

OrvixPlatMgr::~OrvixPlatMgr()
{
    dropRefresh();
}

void OrvixPlatMgr::start(const QString &groupId)
{
    if (!mGroupId.isEmpty() && mGroupId != groupId) {
        dropRefresh();
        QDir(mBoardDir).removeRecursively();
        QDir(mBoardDir + QStringLiteral("_old")).removeRecursively();
        qInfo().noquote() << QStringLiteral("class changed, orvix folder removed");
    }
    mGroupId = groupId;
    // A PC without a class has no board to show.
    if (groupId.isEmpty()) {
        dropRefresh();
        mHeartbeat.stop();
        return;
    }
    requestBoard();
    mHeartbeat.start();
}

void OrvixPlatMgr::onTimeoutHeartbeat()
{
    requestBoard();
}

void OrvixPlatMgr::dropRefresh()
{
    mBusy = false;
    mPending.clear();
    mFailed.clear();
    mRetryTimer.stop();
    if (mBoardReply) {
        mBoardReply->disconnect(this);
        mBoardReply->abort();
        mBoardReply->deleteLater();
    }
    // Deleting a download aborts it and leaves nothing of it on disk.
    delete mDownload;
}

void OrvixPlatMgr::requestBoard()
{
    if (mBusy)
        return;
    const QUrl address = BoardContentApi::requestUrl(mGroupId);
    if (address.isEmpty()) {
        qInfo() << "no school platform configured, no class board asked for";
        return;
    }
    mFailed.clear();
    mRetryCount = 0;
    mPending.clear();
    mBusy = true;

    QDir(mTmpDir).removeRecursively();
    QDir().mkpath(mTmpRedflagDir);
    QDir().mkpath(mTmpImgsDir);

    QNetworkRequest request(address);
    request.setMaximumRedirectsAllowed(RedirectRule::kMaxRedirects);
    qInfo().noquote() << QStringLiteral("orvix request: ") + request.url().toString();
    QNetworkReply *reply = mManager->get(request);
    // Without it a request that never ends would hold the board still for good.
    new ReplyStallTimeout(reply, mStallTimeout);
    mBoardReply = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onOrvixFinished(reply); });
}

void OrvixPlatMgr::onOrvixFinished(QNetworkReply *reply)
{
    // The body counts whatever the reply's state: a failed request reads as a board without
    // versions, which changes nothing until the next heartbeat.
    const QByteArray body = reply->readAll();
    if (reply->error() != QNetworkReply::NoError)
        qWarning().noquote() << QStringLiteral("orvix request failed: ") + reply->errorString();
    reply->deleteLater();
    mBoardReply = nullptr;

    const BoardReply board = parseBoardReply(body);
    bool teacherChanged = false;
    bool redflagChanged = false;
    if (checkVersion(board.teacherVersion, QStringLiteral("teacher.ver")) && !board.teacherFile.isEmpty()) {
        qInfo().noquote() << QStringLiteral("teacher file: ") + board.teacherFile;
        mPending.append({kTeacherXml, board.teacherFile});
        teacherChanged = true;
    }
    if (checkVersion(board.redflagVersion, QStringLiteral("redflag.ver")) && !board.redflagFile.isEmpty()) {
        qInfo().noquote() << QStringLiteral("redflag file: ") + board.redflagFile;
        mPending.append({kRedflagXml, board.redflagFile});
        redflagChanged = true;
    }
    if (mPending.isEmpty()) {
        mBusy = false;
        return;
    }
    if (!redflagChanged)
        copyRedflag2Tmp();
    if (!teacherChanged)
        copyTeacher2Tmp();
    doNextTask();
}

bool OrvixPlatMgr::checkVersion(const QString &version, const QString &fileName)
{
    if (version.isEmpty())
        return true;
    QFile stored(mBoardDir + QLatin1Char('/') + fileName);
    if (stored.open(QIODevice::ReadOnly) && QString::fromUtf8(stored.readAll()) == version) {
        qInfo().noquote() << fileName + QStringLiteral(" version is equal");
        return false;
    }
    const QString path = mTmpDir + QLatin1Char('/') + fileName;
    if (!StoredFile::replace(path, version.toUtf8()))
        qWarning().noquote() << QStringLiteral("write version file failed: ") + path;
    return true;
}

void OrvixPlatMgr::copyTeacher2Tmp()
{
    qInfo() << "copyTeacher2Tmp";
    copyPartToTmp(QStringLiteral("teacher.ver"), QStringLiteral("teacher.xml"), QStringLiteral("imgs"));
}

void OrvixPlatMgr::copyRedflag2Tmp()
{
    qInfo() << "copyRedflag2Tmp";
    copyPartToTmp(QStringLiteral("redflag.ver"), QStringLiteral("redflag.xml"), QStringLiteral("redflag"));
}

void OrvixPlatMgr::copyPartToTmp(const QString &versionFile, const QString &xmlFile, const QString &folder)
{
    // Linked where it can be (the old board goes once the new one is in place, and board files
    // are only ever replaced whole), never replacing a file: what the new board already holds stays.
    for (const QString &name : {versionFile, xmlFile})
        StoredFile::linkOrCopy(mBoardDir + QLatin1Char('/') + name, mTmpDir + QLatin1Char('/') + name);
    const QString from = mBoardDir + QLatin1Char('/') + folder;
    const QString to = mTmpDir + QLatin1Char('/') + folder;
    const QStringList names = QDir(from).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names)
        StoredFile::linkOrCopy(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name);
}

QString OrvixPlatMgr::targetPath(const BoardTask &task) const
{
    if (task.tag == kTeacherXml)
        return mTmpDir + QStringLiteral("/teacher.xml");
    if (task.tag == kRedflagXml)
        return mTmpDir + QStringLiteral("/redflag.xml");
    QString why;
    const QString path =
        boardFilePath(task.tag == kRedflagImg ? mTmpRedflagDir : mTmpImgsDir, task.url, &why);
    if (path.isEmpty())
        qWarning().noquote()
            << QStringLiteral("refuse file name (%1), drop %2 %3").arg(why, task.tag, task.url);
    return path;
}

void OrvixPlatMgr::doNextTask()
{
    while (!mPending.isEmpty()) {
        const BoardTask task = mPending.takeFirst();
        const QString target = targetPath(task);
        // A name that would land outside its folder is not tried again: it would hold back the
        // rest of the board on every heartbeat.
        if (target.isEmpty())
            continue;
        if (reuseLocalFile(task, target))
            continue;
        startDownload(task, target);
        return;
    }
    if (mFailed.isEmpty()) {
        finishRefresh();
        return;
    }
    mPending.append(mFailed);
    mFailed.clear();
    ++mRetryCount;
    if (mRetryCount <= kMaxRetryPasses) {
        mRetryTimer.start();
        return;
    }
    qWarning() << "try count exceed 5 times,ignore download";
    mPending.clear();
    mBusy = false;
}

bool OrvixPlatMgr::reuseLocalFile(const BoardTask &task, const QString &target)
{
    if (task.tag != kRedflagImg && task.tag != kTeacherDetail && task.tag != kTeacherImg)
        return false;
    const QString oldFolder =
        mBoardDir + (task.tag == kRedflagImg ? QStringLiteral("/redflag") : QStringLiteral("/imgs"));
    const QString source = boardFilePath(oldFolder, task.url);
    if (source.isEmpty() || !StoredFile::linkOrCopy(source, target))
        return false;
    if (!QFile(target).open(QIODevice::ReadOnly))
        return false;
    qInfo().noquote() << QStringLiteral("不用下载, ") + task.tag + QLatin1Char(' ') + task.url;
    handleTaskData(task.tag, target);
    return true;
}

void OrvixPlatMgr::startDownload(const BoardTask &task, const QString &target)
{
    qInfo().noquote() << QStringLiteral("开始下载：") + task.url;
    auto *download = new FileDownload(mManager, QNetworkRequest(QUrl(task.url)), target, this);
    download->setStallTimeout(mStallTimeout);
    mDownload = download;
    connect(download, &FileDownload::finished, this,
            [this, download, task](bool ok) { onTaskFinished(download, task, ok); });
    download->start();
}

void OrvixPlatMgr::onTaskFinished(FileDownload *download, const BoardTask &task, bool ok)
{
    download->deleteLater();
    mDownload = nullptr;
    if (!ok) {
        qWarning().noquote()
            << QStringLiteral("download failed: %1 (%2)").arg(task.url, download->errorString());
        // Retried under its own address: the file is looked for under that name.
        mFailed.append(task);
    } else {
        handleTaskData(task.tag, download->targetPath());
    }
    doNextTask();
}

void OrvixPlatMgr::handleTaskData(const QString &tag, const QString &path)
{
    if (tag == kRedflagXml) {
        for (const BoardEntry &entry : parseRedflags(readWholeBoardFile(path)))
            mPending.append({kRedflagImg, entry.url});
    } else if (tag == kTeacherXml) {
        for (const BoardEntry &entry : parseTeacherIndex(readWholeBoardFile(path)))
            mPending.append({kTeacherDetail, entry.url});
    } else if (tag == kTeacherDetail) {
        for (const TeacherCard &card : parseTeacherCards(readWholeBoardFile(path)))
            mPending.append({kTeacherImg, card.photo});
    }
}

void OrvixPlatMgr::finishRefresh()
{
    mBusy = false;
    if (!replaceBoardFolder(mBoardDir, mTmpDir))
        return;
    qInfo() << "finished";
    Q_EMIT orvix_updated();
}
