// Time to install an update archive over an installation, with the backup's share apart, against
// Debian's unzip unpacking the same archive into an empty folder and over a copy of the old
// installation, for two updates side by side: about 2,000 files of programs' sizes, and four big
// files of 256 MiB. The installer does more than unzip (a backup first, a marker flushed to the
// disk, each file renamed into place, the installation flushed at the end); the figures show what
// that costs. The installer tells its result once the update is final and then removes its
// backup (freeing the files the update replaced): both times are shown. Both updates run twice:
// alone, then with writers beside them that keep the disk busy (each writes a file of 256 MiB over
// and over, flushing it every 16 MiB), as a build or a copy would. The installation is on the disk
// before each round, as an installation is long before its update.
//
//   bench_updater [files] [rounds] [big file MiB] [busy writers]

#include "updater/updatethread.h"

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>
#include <zlib.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The installer's log is kept quiet but for the line that tells how the backup was made.
QString gBackupLine;
void silentMessages(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (message.startsWith(QLatin1String("backup made:")))
        gBackupLine = message;
}

// Writers that keep the disk busy while they live.
class DiskLoad
{
public:
    DiskLoad(const QString &folder, int writers)
    {
        for (int i = 0; i < writers; ++i) {
            const QByteArray path = QFile::encodeName(folder + QStringLiteral("/load%1.bin").arg(i));
            mThreads.emplace_back([this, path] { write(path); });
        }
    }
    ~DiskLoad()
    {
        mStop = true;
        for (std::thread &thread : mThreads)
            thread.join();
    }

private:
    void write(const QByteArray &path)
    {
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return;
        std::vector<char> block(1 << 20, 'L');
        for (qint64 at = 0; !mStop; at = (at + 1) % 256) {
            if (::pwrite(fd, block.data(), block.size(), at << 20) < 0)
                break;
            if (at % 16 == 15)
                ::fdatasync(fd);
        }
        ::close(fd);
        ::unlink(path.constData());
    }

    std::atomic<bool> mStop{false};
    std::vector<std::thread> mThreads;
};

// A file of the installation: its path and a content of the kind programs ship (partly
// compressible, partly not), of a few hundred bytes to some hundred kilobytes.
QByteArray content(int index, int version)
{
    QRandomGenerator random(quint32(index * 31 + version));
    const int size = 200 + int(random.bounded(index % 50 == 0 ? 400000u : 24000u));
    QByteArray data(size, '\0');
    for (int i = 0; i < size; ++i)
        data[i] = i % 3 == 0 ? char(random.bounded(256u)) : char('a' + (i / 7) % 26);
    return data;
}

// One kind of update: how many files, where each lies, and its content in chunks of at most
// 1 MiB (chunk by chunk, so a big file is never held whole).
struct Case
{
    const char *name;
    int files;
    qint64 bigBytes; // 0: files of programs' sizes
    QString pathOf(int index) const
    {
        if (bigBytes > 0)
            return QStringLiteral("data/big%1.pak").arg(index);
        return QStringLiteral("lib%1/mod%2/file%3.bin").arg(index % 12).arg(index % 97).arg(index);
    }
    template <class Sink> bool write(int index, int version, Sink sink) const
    {
        if (bigBytes == 0)
            return sink(content(index, version));
        // A big file of the same kind: a random MiB (like compressed assets) and a text MiB in turn.
        QByteArray random(1 << 20, '\0');
        QRandomGenerator generator(quint32(index * 131 + version));
        generator.fillRange(reinterpret_cast<quint32 *>(random.data()), random.size() / 4);
        QByteArray text(1 << 20, '\0');
        for (int i = 0; i < text.size(); ++i)
            text[i] = char('a' + (i / 7 + index + version) % 26);
        for (qint64 done = 0; done < bigBytes; done += 1 << 20) {
            if (!sink((done >> 20) % 2 ? text : random))
                return false;
        }
        return true;
    }
};

bool makeInstallation(const Case &c, const QString &root)
{
    for (int i = 0; i < c.files; ++i) {
        const QString path = root + QLatin1Char('/') + c.pathOf(i);
        QDir().mkpath(QFileInfo(path).path());
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) ||
            !c.write(i, 1, [&out](const QByteArray &data) { return out.write(data) == data.size(); }))
            return false;
    }
    if (!QDir().mkpath(root + QStringLiteral("/updater")))
        return false;
    // On the disk: the update then frees blocks written out, not pages still waiting in memory.
    const int fd = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::syncfs(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    return synced;
}

bool makeArchive(const Case &c, const QString &zipPath)
{
    QuaZip zip(zipPath);
    zip.setOsCode(3);
    zip.setZip64Enabled(true);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    for (int i = 0; i < c.files; ++i) {
        QuaZipNewInfo info(c.pathOf(i));
        info.externalAttr = quint32(0100644) << 16;
        QuaZipFile out(&zip);
        // Quick to make for the big files; unpacking costs about the same at any level.
        if (!out.open(QIODevice::WriteOnly, info, nullptr, 0, Z_DEFLATED,
                      c.bigBytes > 0 ? 1 : Z_DEFAULT_COMPRESSION) ||
            !c.write(i, 2, [&out](const QByteArray &data) { return out.write(data) == data.size(); }))
            return false;
        out.close();
    }
    zip.close();
    return zip.getZipError() == ZIP_OK;
}

double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// Installs the case's archive over fresh installations, rounds times, and unzips it beside; prints
// the medians. False when something could not be made or the update failed.
bool runCase(const Case &c, int rounds, int writers)
{
    QTemporaryDir tmp(QDir::tempPath() + QStringLiteral("/bench_updater-XXXXXX"));
    const QString archive = tmp.filePath(QStringLiteral("update.zip"));
    if (!makeArchive(c, archive)) {
        std::fprintf(stderr, "cannot write the archive\n");
        return false;
    }
    const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));

    QVector<double> installTimes;
    QVector<double> toldTimes;
    QVector<double> backupTimes;
    QVector<double> unpackTimes;
    QVector<double> flushTimes;
    QVector<double> removalTimes;
    QVector<double> unzipTimes;
    QVector<double> unzipOverTimes;
    // Started once the archive is made: the load is on while the installer and unzip run.
    DiskLoad load(tmp.path(), writers);
    for (int round = 0; round < rounds; ++round) {
        const QString inst = tmp.filePath(QStringLiteral("inst%1").arg(round));
        if (!makeInstallation(c, inst)) {
            std::fprintf(stderr, "cannot make the installation\n");
            return false;
        }
        UpdateThread thread;
        thread.setZipPath(archive);
        thread.setInstallDir(inst);
        thread.setBackupDir(tmp.filePath(QStringLiteral("backup")));
        QElapsedTimer clock;
        qint64 backupDone = 0;
        qint64 lastEntry = 0;
        qint64 flushed = 0;
        qint64 markerGone = 0;
        qint64 backupGone = 0;
        // The phases end where the worker reports them: the backup on the disk, the last entry
        // in place, the installation on the disk.
        thread.setCheckpoint([&](const QString &step, const QString &) {
            if (step == QLatin1String("backup-flushed"))
                backupDone = clock.nsecsElapsed();
            else if (step == QLatin1String("entry-written"))
                lastEntry = clock.nsecsElapsed();
            else if (step == QLatin1String("marker-removing"))
                flushed = clock.nsecsElapsed();
            else if (step == QLatin1String("marker-removed"))
                markerGone = clock.nsecsElapsed();
            else if (step == QLatin1String("backup-removed"))
                backupGone = clock.nsecsElapsed();
        });
        bool ok = false;
        qint64 told = 0;
        QObject::connect(
            &thread, &UpdateThread::updateFinished, &thread,
            [&](bool ret) {
                ok = ret;
                told = clock.nsecsElapsed();
            },
            Qt::DirectConnection);
        clock.start();
        thread.start();
        thread.wait();
        const qint64 total = clock.nsecsElapsed();
        if (!ok) {
            std::fprintf(stderr, "the update failed\n");
            return false;
        }
        installTimes.append(total / 1e6);
        toldTimes.append(told / 1e6);
        backupTimes.append(backupDone / 1e6);
        unpackTimes.append((lastEntry - backupDone) / 1e6);
        flushTimes.append((flushed - lastEntry) / 1e6);
        removalTimes.append((backupGone - markerGone) / 1e6);

        if (!unzip.isEmpty()) {
            const QString empty = tmp.filePath(QStringLiteral("unzip%1").arg(round));
            QDir().mkpath(empty);
            QElapsedTimer unzipClock;
            unzipClock.start();
            QProcess process;
            process.start(unzip,
                          {QStringLiteral("-q"), QStringLiteral("-o"), archive, QStringLiteral("-d"), empty});
            process.waitForFinished(-1);
            unzipTimes.append(unzipClock.nsecsElapsed() / 1e6);
            // The same over a copy of the old installation: unzip then replaces every file, as
            // the installer does, and the old files' space is given back to the file system.
            const QString over = tmp.filePath(QStringLiteral("over%1").arg(round));
            if (makeInstallation(c, over)) {
                QElapsedTimer overClock;
                overClock.start();
                QProcess overProcess;
                overProcess.start(
                    unzip, {QStringLiteral("-q"), QStringLiteral("-o"), archive, QStringLiteral("-d"), over});
                overProcess.waitForFinished(-1);
                unzipOverTimes.append(overClock.nsecsElapsed() / 1e6);
                QDir(over).removeRecursively();
            }
            QDir(empty).removeRecursively();
        }
        QDir(inst).removeRecursively();
    }

    const double install = median(installTimes);
    const double backup = median(backupTimes);
    std::printf("%s, %s: archive of %d files (%.1f MB), median of %d rounds\n", c.name,
                writers > 0 ? qPrintable(QStringLiteral("disk busy (%1 writers)").arg(writers)) : "alone",
                c.files, QFileInfo(archive).size() / 1048576.0, rounds);
    const double toldAt = median(toldTimes);
    // Shares and ratios of the time until the result is told (what the teacher waits for), and
    // of the whole run with the backup's removal after it.
    std::printf("  result told after          %9.1f ms\n", toldAt);
    std::printf("    backup of the old files  %9.1f ms (%.0f%% of it)\n", backup,
                toldAt > 0 ? 100 * backup / toldAt : 0);
    std::printf("      (last round: %s)\n", qPrintable(gBackupLine.mid(13)));
    std::printf("    unpacking                %9.1f ms\n", median(unpackTimes));
    std::printf("    flush to the disk        %9.1f ms\n", median(flushTimes));
    std::printf("  install, all told          %9.1f ms\n", install);
    std::printf("    removal of the backup    %9.1f ms\n", median(removalTimes));
    if (unzipTimes.isEmpty()) {
        std::printf("  unzip                      not installed\n");
    } else {
        const double empty = median(unzipTimes);
        std::printf("  unzip into an empty folder %9.1f ms  (told / unzip %.2fx, all told / unzip %.2fx)\n",
                    empty, toldAt / empty, install / empty);
        if (!unzipOverTimes.isEmpty()) {
            const double over = median(unzipOverTimes);
            std::printf(
                "  unzip over the old files   %9.1f ms  (told / unzip %.2fx, all told / unzip %.2fx)\n", over,
                toldAt / over, install / over);
        }
    }
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int files = argc > 1 ? std::max(1, atoi(argv[1])) : 2000;
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    const qint64 bigMiB = argc > 3 ? std::max(1, atoi(argv[3])) : 256;
    const int writers = argc > 4 ? std::max(0, atoi(argv[4])) : 2;
    qInstallMessageHandler(silentMessages);
    const Case many{"many files", files, 0};
    const Case big{"four big files", 4, bigMiB << 20};
    for (int load : {0, writers}) {
        if (!runCase(many, rounds, load) || !runCase(big, rounds, load))
            return 1;
        if (writers == 0)
            break;
    }
    return 0;
}
