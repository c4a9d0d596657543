// Whether the program's file was replaced under the running process: judged by the file the
// process runs, not by names or times.
#include "platform/installationchange.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <unistd.h>

class TestInstallationChange : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void replacedProgramIsSeen()
    {
        // Beside the running test program, so that a hard link can be made to it.
        QTemporaryDir dir(QCoreApplication::applicationDirPath() + QStringLiteral("/installchange-XXXXXX"));
        QVERIFY(dir.isValid());
        const QString program = dir.filePath(QStringLiteral("Answer"));
        QVERIFY(::link(QFile::encodeName(QCoreApplication::applicationFilePath()).constData(),
                       QFile::encodeName(program).constData()) == 0);
        QVERIFY(!InstallationChange::happened(program));
        QVERIFY(!InstallationChange::happened());

        // An update writes the new file beside and renames it over the old one.
        const QString next = dir.filePath(QStringLiteral(".Answer.partial"));
        QVERIFY(QFile::copy(program, next));
        QVERIFY(::rename(QFile::encodeName(next).constData(), QFile::encodeName(program).constData()) == 0);
        QVERIFY(InstallationChange::happened(program));

        QVERIFY(QFile::remove(program));
        QVERIFY(InstallationChange::happened(program));
        QVERIFY(!InstallationChange::restartText().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestInstallationChange)
#include "tst_installationchange.moc"
