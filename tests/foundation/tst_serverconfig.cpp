// Where the school's settings are read: the package's configuration file for a program installed
// as the Debian package, server.ini beside the program for a folder installation.
#include "foundation/serverconfig.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestServerConfig : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void settingsFile_data()
    {
        QTest::addColumn<QString>("appDir"); // relative to the test's root
        QTest::addColumn<bool>("package");
        QTest::newRow("the package's folder") << "usr/lib/answer" << true;
        QTest::newRow("the package's folder through a link") << "link" << true;
        QTest::newRow("a folder installation") << "opt/answer" << false;
        QTest::newRow("a folder whose name only begins alike") << "usr/lib/answer2" << false;
    }
    void settingsFile()
    {
        QFETCH(QString, appDir);
        QFETCH(bool, package);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString packageFolder = root.filePath(QStringLiteral("usr/lib/answer"));
        for (const QString &folder : {packageFolder, root.filePath(QStringLiteral("opt/answer")),
                                      root.filePath(QStringLiteral("usr/lib/answer2"))})
            QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::link(packageFolder, root.filePath(QStringLiteral("link"))));
        const QString etc = root.filePath(QStringLiteral("etc/answer/server.ini"));
        const QString dir = root.filePath(appDir);
        QCOMPARE(ServerConfig::pathFor(dir, packageFolder, etc),
                 package ? etc : dir + QStringLiteral("/server.ini"));
    }
};

QTEST_GUILESS_MAIN(TestServerConfig)
#include "tst_serverconfig.moc"
