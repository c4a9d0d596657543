// Needs a real X server with RandR whose screen may be as large as 1920 x 1080 (CTest runs it on an
// Xvfb of 3840 x 2160): windows open while the screen shrinks (a mirrored projector, a closed
// laptop lid) are laid out again for the smaller screen, every control whole within its window
// and the window within the screen, as when they are opened afresh there.
#include "cloud/platmgr.h"
#include "fakeplatform.h"
#include "foundation/scale.h"
#include "foundation/screenplacement.h"
#include "foundation/settings.h"
#include "quiz/examlistwindow.h"
#include "rewards/rewardsfeatures.h"
#include "roster/rosterpetpage.h"
#include "roster/roundbottombar.h"
#include "roster/studentmainwindow.h"
#include "sampleschool.h"
#include "screenshots.h"
#include "shell/featureregistry.h"
#include "testenv.h"
#include "testwaits.h"
#include "xrandrscreen.h"

#include <QAbstractScrollArea>
#include <QHeaderView>
#include <QScreen>
#include <QTableView>
#include <QtTest>

namespace {

bool inScrolledArea(const QWidget *w, const QWidget *window)
{
    for (const QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
        if (auto *area = qobject_cast<const QAbstractScrollArea *>(p->parentWidget());
            area && area->viewport() == p)
            return true;
    }
    return false;
}

// The controls of `window` that are not whole within their parent or the window (what scrolls
// aside), and tables whose columns are wider than they are; empty when all are whole.
QStringList cutControls(QWidget *window, int *shown = nullptr)
{
    QStringList cut;
    const QRect inside = window->rect().adjusted(-1, -1, 1, 1);
    const auto widgets = window->findChildren<QWidget *>();
    if (shown)
        *shown = 0;
    for (QWidget *w : widgets) {
        if (w->isWindow() || !w->isVisibleTo(window) || inScrolledArea(w, window))
            continue;
        if (shown)
            ++*shown;
        const QString name = QStringLiteral("%1 \"%2\" %3")
                                 .arg(QLatin1String(w->metaObject()->className()), w->objectName(),
                                      w->property("text").toString());
        const QRect inWindow(w->mapTo(window, QPoint()), w->size());
        if (!inside.contains(inWindow))
            cut << name + QStringLiteral(" outside the window");
        else if (!w->parentWidget()->rect().adjusted(-1, -1, 1, 1).contains(w->geometry()))
            cut << name + QStringLiteral(" outside its parent");
        else if (auto *table = qobject_cast<QTableView *>(w);
                 table && table->horizontalHeader()->length() > table->viewport()->width() + 1)
            cut << name + QStringLiteral(" columns wider than the table");
    }
    return cut;
}

} // namespace

class TestRelayoutX11 : public QObject
{
    Q_OBJECT
    XrandrScreen mScreen;
    TestEnv *mEnv = nullptr;
    FakePlatform *mPlatform = nullptr;

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        if (!mScreen.open()) {
            if (mScreen.missingTool())
                QSKIP(qPrintable(mScreen.why()));
            QFAIL(qPrintable(mScreen.why()));
        }
        QVERIFY(mScreen.setSize(QSize(1920, 1080)));
        mEnv = new TestEnv(0);
        mPlatform = new FakePlatform;
        QVERIFY(mPlatform->listen());
        mEnv->setAppIni(QStringLiteral("server.ini"), QStringLiteral("url/base_url"), mPlatform->baseUrl());
        QVERIFY(logInSampleTeacher(PlatMgr::instance()));
        QVERIFY(chooseSampleClass());
        RewardsFeatures::install(*FeatureRegistry::instance());
        // The screen's own size decides, as when the teacher typed none in the settings.
        Settings::instance()->reloadScreenSize();
        initScaleRates();
        ScreenPlacement::instance()->install();
        Screenshots::styleLabelsAndButtons();
    }
    void cleanupTestCase()
    {
        FeatureRegistry::instance()->clear();
        delete mPlatform;
        delete mEnv;
    }

    // The class-test list and the roster on its pets page, open at 1920 x 1080 when the screen
    // becomes 1280 x 720.
    void windowsOpenWhenTheScreenShrinks()
    {
        QPointer<ExamListWindow> list = new ExamListWindow(FeatureServices::ofProgram());
        const auto closeList = qScopeGuard([list] { delete list.data(); });
        StudentMainWindow roster(FeatureServices::ofProgram(), 0, QString(), {}, nullptr);
        roster.move(roster.homePosition());
        roster.show();
        roster.bottomBar()->switchToPetView();
        list->show();
        QVERIFY(QTest::qWaitForWindowExposed(list, kWindowWaitMs));
        QVERIFY(QTest::qWaitForWindowExposed(&roster, kWindowWaitMs));
        QVERIFY(roster.petPage());
        const QList<QWidget *> windows{list.data(), &roster};
        // A window manager may place and size a window a moment after it is shown.
        for (QWidget *w : windows)
            QTRY_COMPARE_WITH_TIMEOUT(cutControls(w), QStringList(), kWindowWaitMs);

        QVERIFY2(mScreen.setSize(QSize(1280, 720)), "the screen changes to 1280 x 720");
        const QRect small(0, 0, 1280, 720);
        for (QWidget *w : windows) {
            const QString what = QLatin1String(w->metaObject()->className());
            QTRY_VERIFY2_WITH_TIMEOUT(small.contains(XrandrScreen::xGeometry(w)), qPrintable(what),
                                      kWindowWaitMs);
            QTRY_COMPARE_WITH_TIMEOUT(cutControls(w), QStringList(), kWindowWaitMs);
            int shown = 0;
            cutControls(w, &shown);
            qInfo().noquote() << what << "controls whole at 1280 x 720:" << shown << "of" << shown;
        }
        QTest::qWait(300);
        for (QWidget *w : windows) {
            const QString shot = Screenshots::artefactPath(
                QStringLiteral("relayout_%1").arg(QLatin1String(w->metaObject()->className())));
            QVERIFY(w->grab().save(shot));
            qInfo().noquote() << "screenshot:" << shot;
        }

        // And back: laid out for the wide screen again, still whole.
        QVERIFY(mScreen.setSize(QSize(1920, 1080)));
        for (QWidget *w : windows)
            QTRY_COMPARE_WITH_TIMEOUT(cutControls(w), QStringList(), kWindowWaitMs);
    }
};

QTEST_MAIN(TestRelayoutX11)
#include "tst_relayout_x11.moc"
