// Needs a real X server (run under xvfb-run): the election's result view and its open bubble of
// common titles, kept as build artefacts named after the screen width.
#include "activities/candidaterow.h"
#include "activities/candidatewidget.h"
#include "activities/commonelectwidget.h"
#include "activities/electwindow.h"
#include "electrig.h"
#include "foundation/elidedlabel.h"
#include "foundation/mymenu.h"
#include "foundation/settings.h"
#include "screenshots.h"
#include "testwaits.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include <memory>

// Drives ElectWindow on a live X display and saves screenshots of it, checking label fit along the
// way. initTestCase builds one rig and one desktop widget that both tests share. Each test then
// creates its own window, works it through real mouse clicks, photographs the screen area it
// covers, and closes it, waiting until it is destroyed.
class TestElectWindowsX11 : public QObject
{
    Q_OBJECT
    std::unique_ptr<ElectRig> mRig;
    // Declared after mRig, so it is destroyed first, while the rig still exists.
    std::unique_ptr<QWidget> mDesktop;

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        // A failure here makes Qt Test skip all the test functions, so no pictures come from
        // another platform plugin.
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        mRig = std::make_unique<ElectRig>(false);
        // Needs the rig, whose environment supplies the settings path.
        Screenshots::useRunScreen(mRig->env.dataFile(QStringLiteral("settings.ini")));
        mRig->connectStation();

        mDesktop.reset(Screenshots::newDesktop());
        QVERIFY(QTest::qWaitForWindowExposed(mDesktop.get(), kWindowWaitMs));
    }

    void resultView()
    {
        auto *window = new ElectWindow(FeatureServices::ofProgram());
        // The test never deletes the window itself; this pointer turns null once the window is
        // gone.
        QPointer<ElectWindow> guard(window);
        window->titleEdit()->setText(QStringLiteral("三好学生"));
        window->onStudentsSelected(ElectRig::pick({1, 2, 3, 4, 7, 9}));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window, kWindowWaitMs));
        QTest::mouseClick(window->electButton(), Qt::LeftButton);
        // The click returns before the question is known to be running, so no answer is sent until
        // its id is above 0.
        QTRY_VERIFY_WITH_TIMEOUT(mRig->lastQid() > 0, 10000);
        // One answer per card, 11 to 22: C four times, A, B and D twice, F and Z once, E never.
        // The count label must reach 12, so Z is counted there too.
        const QStringList answers = {"A", "A", "B", "C", "C", "C", "D", "D", "F", "B", "C", "Z"};
        for (int i = 0; i < answers.size(); ++i)
            QVERIFY(mRig->answer(ElectRig::card(11 + i), answers.at(i)));
        QTRY_COMPARE_WITH_TIMEOUT(window->countLabel()->text(), QString::number(answers.size()), 10000);
        Screenshots::shootRect(window->frameGeometry(), QStringLiteral("elect_running"));
        // Qt ignores clicks on a disabled button, so it is enabled before the second click, which
        // brings up the result.
        window->enableButton();
        QTest::mouseClick(window->electButton(), Qt::LeftButton);
        const QImage shot = Screenshots::shootRect(window->frameGeometry(), QStringLiteral("elect_result"));
        QVERIFY(!shot.isNull());

        // Every row is inside the candidate area and its labels fit their text.
        const CandidateWidget *rows = window->candidateWidget();
        for (const CandidateRow *row : rows->rows()) {
            QVERIFY(rows->rect().contains(row->widget->geometry()));
            {
                // Used only in the failure message, such as "No 1: 40x15 in 36x20"; labelTextFits
                // decides the check.
                const QRect need = row->letterLabel->fontMetrics().boundingRect(row->letterLabel->text());
                QVERIFY2(Screenshots::labelTextFits(row->letterLabel),
                         qPrintable(QStringLiteral("%1: %2x%3 in %4x%5")
                                        .arg(row->letterLabel->text())
                                        .arg(need.width())
                                        .arg(need.height())
                                        .arg(row->letterLabel->width())
                                        .arg(row->letterLabel->height())));
            }
            QVERIFY2(Screenshots::labelTextFits(row->nameLabel), qPrintable(row->nameLabel->text()));
            QVERIFY2(Screenshots::labelTextFits(row->countLabel), qPrintable(row->countLabel->text()));
        }
        QCOMPARE(rows->rows().first()->letterLabel->text(), QStringLiteral("No 1"));
        window->close();
        // Keeps the event loop turning, so a deferred deletion can still run before the check
        // gives up.
        QTRY_VERIFY(!guard);
    }

    void commonItemsBubble()
    {
        QFile file(mRig->env.appFile(QStringLiteral("elect_items.ini")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Items are separated by "|"; the double bar puts an empty entry in the middle of the
        // first list.
        file.write("[officers]\ntype=班干部\nitems=班长|学习委员||体育委员|文艺委员\n"
                   "[honours]\ntype=评优\nitems=三好学生|优秀学生干部|进步之星\n");
        // Flushes the text to disk before the window is created.
        file.close();

        auto *window = new ElectWindow(FeatureServices::ofProgram());
        QPointer<ElectWindow> guard(window);
        // The title equals one of the officers items written above.
        window->titleEdit()->setText(QStringLiteral("学习委员"));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window, kWindowWaitMs));
        QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("btnCommonElect")), Qt::LeftButton);
        MyMenu *menu = window->commonElectMenu();
        QVERIFY(menu);
        QVERIFY(QTest::qWaitForWindowExposed(menu, kWindowWaitMs));
        // The bubble can reach beyond the window's frame, so the picture takes the smallest
        // rectangle holding both.
        const QRect area = window->frameGeometry().united(menu->frameGeometry());
        QVERIFY(!Screenshots::shootRect(area, QStringLiteral("elect_common_items")).isNull());
        menu->close();
        window->close();
        QTRY_VERIFY(!guard);
    }
};

QTEST_MAIN(TestElectWindowsX11)
#include "tst_electwindows_x11.moc"
