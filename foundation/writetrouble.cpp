/*
 * Finds why a folder refuses new files by making, syncing and removing a small one there, and
 * shows the user one warning about the data folder. A process-wide flag holds whether the warning
 * was given: tellDataFolder() sets it, forget() clears it.
 */
#include "foundation/writetrouble.h"

#include "foundation/autotimeoutmessagebox.h"
#include "foundation/datadir.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace {
std::atomic<bool> gTold{false};
} // namespace

QString WriteTrouble::causeIn(const QString &folder)
{
    QString existing = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // Climbs to a folder that exists: for /data/a/b with only /data present it ends at /data.
    while (!QFileInfo(existing).isDir() && existing.contains(QLatin1Char('/')) && existing != QLatin1String("/"))
        existing = QFileInfo(existing).absolutePath();
    QByteArray name = QFile::encodeName(existing + QStringLiteral("/.write-check-XXXXXX"));
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    // One byte, synced: a full disk takes the name but refuses the block.
    int why = 0;
    // EINVAL from fsync means the file cannot be synced there, not that the disk is full. ENOSPC
    // stands in when a failed write leaves errno at 0.
    if (::write(fd, "x", 1) != 1 || (::fsync(fd) != 0 && errno != EINVAL))
        why = errno ? errno : ENOSPC;
    ::close(fd);
    ::unlink(name.constData());
    return why ? QString::fromLocal8Bit(std::strerror(why)) : QString();
}

bool WriteTrouble::inDataFolder(const QString &path)
{
    const QString data = DataDir::instance()->path;
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // The added slash keeps /data2 from counting as inside /data.
    return !data.isEmpty() && (clean == data || clean.startsWith(data + QLatin1Char('/')));
}

bool WriteTrouble::tellDataFolder(const QString &cause)
{
    // exchange() sets the flag and returns its old value in one step, so of two threads only one
    // goes on.
    if (gTold.exchange(true) || !QCoreApplication::instance())
        return false;
    const QString folder = DataDir::instance()->path;
    qWarning().noquote() << QStringLiteral("data folder cannot be written: ") + folder + QStringLiteral(": ") +
                                cause;
    const QString text = QStringLiteral("数据存储路径无法写入：%1（%2）。\n可以写入之前，设置和记录不会保存，答题结果暂不上传"
                                        "（可以写入后自动上传，程序退出时仍未保存的结果将丢失）。"
                                        "请检查磁盘空间或数据存储路径。")
                             .arg(folder, cause);
    // Queued, so the caller whose write failed is not held up by the box.
    QTimer::singleShot(0, QCoreApplication::instance(),
                       [text] { AutoTimeoutMessageBox::warnUntilClosed(QStringLiteral("警告"), text); });
    return true;
}

bool WriteTrouble::toldDataFolder()
{
    return gTold.load();
}

void WriteTrouble::forget()
{
    gTold.store(false);
}
