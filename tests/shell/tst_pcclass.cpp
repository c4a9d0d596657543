// The PC's class and its one owner: a change is stored and told; a change whose file cannot be
// written is still used until the program ends, reported as not stored, and the next start does
// not find it.
#include "foundation/settings.h"
#include "shell/pcclass.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class TestPcClass : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void changes_data()
    {
        QTest::addColumn<bool>("writable");
        QTest::addColumn<bool>("clearing");
        QTest::newRow("set, stored") << true << false;
        QTest::newRow("clear, stored") << true << true;
        // The class file's place taken by a folder: every write of it fails.
        QTest::newRow("set, not stored") << false << false;
        QTest::newRow("clear, not stored") << false << true;
    }

    void changes()
    {
        QFETCH(bool, writable);
        QFETCH(bool, clearing);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        {
            Settings before(dir.path());
            PcClass(before).set(QStringLiteral("三年级一班"), QStringLiteral("101"), PcClass::AtThePc);
        }
        Settings settings(dir.path());
        if (!writable) {
            QVERIFY(QFile::remove(settings.installInfoFile()));
            QVERIFY(QDir().mkpath(settings.installInfoFile()));
        }
        PcClass pcClass(settings);
        QSignalSpy changed(&pcClass, &PcClass::changed);
        QSignalSpy notStored(&pcClass, &PcClass::not_stored);

        const QString name = clearing ? QString() : QStringLiteral("四年级二班");
        const QString id = clearing ? QString() : QStringLiteral("202");
        const bool stored = clearing ? pcClass.clear() : pcClass.set(name, id, PcClass::AtThePc);

        QCOMPARE(stored, writable);
        // In use either way: the teacher chose it.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(0).toString(), name);
        QCOMPARE(pcClass.value().name, name);
        QCOMPARE(pcClass.value().groupId, id);
        QCOMPARE(notStored.size(), writable ? 0 : 1);
        if (!writable)
            QCOMPARE(notStored.first().at(0).toString(), settings.installInfoFile());

        // What the next start finds on disk (a second Settings in this process would read Qt's
        // cache of the file, not the file).
        QFile file(settings.installInfoFile());
        if (writable) {
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray stored = file.readAll();
            QCOMPARE(stored.contains("groupId=202"), !clearing);
            QCOMPARE(stored.contains("groupId=101"), false);
        } else {
            QVERIFY(!QFileInfo(settings.installInfoFile()).isFile());
        }
    }
};

QTEST_GUILESS_MAIN(TestPcClass)
#include "tst_pcclass.moc"
