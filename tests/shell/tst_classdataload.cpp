// The counting rules of the class data load, without the platform: which answers may stand for
// the load under way.
#include "foundation/studentdata.h"
#include "shell/classdataload.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

// A student list of `count` students of class `classId` (sids <class>001, ...), as the platform sends it.
QByteArray rosterOf(int classId, int count)
{
    QJsonArray datas;
    for (int i = 1; i <= count; ++i)
        datas.append(QJsonObject{{QStringLiteral("sid"), classId * 1000 + i},
                                 {QStringLiteral("empName"), QStringLiteral("学生%1").arg(i)}});
    return QJsonDocument(QJsonObject{{QStringLiteral("code"), 0}, {QStringLiteral("datas"), datas}}).toJson();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class TestClassDataLoad : public QObject
{
    Q_OBJECT
    StudentData mRoster;

private Q_SLOTS:
    // Steps: "s" a request goes out, "r" a new load starts, "a" an answer comes (the last one's
    // outcome is compared), "c" the taken task completes, "x" answers of an ended session from
    // here on, "o" no load under way from here on.
    void take_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<int>("pendingAfter");
        QTest::newRow("answer to nothing sent") << "a" << false << 0;
        QTest::newRow("answer to the one sent") << "sa" << true << 0;
        QTest::newRow("first of two answers") << "ssa" << false << 1;
        QTest::newRow("last of two answers") << "ssaa" << true << 0;
        QTest::newRow("second answer after completion") << "sacsa" << false << 0;
        QTest::newRow("earlier load's late answer") << "rsra" << false << 0;
        QTest::newRow("earlier load's answer, own one still out") << "srsa" << false << 1;
        QTest::newRow("own answer after the earlier load's") << "srsaa" << true << 0;
        QTest::newRow("ended session: not even counted") << "sxa" << false << 1;
        QTest::newRow("no load under way: counted, not taken") << "soa" << false << 0;
    }
    void take()
    {
        QFETCH(QString, steps);
        QFETCH(bool, taken);
        QFETCH(int, pendingAfter);
        const auto task = ClassDataLoad::BadgeCount;
        bool endedSession = false;
        int progress = 0;
        ClassDataLoad load(mRoster);
        load.setCounts([&] { return !endedSession; });
        connect(&load, &ClassDataLoad::progressed, this, [&] { ++progress; });
        bool last = false;
        for (const QChar step : steps) {
            switch (step.toLatin1()) {
            case 's':
                load.sent(task);
                break;
            case 'r':
                load.restart();
                break;
            case 'a':
                last = load.take(task);
                break;
            case 'c':
                load.complete(task);
                break;
            case 'x':
                endedSession = true;
                break;
            case 'o':
                load.setLoading(false);
                break;
            }
        }
        QCOMPARE(last, taken);
        QCOMPARE(load.pending(task), pendingAfter);
        QCOMPARE(load.mask() & task, steps.contains(QLatin1Char('c')) ? int(task) : 0);
        QCOMPARE(progress, steps.count(QLatin1Char('c')));
    }

    void completeReportsOnceAndSkipReportsNot()
    {
        int progress = 0;
        ClassDataLoad load(mRoster);
        connect(&load, &ClassDataLoad::progressed, this, [&] { ++progress; });
        load.skip(ClassDataLoad::UsedBadges | ClassDataLoad::TeacherId);
        QCOMPARE(progress, 0);
        load.complete(ClassDataLoad::Teams);
        load.complete(ClassDataLoad::Teams);
        QCOMPARE(progress, 1);
        QCOMPARE(load.mask(),
                 int(ClassDataLoad::UsedBadges | ClassDataLoad::TeacherId | ClassDataLoad::Teams));
        load.restart();
        QCOMPARE(load.mask(), 0);
    }

    void forgettingKeepsOneTask()
    {
        ClassDataLoad load(mRoster);
        load.sent(ClassDataLoad::BadgeImages);
        load.sent(ClassDataLoad::Teams);
        load.sent(ClassDataLoad::Teams);
        load.forgetPendingExcept(ClassDataLoad::BadgeImages);
        QCOMPARE(load.pending(ClassDataLoad::BadgeImages), 1);
        QCOMPARE(load.pending(ClassDataLoad::Teams), 0);
    }

    // A roster answer: a failure is told and sets no bit; a changed roster file and an unchanged
    // one are taken alike; one that cannot be read fails like a failed request. A roster taken is
    // the roster in use.
    void studentList_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("heard");
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("students");
        const QByteArray list = rosterOf(101, 3);
        const QString failure = QStringLiteral("failed 错误 学生列表更新失败: ");
        QTest::newRow("changed") << 0 << true << list << QStringList{QStringLiteral("progress")}
                                 << int(ClassDataLoad::StudentList) << 3;
        QTest::newRow("unchanged") << 0 << false << list << QStringList{QStringLiteral("progress")}
                                   << int(ClassDataLoad::StudentList) << 3;
        QTest::newRow("failed") << 1 << true << list << QStringList{failure + QStringLiteral("101.txt")} << 0
                                << 1;
        QTest::newRow("not a student list")
            << 0 << true << QByteArray("<html>") << QStringList{failure + QStringLiteral("无法读取学生列表")}
            << 0 << 1;
    }
    void studentList()
    {
        QFETCH(int, code);
        QFETCH(bool, changed);
        QFETCH(QByteArray, file);
        QFETCH(QStringList, heard);
        QFETCH(int, mask);
        QFETCH(int, students);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("101.txt"));
        writeFile(path, file);
        StudentData roster;
        roster.loadBytes(rosterOf(999, 1));
        QStringList got;
        ClassDataLoad load(roster);
        connect(&load, &ClassDataLoad::failed, this, [&](const QString &title, const QString &text) {
            got << QStringLiteral("failed ") + title + QLatin1Char(' ') +
                       QString(text).remove(dir.path() + "/");
        });
        connect(&load, &ClassDataLoad::progressed, this, [&] { got << QStringLiteral("progress"); });
        // Not asked for: passed by.
        load.onStudentList(code, path, changed, QStringLiteral("101"));
        QVERIFY(got.isEmpty());
        load.sentRoster(QStringLiteral("101"));
        load.onStudentList(code, path, changed, QStringLiteral("101"));
        QCOMPARE(got, heard);
        QCOMPARE(load.mask(), mask);
        QCOMPARE(roster.students.size(), students);
    }

    // The teacher chose class 104 while the platform answered slowly, then class 101: whatever
    // order the two answers come in, 101's roster is the one in use and 104's is never taken.
    void lateRosterOfAnotherClass_data()
    {
        QTest::addColumn<QStringList>("answers");
        QTest::newRow("the late one last") << QStringList{QStringLiteral("101"), QStringLiteral("104")};
        QTest::newRow("the late one first") << QStringList{QStringLiteral("104"), QStringLiteral("101")};
    }
    void lateRosterOfAnotherClass()
    {
        QFETCH(QStringList, answers);
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("101.txt")), rosterOf(101, 40));
        writeFile(dir.filePath(QStringLiteral("104.txt")), rosterOf(104, 200));
        StudentData roster;
        ClassDataLoad load(roster);
        int progress = 0;
        connect(&load, &ClassDataLoad::progressed, this, [&] { ++progress; });
        load.sentRoster(QStringLiteral("104"));
        load.sentRoster(QStringLiteral("101"));
        for (const QString &classId : answers)
            load.onStudentList(0, dir.filePath(classId + QStringLiteral(".txt")), true, classId);
        QCOMPARE(progress, 1);
        QCOMPARE(roster.students.size(), 40);
        QCOMPARE(roster.students.first().sid / 1000, 101);
        QCOMPARE(load.pending(ClassDataLoad::StudentList), 0);
    }
};

QTEST_APPLESS_MAIN(TestClassDataLoad)
#include "tst_classdataload.moc"
