/*
 * Keeps one installation's backups: decides where they lie, has InstallBackup write them and
 * removes them again. The access chosen once in the constructor settles the folder and is handed
 * on when a backup's folder is prepared and created. The tag derived from the root goes into each
 * backup's name, and both removals select by it. make() ends with the path of a finished backup,
 * or with an empty path and an error number.
 */
#include "updater/updatebackup.h"

#include "updater/installpaths.h"

#include <QDebug>
#include <QElapsedTimer>

#include <cerrno>

UpdateBackup::UpdateBackup(const QString &root, const QString &ownFolder)
    : mRoot(root), mOwnFolder(ownFolder),
      mAccess(InstallPaths::isShared(root) ? InstallBackup::Access::Group : InstallBackup::Access::Owner)
{
}

QString UpdateBackup::folder() const
{
    // A shared installation's backups are the group's: whoever starts next rolls them back.
    return mAccess == InstallBackup::Access::Group ? InstallPaths::sharedBackupFolder(mRoot) : mOwnFolder;
}

QString UpdateBackup::tag() const
{
    return InstallBackup::tagFor(mRoot);
}

QString UpdateBackup::make(const std::function<void(const QString &)> &afterEntry, int *error) const
{
    QString why;
    QString path;
    // createFolder runs only after prepareFolder succeeded; if either fails, path is empty and why
    // goes to the log.
    if (!InstallBackup::prepareFolder(folder(), &why, mAccess) ||
        (path = InstallBackup::createFolder(folder(), tag(), &why, mAccess)).isEmpty()) {
        *error = errno;
        qDebug() << "backup failed:" << why;
        return QString();
    }
    // Its time is logged: on a busy disk the log tells where the time went.
    QElapsedTimer clock;
    clock.start();
    qDebug() << "backing up" << mRoot << "into" << path;
    InstallBackup::Counts counts;
    if (!InstallBackup::write(mRoot, path, afterEntry, &counts, &why)) {
        *error = errno;
        // The error number is taken before this, since logging and removing files may overwrite
        // errno.
        qDebug().noquote() << "backup failed:" << why;
        InstallBackup::remove(path);
        return QString();
    }
    // The shift turns bytes into whole megabytes, rounded down: 5767168 bytes (5.5 MB) are logged
    // as 5.
    qDebug().noquote() << QStringLiteral(
                              "backup made: %1 entries, %2 files linked, %3 copied (%4 MB), in %5 ms")
                              .arg(counts.entries)
                              .arg(counts.linked)
                              .arg(counts.copied)
                              .arg(counts.copiedBytes >> 20)
                              .arg(clock.elapsed());
    return path;
}

void UpdateBackup::remove(const QString &path) const
{
    QElapsedTimer clock;
    clock.start();
    // The files the update replaced are freed here: their last link is the backup's.
    if (InstallBackup::isBackupName(path, tag()) && !InstallBackup::remove(path))
        qDebug() << "cannot remove backup" << path;
    else
        qDebug() << "backup removed in" << clock.elapsed() << "ms";
}

void UpdateBackup::removeStale() const
{
    // No marker is consulted here, so the caller must first know that none needs these backups.
    for (const QString &stale : InstallBackup::backupsIn(folder(), tag())) {
        qDebug() << "removing stale backup" << stale;
        InstallBackup::remove(stale);
    }
}
