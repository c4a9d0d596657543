// The judgement pop-up of the group competition: what it shows, which taps it reports (right or
// wrong once when offered, never when not; criticise and praise on every tap), and that a click
// outside closes and deletes it.
#include "activities/tgroupoperate.h"
#include "cloud/badgeapi.h"
#include "cloud/platmgr.h"
#include "foundation/ilabel.h"
#include "foundation/scale.h"
#include "testenv.h"
#include "testwaits.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

namespace {

ILabel *label(const TGroupOperate &popup, const QString &name)
{
    return popup.findChild<ILabel *>(name);
}

bool shows(const ILabel *label, const QString &picture)
{
    const QPixmap shown = label->pixmap(Qt::ReturnByValue);
    return !shown.isNull() && shown.toImage() == QPixmap(picture).toImage();
}

} // namespace

class TestTGroupOperate : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> mEnv;

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        mEnv = std::make_unique<TestEnv>(0);
        setScaleRates(96, 1920);
    }

    // Every item where the card is drawn, with the team, the score (a loss with its sign) and the
    // words a school without its own badge words gets.
    void layout()
    {
        TGroupOperate popup(nullptr, *PlatMgr::instance()->badges(), QStringLiteral("火箭队"), true, -3);
        QVERIFY(popup.windowFlags().testFlag(Qt::Popup));
        QVERIFY(popup.windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(popup.testAttribute(Qt::WA_DeleteOnClose));
        QVERIFY(popup.testAttribute(Qt::WA_TranslucentBackground));
        QVERIFY(popup.testAttribute(Qt::WA_NoMouseReplay));
        QCOMPARE(popup.size(), QSize(212, 140));

        const QList<QPair<QString, QRect>> places = {
            {"bg", {0, 0, 212, 140}},          {"teamName", {5, 0, 100, 40}},
            {"spotCheck", {10, 40, 52, 40}},   {"wrongLabel", {62, 40, 40, 40}},
            {"score", {112, 40, 40, 40}},      {"rightLabel", {152, 40, 40, 40}},
            {"improveWord", {10, 90, 52, 40}}, {"dissLabel", {62, 90, 40, 40}},
            {"praiseWord", {112, 90, 40, 40}}, {"praiseLabel", {152, 90, 40, 40}},
        };
        for (const auto &place : places) {
            ILabel *l = label(popup, place.first);
            QVERIFY2(l, qPrintable(place.first));
            QCOMPARE(l->geometry(), place.second);
        }
        QCOMPARE(label(popup, "teamName")->text(), QStringLiteral("火箭队"));
        QCOMPARE(label(popup, "spotCheck")->text(), QStringLiteral("抽查"));
        QCOMPARE(label(popup, "score")->text(), QStringLiteral("-3"));
        QCOMPARE(label(popup, "improveWord")->text(), QStringLiteral("待改进"));
        QCOMPARE(label(popup, "praiseWord")->text(), QStringLiteral("表扬"));
        // The words at one size: "待改进" used to be made smaller to fit before its picture.
        const QString size = QStringLiteral("font-size:%1px").arg(scaledFontPixelSize(16));
        for (const char *word : {"spotCheck", "score", "improveWord", "praiseWord"})
            QVERIFY2(label(popup, word)->styleSheet().contains(size), word);
        QVERIFY(label(popup, "bg")->styleSheet().contains(QStringLiteral("rgba(255, 255, 255, 255)")));
        QVERIFY(shows(label(popup, "wrongLabel"), ":/timages/t_wrong.png"));
        QVERIFY(shows(label(popup, "rightLabel"), ":/timages/t_right.png"));
        QVERIFY(shows(label(popup, "dissLabel"), ":/timages/t_critisize.png"));
        QVERIFY(shows(label(popup, "praiseLabel"), ":/timages/t_praise.png"));
        for (const char *picture : {"wrongLabel", "rightLabel", "dissLabel", "praiseLabel"})
            QVERIFY(label(popup, picture)->hasScaledContents());
    }

    // Taps in order, and what the pop-up reported for them.
    void taps_data()
    {
        QTest::addColumn<bool>("judgeEnabled");
        QTest::addColumn<QStringList>("taps");
        QTest::addColumn<QList<int>>("counts"); // wrong, right, criticise, praise
        QTest::addColumn<bool>("judgeGreyedAtEnd");

        const QString wrong = QStringLiteral("wrongLabel");
        const QString right = QStringLiteral("rightLabel");
        const QString diss = QStringLiteral("dissLabel");
        const QString praise = QStringLiteral("praiseLabel");
        QTest::newRow("not offered: right and wrong say nothing")
            << false << QStringList{wrong, right, wrong} << QList<int>{0, 0, 0, 0} << true;
        QTest::newRow("not offered: the steps still work")
            << false << QStringList{diss, praise, praise} << QList<int>{0, 0, 1, 2} << true;
        QTest::newRow("right once, then wrong and right say nothing")
            << true << QStringList{right, wrong, right} << QList<int>{0, 1, 0, 0} << true;
        QTest::newRow("wrong once") << true << QStringList{wrong, wrong, right} << QList<int>{1, 0, 0, 0}
                                    << true;
        QTest::newRow("praise on every tap")
            << true << QStringList{praise, praise, praise} << QList<int>{0, 0, 0, 3} << false;
        QTest::newRow("criticise on every tap, before and after a judgement")
            << true << QStringList{diss, right, diss} << QList<int>{0, 1, 2, 0} << true;
    }
    void taps()
    {
        QFETCH(bool, judgeEnabled);
        QFETCH(QStringList, taps);
        QFETCH(QList<int>, counts);
        QFETCH(bool, judgeGreyedAtEnd);

        TGroupOperate popup(nullptr, *PlatMgr::instance()->badges(), QStringLiteral("飞鹰组"), judgeEnabled, 4);
        QSignalSpy wrong(&popup, &TGroupOperate::onWrongSignal);
        QSignalSpy right(&popup, &TGroupOperate::onRightSignal);
        QSignalSpy diss(&popup, &TGroupOperate::onDissSignal);
        QSignalSpy praise(&popup, &TGroupOperate::onPraiseSignal);
        QCOMPARE(shows(label(popup, "wrongLabel"), ":/timages/t_wrong_disable.png"), !judgeEnabled);
        QCOMPARE(shows(label(popup, "rightLabel"), ":/timages/t_right_disable.png"), !judgeEnabled);

        for (const QString &tap : taps) {
            ILabel *target = label(popup, tap);
            QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->rect().center());
        }
        QCOMPARE((QList<int>{wrong.count(), right.count(), diss.count(), praise.count()}), counts);
        QCOMPARE(shows(label(popup, "wrongLabel"), ":/timages/t_wrong_disable.png"), judgeGreyedAtEnd);
        QCOMPARE(shows(label(popup, "rightLabel"), ":/timages/t_right_disable.png"), judgeGreyedAtEnd);
        // The score is last contest's and stays as it was.
        QCOMPARE(label(popup, "score")->text(), QStringLiteral("4"));
    }

    // A click outside the card closes the pop-up, which goes with it.
    void clickOutsideCloses()
    {
        QWidget beneath;
        beneath.setGeometry(100, 100, 800, 600);
        beneath.show();
        QVERIFY(QTest::qWaitForWindowExposed(&beneath, kWindowWaitMs));
        QPointer<TGroupOperate> popup =
            new TGroupOperate(nullptr, *PlatMgr::instance()->badges(), QStringLiteral("星辰"), true, 2);
        popup->move(200, 200);
        popup->show();
        QVERIFY(QTest::qWaitForWindowExposed(popup.data(), kWindowWaitMs));
        // Through the window, as a real click comes, so that the open pop-up sees it first.
        QTest::mouseClick(beneath.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(700, 500));
        QTRY_VERIFY(!popup);
    }
};

QTEST_MAIN(TestTGroupOperate)
#include "tst_tgroupoperate.moc"
