// The two overlays of the badge history: the undo confirmation (its sentence, the order of
// closing and answering, a release outside) and the modify dialog (the range of points from the
// school's badge list loaded from the fake platform, the stepper, the out-of-range refusal, the
// 64-character remark and what it sends).
#include "badgefixture.h"
#include "badgeword.h"
#include "cloud/badgeapi.h"
#include "cloud/platmgr.h"
#include "messageboxwatcher.h"

#include "foundation/menualiasmap.h"
#include "foundation/scale.h"
#include "rewards/badgecancelconfirmwidget.h"
#include "rewards/badgedetailmodifywidget.h"
#include "testwaits.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Looks the button up by object name and type. findChild gives null when nothing matches and the
// tests use the result directly, so renaming a button in a dialog means changing the names here
// too.
QPushButton *button(const QWidget *dialog, const char *name)
{
    return dialog->findChild<QPushButton *>(QLatin1String(name));
}

QPlainTextEdit *remarkEdit(const QWidget *dialog)
{
    return dialog->findChild<QPlainTextEdit *>(QStringLiteral("editRemark"));
}

// Sets only the id and the reasons, which is what the search for a range needs; the other fields
// keep their defaults.
Badge badgeWith(int id, const QList<BadgeRes> &reasons)
{
    Badge b;
    b.id = id;
    b.res = reasons;
    return b;
}

BadgeRes reasonWith(int id, int min, int max)
{
    BadgeRes r;
    r.id = id;
    r.minBonuspoint = min;
    r.maxBonuspoint = max;
    return r;
}

} // namespace

// The logged-in fixture with its loaded badge list serves the whole run, while the panel is new
// for every data row. The dialogs are children of that panel.
class TestBadgeDetailDialogs : public QObject
{
    Q_OBJECT
    std::unique_ptr<BadgeFixture> mFix;
    // Parent of the dialogs, so destroying it also deletes one that a test left open. Declared
    // after mFix, it is destroyed first.
    std::unique_ptr<QWidget> mPanel;

    // Laid over the panel as the history window does.
    template <typename Dialog> Dialog *cover(Dialog *dialog)
    {
        // The overlay takes the panel's whole area and starts at its origin, so positions in the
        // overlay and in the panel are the same, which the centring and outside-click checks rely
        // on.
        dialog->setGeometry(mPanel->rect());
        dialog->showAnimation();
        return dialog;
    }

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        setScaleRates(96, 1920);
        mFix = std::make_unique<BadgeFixture>();
        // Login comes before the badge list is loaded. A failure in this function keeps Qt Test
        // from running any of the test functions.
        QVERIFY(mFix->login());
        // 认真听讲 (11) 1..5, 积极思考 (12) without bounds of its own (-999..999), 作业未交 (41) -5..-1.
        QVERIFY(mFix->loadStandardBadges());
    }
    void cleanupTestCase() { mFix.reset(); }
    void init()
    {
        // Runs before every data row, so no row sees an overlay left over from the one before.
        mPanel = std::make_unique<QWidget>();
        mPanel->resize(1580, 900);
        mPanel->show();
        // The dialogs' isVisible() is true only while their parent is shown, so the tests wait for
        // the window first.
        QVERIFY(QTest::qWaitForWindowExposed(mPanel.get(), kWindowWaitMs));
    }
    // Several tests, such as confirmSentence and range, do not close their dialog; it goes here
    // together with the panel.
    void cleanup() { mPanel.reset(); }

    void confirmSentence_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("three, the school's word")
            << 3 << QStringLiteral("小星星") << QStringLiteral("确定撤销选中的3项小星星吗？");
        // An empty word stands for a school without a name of its own: the sentence then uses the
        // default word.
        QTest::newRow("one, the default word")
            << 1 << QString() << QStringLiteral("确定撤销选中的1项小红花吗？");
    }
    void confirmSentence()
    {
        QFETCH(int, count);
        QFETCH(QString, word);
        // The word is set before the dialog is built, so that it is in force when the sentence is
        // put together.
        QVERIFY(useBadgeWord(mFix->env.dataDir() + QStringLiteral("/alias.txt"), word));
        auto *dialog = cover(new BadgeCancelConfirmWidget(count, mPanel.get()));
        auto *label = dialog->findChild<QLabel *>(QStringLiteral("labelConfirm"));
        // QTEST compares with the sentence column of the current data row, which is why that
        // column is not fetched above.
        QTEST(label->text(), "sentence");
        QCOMPARE(dialog->content()->size(), QSize(671, 272));
        QCOMPARE(dialog->content()->geometry().center(), mPanel->rect().center());
        QCOMPARE(button(dialog, "btnCancel")->text(), QStringLiteral("取消"));
        QCOMPARE(button(dialog, "btnConfirm")->text(), QStringLiteral("确定"));
        // The sentence fits its line.
        QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->width());
    }

    // Either button: the overlay is gone when the answer arrives, and it deletes itself.
    void confirmButtons_data()
    {
        QTest::addColumn<QByteArray>("buttonName");
        QTest::addColumn<bool>("answer");
        QTest::newRow("cancel") << QByteArray("btnCancel") << false;
        QTest::newRow("confirm") << QByteArray("btnConfirm") << true;
    }
    void confirmButtons()
    {
        QFETCH(QByteArray, buttonName);
        QFETCH(bool, answer);
        // A QPointer turns null when the dialog deletes itself, which makes the deletion at the
        // end observable.
        QPointer<BadgeCancelConfirmWidget> dialog = cover(new BadgeCancelConfirmWidget(2, mPanel.get()));
        QList<bool> answers;
        QList<bool> visibleAtAnswer;
        // Notes the dialog's visibility at the moment of the signal; reading it after the click
        // would not tell whether closing came before or after the answer.
        connect(dialog, &BadgeCancelConfirmWidget::confirm_result, this, [&](bool confirmed) {
            answers << confirmed;
            visibleAtAnswer << (dialog && dialog->isVisible());
        });
        QTest::mouseClick(button(dialog, buttonName.constData()), Qt::LeftButton);
        // The click is delivered synchronously, so the answer is already here. Comparing whole
        // lists also rules out a second signal.
        QCOMPARE(answers, QList<bool>{answer});
        QCOMPARE(visibleAtAnswer, QList<bool>{false});
        // The deletion may come only with a later pass of the event loop, hence the retry instead
        // of a plain check.
        QTRY_VERIFY(!dialog);
    }

    // A release outside the white panel closes either overlay without a word; one on the panel
    // (off its buttons) leaves it open.
    void releaseOutside()
    {
        QPointer<BadgeCancelConfirmWidget> confirm = cover(new BadgeCancelConfirmWidget(2, mPanel.get()));
        QSignalSpy answered(confirm.data(), &BadgeCancelConfirmWidget::confirm_result);
        // The event goes straight to the overlay, not to the child under the point, so the overlay
        // has to decide by the position whether the release lies inside its content.
        QTest::mouseClick(confirm, Qt::LeftButton, {},
                          confirm->content()->geometry().topLeft() + QPoint(10, 10));
        QVERIFY(confirm->isVisible());
        QTest::mouseClick(confirm, Qt::LeftButton, {}, QPoint(20, 20));
        // The spy is read although the dialog is closing: leaving by a click outside must not
        // count as a no, so not even false is sent.
        QCOMPARE(answered.count(), 0);
        QTRY_VERIFY(!confirm);

        QPointer<BadgeDetailModifyWidget> modify =
            cover(new BadgeDetailModifyWidget(*PlatMgr::instance()->badges(), QString(), 1, 11, mPanel.get()));
        QSignalSpy modified(modify.data(), &BadgeDetailModifyWidget::badge_detail_modified);
        QTest::mouseClick(modify, Qt::LeftButton, {},
                          modify->content()->geometry().topLeft() + QPoint(10, 80));
        QVERIFY(modify->isVisible());
        // The opposite corner from the one used for the confirmation, so both ends of the overlay
        // are tried.
        QTest::mouseClick(modify, Qt::LeftButton, {}, QPoint(mPanel->width() - 5, mPanel->height() - 5));
        QCOMPARE(modified.count(), 0);
        QTRY_VERIFY(!modify);
    }

    void range_data()
    {
        QTest::addColumn<int>("resId");
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        // Reason 999 is not in the loaded list, so the sign of the current points decides: 0..20
        // for zero and above, -20..0 below zero.
        QTest::newRow("reason gone, positive") << 999 << 3 << 0 << 20;
        QTest::newRow("reason gone, zero") << 999 << 0 << 0 << 20;
        QTest::newRow("reason gone, negative") << 999 << -3 << -20 << 0;
        QTest::newRow("reason with its own bounds") << 11 << 2 << 1 << 5;
        QTest::newRow("reason with the client's defaults") << 12 << 2 << -999 << 999;
        QTest::newRow("negative reason") << 41 << -2 << -5 << -1;
        // Negative points with a reason that reaches from -5 to 5: a reason that is found sets
        // both bounds, and the sign has no say.
        QTest::newRow("bounds of the reason, not of the sign") << 51 << -2 << -5 << 5;
    }
    void range()
    {
        QFETCH(int, resId);
        QFETCH(int, points);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        auto *dialog = cover(new BadgeDetailModifyWidget(*PlatMgr::instance()->badges(), QStringLiteral("很好"),
                                                         points, resId, mPanel.get()));
        QCOMPARE(dialog->minimum(), minimum);
        QCOMPARE(dialog->maximum(), maximum);
        QCOMPARE(dialog->points(), points);
        // The number is shown plainly, without the plus sign that the history table puts before
        // positive points.
        QCOMPARE(button(dialog, "btnPoint")->text(), QString::number(points));
        QCOMPARE(remarkEdit(dialog)->toPlainText(), QStringLiteral("很好"));
        QCOMPARE(dialog->content()->size(), QSize(730, 220));

        // Stepping stops at both ends, the buttons follow.
        for (int i = 0; i < 30; ++i)
            dialog->onAddPoint();
        // With reason 11 the 30 steps from 2 stop at 5. With reason 12 no end is near and they
        // reach 32.
        QCOMPARE(dialog->points(), qMin(maximum, points + 30));
        QCOMPARE(button(dialog, "btnAddPoint")->isEnabled(), dialog->points() < maximum);
        for (int i = 0; i < 60; ++i)
            dialog->onSubPoint();
        // The 60 steps down start from where the way up ended: reason 11 goes from 5 to its
        // minimum 1, reason 12 from 32 to -28, where both buttons stay enabled.
        QCOMPARE(dialog->points(), qMax(minimum, qMin(maximum, points + 30) - 60));
        QCOMPARE(button(dialog, "btnSubPoint")->isEnabled(), dialog->points() > minimum);
        QCOMPARE(button(dialog, "btnPoint")->text(), QString::number(dialog->points()));
    }

    // The first reason with the id counts, searched badge by badge.
    void firstReasonCounts()
    {
        // Reason 7 stands in both badges with different bounds, and the 1 point asked for below
        // fits either range, so only the order of the list can decide.
        const QList<Badge> badges{badgeWith(1, {reasonWith(5, 0, 3), reasonWith(7, -2, 2)}),
                                  badgeWith(2, {reasonWith(7, 0, 50)})};
        const BadgeChoice choice = BadgeDetailModifyWidget::pointRange(1, 7, badges);
        QCOMPARE(choice.minPoints(), -2);
        QCOMPARE(choice.maxPoints(), 2);
        // Reason 8 is in neither badge, so the sign of -1 gives -20..0. An empty list ends in the
        // same fallback.
        QCOMPARE(BadgeDetailModifyWidget::pointRange(-1, 8, badges).minPoints(), -20);
        QCOMPARE(BadgeDetailModifyWidget::pointRange(-1, 8, {}).maxPoints(), 0);
    }

    // Points that start above the range: only down, and no save until they are back inside.
    void outOfRangeRefused()
    {
        // Reason 999 is unknown, so 25 points get the range 0..20. The dialog keeps the 25 as it
        // is instead of pulling it down to 20.
        QPointer<BadgeDetailModifyWidget> dialog = cover(new BadgeDetailModifyWidget(
            *PlatMgr::instance()->badges(), QStringLiteral("很好"), 25, 999, mPanel.get()));
        QSignalSpy modified(dialog.data(), &BadgeDetailModifyWidget::badge_detail_modified);
        QVERIFY(!button(dialog, "btnAddPoint")->isEnabled());
        QVERIFY(button(dialog, "btnSubPoint")->isEnabled());

        // Set up before the first click on save, so that no message box is missed in the count.
        MessageBoxWatcher boxes;
        // Five refusals, at 25 down to 21, with one step down after each. The count of boxes is 26
        // - points: 1 at 25 and 5 at 21.
        for (int points = 25; points > 20; --points) {
            QCOMPARE(dialog->points(), points);
            QTest::mouseClick(button(dialog, "btnIssue"), Qt::LeftButton);
            QCOMPARE(boxes.count(), 26 - points);
            QCOMPARE(modified.count(), 0);
            QVERIFY(dialog && dialog->isVisible());
            QTest::mouseClick(button(dialog, "btnSubPoint"), Qt::LeftButton);
        }
        const SeenMessageBox box = boxes.last();
        QCOMPARE(box.title, QStringLiteral("提示"));
        QCOMPARE(box.text, QStringLiteral("分数超出范围，不能颁发"));
        QCOMPARE(box.icon, QMessageBox::Information);
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QVERIFY(box.modal);
        QVERIFY(!box.autoTimeout);

        // 20 is the upper bound and belongs to the range: adding stays disabled, yet saving is
        // accepted.
        QCOMPARE(dialog->points(), 20);
        QVERIFY(!button(dialog, "btnAddPoint")->isEnabled());
        QTest::mouseClick(button(dialog, "btnIssue"), Qt::LeftButton);
        // Still the five boxes from the loop, so the accepted save showed none.
        QCOMPARE(boxes.count(), 5);
        QCOMPARE(modified.count(), 1);
        QCOMPARE(modified.first().at(0).toInt(), 20);
        QCOMPARE(modified.first().at(1).toString(), QStringLiteral("很好"));
        QTRY_VERIFY(!dialog);
    }

    // At most 64 characters whatever the cursor, however the text came.
    void remarkLimit_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("expected");
        // Two different halves, so that the text left over shows which end of the paste was cut.
        const QString seventy = QString(35, QChar(0x8868)) + QString(35, QLatin1Char('a'));
        const QString ten = QStringLiteral("0123456789");
        const QString sixty = QString(60, QChar(0x597D));
        // The six surplus characters are the last ones pasted, so the first 64 remain.
        QTest::newRow("70 pasted into an empty remark") << QString() << 0 << seventy << seventy.left(64);
        // The surplus goes from just before the cursor, which stands after the pasted text.
        QTest::newRow("70 pasted before a remark") << ten << 0 << seventy << seventy.left(54) + ten;
        // 60 + 10 is 6 too many, so 4 of the pasted digits stay. The next row does the same in the
        // middle, where the 30 characters after the cursor must survive.
        QTest::newRow("10 pasted at the end of 60") << sixty << 60 << ten << sixty + ten.left(4);
        QTest::newRow("10 pasted into 60")
            << sixty << 30 << ten << sixty.left(30) + ten.left(4) + sixty.mid(30);
    }
    void remarkLimit()
    {
        QFETCH(QString, start);
        QFETCH(int, cursor);
        QFETCH(QString, pasted);
        QFETCH(QString, expected);
        auto *dialog = cover(new BadgeDetailModifyWidget(*PlatMgr::instance()->badges(), start, 1, 11, mPanel.get()));
        QPlainTextEdit *edit = remarkEdit(dialog);
        QTextCursor c = edit->textCursor();
        c.setPosition(cursor);
        edit->setTextCursor(c);
        // Pasting brings the whole text in as one change, so the limit has to cope with many
        // surplus characters at once and not just one per key.
        QApplication::clipboard()->setText(pasted);
        edit->paste();
        QCOMPARE(edit->toPlainText(), expected);
        // Typing goes on where the paste ended.
        const int surplus = qMax(0, int(start.size() + pasted.size()) - 64);
        // Example: 70 pasted at position 0 before 10 characters gives a surplus of 80 - 64 = 16,
        // so the cursor stands at 0 + 70 - 16 = 54, right before the old text.
        QCOMPARE(edit->textCursor().position(), cursor + int(pasted.size()) - surplus);
    }

    // A remark that comes longer from the platform keeps its start; one of 64 stays whole.
    void startingRemark_data()
    {
        QTest::addColumn<QString>("remark");
        QTest::addColumn<QString>("shown");
        const QString long70 = QString(70, QLatin1Char('r'));
        // One text over the limit and one exactly on it: 64 characters must pass uncut.
        QTest::newRow("70") << long70 << long70.left(64);
        QTest::newRow("64") << long70.left(64) << long70.left(64);
    }
    void startingRemark()
    {
        QFETCH(QString, remark);
        auto *dialog = cover(new BadgeDetailModifyWidget(*PlatMgr::instance()->badges(), remark, 1, 11, mPanel.get()));
        QTEST(remarkEdit(dialog)->toPlainText(), "shown");
    }

    void sentRemark_data()
    {
        QTest::addColumn<QString>("remark");
        QTest::addColumn<QString>("sent");
        // A remark of nothing but white space is sent as an empty one and does not hold up the
        // save.
        QTest::newRow("blanks only") << QStringLiteral("     ") << QString();
        QTest::newRow("line breaks and blanks") << QStringLiteral(" \n\t \n") << QString();
        QTest::newRow("blanks around") << QStringLiteral("  继续保持 \n") << QStringLiteral("继续保持");
        QTest::newRow("blanks inside kept") << QStringLiteral("上课 认真") << QStringLiteral("上课 认真");
    }
    void sentRemark()
    {
        QFETCH(QString, remark);
        QFETCH(QString, sent);
        QPointer<BadgeDetailModifyWidget> dialog = cover(new BadgeDetailModifyWidget(
            *PlatMgr::instance()->badges(), QStringLiteral("旧评语"), 3, 11, mPanel.get()));
        QSignalSpy modified(dialog.data(), &BadgeDetailModifyWidget::badge_detail_modified);
        // Replaces the old remark given to the constructor, so the signal must carry what the
        // editor holds at saving, not the starting text.
        remarkEdit(dialog)->setPlainText(remark);
        // Goes from 3 to 4, inside the 1..5 of reason 11, so the save is accepted and the signal
        // shows the stepped value.
        dialog->onAddPoint();
        QTest::mouseClick(button(dialog, "btnIssue"), Qt::LeftButton);
        QCOMPARE(modified.count(), 1);
        QCOMPARE(modified.first().at(0).toInt(), 4);
        // QString equality treats a null and an empty string alike, so the rows with QString()
        // accept either.
        QCOMPARE(modified.first().at(1).toString(), sent);
        QTRY_VERIFY(!dialog);
    }
};

// Creates the application object, without which no widget can be built. The .moc include after it
// belongs to the Q_OBJECT class defined in this source file.
QTEST_MAIN(TestBadgeDetailDialogs)
#include "tst_badgedetaildialogs.moc"
