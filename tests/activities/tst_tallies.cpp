// The counting of the vote and the attendance, without a window or a station: what each card's
// report does to the tally.
#include "activities/attendancetally.h"
#include "activities/votetally.h"

#include <QtTest>

namespace {

// "sid:vote" steps, a vote possibly empty.
QList<QPair<int, QString>> votes(const QStringList &steps)
{
    QList<QPair<int, QString>> out;
    for (const QString &step : steps) {
        // The split is at the first colon: "4:YES" gives 4 and "YES", and "1:" gives 1 and an
        // empty vote.
        const int colon = step.indexOf(QLatin1Char(':'));
        out.append({step.left(colon).toInt(), step.mid(colon + 1)});
    }
    return out;
}

// The ids run from 1 to size in order, so the expected lists in the rows can be written as plain
// numbers.
QList<Student> roster(int size)
{
    QList<Student> out;
    for (int sid = 1; sid <= size; ++sid) {
        Student s;
        s.sid = sid;
        s.empName = QStringLiteral("学生%1").arg(sid);
        out.append(s);
    }
    return out;
}

// Keeps the order of the students, so comparing the result checks both who is in a list and where.
QList<int> sids(const QList<Student> &students)
{
    QList<int> out;
    for (const Student &s : students)
        out.append(s.sid);
    return out;
}

} // namespace

// A row replays its steps into a new tally, compares the totals and then clears the tally to see
// it start again from nothing. No widget or event loop is involved, which is why the main macro is
// the one without a GUI application.
class TestTallies : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void vote_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("rosterSize");
        QTest::addColumn<int>("voted");
        QTest::addColumn<int>("agree");
        QTest::addColumn<int>("disagree");
        QTest::addColumn<int>("notVoted");
        QTest::newRow("nobody voted") << QStringList{} << 30 << 0 << 0 << 0 << 30;
        // Three of 30 voted, so 30 - 3 = 27 did not. The agreeing and disagreeing votes add up to
        // the number who voted.
        QTest::newRow("yes and no") << QStringList{"1:Y", "2:N", "3:Y"} << 30 << 3 << 2 << 1 << 27;
        // Five reports come from two students and both end on Y, so 2 agree, none disagree and 5 -
        // 2 = 3 have not voted.
        QTest::newRow("latest vote replaces")
            << QStringList{"1:Y", "1:N", "1:Y", "2:N", "2:Y"} << 5 << 2 << 2 << 0 << 3;
        // Exactly "Y" agrees. The empty vote, the lower-case "y" and "YES" are still votes, so all
        // four students count as having voted.
        QTest::newRow("anything but Y disagrees")
            << QStringList{"1:", "2:y", "3:A", "4:YES"} << 4 << 4 << 0 << 4 << 0;
        QTest::newRow("whole class") << QStringList{"1:Y", "2:Y", "3:N"} << 3 << 3 << 2 << 1 << 0;
    }
    void vote()
    {
        QFETCH(QStringList, steps);
        QFETCH(int, rosterSize);
        VoteTally tally;
        for (const auto &step : votes(steps))
            tally.record(step.first, step.second);
        // QTEST compares with the column of that name in the current row, so no variable has to be
        // fetched for it.
        QTEST(tally.count(), "voted");
        const VoteTally::Result r = tally.result(rosterSize);
        QTEST(r.agree, "agree");
        QTEST(r.disagree, "disagree");
        QTEST(r.notVoted, "notVoted");
        tally.clear();
        QCOMPARE(tally.count(), 0);
        QCOMPARE(tally.result(rosterSize).notVoted, rosterSize);
    }

    // Steps "ADDRESS:sid"; results "c" counted, "a" already attended, one per step.
    void attendance_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("results");
        QTest::addColumn<QStringList>("cards");
        QTest::addColumn<QList<int>>("present");
        QTest::newRow("nobody") << QStringList{} << "" << QStringList{} << QList<int>{};
        QTest::newRow("two students")
            << QStringList{"A1:2", "B1:1"} << "cc" << QStringList{"A1", "B1"} << QList<int>{1, 2};
        QTest::newRow("same card twice")
            << QStringList{"A1:2", "A1:2"} << "ca" << QStringList{"A1"} << QList<int>{2};
        // Card A2 belongs to student 2, who is already in through A1. It gives "a", and A2 does
        // not join the attended cards.
        QTest::newRow("second card of one student")
            << QStringList{"A1:2", "A2:2", "B1:3"} << "cac" << QStringList{"A1", "B1"} << QList<int>{2, 3};
        // The cards keep the order of check-in, C, B, A, while the present students come out in
        // roster order, 1, 2, 3.
        QTest::newRow("whole class") << QStringList{"C:3", "B:2", "A:1"} << "ccc"
                                     << QStringList{"C", "B", "A"} << QList<int>{1, 2, 3};
    }
    void attendance()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, results);
        QFETCH(QList<int>, present);
        const QList<Student> students = roster(3);
        AttendanceTally tally;
        QString got;
        for (const QString &step : steps) {
            CardIntake::Card card;
            // The first field is the address and the rest after the colon is the student's id, so
            // "A1:2" is card A1 of student 2.
            card.address = step.section(QLatin1Char(':'), 0, 0);
            card.sid = step.section(QLatin1Char(':'), 1).toInt();
            // One letter per step, so a mismatch in the string shows which step was judged
            // differently.
            got += tally.checkIn(card) == AttendanceTally::Counted ? QLatin1Char('c') : QLatin1Char('a');
        }
        QCOMPARE(got, results);
        QTEST(tally.attendedCards(), "cards");
        QCOMPARE(tally.presentCount(), present.size());
        // In roster order, and together the whole roster.
        QCOMPARE(sids(tally.presentStudents(students)), present);
        // Worked out from the present ids, so a row need not list the absent: with 2 and 3 present
        // of the roster of three, 1 is left.
        QList<int> absent;
        for (const Student &s : students) {
            if (!present.contains(s.sid))
                absent.append(s.sid);
        }
        QCOMPARE(sids(tally.absentStudents(students)), absent);
        tally.clear();
        QCOMPARE(tally.presentCount(), 0);
        QCOMPARE(sids(tally.absentStudents(students)), sids(students));
    }
};

QTEST_GUILESS_MAIN(TestTallies)
#include "tst_tallies.moc"
