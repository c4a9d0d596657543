// Stored files are replaced only once their new bytes are on disk: a write the disk refuses (an
// injected file-size limit, or a full tmpfs when the test may mount one) keeps the earlier file
// whole and leaves no temporary file behind.
#include "filesizelimit.h"

#include "foundation/storedfile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

// Every sync the process makes is counted: these take the place of the C library's for the whole
// process (Qt's own syncs included; the executable exports them) and pass each call on.
namespace {
std::atomic<int> syncs{0};
template<typename Call>
Call next(const char *name)
{
    return reinterpret_cast<Call>(::dlsym(RTLD_NEXT, name));
}
} // namespace
extern "C" int fsync(int fd)
{
    ++syncs;
    static const auto real = next<int (*)(int)>("fsync");
    return real(fd);
}
extern "C" int fdatasync(int fd)
{
    ++syncs;
    static const auto real = next<int (*)(int)>("fdatasync");
    return real(fd);
}

class TestStoredFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void replaceKeepsEarlierFileOnWriteError_data();
    void replaceKeepsEarlierFileOnWriteError();
    void streamedWriteFailsWhole();
    void fullDisk();
    void settingsOnFullDiskLeaveNoCopy();
    void settingsKeepEarlierFileOnWriteError();
    void damagedSettingsReplacedNotRestored_data();
    void damagedSettingsReplacedNotRestored();
    void linkOrCopyNeverReplaces();
    void oneSyncPerFile();
    void nothingLeftBesideIt_data();
    void nothingLeftBesideIt();
    void permissionsKept_data();
    void permissionsKept();

private:
    static QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    }
};

// limit: the size no file may pass while the new bytes are written; 0 for none.
void TestStoredFile::replaceKeepsEarlierFileOnWriteError_data()
{
    QTest::addColumn<int>("earlier"); // bytes of the stored file, 0: none yet
    QTest::addColumn<int>("written"); // bytes of the new content
    QTest::addColumn<int>("limit");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("fits") << 3131 << 4000 << 8192 << true;
    QTest::newRow("no room for any byte") << 3131 << 4000 << 0 << false;
    QTest::newRow("cut after the first block") << 3131 << 9000 << 4096 << false;
    QTest::newRow("smaller than the limit, larger than the room") << 3131 << 700 << 512 << false;
    QTest::newRow("no earlier file") << 0 << 4000 << 1024 << false;
}
void TestStoredFile::replaceKeepsEarlierFileOnWriteError()
{
    QFETCH(int, earlier);
    QFETCH(int, written);
    QFETCH(int, limit);
    QFETCH(bool, replaced);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("1001_101.json"));
    const QByteArray before(earlier, 'a');
    if (earlier > 0)
        QVERIFY(StoredFile::replace(path, before));
    const QByteArray after(written, 'b');
    QString why;
    bool ok = false;
    {
        FileSizeLimit fault{rlim_t(limit)};
        QVERIFY(fault.ok());
        ok = StoredFile::replace(path, after, &why);
    }
    QCOMPARE(ok, replaced);
    QCOMPARE(read(path), replaced ? after : (earlier > 0 ? before : QByteArray("<none>")));
    if (!replaced)
        QVERIFY(!why.isEmpty());
    // No temporary file stays beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), earlier > 0 || replaced ? 1 : 0);
}

// Written in pieces (as a phone's upload is), one refused piece fails the whole file.
void TestStoredFile::streamedWriteFailsWhole()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("photo.jpg"));
    QVERIFY(StoredFile::replace(path, QByteArray(100, 'a')));
    StoredFile file(path);
    QVERIFY(file.open());
    QVERIFY(file.write(QByteArray(1000, 'b')));
    {
        FileSizeLimit fault(1500);
        QVERIFY(fault.ok());
        QVERIFY(!file.write(QByteArray(1000, 'c')));
    }
    QVERIFY(!file.write(QByteArray(10, 'd')));
    QVERIFY(!file.commit());
    QCOMPARE(read(path), QByteArray(100, 'a'));
}

// A real full disk: a small tmpfs (needs the right to mount; skipped otherwise).
void TestStoredFile::fullDisk()
{
    if (::geteuid() != 0)
        QSKIP("mounting a tmpfs needs root");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString mountPoint = dir.filePath(QStringLiteral("disk"));
    QVERIFY(QDir().mkpath(mountPoint));
    if (QProcess::execute(QStringLiteral("mount"),
                          {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                           QStringLiteral("size=64k"), QStringLiteral("tmpfs"), mountPoint}) != 0)
        QSKIP("no tmpfs could be mounted here");
    const auto unmount = qScopeGuard([&] { QProcess::execute(QStringLiteral("umount"), {mountPoint}); });
    const QString path = mountPoint + QStringLiteral("/1001_101.json");
    const QByteArray before(3131, 'a');
    QVERIFY(StoredFile::replace(path, before));
    // The rest of the disk filled by another file.
    {
        QFile filler(mountPoint + QStringLiteral("/filler"));
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) {
        }
    }
    QString why;
    QVERIFY(!StoredFile::replace(path, QByteArray(3200, 'b'), &why));
    QCOMPARE(read(path), before);
    QCOMPARE(QDir(mountPoint).entryList(QDir::Files).size(), 2);
}

// A settings file the full disk refuses stays as it was, and no second copy of it ("<file>.kept")
// is left beside it, neither then nor once it can be written again.
void TestStoredFile::settingsOnFullDiskLeaveNoCopy()
{
    if (::geteuid() != 0)
        QSKIP("mounting a tmpfs needs root");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString mountPoint = dir.filePath(QStringLiteral("disk"));
    QVERIFY(QDir().mkpath(mountPoint));
    if (QProcess::execute(QStringLiteral("mount"),
                          {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                           QStringLiteral("size=64k"), QStringLiteral("tmpfs"), mountPoint}) != 0)
        QSKIP("no tmpfs could be mounted here");
    const auto unmount = qScopeGuard([&] { QProcess::execute(QStringLiteral("umount"), {mountPoint}); });
    const QString path = mountPoint + QStringLiteral("/settings.ini");
    QSettings ini(path, QSettings::IniFormat);
    ini.setValue(QStringLiteral("class/name"), QStringLiteral("一年级1班"));
    QVERIFY(StoredFile::syncSettings(ini));
    const QByteArray before = read(path);
    const QString fillerPath = mountPoint + QStringLiteral("/filler");
    {
        QFile filler(fillerPath);
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) {
        }
    }
    for (int i = 0; i < 200; ++i)
        ini.setValue(QStringLiteral("answer/key%1").arg(i), QString(40, QLatin1Char('x')));
    QVERIFY(!StoredFile::syncSettings(ini));
    QCOMPARE(read(path), before);
    QCOMPARE(QDir(mountPoint).entryList(QDir::Files | QDir::Hidden),
             QStringList({QStringLiteral("filler"), QStringLiteral("settings.ini")}));
    QVERIFY(QFile::remove(fillerPath));
    QVERIFY(StoredFile::syncSettings(ini));
    QVERIFY(read(path).contains("key199="));
    QCOMPARE(QDir(mountPoint).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("settings.ini")});
}

// Settings files (Qt's INI writer): a write the disk cuts short puts the earlier file back whole;
// one that fits replaces it; one that changes nothing leaves it as it is.
void TestStoredFile::settingsKeepEarlierFileOnWriteError()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("r2208.conf"));
    {
        QSettings ini(path, QSettings::IniFormat);
        ini.setValue(QStringLiteral("device/type"), QStringLiteral("NET"));
        ini.setValue(QStringLiteral("device/net_ip"), QStringLiteral("127.0.0.1"));
        QVERIFY(StoredFile::syncSettings(ini));
    }
    const QByteArray before = read(path);
    QVERIFY(before.contains("net_ip=127.0.0.1"));
    {
        QSettings ini(path, QSettings::IniFormat);
        for (int i = 0; i < 50; ++i)
            ini.setValue(QStringLiteral("answer/key%1").arg(i), QString(40, QLatin1Char('x')));
        FileSizeLimit fault{rlim_t(before.size() + 100)};
        QVERIFY(fault.ok());
        QVERIFY(!StoredFile::syncSettings(ini));
    }
    QCOMPARE(read(path), before);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("r2208.conf")});
    {
        QSettings ini(path, QSettings::IniFormat);
        QVERIFY(StoredFile::syncSettings(ini));
        ini.setValue(QStringLiteral("device/addr"), QStringLiteral("AA:BB"));
        QVERIFY(StoredFile::syncSettings(ini));
    }
    QVERIFY(read(path).contains("addr=AA:BB"));
    QVERIFY(read(path).contains("net_ip=127.0.0.1"));
}

// A settings file a power cut left damaged (NUL bytes, random bytes, a cut section line) is read
// with a format error that stays on the object after the write: the good new file stays, the
// damaged one is kept aside, and a later write of the same object keeps the good file too.
void TestStoredFile::damagedSettingsReplacedNotRestored_data()
{
    QTest::addColumn<QByteArray>("damaged");
    QTest::newRow("50 NUL bytes") << QByteArray(50, '\0');
    QByteArray noise;
    for (int i = 0; i < 300; ++i)
        noise.append(char((i * 73 + 11) % 256));
    QTest::newRow("random bytes") << noise;
    QTest::newRow("a cut section line") << QByteArray("[data]\nclass=101\n[x");
}

void TestStoredFile::damagedSettingsReplacedNotRestored()
{
    QFETCH(QByteArray, damaged);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("settings.ini"));
    QVERIFY(StoredFile::replace(path, damaged));
    QSettings ini(path, QSettings::IniFormat);
    ini.setValue(QStringLiteral("data/groupId"), QStringLiteral("101"));
    QVERIFY(StoredFile::syncSettings(ini));
    QVERIFY(read(path).contains("groupId=101"));
    QCOMPARE(read(path + QStringLiteral(".damaged")), damaged);
    ini.setValue(QStringLiteral("data/name"), QStringLiteral("abc"));
    QVERIFY(StoredFile::syncSettings(ini));
    QVERIFY(read(path).contains("groupId=101"));
    QVERIFY(read(path).contains("name=abc"));
    // The damaged file was kept aside once, not replaced by the good one.
    QCOMPARE(read(path + QStringLiteral(".damaged")), damaged);
    QSettings again(path, QSettings::IniFormat);
    QCOMPARE(again.value(QStringLiteral("data/groupId")).toString(), QStringLiteral("101"));
    QCOMPARE(again.status(), QSettings::NoError);
}

// A file kept under a second name shares the first one's bytes until either is replaced, never
// replaces what the second name holds, and is copied where a link cannot be made (another file
// system: /dev/shm, where there is one).
void TestStoredFile::linkOrCopyNeverReplaces()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString first = dir.filePath(QStringLiteral("first.xml"));
    const QString second = dir.filePath(QStringLiteral("second.xml"));
    QVERIFY(StoredFile::replace(first, "old"));
    QVERIFY(StoredFile::linkOrCopy(first, second));
    QCOMPARE(QFileInfo(second).size(), qint64(3));
    QVERIFY(StoredFile::replace(first, "new"));
    QCOMPARE(read(second), QByteArray("old"));
    QVERIFY(!StoredFile::linkOrCopy(first, second));
    QCOMPARE(read(second), QByteArray("old"));
    QVERIFY(!StoredFile::linkOrCopy(dir.filePath(QStringLiteral("missing")),
                                    dir.filePath(QStringLiteral("third"))));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("third"))));

    if (!QFileInfo(QStringLiteral("/dev/shm")).isWritable())
        QSKIP("no /dev/shm for a second file system");
    QTemporaryDir other(QStringLiteral("/dev/shm/tst_storedfile-XXXXXX"));
    QVERIFY(other.isValid());
    const QString copied = other.filePath(QStringLiteral("copied.xml"));
    QVERIFY(StoredFile::linkOrCopy(first, copied));
    QCOMPARE(read(copied), QByteArray("new"));
}

// A stored file is synced once (a phone's photo is written once and synced once), the new file
// as the replaced one.
void TestStoredFile::oneSyncPerFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("photo.jpg"));
    for (const QByteArray &bytes : {QByteArray(300000, 'a'), QByteArray(5000, 'b')}) {
        syncs = 0;
        StoredFile file(path);
        QVERIFY(file.open());
        QVERIFY(file.write(bytes.left(1000)));
        QVERIFY(file.write(bytes.mid(1000)));
        QVERIFY(file.commit());
        QCOMPARE(syncs.load(), 1);
        QCOMPARE(read(path), bytes);
        QCOMPARE(file.fileName(), path);
    }
}

// Whatever ends the writing (a cancel, a refused write, the object's end without a commit), the
// temporary file is gone and the stored file is untouched; hidden names counted too.
void TestStoredFile::nothingLeftBesideIt_data()
{
    QTest::addColumn<QString>("end");
    QTest::newRow("cancel") << "cancel";
    QTest::newRow("refused write") << "refused write";
    QTest::newRow("no commit") << "no commit";
    QTest::newRow("commit after a refused write") << "commit after a refused write";
}

void TestStoredFile::nothingLeftBesideIt()
{
    QFETCH(QString, end);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("photo.jpg"));
    QVERIFY(StoredFile::replace(path, "earlier"));
    {
        StoredFile file(path);
        QVERIFY(file.open());
        QVERIFY(file.write(QByteArray(2000, 'x')));
        if (end == QLatin1String("cancel")) {
            file.cancel();
            QVERIFY(!file.commit());
        } else if (end.contains(QLatin1String("refused write"))) {
            FileSizeLimit fault(3000);
            QVERIFY(fault.ok());
            QVERIFY(!file.write(QByteArray(2000, 'y')));
            QVERIFY(!file.errorString().isEmpty());
            if (end.startsWith(QLatin1String("commit")))
                QVERIFY(!file.commit());
        }
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("photo.jpg")});
    QCOMPARE(read(path), QByteArray("earlier"));
}

// The new file has the permissions of the one it replaces, the umask's default when there was
// none; a link is kept and the file it names replaced.
void TestStoredFile::permissionsKept_data()
{
    QTest::addColumn<int>("earlier"); // -1: no earlier file
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("expected");
    QTest::newRow("earlier 0640") << 0640 << 022 << 0640;
    QTest::newRow("earlier 0604, umask 077") << 0604 << 077 << 0604;
    QTest::newRow("new, umask 022") << -1 << 022 << 0644;
    QTest::newRow("new, umask 027") << -1 << 027 << 0640;
    QTest::newRow("new, umask 0") << -1 << 0 << 0666;
}

void TestStoredFile::permissionsKept()
{
    QFETCH(int, earlier);
    QFETCH(int, mask);
    QFETCH(int, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("1001_101.json"));
    const QByteArray name = QFile::encodeName(path);
    if (earlier >= 0) {
        QVERIFY(StoredFile::replace(path, "earlier"));
        QCOMPARE(::chmod(name.constData(), mode_t(earlier)), 0);
    }
    const mode_t before = ::umask(mode_t(mask));
    const bool ok = StoredFile::replace(path, "new");
    ::umask(before);
    QVERIFY(ok);
    struct stat st
    {
    };
    QCOMPARE(::stat(name.constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 07777), expected);

    const QString link = dir.filePath(QStringLiteral("link.json"));
    QVERIFY(QFile::link(path, link));
    QVERIFY(StoredFile::replace(link, "through the link"));
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(read(path), QByteArray("through the link"));
    QCOMPARE(::stat(name.constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 07777), expected);
}

QTEST_GUILESS_MAIN(TestStoredFile)
#include "tst_storedfile.moc"
