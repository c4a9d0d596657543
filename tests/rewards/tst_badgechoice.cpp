// The numbers and the remark of the badge detail step, without a screen: the steppers within
// their bounds, the 64-character remark wherever the cursor stands, and the match against the
// frequently used list.
#include "rewards/badgechoice.h"

#include <QtTest>

// Qt Test runs each _data slot first and then the slot of the same name once per row, so the
// column names and types declared there must match what QFETCH and QTEST ask for. Every row builds
// its own input, and no state passes from one row to the next.
class TestBadgeChoice : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Steps are "+", "-" for points and "a", "s" for the count; each row ends in the state
    // the buttons show.
    void steppers_data()
    {
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<int>("endPoints");
        QTest::addColumn<int>("endCount");
        QTest::addColumn<bool>("canSubPoints");
        QTest::addColumn<bool>("canAddPoints");
        QTest::addColumn<bool>("inRange");

        // With no steps taken, this row pins the starting state: the points as passed in and a
        // count of 1.
        QTest::newRow("-5..5 from 5") << 5 << -5 << 5 << "" << 5 << 1 << true << false << true;
        QTest::newRow("-5..5 from 5, plus does nothing")
            << 5 << -5 << 5 << "+++" << 5 << 1 << true << false << true;
        // Twelve steps down from 5 would reach -7; the points stop at -5, where only adding
        // remains possible.
        QTest::newRow("-5..5 down to the floor")
            << 5 << -5 << 5 << QString(12, QLatin1Char('-')) << -5 << 1 << false << true << true;
        // A starting value above the maximum is kept, not clamped: 12 stays 12, can only go down,
        // and counts as out of range until it reaches 10.
        QTest::newRow("0..10 from 12") << 12 << 0 << 10 << "+" << 12 << 1 << true << false << false;
        QTest::newRow("0..10 from 12, one down") << 12 << 0 << 10 << "-" << 11 << 1 << true << false << false;
        QTest::newRow("0..10 from 12, back in range")
            << 12 << 0 << 10 << "--" << 10 << 1 << true << false << true;
        // The mirror case: from -3, three steps up reach 0, which is in range but leaves nothing
        // to subtract.
        QTest::newRow("below the floor climbs back")
            << -3 << 0 << 10 << "+++" << 0 << 1 << false << true << true;
        QTest::newRow("count stays at 1") << 1 << 0 << 10 << "ss" << 1 << 1 << true << true << true;
        // 1 + 105 would be 106, so the last six steps must change nothing.
        QTest::newRow("count up to 100 and no further")
            << 1 << 0 << 10 << QString(105, QLatin1Char('a')) << 1 << 100 << true << true << true;
        // 99 steps bring the count from 1 to exactly 100, and the one step back gives 99.
        QTest::newRow("count back from 100")
            << 1 << 0 << 10 << QString(99, QLatin1Char('a')) + "s" << 1 << 99 << true << true << true;
    }
    void steppers()
    {
        QFETCH(int, points);
        QFETCH(int, min);
        QFETCH(int, max);
        QFETCH(QString, steps);
        BadgeChoice choice(points, min, max);
        // Any character other than plus, minus or a falls through to subCount, so a mistyped step
        // in a row counts as an s.
        for (QChar step : steps) {
            if (step == QLatin1Char('+'))
                choice.addPoints();
            else if (step == QLatin1Char('-'))
                choice.subPoints();
            else if (step == QLatin1Char('a'))
                choice.addCount();
            else
                choice.subCount();
        }
        QTEST(choice.points(), "endPoints");
        QTEST(choice.count(), "endCount");
        QTEST(choice.canSubPoints(), "canSubPoints");
        QTEST(choice.canAddPoints(), "canAddPoints");
        QTEST(choice.pointsInRange(), "inRange");
        // The count's limits are the same in every row, so they are checked from the resulting
        // count instead of taking columns of their own.
        QCOMPARE(choice.canSubCount(), choice.count() > 1);
        QCOMPARE(choice.canAddCount(), choice.count() < 100);
    }

    // What an edit that left the text too long keeps, and where the cursor ends up.
    void limitRemark_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("expectedCursor");

        const QString sixty = QString(60, QLatin1Char('x'));
        const QString sixtyFour = QString(64, QLatin1Char('y'));
        QTest::newRow("64 stays") << sixtyFour << 10 << sixtyFour << 10;
        QTest::newRow("65th typed at the end") << sixtyFour + "Z" << 65 << sixtyFour << 64;
        // The surplus goes from just before the cursor, not from the end: the Z at index 20 is
        // dropped and the cursor moves from 21 to 20.
        QTest::newRow("65th typed in the middle")
            << sixtyFour.left(20) + "Z" + sixtyFour.mid(20) << 21 << sixtyFour << 20;
        QTest::newRow("10 pasted at the end of 60") << sixty + "0123456789" << 70 << sixty + "0123" << 64;
        // 70 characters are 6 too many, so indexes 34 to 39 go: the paste keeps 0123, the old text
        // after it survives, and the cursor lands at 34.
        QTest::newRow("10 pasted into the middle of 60")
            << sixty.left(30) + "0123456789" + sixty.mid(30) << 40 << sixty.left(30) + "0123" + sixty.mid(30)
            << 34;
        QTest::newRow("chinese pasted")
            << QString(60, QChar(0x4E2D)) + QStringLiteral("一二三四五六七八九十") << 70
            << QString(60, QChar(0x4E2D)) + QStringLiteral("一二三四") << 64;
        // Nothing stands before the cursor to remove, so the surplus 6 characters come off the end
        // and the cursor stays at 0.
        QTest::newRow("set whole with the cursor at the start")
            << QString(70, QLatin1Char('w')) << 0 << QString(64, QLatin1Char('w')) << 0;
        // An emoji is two UTF-16 units: a cut between them takes both.
        const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
        // 67 units are 3 too many, and a cut at 64 would split the first emoji, which sits at 63
        // and 64. It goes as well, leaving 63 units.
        QTest::newRow("pair cut at its end")
            << QString(63, QLatin1Char('a')) + smile + smile << 67 << QString(63, QLatin1Char('a')) << 63;
        // The surplus of 2 is exactly the emoji, so nothing extra is lost and the full 64 units
        // remain.
        QTest::newRow("whole pair removed") << QString(62, QLatin1Char('a')) + "bc" + smile << 66
                                            << QString(62, QLatin1Char('a')) + "bc" << 64;
        // The cursor stands inside the emoji. Removing the 3 units before it, 61 to 63, would
        // leave the second half at 64 alone, so that goes too: 61 letters plus de make 63 units.
        QTest::newRow("pair cut at its start") << QString(63, QLatin1Char('a')) + smile + "de" << 64
                                               << QString(61, QLatin1Char('a')) + "de" << 61;
    }
    void limitRemark()
    {
        QFETCH(QString, text);
        QFETCH(int, cursor);
        // No row expects -1, so a call that never writes the cursor fails.
        int cursorOut = -1;
        const QString out = BadgeChoice::limitRemark(text, cursor, &cursorOut);
        QTEST(out, "expected");
        QTEST(cursorOut, "expectedCursor");
        QVERIFY(out.size() <= BadgeChoice::kMaxRemarkLength);
        // Whatever was cut, each half of a surrogate pair must still have its partner beside it.
        for (int i = 0; i < out.size(); ++i) {
            if (out.at(i).isHighSurrogate())
                QVERIFY(i + 1 < out.size() && out.at(i + 1).isLowSurrogate());
            if (out.at(i).isLowSurrogate())
                QVERIFY(i > 0 && out.at(i - 1).isHighSurrogate());
        }
    }

    void isSaved_data()
    {
        QTest::addColumn<int>("badgeId");
        QTest::addColumn<int>("resId");
        QTest::addColumn<int>("points");
        QTest::addColumn<QString>("remark");
        QTest::addColumn<bool>("saved");

        QTest::newRow("same pair") << 2 << 21 << 3 << "声音响亮" << true;
        QTest::newRow("other points") << 2 << 21 << 4 << "声音响亮" << false;
        QTest::newRow("other remark") << 2 << 21 << 3 << "声音响亮。" << false;
        QTest::newRow("remark with spaces is another remark") << 2 << 21 << 3 << " 声音响亮" << false;
        QTest::newRow("other reason") << 2 << 22 << 3 << "声音响亮" << false;
        QTest::newRow("other badge") << 1 << 21 << 3 << "声音响亮" << false;
        // Matches the second entry below, which sets only its two ids, so the row relies on
        // untouched points and remark comparing equal to 0 and an empty text.
        QTest::newRow("empty remark") << 1 << 11 << 0 << "" << true;
    }
    void isSaved()
    {
        QFETCH(int, badgeId);
        QFETCH(int, resId);
        QFETCH(int, points);
        QFETCH(QString, remark);
        QList<UsedBadge> list;
        UsedBadge a;
        a.badgeId = 2;
        a.resId = 21;
        a.resBonusPoint = 3;
        a.resRemark = QStringLiteral("声音响亮");
        UsedBadge b;
        b.badgeId = 1;
        b.resId = 11;
        list << a << b;
        QTEST(BadgeChoice::isSaved(list, badgeId, resId, points, remark), "saved");
        // The same values against an empty list are never saved, even in the rows that match
        // above.
        QVERIFY(!BadgeChoice::isSaved({}, badgeId, resId, points, remark));
    }
};

// Runs the tests without creating an application object, so nothing added here may depend on an
// event loop or on widgets.
QTEST_APPLESS_MAIN(TestBadgeChoice)
#include "tst_badgechoice.moc"
