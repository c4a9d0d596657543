// Needs a real X server (run under xvfb-run): the badge history window as the teacher sees it,
// at the roster's size for the screen, with the main list and with a batch opened. The pictures
// are kept as build artefacts.
#include "badgehistorykit.h"

#include "badgewindowkit.h"
#include "cloud/badgeapi.h"
#include "cloud/platmgr.h"

#include "foundation/datadir.h"
#include "foundation/mymenu.h"
#include "foundation/progressdialog.h"
#include "screenshots.h"
#include "testwaits.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

#include <memory>

using namespace windowkit;

namespace {

// The fixed prefix keeps these pictures apart from those of other window tests in the same output.
QImage grabHistory(const QString &name)
{
    return Screenshots::shootScreen(QStringLiteral("badgedetailwindow_") + name);
}

using historykit::countColour;

} // namespace

// The slots form one sequence on a single window: Qt Test runs them in the order they are
// declared, mainList() creates the window and leaves it open, and batchView() carries on from
// there. Run on its own, batchView() stops at its first check because mWindow is still null.
class TestBadgeDetailWindowX11 : public QObject
{
    Q_OBJECT
    std::unique_ptr<BadgeFixture> mFix;
    // A QPointer turns null by itself if the window is destroyed elsewhere, so the delete in
    // cleanupTestCase() can't free it twice.
    QPointer<BadgeDetailWindow> mWindow;

    // Runs the event loop until the wait dialog is hidden, for at most 15 seconds, and gives false
    // on timeout. If the dialog is not showing at the call, it returns true at once.
    bool idle(BadgeDetailWindow *w)
    {
        return QTest::qWaitFor([w] { return !w->waitDialog()->isVisible(); }, 15000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        // Another platform plugin, such as offscreen, would run the slots without the X server
        // whose screen they photograph.
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        mFix = std::make_unique<BadgeFixture>();
        initScaleRates();
        QVERIFY(mFix->login());
        QVERIFY(mFix->loadStandardBadges());
        // The download finishes in the background, so the loop below polls for each picture file
        // before any window is opened.
        PlatMgr::instance()->badges()->download_badge_images();
        const QString folder = DataDir::instance()->path + QStringLiteral("/badge/");
        for (const char *file :
             {"praise_listen.png", "praise_speak.png", "praise_help.png", "improve_homework.png"})
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(folder + QLatin1String(file)), 15000);
        ClassContext::instance()->classId = QStringLiteral("101");
        ClassContext::instance()->className = QStringLiteral("三年级1班");

        // Ten awards, one of them a batch and one with a long remark, so that the table fills.
        QJsonArray records =
            QJsonDocument::fromJson(FakePlatform::fixture(QStringLiteral("badgedetails.json")))
                .object()
                .value(QLatin1String("datas"))
                .toArray();
        // Seven records follow the three of the fixture, which makes the ten rows mainList()
        // expects. Index 1 carries the long remark and so lands in row 3 + 1 = 4, the row tapped
        // there.
        for (int i = 0; i < 7; ++i) {
            QJsonObject extra =
                teacherRecord(8990 - i, i == 2 ? 5 : 1,
                              i == 1 ? QStringLiteral("课堂上积极回答问题，声音洪亮，思路清晰，"
                                                      "还能帮助同学理解难题，值得全班学习")
                                     : QStringLiteral("表现很好"));
            // QJsonObject::value() returns a copy, so the changed badge has to be inserted into
            // the record again below.
            QJsonObject badge = extra.value(QLatin1String("badge")).toObject();
            badge.insert(QStringLiteral("imgUrl"),
                         mFix->platform.baseUrl() + QStringLiteral("/upload/badge/praise_help.png"));
            extra.insert(QStringLiteral("badge"), badge);
            // The points run 1, 2, 3, -3, 5, 6, 7; the single negative value supplies the red
            // bubble whose colour mainList() counts.
            extra.insert(QStringLiteral("bonuspoint"), i == 3 ? -3 : i + 1);
            records.append(extra);
        }
        const QString base = mFix->platform.baseUrl();
        // The fake server's address is known only at run time, so the {base} marks in the finished
        // page are filled in here.
        mFix->platform.setBody(FakePlatform::Platform, kDetailPath,
                               pageOf(records).replace("{base}", base.toUtf8()));
    }
    void cleanupTestCase()
    {
        // The window goes before the fixture, whose platform answers its requests. Deleting a null
        // pointer does nothing, so this also holds when mainList() never ran.
        delete mWindow.data();
        mFix.reset();
    }

    void mainList()
    {
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        // Takes the scaled size but leaves 20 pixels free on the screen: at scale 1 and 1280
        // available pixels the width is min(1360, 1260) = 1260.
        const int width = qMin(scaledInt(1360), available.width() - 20);
        const int height = qMin(scaledInt(800), available.height() - 20);
        auto *w = new BadgeDetailWindow(FeatureServices::ofProgram(), width, height);
        mWindow = w;
        w->move(available.center() - QPoint(w->width() / 2, w->height() / 2));
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w, kWindowWaitMs));
        QVERIFY(idle(w));
        QCOMPARE(w->rows().size(), 10);
        // The award's photo and video cover come from the platform once the table paints them.
        QTRY_VERIFY_WITH_TIMEOUT(
            QFileInfo::exists(DataDir::tempFilePath(mFix->platform.baseUrl() +
                                                    QStringLiteral("/upload/res/photo_9002.jpg"))),
            15000);
        // The file being on disk does not mean it is painted yet; this gives the table time to
        // redraw before the picture is taken.
        QTest::qWait(500);
        const QImage shot = grabHistory(QStringLiteral("main"));
        // The picture shows the whole screen, so widget rectangles are turned into global
        // coordinates before pixels are counted in them.
        const QRect table(w->table()->mapToGlobal(QPoint(0, 0)), w->table()->size());
        QVERIFY(countColour(shot, table, QColor(0x18, 0x90, 0xFF)) > 50); // "详情", "修改"
        QVERIFY(countColour(shot, table, QColor(250, 77, 77)) > 50);      // the negative award's bubble
        TypeItem *all = w->typeItems().first();
        const QRect item(all->mapToGlobal(QPoint(0, 0)), all->size());
        // A third of the area must match, which only a filled background reaches; a 60 by 30 item
        // needs more than 600 such pixels.
        QVERIFY(countColour(shot, item, QColor(0xD2, 0xE7, 0xE0)) > item.width() * item.height() / 3);
        auto *back = w->findChild<QPushButton *>(QStringLiteral("btnBack"));
        const QRect backRect(back->mapToGlobal(QPoint(0, 0)), back->size());
        QVERIFY(countColour(shot, backRect, QColor(0x00, 0xBA, 0x7C)) >
                backRect.width() * backRect.height() / 3);

        // The remark's bubble over the long remark.
        tapCell(w, 4, BadgeDetailViewModel::RemarkColumn);
        auto *menu = w->findChild<MyMenu *>(QStringLiteral("remarkMenu"));
        QVERIFY(menu);
        QVERIFY(QTest::qWaitForWindowExposed(menu, kWindowWaitMs));
        QTest::qWait(300);
        grabHistory(QStringLiteral("remark"));
        // The bubble must be gone before batchView() taps cells and takes its picture of the same
        // window.
        menu->close();
        QTest::qWait(200);
    }

    void batchView()
    {
        BadgeDetailWindow *w = mWindow;
        QVERIFY(w);
        tapCell(w, 0, BadgeDetailViewModel::FirstOperationColumn);
        QVERIFY(idle(w));
        QVERIFY(w->isBatchView());
        // A row of the batch is ticked first; the loop below then expects both buttons to be
        // visible and enabled.
        tapCell(w, 1, BadgeDetailViewModel::CheckColumn);
        QTest::qWait(500);
        const QImage shot = grabHistory(QStringLiteral("batch"));
        for (const char *name : {"btnModify", "btnCancel"}) {
            auto *button = w->findChild<QPushButton *>(QLatin1String(name));
            QVERIFY(button->isVisible() && button->isEnabled());
            const QRect r(button->mapToGlobal(QPoint(0, 0)), button->size());
            // Both sides are in screen coordinates, so this catches a button pushed past the
            // window's right edge when the window is narrowed to fit the screen.
            QVERIFY(r.right() < w->geometry().right());
        }
        auto *cancel = w->findChild<QPushButton *>(QStringLiteral("btnCancel"));
        const QRect r(cancel->mapToGlobal(QPoint(0, 0)), cancel->size());
        QVERIFY(countColour(shot, r, QColor(0xE5, 0x41, 0x41)) > r.width() * r.height() / 3);
    }
};

// Supplies main() with a QApplication; the moc file is included after it because the Q_OBJECT
// class is defined in this source file rather than a header.
QTEST_MAIN(TestBadgeDetailWindowX11)
#include "tst_badgedetailwindow_x11.moc"
