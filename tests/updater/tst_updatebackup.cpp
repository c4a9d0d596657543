#include "updatertestkit.h"

#include "updater/installbackup.h"
#include "updater/updatebackup.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace UpdaterTestKit;

// The backups of one installation: made whole before an update, kept where their users reach
// them, and removed without touching another installation's.
class TestUpdateBackup : public QObject
{
    Q_OBJECT
    QTemporaryDir *mTmp = nullptr;

    QString root() const { return QDir(mTmp->path()).canonicalPath(); }
    QString inst() const { return root() + QStringLiteral("/inst"); }
    QString own() const { return root() + QStringLiteral("/backup"); }

    static int modeOf(const QString &path)
    {
        struct stat st;
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    }

private Q_SLOTS:
    void init()
    {
        mTmp = new QTemporaryDir;
        QVERIFY(makeTree(inst(), sampleInstallation()));
    }
    void cleanup() { delete mTmp; }

    // Every entry of the installation, byte for byte with its mode, links as links, in an
    // owner-only folder of the account's own; each entry told as it is taken.
    void holdsTheInstallationAsItIs()
    {
        const UpdateBackup backup(inst(), own());
        QCOMPARE(backup.access(), InstallBackup::Access::Owner);
        QCOMPARE(backup.folder(), own());
        QStringList told;
        int error = 0;
        const QString path = backup.make([&told](const QString &name) { told.append(name); }, &error);
        QVERIFY(!path.isEmpty());
        QCOMPARE(QFileInfo(path).path(), own());
        const QMap<QString, QString> installed = manifest(inst());
        QCOMPARE(differences(installed, manifest(path)), QStringList());
        QCOMPARE(told.size(), installed.size());
        QCOMPARE(modeOf(own()), 0700);
        QCOMPARE(InstallBackup::backupsIn(own(), backup.tag()), QStringList{path});
    }

    // A shared installation's backups lie in its own folder, where every member of its group
    // rolls back what another's update left.
    void aSharedInstallationKeepsThemForItsGroup()
    {
        QVERIFY(::chmod(QFile::encodeName(inst()).constData(), 0775) == 0);
        const UpdateBackup backup(inst(), own());
        QCOMPARE(backup.access(), InstallBackup::Access::Group);
        QCOMPARE(backup.folder(), inst() + QStringLiteral("/updater/update.backup"));
        int error = 0;
        const QString path = backup.make({}, &error);
        QVERIFY(!path.isEmpty());
        QCOMPARE(QFileInfo(path).path(), backup.folder());
        QCOMPARE(modeOf(path) & 0070, 0070);
        QVERIFY(!QFile::exists(own()));
        // The backup is not part of what it holds.
        const QMap<QString, QString> held = manifest(path);
        for (const QString &entry : held.keys())
            QVERIFY2(!entry.startsWith(QLatin1String("updater/update.")), qPrintable(entry));
    }

    // Where the account's folder cannot be made, no backup is made and the update is told so.
    void noBackupWhereItsFolderCannotBe()
    {
        QFile blocker(own());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        int error = 0;
        QVERIFY(UpdateBackup(inst(), own()).make({}, &error).isEmpty());
        QVERIFY(QFileInfo(own()).isFile());
    }

    // Removing this installation's backups leaves another installation's in the same folder, and
    // a path not named as a backup is never removed.
    void removesOnlyThisInstallationsBackups()
    {
        const QString other = root() + QStringLiteral("/other");
        QVERIFY(makeTree(other, {file("Answer", "other program", 0755)}));
        const QMap<QString, QString> installed = manifest(inst());
        const UpdateBackup mine(inst(), own());
        const UpdateBackup theirs(other, own());
        int error = 0;
        const QString first = mine.make({}, &error);
        const QString second = mine.make({}, &error);
        const QString kept = theirs.make({}, &error);
        QVERIFY(!first.isEmpty() && !second.isEmpty() && !kept.isEmpty());
        QCOMPARE(InstallBackup::backupsIn(own(), mine.tag()).size(), 2);

        mine.remove(first);
        QVERIFY(!QFile::exists(first));
        mine.remove(kept);
        QVERIFY(QFile::exists(kept));
        mine.remove(inst());
        QCOMPARE(differences(installed, manifest(inst())), QStringList());

        mine.removeStale();
        QVERIFY(!QFile::exists(second));
        QCOMPARE(InstallBackup::backupsIn(own(), theirs.tag()), QStringList{kept});
        // The files the backups linked are still the installation's.
        QCOMPARE(differences(installed, manifest(inst())), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestUpdateBackup)
#include "tst_updatebackup.moc"
