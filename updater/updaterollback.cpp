#include "updater/updaterollback.h"

#include "updater/installpaths.h"

#include <quazip.h>

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <sys/stat.h>

UpdateRollback::UpdateRollback(const QString &root, UpdateJournal *journal, UpdateFailure *failure,
                               InstallBackup::Access access)
    : mRoot(root), mJournal(journal), mFailure(failure), mAccess(access)
{
}

bool UpdateRollback::rollBack(const UpdateJournal::Contents &contents)
{
    return InstallBackup::isArchive(contents.backupPath) ? restoreFromArchive(contents)
                                                         : restoreFromFolder(contents);
}

bool UpdateRollback::restoreFromFolder(const UpdateJournal::Contents &contents)
{
    // Nothing goes unless the backup can bring it back.
    QVector<InstallBackup::Entry> entries;
    QString why;
    if (!InstallBackup::list(contents.backupPath, &entries, &why, mAccess)) {
        qDebug().noquote() << "rollback impossible, backup unreadable:" << why;
        removePartialFiles(contents);
        return false;
    }
    removePartialFiles(contents);
    QSet<QString> held;
    for (const InstallBackup::Entry &entry : qAsConst(entries))
        held.insert(entry.relative);
    // What the update replaced is not removed first: the backup's file is renamed over it below,
    // so the old file is back in one step and never missing.
    bool whole = removeAdded(contents, held);

    // Only the files that the update listed before writing them come back (and those a rollback
    // that died had listed); the marker lists them first, so that a partial file left beside one
    // is found again.
    QSet<QString> restore;
    QList<UpdateJournal::Record> records;
    for (const QStringList *list : {&contents.files, &contents.restored}) {
        for (const QString &listed : *list) {
            const QString relative = InstallPaths::relativePath(listed);
            if (!relative.isEmpty() && held.contains(relative) && !restore.contains(relative)) {
                restore.insert(relative);
                records.append({UpdateJournal::Restored, relative});
            }
        }
    }
    if (mJournal->isOpen() && !mJournal->append(records))
        qDebug() << "cannot write marker" << mJournal->errorString();

    QVector<const InstallBackup::Entry *> folders;
    for (const InstallBackup::Entry &entry : qAsConst(entries)) {
        const bool folder = S_ISDIR(entry.st.st_mode);
        if (InstallPaths::isInstallerPath(entry.relative))
            continue;
        if (folder) {
            folders.append(&entry);
            continue;
        }
        if (!restore.contains(entry.relative))
            continue;
        const QString target = mRoot + QLatin1Char('/') + entry.relative;
        const QString parent = QFileInfo(target).path();
        // Checked right before the write: what is on the disk now decides.
        QString problem = InstallPaths::linkProblem(mRoot, entry.relative, true);
        if (problem.isEmpty() && !QDir().mkpath(parent))
            problem = QStringLiteral("cannot make folder ") + parent;
        InstallBackup::Restore result = InstallBackup::Restore::Failed;
        if (problem.isEmpty())
            result = InstallBackup::restore(entry, target, InstallPaths::partialFile(parent), &problem);
        if (result == InstallBackup::Restore::Failed) {
            // A rollback brings back all it can: one entry that fails stops nothing else.
            qDebug().noquote() << "rollback failed to restore" << entry.relative << problem;
            whole = false;
        } else if (result == InstallBackup::Restore::Restored) {
            checkpoint(QStringLiteral("rollback-entry"), entry.relative);
        }
    }
    // Folders come back whole, with their modes, deepest first: a read-only one last of all.
    for (auto at = folders.crbegin(); at != folders.crend(); ++at) {
        const InstallBackup::Entry *entry = *at;
        const QString target = mRoot + QLatin1Char('/') + entry->relative;
        const QByteArray name = QFile::encodeName(target);
        struct stat st;
        QString problem = InstallPaths::linkProblem(mRoot, entry->relative, false);
        if (problem.isEmpty() && !QDir().mkpath(target))
            problem = QStringLiteral("cannot make folder ") + target;
        if (problem.isEmpty() && (::lstat(name.constData(), &st) != 0 || !S_ISDIR(st.st_mode)))
            problem = QStringLiteral("not a folder: ") + target;
        if (problem.isEmpty() && (st.st_mode & 07777) != (entry->st.st_mode & 07777) &&
            ::chmod(name.constData(), entry->st.st_mode & 07777) != 0)
            problem = QStringLiteral("cannot set the mode of ") + target;
        if (!problem.isEmpty()) {
            qDebug().noquote() << "rollback failed to restore" << entry->relative + QLatin1Char('/')
                               << problem;
            whole = false;
            continue;
        }
        checkpoint(QStringLiteral("rollback-entry"), entry->relative + QLatin1Char('/'));
    }
    if (whole)
        qDebug() << "rollback restored the touched files";
    return whole;
}

bool UpdateRollback::restoreFromArchive(const UpdateJournal::Contents &contents)
{
    // Nothing goes unless the backup can bring it back.
    const QFileInfo backupInfo(contents.backupPath);
    QuaZip backup(contents.backupPath);
    if (!backupInfo.isFile() || backupInfo.isSymLink() || !backup.open(QuaZip::mdUnzip)) {
        qDebug() << "rollback impossible, backup unreadable" << contents.backupPath;
        removePartialFiles(contents);
        return false;
    }
    backup.close();

    removePartialFiles(contents);
    UpdateUnpacker unpacker(mRoot, mJournal, mFailure, UpdateUnpacker::Mode::Rollback);
    unpacker.setCheckpoint(mCheckpoint);
    // What the update replaced is not removed first: the backup's entry is written beside it and
    // renamed over it, so the old file is back in one step and never missing.
    removeAdded(contents, unpacker.heldBy(contents.backupPath));
    // Only the files that the update listed before writing them come back from the backup.
    QSet<QString> restoreOnly;
    for (const QStringList *list : {&contents.files, &contents.restored}) {
        for (const QString &listed : *list) {
            const QString relative = InstallPaths::relativePath(listed);
            if (!relative.isEmpty())
                restoreOnly.insert(relative);
        }
    }
    unpacker.setRestoreOnly(restoreOnly);
    return unpacker.unpack(contents.backupPath, mRoot);
}

bool UpdateRollback::removeAdded(const UpdateJournal::Contents &contents, const QSet<QString> &held)
{
    // Every file is tried: one that cannot go leaves the others to go all the same. A file that
    // is not there (its write never came) counts as removed.
    bool all = true;
    for (const QString &listed : contents.files) {
        const QString path = listedPath(listed);
        if (path.isEmpty() || held.contains(InstallPaths::relativePath(listed)) ||
            !InstallPaths::exists(path))
            continue;
        if (!QFile::remove(path)) {
            qDebug() << "cannot remove" << path;
            all = false;
        }
    }
    // This run's new folders, deepest first; one that holds anything else stays.
    for (int i = contents.folders.size() - 1; i >= 0; --i) {
        const QString path = listedPath(contents.folders.at(i));
        if (!path.isEmpty() && QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
            QDir().rmdir(path);
    }
    checkpoint(QStringLiteral("rollback-removed"));
    return all;
}

void UpdateRollback::removePartialFiles(const UpdateJournal::Contents &contents)
{
    QSet<QString> folders;
    for (const QStringList *list : {&contents.files, &contents.restored}) {
        for (const QString &relative : *list) {
            const int slash = relative.lastIndexOf(QLatin1Char('/'));
            folders.insert(slash < 0 ? QString() : relative.left(slash));
        }
    }
    for (const QString &relative : folders) {
        const QString folder = relative.isEmpty() ? mRoot : listedPath(relative);
        if (folder.isEmpty())
            continue;
        for (int slot = 0; slot < UpdateUnpacker::kMostUnpackers; ++slot) {
            const QString partial = InstallPaths::partialFile(folder, slot);
            if (InstallPaths::exists(partial))
                QFile::remove(partial);
        }
    }
}

QString UpdateRollback::listedPath(const QString &relative) const
{
    // The marker lies inside the installation, but what it names is still judged like an archive
    // entry: nothing outside the installation, nothing of the installer, is ever removed.
    const QString clean = InstallPaths::relativePath(relative);
    if (clean.isEmpty() || !InstallPaths::nameProblem(relative).isEmpty() ||
        InstallPaths::isInstallerPath(clean) || !InstallPaths::linkProblem(mRoot, clean, true).isEmpty()) {
        qDebug() << "marker path ignored" << relative;
        return QString();
    }
    return mRoot + QLatin1Char('/') + clean;
}

void UpdateRollback::checkpoint(const QString &step, const QString &detail) const
{
    if (mCheckpoint)
        mCheckpoint(step, detail);
}
