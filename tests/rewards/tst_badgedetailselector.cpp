// The badge detail step on its own over a window: the two steppers and their bounds, the range
// check of "颁发", the 64-character remark, what badge_selected carries, and when the save
// button shows (against the frequent pairs the client loaded from the fake platform).
#include "badgefixture.h"
#include "messageboxwatcher.h"

#include "cloud/badgeapi.h"
#include "cloud/platmgr.h"
#include "foundation/scale.h"
#include "rewards/badgedetailselector.h"
#include "testwaits.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

// The name matters beyond the display: together with the title from makeReason() it forms the pair
// that saveButton() compares with the stored frequent pairs.
Badge makeBadge()
{
    Badge b;
    b.id = 1;
    b.name = QStringLiteral("认真听讲");
    b.imgUrl = QStringLiteral("http://127.0.0.1/upload/badge/praise_listen.png");
    return b;
}

// Nothing here forces points into min..max: points() deliberately starts at 12 with a maximum of
// 10.
BadgeRes makeReason(int points, int min, int max, const QString &remark = QString())
{
    BadgeRes r;
    r.id = 12;
    r.title = QStringLiteral("积极思考");
    r.remark = remark;
    r.bonuspoint = points;
    r.minBonuspoint = min;
    r.maxBonuspoint = max;
    return r;
}

// The arguments of one badge_selected emission. The count starts at 0, a value outside the
// stepper's range of 1 to 100.
struct Chosen
{
    Badge badge;
    BadgeRes res;
    QPoint ptSrc;
    int count = 0;
};

// Looks the button up by its object name, so a button renamed in the step must be renamed in these
// calls too.
QPushButton *button(const QWidget *step, const char *name)
{
    return step->findChild<QPushButton *>(QLatin1String(name));
}

} // namespace

// The login and the loaded badge lists are shared by all tests, while the host window and the list
// of emissions are made new for each data row. A test opens a step with openStep(), drives it
// through its slots or widgets, and reads the result from the buttons or from mChosen.
class TestBadgeDetailSelector : public QObject
{
    Q_OBJECT
    std::unique_ptr<BadgeFixture> mFix;
    std::unique_ptr<QWidget> mHost;
    // Filled by the connection made in openStep() and emptied in init(), so its size is the number
    // of emissions in the current row.
    QList<Chosen> mChosen;

    // Opens a step over the host window and records what it emits. inUsedList is the caller's word
    // that the pair is already among the frequent ones; saveButton() tests how far that word
    // counts.
    BadgeDetailSelector *openStep(const BadgeRes &res, bool inUsedList = false)
    {
        auto *step =
            new BadgeDetailSelector(*PlatMgr::instance()->badges(), makeBadge(), res, mHost.get(), inUsedList);
        // Connected before the step is shown. Sender and receiver live in the same thread, so the
        // entry is in mChosen as soon as the signal has been emitted.
        connect(step, &BadgeDetailSelector::badge_selected, this,
                [this](const Badge &b, const BadgeRes &r, QPoint p, int c) {
                    mChosen.append({b, r, p, c});
                });
        step->move(scaledInt(525), scaledInt(620));
        step->show();
        return step;
    }

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        // Fixed rates instead of those of the machine's screen, so that scaled positions come out
        // the same everywhere.
        setScaleRates(96, 1920);
        mFix = std::make_unique<BadgeFixture>();
        // Login comes first, then the badges, then the frequent pairs. The pairs loaded last are
        // what saveButton() relies on.
        QVERIFY(mFix->login());
        QVERIFY(mFix->loadStandardBadges());
        QVERIFY(mFix->loadUsed(badgefixture::pointsStored()));
    }
    void cleanupTestCase()
    {
        // The host goes before the fixture, so no step is left over it when the platform goes.
        // After a normal cleanup() it is null already, and the reset does nothing.
        mHost.reset();
        mFix.reset();
    }
    void init()
    {
        // Runs before each data row, not just once per test function.
        mChosen.clear();
        mHost = std::make_unique<QWidget>();
        mHost->setGeometry(0, 0, 1920, 1040);
        mHost->show();
        // If this fails, Qt Test does not run the test function for the row.
        QVERIFY(QTest::qWaitForWindowExposed(mHost.get(), kWindowWaitMs));
    }
    void cleanup() { mHost.reset(); }

    // The points stepper within the reason's bounds, and "颁发" refused until the points fit.
    void points_data()
    {
        // The last three columns follow from the value reached: minus is enabled above min, plus
        // is enabled below max, and issuing works only from min to max inclusive.
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("minus");
        QTest::addColumn<int>("plus");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("subEnabled");
        QTest::addColumn<bool>("addEnabled");
        QTest::addColumn<bool>("issues");

        QTest::newRow("-5..5 from 5") << 5 << -5 << 5 << 0 << 0 << "5" << true << false << true;
        // Already at the maximum: three presses through the slot must leave 5, not 8.
        QTest::newRow("-5..5 from 5, plus pressed anyway")
            << 5 << -5 << 5 << 0 << 3 << "5" << true << false << true;
        // Ten presses bring 5 down to -5; the other two must do nothing, where an unbounded
        // stepper would end at -7.
        QTest::newRow("-5..5 at the floor") << 5 << -5 << 5 << 12 << 0 << "-5" << false << true << true;
        // A start above the maximum is shown as it is, not pulled back to 10. Plus stays disabled
        // and adds nothing, and only minus leads back into the range.
        QTest::newRow("0..10 from 12") << 12 << 0 << 10 << 0 << 1 << "12" << true << false << false;
        QTest::newRow("0..10 from 12, one down") << 12 << 0 << 10 << 1 << 0 << "11" << true << false << false;
        // The bounds belong to the range: at exactly 10 issuing works, although plus is still
        // disabled.
        QTest::newRow("0..10 from 12, back to 10")
            << 12 << 0 << 10 << 2 << 0 << "10" << true << false << true;
        QTest::newRow("0..10 from 12, down to 9") << 12 << 0 << 10 << 3 << 0 << "9" << true << true << true;
    }
    void points()
    {
        QFETCH(int, points);
        QFETCH(int, min);
        QFETCH(int, max);
        QFETCH(int, minus);
        QFETCH(int, plus);
        QFETCH(bool, issues);
        // Guarded, because issuing makes the step delete itself, while a refusal must leave it
        // alive.
        QPointer<BadgeDetailSelector> step = openStep(makeReason(points, min, max));
        // Slots, not clicks: a disabled button would swallow the click, the slot must hold too.
        for (int i = 0; i < minus; ++i)
            step->onSubPoint();
        for (int i = 0; i < plus; ++i)
            step->onAddPoint();
        // QTEST compares with the named column of the current row, which is why the columns
        // "shown", "subEnabled" and "addEnabled" are not fetched above.
        QTEST(button(step, "btnPoint")->text(), "shown");
        QTEST(button(step, "btnSubPoint")->isEnabled(), "subEnabled");
        QTEST(button(step, "btnAddPoint")->isEnabled(), "addEnabled");

        // Has to be in place before the click, since the click is what opens the box.
        MessageBoxWatcher boxes;
        QTest::mouseClick(button(step, "btnIssue"), Qt::LeftButton);
        if (issues) {
            QCOMPARE(boxes.count(), 0);
            // QCOMPARE leaves the test on a mismatch, so first() below is never called on an empty
            // list.
            QCOMPARE(mChosen.size(), 1);
            // The points handed on must be those the user saw. The button can still be read here
            // because the step goes away only later, which the next line waits for.
            QCOMPARE(QString::number(mChosen.first().res.bonuspoint), button(step, "btnPoint")->text());
            QTRY_VERIFY(!step);
        } else {
            QCOMPARE(boxes.count(), 1);
            QCOMPARE(boxes.last().title, QStringLiteral("提示"));
            QCOMPARE(boxes.last().text, QStringLiteral("分数超出范围，不能颁发"));
            QCOMPARE(boxes.last().icon, QMessageBox::Information);
            QCOMPARE(boxes.last().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
            QVERIFY(boxes.last().modal);
            QVERIFY(!boxes.last().autoTimeout);
            // A refusal emits nothing and keeps the step open, so the user can correct the points.
            QCOMPARE(mChosen.size(), 0);
            QVERIFY(step);
            QVERIFY(step->isVisible());
        }
    }

    // The count stays within 1..100 whatever is pressed.
    void count_data()
    {
        QTest::addColumn<int>("plus");
        QTest::addColumn<int>("minus");
        QTest::addColumn<int>("count");

        QTest::newRow("starts at 1") << 0 << 0 << 1;
        QTest::newRow("minus at 1") << 0 << 2 << 1;
        QTest::newRow("up to 100") << 99 << 0 << 100;
        QTest::newRow("plus at 100") << 104 << 0 << 100;
        // 99 presses reach 100 and the other 21 are dropped, so one minus gives 99. If the surplus
        // presses were remembered, the result would be 120.
        QTest::newRow("back from 100") << 120 << 1 << 99;
    }
    void count()
    {
        QFETCH(int, plus);
        QFETCH(int, minus);
        QFETCH(int, count);
        // 1 point lies within 0..10, so the range check lets the click on the issue button through
        // and the emitted count can be read.
        BadgeDetailSelector *step = openStep(makeReason(1, 0, 10));
        // All plus presses come before the minus presses; the expected values in count_data()
        // depend on this order.
        for (int i = 0; i < plus; ++i)
            step->onAddCount();
        for (int i = 0; i < minus; ++i)
            step->onSubCount();
        QCOMPARE(step->count(), count);
        QCOMPARE(button(step, "btnCount")->text(), QString::number(count));
        // The expected button states are worked out from the count: minus is disabled at 1 and
        // plus at 100.
        QCOMPARE(button(step, "btnSubCount")->isEnabled(), count > 1);
        QCOMPARE(button(step, "btnAddCount")->isEnabled(), count < 100);
        QTest::mouseClick(button(step, "btnIssue"), Qt::LeftButton);
        QCOMPARE(mChosen.size(), 1);
        QCOMPARE(mChosen.first().count, count);
    }

    // The steppers read as one box: round outer corners on − and +, square corners where the
    // value between them meets them.
    void stepperCorners()
    {
        BadgeDetailSelector *step = openStep(makeReason(1, 0, 10));
        // The kind completes the object names, for example btnSubCount, btnCount and btnAddCount.
        for (const char *kind : {"Count", "Point"}) {
            QPushButton *sub = button(step, (QByteArray("btnSub") + kind).constData());
            QPushButton *value = button(step, (QByteArray("btn") + kind).constData());
            QPushButton *add = button(step, (QByteArray("btnAdd") + kind).constData());
            const QImage middle = value->grab().toImage();
            // A square corner shows the border colour in its outermost pixel; a round one leaves
            // that pixel outside the border line, in some other colour.
            const QColor border(0xcc, 0xcc, 0xcc);
            for (const QPoint corner :
                 {QPoint(0, 0), QPoint(middle.width() - 1, 0), QPoint(0, middle.height() - 1),
                  QPoint(middle.width() - 1, middle.height() - 1)})
                QVERIFY2(middle.pixelColor(corner) == border, kind);
            // The minus button is round on its outer, left side and square on the right, where it
            // meets the value. Plus is the mirror image.
            const QImage minus = sub->grab().toImage();
            QVERIFY2(minus.pixelColor(0, 0) != border, kind);
            QCOMPARE(minus.pixelColor(minus.width() - 1, 0), border);
            const QImage plus = add->grab().toImage();
            QVERIFY2(plus.pixelColor(plus.width() - 1, 0) != border, kind);
            QCOMPARE(plus.pixelColor(0, 0), border);
        }
    }

    // At most 64 characters whatever the cursor; the surplus goes from just before the cursor.
    void remarkLimit_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<bool>("typed");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");

        // Filled with a single Chinese character, one UTF-16 unit each, so the limit is seen to
        // count characters and not encoded bytes.
        const QString sixty = QString(60, QChar(0x597D));
        const QString sixtyFour = QString(64, QLatin1Char('x'));
        QTest::newRow("a 65th character typed at the end") << sixtyFour << 64 << true << "Z" << sixtyFour;
        // Cutting the text at its end would pass the row above but fail here: the Z would stay and
        // the last x would go.
        QTest::newRow("a 65th character typed in the middle") << sixtyFour << 10 << true << "Z" << sixtyFour;
        QTest::newRow("the 64th typed")
            << sixtyFour.left(63) << 63 << true << "Z" << sixtyFour.left(63) + "Z";
        // 60 + 10 is 6 too many. The 6 characters just before the cursor are dropped, which leaves
        // 0123 of the pasted digits.
        QTest::newRow("10 pasted at the end of 60") << sixty << 60 << false << "0123456789" << sixty + "0123";
        QTest::newRow("10 pasted into the middle of 60")
            << sixty << 25 << false << "0123456789" << sixty.left(25) + "0123" + sixty.mid(25);
        // The start of the pasted text survives and the old text stays whole, even though it now
        // stands behind the cursor.
        QTest::newRow("10 pasted at the start of 60") << sixty << 0 << false << "0123456789"
                                                      << "0123" + sixty;
    }
    void remarkLimit()
    {
        QFETCH(QString, start);
        QFETCH(int, cursor);
        QFETCH(bool, typed);
        QFETCH(QString, input);
        BadgeDetailSelector *step = openStep(makeReason(1, 0, 10));
        auto *edit = step->findChild<QPlainTextEdit *>(QStringLiteral("editRemark"));
        edit->setPlainText(start);
        // textCursor() returns a copy, so the new position takes effect only through
        // setTextCursor(). It is set after the text because setPlainText() resets the cursor.
        QTextCursor c = edit->textCursor();
        c.setPosition(cursor);
        edit->setTextCursor(c);
        // Typing sends key events one character at a time; the pasted rows insert the whole text
        // in a single change. The limit must hold on both ways in.
        if (typed) {
            edit->setFocus();
            QTest::keyClicks(edit, input);
        } else {
            edit->insertPlainText(input);
        }
        QTEST(edit->toPlainText(), "expected");
        // Typing goes on where it stopped.
        const int surplus = qMax(0, int(start.size() + input.size()) - 64);
        // For 10 characters pasted at 25 into 60 the surplus is 6, so the cursor ends at 25 + 10 -
        // 6 = 29, right behind the last digit kept.
        QCOMPARE(edit->textCursor().position(), cursor + int(input.size()) - surplus);
    }

    // A text set as a whole, longer than the limit, keeps its start.
    void remarkSetWhole()
    {
        BadgeDetailSelector *step = openStep(makeReason(1, 0, 10));
        auto *edit = step->findChild<QPlainTextEdit *>(QStringLiteral("editRemark"));
        // 71 characters, of which the last differs: had the end been kept instead of the start, 尾
        // would show in the result.
        const QString text = QString(70, QLatin1Char('q')) + QStringLiteral("尾");
        edit->setPlainText(text);
        QCOMPARE(edit->toPlainText(), text.left(64));
    }

    // What "颁发" hands on: the chosen points, the trimmed remark, the count, the button's centre.
    void handedOn_data()
    {
        QTest::addColumn<QString>("remark");
        QTest::addColumn<QString>("sent");
        QTest::newRow("spaces only") << "     "
                                     << "";
        QTest::newRow("spaces around") << "  加油  "
                                       << "加油";
        QTest::newRow("line breaks around") << "\n继续保持\n\n"
                                            << "继续保持";
        // A null string tells handedOn() to leave the edit alone, so the reason's own remark is
        // sent. An empty but non-null string would clear it.
        QTest::newRow("the reason's own remark") << QString() << "上课专心听讲";
    }
    void handedOn()
    {
        QFETCH(QString, remark);
        // Starts at 2 points within 1..5 and a count of 1; one press on each plus gives the 3
        // points and the count of 2 checked below.
        QPointer<BadgeDetailSelector> step = openStep(makeReason(2, 1, 5, QStringLiteral("上课专心听讲")));
        auto *edit = step->findChild<QPlainTextEdit *>(QStringLiteral("editRemark"));
        QCOMPARE(edit->toPlainText(), QStringLiteral("上课专心听讲"));
        QCOMPARE(step->findChild<QLabel *>(QStringLiteral("labelTitle"))->text(), QStringLiteral("积极思考"));
        if (!remark.isNull())
            edit->setPlainText(remark);
        step->onAddPoint();
        step->onAddCount();
        auto *issue = button(step, "btnIssue");
        // Worked out before the click, while the button is certain to exist.
        const QPoint centre = issue->mapToGlobal(issue->rect().center());
        QTest::mouseClick(issue, Qt::LeftButton);
        QCOMPARE(mChosen.size(), 1);
        QCOMPARE(mChosen.first().badge.id, 1);
        QCOMPARE(mChosen.first().badge.name, QStringLiteral("认真听讲"));
        QCOMPARE(mChosen.first().res.id, 12);
        QCOMPARE(mChosen.first().res.title, QStringLiteral("积极思考"));
        QCOMPARE(mChosen.first().res.bonuspoint, 3);
        QTEST(mChosen.first().res.remark, "sent");
        QCOMPARE(mChosen.first().ptSrc, centre);
        QCOMPARE(mChosen.first().count, 2);
        QTRY_VERIFY(!step);
    }

    // The save button shows while the frequent pairs lack this exact choice: the stored pair
    // 认真听讲 / 积极思考 has 0 points and no remark.
    void saveButton_data()
    {
        // Each character of "steps" is one action: - and + change the points, c raises the count,
        // anything else is typed into the remark. The points start at 2, so "--" reaches the 0 of
        // the stored pair.
        QTest::addColumn<bool>("inUsedList");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<bool>("visible");

        QTest::newRow("not saved") << false << "" << true;
        // The caller's word is taken as it is: the button stays hidden although the choice has 2
        // points and the stored pair 0.
        QTest::newRow("the caller says saved") << true << "" << false;
        QTest::newRow("points moved onto the stored pair") << false << "--" << false;
        QTest::newRow("onto it and away") << false << "--+" << true;
        // Three down and one up: 2, 1, 0, -1 and back to 0, so the button has to hide a second
        // time.
        QTest::newRow("away and back") << false << "---+" << false;
        QTest::newRow("spaces are no remark") << false << "-- " << false;
        QTest::newRow("a remark makes it another pair") << false << "--a" << true;
        // Raising the count must not trigger a new comparison: with 2 points it would find no
        // stored pair and show the button.
        QTest::newRow("count does not count") << true << "c" << false;
    }
    void saveButton()
    {
        QFETCH(bool, inUsedList);
        QFETCH(QString, steps);
        // The lower bound of -5 leaves room for the row that goes below 0, and the empty remark
        // matches the stored pair.
        BadgeDetailSelector *step = openStep(makeReason(2, -5, 5), inUsedList);
        auto *edit = step->findChild<QPlainTextEdit *>(QStringLiteral("editRemark"));
        edit->setFocus();
        for (QChar s : steps) {
            if (s == QLatin1Char('-'))
                step->onSubPoint();
            else if (s == QLatin1Char('+'))
                step->onAddPoint();
            else if (s == QLatin1Char('c'))
                step->onAddCount();
            else
                QTest::keyClicks(edit, QString(s));
        }
        // isHidden() tells the button's own state, whereas isVisible() would also depend on the
        // windows around it.
        QTEST(!button(step, "btnSaveUsed")->isHidden(), "visible");
    }
};

// The moc output must follow the class, which is declared in this .cpp file.
QTEST_MAIN(TestBadgeDetailSelector)
#include "tst_badgedetailselector.moc"
