#include "foundation/datadir.h"
#include "foundation/logging.h"
#include "testenv.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QtTest>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

class TestDataDir : public QObject
{
    Q_OBJECT
    TestEnv *mEnv = nullptr;

private Q_SLOTS:
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("Answer"));
        mEnv = new TestEnv(0);
    }
    void cleanupTestCase() { delete mEnv; }

    void localSettingMovesTheDataDirectory()
    {
        QCOMPARE(DataDir::instance()->path, mEnv->dataDir());
        QVERIFY(QDir().mkpath(mEnv->dataFile(QStringLiteral("log"))));
        Logging::writeMessage(QtInfoMsg, QStringLiteral("moved"),
                              QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
        QVERIFY(QFileInfo::exists(mEnv->dataFile(QStringLiteral("log/log_20260102.txt"))));
    }

    void missingSettingGivesPerUserDefault()
    {
        QTemporaryDir emptyAppDir;
        const QString expected = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        QCOMPARE(DataDir::configuredPath(emptyAppDir.path()), expected);
        QVERIFY(expected.endsWith(QLatin1String("/Answer")));
    }

    // Started with HOME unset (or empty), the data goes under the account's home from the password
    // database, not under the root folder.
    void homeUnsetTakesTheAccountsHome_data()
    {
        QTest::addColumn<bool>("empty");
        QTest::newRow("unset") << false;
        QTest::newRow("empty") << true;
    }
    void homeUnsetTakesTheAccountsHome()
    {
        QFETCH(bool, empty);
        const QByteArray home = qgetenv("HOME");
        const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
        const auto restore = qScopeGuard([&] {
            qputenv("HOME", home);
            if (dataHome.isNull())
                qunsetenv("XDG_DATA_HOME");
            else
                qputenv("XDG_DATA_HOME", dataHome);
        });
        qunsetenv("XDG_DATA_HOME");
        if (empty)
            qputenv("HOME", QByteArray());
        else
            qunsetenv("HOME");
        const struct passwd *account = ::getpwuid(::getuid());
        QVERIFY(account && account->pw_dir);
        QVERIFY(DataDir::useAccountHome());
        QCOMPARE(qgetenv("HOME"), QByteArray(account->pw_dir));
        QVERIFY2(DataDir::defaultPath().startsWith(QFile::decodeName(account->pw_dir) + QStringLiteral("/.local/share/")),
                 qPrintable(DataDir::defaultPath()));
        // A HOME that is set stays as it is.
        qputenv("HOME", "/srv/homes/teacher");
        QVERIFY(DataDir::useAccountHome());
        QCOMPARE(qgetenv("HOME"), QByteArray("/srv/homes/teacher"));
    }

    void setPathWritesLocalSetting()
    {
        const QString before = DataDir::instance()->path;
        QTemporaryDir other;
        DataDir::instance()->setPath(other.path());
        QCOMPARE(DataDir::instance()->path, other.path());
        QSettings ini(mEnv->appFile(QStringLiteral("local_setting.ini")), QSettings::IniFormat);
        QCOMPARE(ini.value(QStringLiteral("data/dir")).toString(), other.path());
        QCOMPARE(DataDir::configuredPath(mEnv->appDir()), other.path());
        DataDir::instance()->setPath(before);
    }

    void badgePath_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("file");
        QTest::newRow("url") << "http://host/a/b/flower.png"
                             << "flower.png";
        QTest::newRow("bare name") << "flower.png"
                                   << "flower.png";
        QTest::newRow("trailing slash") << "http://host/a/"
                                        << "";
    }
    void badgePath()
    {
        QFETCH(QString, url);
        QFETCH(QString, file);
        QCOMPARE(DataDir::instance()->badgePath(url), mEnv->dataDir() + "/badge/" + file);
    }

    void tempFilePathIsStableMd5()
    {
        const QString url = QStringLiteral("http://host/media/视频.mp4");
        const QString md5 = QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Md5).toHex();
        // Left by an earlier run (or put there by anyone): not taken.
        const QString folder = mEnv->dataDir() + "/download_cache";
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0777) == 0);
        QFile planted(folder + "/" + md5);
        QVERIFY(planted.open(QIODevice::WriteOnly));
        planted.close();
        // Nor is anything at the old place in the shared temporary folder.
        const QString path = DataDir::tempFilePath(url);
        QCOMPARE(path, DataDir::tempFilePath(url));
        QCOMPARE(path, folder + "/" + md5);
        QVERIFY(!QFile::exists(path));
        QCOMPARE(QFile::permissions(folder) & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                               QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
                 QFile::Permissions());
    }

    void filesPath() { QCOMPARE(DataDir::instance()->filesPath(), mEnv->dataDir() + "/files"); }
};

QTEST_GUILESS_MAIN(TestDataDir)
#include "tst_datadir.moc"
