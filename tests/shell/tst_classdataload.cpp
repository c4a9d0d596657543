// The counting rules of the class data load, without the platform: which answers may stand for
// the load under way.
#include "foundation/studentdata.h"
#include "shell/classdataload.h"

#include <QtTest>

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
        ClassDataLoad load(nullptr, mRoster);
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
        ClassDataLoad load(nullptr, mRoster);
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
        ClassDataLoad load(nullptr, mRoster);
        load.sent(ClassDataLoad::BadgeImages);
        load.sent(ClassDataLoad::Teams);
        load.sent(ClassDataLoad::Teams);
        load.forgetPendingExcept(ClassDataLoad::BadgeImages);
        QCOMPARE(load.pending(ClassDataLoad::BadgeImages), 1);
        QCOMPARE(load.pending(ClassDataLoad::Teams), 0);
    }

    // A roster answer: a failure is told and sets no bit; a changed roster file is told before the
    // bit is set (the login window announces the file before the load can end); an unchanged one
    // is not told at all.
    void studentList_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<QStringList>("heard");
        QTest::addColumn<int>("mask");
        const QString failure = QStringLiteral("failed 错误 学生列表更新失败: /data/101.json");
        QTest::newRow("changed") << 0 << true
                                 << QStringList{QStringLiteral("roster /data/101.json"),
                                                QStringLiteral("progress")}
                                 << int(ClassDataLoad::StudentList);
        QTest::newRow("unchanged") << 0 << false << QStringList{QStringLiteral("progress")}
                                   << int(ClassDataLoad::StudentList);
        QTest::newRow("failed") << 1 << true << QStringList{failure} << 0;
    }
    void studentList()
    {
        QFETCH(int, code);
        QFETCH(bool, changed);
        QFETCH(QStringList, heard);
        QFETCH(int, mask);
        QStringList got;
        ClassDataLoad load(nullptr, mRoster);
        connect(&load, &ClassDataLoad::failed, this, [&](const QString &title, const QString &text) {
            got << QStringLiteral("failed ") + title + QLatin1Char(' ') + text;
        });
        connect(&load, &ClassDataLoad::progressed, this, [&] { got << QStringLiteral("progress"); });
        connect(&load, &ClassDataLoad::roster_changed, this,
                [&](const QString &path) { got << QStringLiteral("roster ") + path; });
        const QString path = QStringLiteral("/data/101.json");
        // Not asked for: passed by.
        load.onStudentList(code, path, changed);
        QVERIFY(got.isEmpty());
        load.sent(ClassDataLoad::StudentList);
        load.onStudentList(code, path, changed);
        QCOMPARE(got, heard);
        QCOMPARE(load.mask(), mask);
    }
};

QTEST_APPLESS_MAIN(TestClassDataLoad)
#include "tst_classdataload.moc"
