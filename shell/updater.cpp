#include "shell/updater.h"
#include "shell/opengate.h"

#include "foundation/appdir.h"
#include "foundation/datadir.h"
#include "foundation/filedownload.h"
#include "foundation/networkrequest.h"
#include "foundation/pathguard.h"
#include "foundation/qreplytimeout.h"
#include "foundation/redirectrule.h"
#include "foundation/storedfile.h"
#include "shell/updatecheckapi.h"
#include "shell/updatercommandline.h"
#include "station/activeruns.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QSet>
#include <QSettings>

#include <quazip/quazip.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The updater whose download runs: the panel's and the hub's updater share one release file.
QPointer<Updater> sReleaseDownloader;

QString partialPathOf(const QString &releasePath)
{
    return releasePath + QStringLiteral(".part");
}

// Release folders emptied in this run, and those whose release went to the installer (the
// installer reads it after the program has quit, so it stays until the next start).
QSet<QString> sClearedFolders;
QSet<QString> sHandedOverFolders;

// Removes everything in the folder; a link goes as a link, never what it points at.
void clearFolder(const QString &folder)
{
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        const bool removed = entry.isDir() && !entry.isSymLink()
                                 ? QDir(entry.absoluteFilePath()).removeRecursively()
                                 : QFile::remove(entry.absoluteFilePath());
        if (!removed)
            qWarning().noquote() << QStringLiteral("remove file failed, ") + entry.absoluteFilePath();
    }
}

template <typename E> QString updaterEnumName(E value)
{
    return QString::fromLatin1(QMetaEnum::fromType<E>().valueToKey(value));
}

} // namespace

Updater::Updater(ActiveRuns &runs, OpenGate &gate, QObject *parent)
    : QObject(parent), mRuns(runs), mGate(gate), mNetworkManager(new QNetworkAccessManager(this)),
      mCommandLine(std::make_unique<UpdaterCommandLine>())
{
    // Redirects are followed unless they lead from HTTPS down to HTTP.
    mNetworkManager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    const Installed release = installed();
    mCurrentVersionCode = release.code;
    mCurrentVersionName = release.name;
    qInfo().noquote() << QStringLiteral("mCurrentVersionCode : ") + QString::number(mCurrentVersionCode);
    // The first updater of a run empties the folder: what an earlier run left (a release handed
    // to the installer, a partial download) is never taken.
    QString why;
    if (!prepareReleaseFolder(&why))
        qWarning().noquote() << QStringLiteral("update folder refused: ") + why;
}

Updater::Installed Updater::installed()
{
    const QString path = AppDir::filePath(QStringLiteral("version.ini"));
    qInfo().noquote() << path;
    const QSettings version(path, QSettings::IniFormat);
    return {version.value(QStringLiteral("answer/version_code"), 0).toInt(),
            version.value(QStringLiteral("answer/version_name"), QStringLiteral("1.0")).toString()};
}

Updater::~Updater()
{
    // A run that ends without handing a release over leaves nothing of it; the other owner's
    // running download is its own to end.
    const QString folder = releaseFolder();
    if (!sHandedOverFolders.contains(folder) && (!sReleaseDownloader || sReleaseDownloader == this) &&
        sClearedFolders.contains(folder))
        clearFolder(folder);
}

QString Updater::releaseFolder()
{
    return DataDir::instance()->path + QStringLiteral("/update");
}

QString Updater::infoFilePath()
{
    return releaseFolder() + QStringLiteral("/answer_update_info.ini");
}

bool Updater::prepareReleaseFolder(QString *why)
{
    const QString folder = releaseFolder();
    const QByteArray native = QFile::encodeName(folder);
    if (!QDir().mkpath(QFileInfo(folder).absolutePath()) ||
        (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)) {
        *why = folder + QStringLiteral(" cannot be made: ") + QString::fromLocal8Bit(::strerror(errno));
        return false;
    }
    // Only a folder of this account that no one else can write: a link in its place, or a folder
    // of another account, would let someone else choose or change what the installer gets.
    struct stat info
    {
    };
    if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        *why = folder + QStringLiteral(" is no folder");
        return false;
    }
    if (info.st_uid != ::geteuid()) {
        *why = folder + QStringLiteral(" belongs to another account");
        return false;
    }
    if ((info.st_mode & 07777) != 0700 && ::chmod(native.constData(), 0700) != 0) {
        *why = folder + QStringLiteral(" cannot be made owner-only: ") +
               QString::fromLocal8Bit(::strerror(errno));
        return false;
    }
    if (!sClearedFolders.contains(folder)) {
        removeEarlierReleases(QDir::tempPath());
        clearFolder(folder);
        sClearedFolders.insert(folder);
        sHandedOverFolders.remove(folder);
    }
    return true;
}

void Updater::removeEarlierReleases(const QString &tempDir)
{
    // Earlier releases downloaded into the shared temporary folder, readable by every account:
    // their info file, and their release, a zip of an installation of this program (whatever the
    // platform named it), or the name they gave one without a name. Only this account's own
    // files, never through a link.
    const QFileInfoList entries = QDir(tempDir).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        if (entry.isSymLink() || entry.ownerId() != ::geteuid())
            continue;
        const QString name = entry.fileName();
        bool ours =
            name == QLatin1String("answer_update_info.ini") || name == QLatin1String("answer_update.exe");
        if (!ours && name.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive)) {
            QuaZip zip(entry.absoluteFilePath());
            if (zip.open(QuaZip::mdUnzip)) {
                const QStringList names = zip.getFileNameList();
                ours = names.contains(QLatin1String("Answer")) &&
                       names.contains(QLatin1String("updater/Updater"));
                zip.close();
            }
        }
        if (!ours)
            continue;
        qInfo().noquote() << QStringLiteral("removing what an earlier release left: ") +
                                 entry.absoluteFilePath();
        if (!QFile::remove(entry.absoluteFilePath()))
            qWarning().noquote() << QStringLiteral("remove file failed, ") + entry.absoluteFilePath();
    }
}

void Updater::setCommandLine(std::unique_ptr<UpdaterCommandLine> commandLine)
{
    mCommandLine = std::move(commandLine);
}

void Updater::start()
{
    if (mState != Idle)
        return;
    if (sReleaseDownloader) {
        qInfo() << "update download in progress, version check ignored";
        return;
    }
    mState = AskingVersionUrl;
    QSettings version(AppDir::filePath(QStringLiteral("version.ini")), QSettings::IniFormat);
    const QString url = version.value(QStringLiteral("upgrade/url"), UpdateCheckApi::defaultUrl()).toString();
    qInfo().noquote() << QStringLiteral("upgrade url: ") + url;
    get(url);
}

void Updater::get(const QString &url)
{
    if (!UpdateCheckApi::isWebAddress(url)) {
        // Its scheme only: the rest may be anything the reply put there.
        qWarning().noquote() << QStringLiteral("update check address refused, scheme: ") +
                                    QUrl(url.trimmed()).scheme().left(16);
        failCheck();
        return;
    }
    NetworkRequest request(url);
    request.setMaximumRedirectsAllowed(RedirectRule::kMaxRedirects);
    QNetworkReply *reply = mNetworkManager->get(request);
    // Without a time-out one check that never answers would block every later one.
    mCheckGuard = new QReplyTimeout(reply, mCheckTimeout);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { OnRequestFinished(reply); });
}

void Updater::failCheck()
{
    mState = Idle;
    Q_EMIT check_version_failed();
}

void Updater::OnRequestFinished(QNetworkReply *reply)
{
    reply->deleteLater();
    // Only the body counts; the HTTP status of a check answer is not looked at.
    const QByteArray body = reply->readAll();
    if (mCheckGuard && mCheckGuard->isTimeout())
        qWarning().noquote() << QStringLiteral("update check timed out: ") +
                                    reply->request().url().toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo);
    else if (reply->error() != QNetworkReply::NoError)
        qWarning().noquote() << QStringLiteral("update check failed: ") + reply->errorString();

    if (mState == AskingVersionUrl) {
        const UpdateCheckApi::VersionUrlAnswer answer = UpdateCheckApi::parseVersionUrl(body);
        if (!answer.jsonError.isEmpty()) {
            qWarning().noquote() << QString::fromUtf8(body);
            qWarning().noquote() << QStringLiteral("updater parse version url json error: ") +
                                        answer.jsonError;
            failCheck();
        } else if (answer.code != 0) {
            qWarning().noquote() << QStringLiteral("updater version url code: ") +
                                        QString::number(answer.code) + QStringLiteral(" msg: ") + answer.msg;
            failCheck();
        } else if (answer.url.isEmpty()) {
            // Nothing to ask next: a request to no address would only fail later.
            qWarning() << "updater version url is empty";
            failCheck();
        } else {
            mVersionUrl = answer.url;
            qInfo().noquote() << QStringLiteral("version url: ") + mVersionUrl;
            mState = AskingVersion;
            qInfo().noquote() << QStringLiteral("version url: ") + mVersionUrl;
            get(mVersionUrl);
        }
    } else if (mState == AskingVersion) {
        UpdateCheckApi::VersionRecord record;
        QString jsonError;
        if (!UpdateCheckApi::parseVersionRecord(body, &record, &jsonError)) {
            qWarning().noquote() << QString::fromUtf8(body);
            qWarning().noquote() << QStringLiteral("updater parse json error: ") + jsonError;
            failCheck();
            return;
        }
        mVersionCode = record.versionCode;
        mVersionName = record.versionName;
        mDesc = record.desc;
        mUrl = record.url;
        mMd5 = record.md5;
        mCdnUrl = record.cdnUrl;
        qInfo().noquote() << QStringLiteral("url: ") + mUrl;
        qInfo().noquote() << QStringLiteral("cdn url: ") + mCdnUrl;
        qInfo().noquote() << QStringLiteral("Remote Version: ") + QString::number(mVersionCode) +
                                 QLatin1Char(' ') + mVersionName;
        mState = Idle;
        // Only the codes count: a name says nothing about order.
        if (mCurrentVersionCode < mVersionCode)
            Q_EMIT new_version(mVersionName, mDesc);
        else
            Q_EMIT no_new_version();
    }
}

void Updater::download()
{
    if (mDownload) {
        qInfo() << "update download already running";
        return;
    }
    if (sReleaseDownloader) {
        // The other owner's download writes the same file; its own window shows that one.
        qWarning() << "another update download is running, download ignored";
        Q_EMIT download_failed();
        return;
    }
    const QString address =
        UpdateCheckApi::downloadAddress({mVersionCode, mVersionName, mDesc, mUrl, mMd5, mCdnUrl});
    if (address.isEmpty() || !UpdateCheckApi::isWebAddress(address)) {
        qWarning() << "all url is invalid to download";
        Q_EMIT download_failed();
        return;
    }
    QString why;
    if (!prepareReleaseFolder(&why)) {
        qWarning().noquote() << QStringLiteral("update folder refused: ") + why;
        Q_EMIT download_failed();
        return;
    }
    // The name is the server's text: it must name a file of the release folder itself.
    const QString folder = releaseFolder();
    const QString name = UpdateCheckApi::releaseFileName(address);
    QString path = pathInsideFolder(folder, name, &why);
    if (!path.isEmpty() && pathInsideFolder(folder, partialPathOf(name), &why).isEmpty())
        path.clear();
    if (path.isEmpty()) {
        qWarning().noquote() << QStringLiteral("update file name refused: \"") + name +
                                    QStringLiteral("\", ") + why;
        Q_EMIT download_failed();
        return;
    }

    mState = Downloading;
    mDownloadPath = path;
    qInfo().noquote() << QStringLiteral("download_file: ") + address;
    mResumeOffset = 0;

    QSettings info(infoFilePath(), QSettings::IniFormat);
    if (info.value(QStringLiteral("info/version_code"), 0).toInt() != mVersionCode) {
        // Whatever lies there belongs to another version.
        removeReleaseFiles(false);
        info.setValue(QStringLiteral("info/version_code"), mVersionCode);
        StoredFile::syncSettings(info);
    } else if (QFileInfo::exists(mDownloadPath)) {
        const QString md5 = fileMd5(mDownloadPath);
        qInfo().noquote() << QStringLiteral("md5: ") + md5;
        if (md5 == mMd5) {
            mState = Idle;
            Q_EMIT download_progress(100);
            install();
            return;
        }
        // A whole file that is not the release cannot be continued.
        if (!QFile::remove(mDownloadPath))
            qWarning().noquote() << QStringLiteral("remove file failed, ") + mDownloadPath;
    }

    mFailed = false;
    mDownload = new FileDownload(mNetworkManager, NetworkRequest(address), mDownloadPath, this);
    mDownload->setTemporaryPath(partialPathOf(mDownloadPath));
    mDownload->setStallTimeout(mStallTimeout);
    // A cancelled download keeps what arrived; a failed one is cleared here.
    mDownload->setKeepPartialOnFailure(true);
    mDownload->setResume(true);
    connect(mDownload, &FileDownload::progress, this, &Updater::onDownloadProgress);
    connect(mDownload, &FileDownload::finished, this, &Updater::OnFinishDownloadFile);
    connect(mDownload, &FileDownload::redirected, this, [](const QUrl &url) {
        qInfo().noquote() << QStringLiteral("redirect download_file: ") + url.toString();
    });
    sReleaseDownloader = this;
    mDownload->start();
    mResumeOffset = mDownload->resumedFrom();
    if (mResumeOffset > 0)
        qInfo().noquote() << QStringLiteral("bytes=%1-").arg(mResumeOffset);
}

void Updater::onDownloadProgress(qlonglong bytesReceived, qlonglong bytesTotal)
{
    qDebug().noquote() << QStringLiteral("bytesReceived: ") + QString::number(bytesReceived) +
                              QStringLiteral(" bytesTotal: ") + QString::number(bytesTotal);
    // An unknown total (-1) gives no share to show.
    if (mFailed || bytesTotal < 0 || mResumeOffset + bytesTotal <= 0)
        return;
    // A resumed download goes on from the share already on disk.
    const qint64 progress = (mResumeOffset * 100 + bytesReceived * 100) / (mResumeOffset + bytesTotal);
    Q_EMIT download_progress(int(progress));
}

void Updater::OnFinishDownloadFile()
{
    FileDownload *download = mDownload;
    mDownload = nullptr;
    if (!download)
        return;
    download->deleteLater();
    sReleaseDownloader = nullptr;
    mState = Idle;
    qInfo().noquote() << QStringLiteral("download file statusCode: ") +
                             QString::number(download->httpStatus());
    qInfo().noquote() << QStringLiteral("download file finished: ") + mDownloadPath;

    if (download->failure() != FileDownload::NoFailure) {
        qWarning().noquote() << QStringLiteral("download file error: ") + mDownloadPath +
                                    QStringLiteral(" errno: ") + updaterEnumName(download->failure()) +
                                    QLatin1Char(' ') + updaterEnumName(download->networkError()) +
                                    QStringLiteral(", ") + download->errorString();
        failDownload();
        return;
    }
    const QString md5 = fileMd5(mDownloadPath);
    qInfo().noquote() << QStringLiteral("md5: ") + md5;
    if (md5.isEmpty()) {
        // The file cannot be read back: it cannot be checked, so it is never handed over.
        qWarning() << "md5 is empty";
        failDownload();
    } else if (md5 == mMd5) {
        install();
    } else {
        qWarning().noquote() << QStringLiteral("md5 mismatch, expected ") + mMd5;
        failDownload();
    }
}

void Updater::failDownload()
{
    mFailed = true;
    removeReleaseFiles(true);
    Q_EMIT download_failed();
}

void Updater::removeReleaseFiles(bool infoFileToo)
{
    QStringList paths{mDownloadPath, partialPathOf(mDownloadPath)};
    if (infoFileToo)
        paths.append(infoFilePath());
    for (const QString &path : qAsConst(paths)) {
        if (QFileInfo::exists(path) && !QFile::remove(path))
            qWarning().noquote() << QStringLiteral("remove file failed, ") + path;
    }
}

void Updater::discard()
{
    // A running download (the other owner's) keeps its files; it ends them itself.
    if (sReleaseDownloader)
        return;
    const QString folder = releaseFolder();
    if (sClearedFolders.contains(folder) && !sHandedOverFolders.contains(folder))
        clearFolder(folder);
}

QString Updater::installationProblem(const QString &appDir)
{
    QStringList folders{appDir};
    QDirIterator it(appDir, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        folders.append(it.next());
    for (const QString &folder : qAsConst(folders)) {
        // As this process may (its effective ids), not as its real ids.
        if (::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK | X_OK, AT_EACCESS) != 0)
            return folder;
    }
    return QString();
}

void Updater::install()
{
    // Quitting now would lose the answers of the question or test under way: the hand-over waits.
    if (mRuns.count() > 0) {
        if (!mWaitingForRuns) {
            qInfo() << "update ready, waiting for the open card runs to end";
            mWaitingForRuns = connect(&mRuns, &ActiveRuns::all_ended, this, [this] {
                disconnect(mWaitingForRuns);
                mWaitingForRuns = QMetaObject::Connection();
                install();
            });
        }
        Q_EMIT install_waits_for_run();
        return;
    }
    // Replaced under the running program (another account's update, an upgraded package): the
    // installer there is the other release's, and this release would go over it. A restart first.
    if (!mGate.mayOpen(QStringLiteral("update installer")))
        return;
    // The installer unpacks zip archives; anything else is never run, whatever its name says.
    if (!isZipArchive(mDownloadPath)) {
        qWarning().noquote() << QStringLiteral("update file is not a zip archive, not installed: ") +
                                    mDownloadPath;
        removeReleaseFiles(true);
        Q_EMIT download_failed();
        return;
    }
    const QString appDir = AppDir::path();
    const QString program = UpdaterCommandLine::program(appDir);
    const QStringList arguments = UpdaterCommandLine::arguments(mDownloadPath, appDir);
    qInfo().noquote() << QStringLiteral("begin exec ") + program + QLatin1Char(' ') +
                             arguments.join(QLatin1Char(' '));
    const bool started = mCommandLine->startDetached(program, arguments);
    qInfo().noquote() << QStringLiteral("exec ret: ") +
                             (started ? QStringLiteral("true") : QStringLiteral("false"));
    if (!started) {
        // Quitting now would leave the classroom with neither the program nor the update. The
        // verified file stays for this run, so the next attempt hands it over at once.
        qWarning().noquote() << QStringLiteral("update installer did not start, keep running: ") + program;
        Q_EMIT download_failed();
        return;
    }
    // The installer reads the release after the program has quit: it stays until the next start.
    sHandedOverFolders.insert(QFileInfo(mDownloadPath).absolutePath());
    mCommandLine->quit();
}

void Updater::stop()
{
    if (mWaitingForRuns) {
        qInfo() << "update cancelled while it waited for the card runs to end";
        disconnect(mWaitingForRuns);
        mWaitingForRuns = QMetaObject::Connection();
    }
    if (!mDownload)
        return;
    qInfo().noquote() << QStringLiteral("download cancelled, kept for later: ") + mDownloadPath;
    // Deleting the running download aborts it and keeps its partial file for a later resume.
    delete mDownload;
    mDownload = nullptr;
    sReleaseDownloader = nullptr;
    mState = Idle;
}

QString Updater::fileMd5(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "file open error.";
        return QString();
    }
    QCryptographicHash hash(QCryptographicHash::Md5);
    for (QByteArray block = file.read(4096); !block.isEmpty(); block = file.read(4096))
        hash.addData(block);
    // A file that cannot be read to its end has no digest: a part of it proves nothing.
    if (file.error() != QFileDevice::NoError) {
        qWarning().noquote() << QStringLiteral("file read error: ") + file.errorString();
        return QString();
    }
    return QString::fromLatin1(hash.result().toHex());
}

bool Updater::isZipArchive(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(4) == QByteArrayLiteral("PK\x03\x04");
}
