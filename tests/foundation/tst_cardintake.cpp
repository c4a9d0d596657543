#include "foundation/cardintake.h"
#include "foundation/studentdata.h"

#include <QtTest>

// The roster as the platform's list gives it: card addresses upper-cased, a student may hold
// several cards, some none.
class TestCardIntake : public QObject
{
    Q_OBJECT
    StudentData mRoster;

    static Student student(int sid, const QStringList &cards)
    {
        Student s;
        s.sid = sid;
        s.macs = cards;
        return s;
    }

private Q_SLOTS:
    void initTestCase()
    {
        mRoster.setStudents({student(101001, {"C0DE0001"}), student(101002, {"AA:BB:CC:01", "C0FFEE12"}),
                             student(101003, {})});
    }

    void take_data()
    {
        QTest::addColumn<QString>("reported");
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("sid");
        QTest::newRow("as the roster keeps it") << "C0DE0001"
                                                << "C0DE0001" << 101001;
        QTest::newRow("lower case") << "c0de0001"
                                    << "C0DE0001" << 101001;
        QTest::newRow("mixed case, second card") << "c0FfEe12"
                                                 << "C0FFEE12" << 101002;
        QTest::newRow("mac form in lower case") << "aa:bb:cc:01"
                                                << "AA:BB:CC:01" << 101002;
        QTest::newRow("unknown card") << "ffffffff"
                                      << "FFFFFFFF" << -1;
        QTest::newRow("empty") << ""
                               << "" << -1;
        // Only the case is the station's to choose: anything else must match as it stands.
        QTest::newRow("padded") << " C0DE0001"
                                << " C0DE0001" << -1;
        QTest::newRow("part of an address") << "C0DE"
                                            << "C0DE" << -1;
    }
    void take()
    {
        QFETCH(QString, reported);
        QFETCH(QString, address);
        QFETCH(int, sid);
        const CardIntake intake(mRoster);
        const CardIntake::Card card = intake.take(reported);
        QCOMPARE(card.address, address);
        QCOMPARE(card.sid, sid);
        QCOMPARE(intake.studentOf(reported), sid);
        QCOMPARE(CardIntake::address(reported), address);
    }

    // The intake reads the roster as it is at each report: a class changed meanwhile counts.
    void followsTheRoster()
    {
        StudentData roster;
        const CardIntake intake(roster);
        QCOMPARE(intake.studentOf(QStringLiteral("c0de0009")), -1);
        roster.setStudents({student(7, {"C0DE0009"})});
        QCOMPARE(intake.studentOf(QStringLiteral("c0de0009")), 7);
    }
};

QTEST_GUILESS_MAIN(TestCardIntake)
#include "tst_cardintake.moc"
