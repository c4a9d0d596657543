// Needs a real X server (run under xvfb-run): the badge history table with ten rows in mixed
// states as the window system shows it, its pictures fetched from the fake platform, and the undo
// confirmation and the modify dialog laid over it. The pictures are kept as build artefacts.
#include "badgefixture.h"

#include "badgehistorykit.h"
#include "cloud/badgeapi.h"
#include "cloud/downloadapi.h"
#include "cloud/platmgr.h"

#include "foundation/datadir.h"
#include "foundation/mytableview.h"
#include "foundation/scale.h"
#include "rewards/badgecancelconfirmwidget.h"
#include "rewards/badgedetaildelegate.h"
#include "rewards/badgedetailmodifywidget.h"
#include "rewards/badgedetailviewmodel.h"
#include "screenshots.h"
#include "testwaits.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

#include <memory>

using namespace historykit;

namespace {

QImage grabScreen(const QString &name)
{
    return Screenshots::shootScreen(QStringLiteral("badgehistory_") + name);
}

int countNear(const QImage &image, const QRect &rect, const QColor &colour)
{
    return countColour(image, rect, colour);
}

// True once more than half of the button on the screen is drawn in the confirming green: the
// dialogs slide in, and a slow build (the sanitizers) or a busy machine needs longer than usual.
bool greenButtonShown(const QPushButton *button)
{
    // Grabs the screen directly instead of through grabScreen(), because the callers poll this
    // function and each try would otherwise shoot another named picture. A 120 by 40 button needs
    // more than 2400 green pixels.
    const QRect area(button->mapToGlobal(QPoint(0, 0)), button->size());
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    return countNear(screen, area, QColor(0x00, 0xBA, 0x7C)) > area.width() * area.height() / 2;
}

} // namespace

// Puts the table, its model and its delegate together by hand, without the history window around
// them. initTestCase() builds them once on a shared panel from records made in buildRows();
// table() then checks the painted rows, and the two dialog slots each lay a dialog over the same
// panel and close it again.
class TestBadgeHistoryX11 : public QObject
{
    Q_OBJECT
    std::unique_ptr<PrivateTempFolder> mTemp;
    std::unique_ptr<BadgeFixture> mFix;
    std::unique_ptr<QWidget> mPanel;
    // Holds pointers into mRecords, not copies of the records.
    std::unique_ptr<BadgeDetailViewModel> mModel;
    BadgeDetailDelegate mDelegate;
    // Must not grow, shrink or be copied and then changed once initTestCase() has handed the
    // addresses of its elements to the model, since that could move them and leave the model's
    // pointers dangling.
    QList<BadgeDetail> mRecords;
    // Owned by mPanel as its child widget, so it is not deleted separately and is invalid once the
    // panel is reset.
    MyTableView *mTable = nullptr;

    // Both the records and the file checks in table() take their addresses from here; the
    // temporary file path is derived from the address, so the two must be the same text. Needs
    // mFix to exist.
    QString resUrl(const char *name) const
    {
        return mFix->platform.baseUrl() + QStringLiteral("/upload/res/") + QLatin1String(name);
    }

    // Ten awards as the history shows them: single and merged, issued, waiting, undone,
    // rejected, audited, with and without pictures and videos.
    void buildRows()
    {
        const QString badges = mFix->env.dataDir() + QStringLiteral("/badge/");
        const auto add = [this, &badges](int status, int merged, const QString &name, const char *badge,
                                         int points, const QString &title, const QString &remark,
                                         const QList<BadgeDetailMedia> &res) {
            BadgeDetail d = row(status, merged, res);
            // A merged award gets a second line with the number of students: merged 3 gives the
            // name followed by "等3位同学", while 0 leaves the name alone.
            d.studentText = merged > 1 ? name + QStringLiteral("\n等%1位同学").arg(merged) : name;
            // A null badge leaves the path empty, which gives the last row no badge picture.
            d.badgeImagePath = badge ? badges + QLatin1String(badge) : QString();
            d.bonuspoint = points;
            d.badgeName = title;
            d.remark = remark;
            // The size is read before the record is appended and the division drops the remainder,
            // so rows 0 to 2 get day 15, rows 3 to 5 day 14, rows 6 to 8 day 13 and row 9 day 12.
            d.createTime = QStringLiteral("2024-03-%1 10:12:00").arg(15 - mRecords.size() / 3);
            mRecords << d;
        };
        add(0, 3, QStringLiteral("刘佳怡"), "praise_speak.png", 2, QStringLiteral("积极发言"),
            QStringLiteral("回答问题声音响亮"), {});
        // This row has the long remark and both a picture and a video. modify() also opens its
        // dialog with this record's remark and its 1 point, so changing the points here changes
        // the result expected there.
        add(0, 0, QStringLiteral("黄可馨"), "praise_listen.png", 1, QStringLiteral("认真听讲"),
            QStringLiteral("上课专心听讲，笔记整理得清楚，还主动帮助同桌理解老师讲的难题，值得大家学习"),
            {media(kPicture, resUrl("photo_9002.jpg")), media(kVideo, resUrl("cover_9002.jpg"))});
        add(3, 0, QStringLiteral("周欣怡"), "praise_help.png", 3, QStringLiteral("家里帮忙"),
            QStringLiteral("在家主动洗碗"), {media(kVideo, resUrl("cover_9002.jpg"))});
        add(0, 0, QStringLiteral("马一诺"), "improve_homework.png", -5, QStringLiteral("作业未交"), QString(),
            {});
        add(1, 0, QStringLiteral("王子涵"), "improve_talk.png", -2, QStringLiteral("上课说话"),
            QStringLiteral("提醒两次"), {});
        add(4, 0, QStringLiteral("陈思远"), "praise_help.png", 0, QStringLiteral("乐于助人"),
            QStringLiteral("家长颁发"), {media(kPicture, resUrl("photo_9203.jpg"))});
        add(5, 0, QStringLiteral("李沐阳"), "praise_speak.png", 100, QStringLiteral("比赛获奖"),
            QStringLiteral("区朗读比赛一等奖"), {});
        add(2, 0, QStringLiteral("赵一鸣"), "praise_listen.png", 1, QStringLiteral("认真听讲"),
            QStringLiteral("从平台来的状态"), {});
        add(0, 12, QStringLiteral("孙雨桐"), "praise_help.png", 5, QStringLiteral("大扫除"),
            QStringLiteral("全组一起打扫教室"), {media(kPicture, resUrl("photo_9002.jpg"))});
        // Combines the edge cases in one row: no badge picture, an empty remark, no media and a
        // three-digit negative number.
        add(3, 0, QStringLiteral("吴佳琪"), nullptr, -999, QStringLiteral("未带红领巾"), QString(), {});
        // These two rows supply the green ticked boxes that table() looks for.
        mRecords[3].selected = true;
        mRecords[8].selected = true;
    }

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        mTemp = std::make_unique<PrivateTempFolder>();
        mFix = std::make_unique<BadgeFixture>();
        // Sizes follow the screen the test runs on, as in the program.
        initScaleRates();
        QVERIFY(mFix->login());
        QVERIFY(mFix->loadStandardBadges());
        // Runs after the login and in the background; the loop below waits for the five badge
        // files that the rows name, so that they are on disk before the table first paints.
        PlatMgr::instance()->badges()->download_badge_images();
        const QString folder = DataDir::instance()->path + QStringLiteral("/badge/");
        for (const char *file : {"praise_listen.png", "praise_speak.png", "praise_help.png",
                                 "improve_homework.png", "improve_talk.png"})
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(folder + QLatin1String(file)), 15000);

        // Has to come after the fixture is created, because the records take their folder and
        // addresses from it.
        buildRows();
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        mPanel = std::make_unique<QWidget>();
        // A style sheet without a selector also applies to the child widgets, so the table gets
        // the white background too.
        mPanel->setStyleSheet(QStringLiteral("background-color: white;"));
        // boundedTo() takes the smaller value for width and height separately: at scale 1, a 1280
        // by 1024 screen gives a panel of just that size instead of 1440 by 1080.
        mPanel->setGeometry(
            QRect(available.topLeft(), scaledSize(QSize(1440, 1080)).boundedTo(available.size())));
        const int w = mPanel->width();
        const int h = mPanel->height();

        mModel = std::make_unique<BadgeDetailViewModel>(*PlatMgr::instance()->downloads());
        // The loop variable must be a reference; with a copy, the model would keep the address of
        // a variable that is gone after each pass.
        for (BadgeDetail &d : mRecords)
            mModel->mRows << &d;
        mTable = new MyTableView(mPanel.get());
        // At scale 1 on a full 1440 by 1080 panel the table is 1260 by 940, reaching the right
        // edge and leaving 90 pixels free below it.
        mTable->setGeometry(scaledInt(180), scaledInt(50), w - scaledInt(180), h - scaledInt(140));
        mTable->mHeaderHeight = scaledInt(55);
        // The header and ten rows take 55 + 10 * 85 = 905 unscaled pixels, which fits into the 940
        // of the full panel, so no scrolling is needed to show every record.
        mTable->mRowHeight = scaledInt(85);
        mTable->mColumnCount = BadgeDetailViewModel::ColumnCount;
        // Needs at least ColumnCount entries, because the loop below indexes it up to that number.
        // The eleven widths add up to 1230, just within the table's 1260.
        const int widths[] = {60, 120, 140, 80, 230, 120, 180, 90, 70, 70, 70};
        for (int c = 0; c < BadgeDetailViewModel::ColumnCount; ++c)
            mTable->setColumnWidth(c, scaledInt(widths[c]));
        mTable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        mTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The table only borrows the delegate, which is a member of the test and so outlives the
        // panel.
        mTable->mDelegate = &mDelegate;
        mTable->setModel(mModel.get());
        mPanel->show();
        QVERIFY(QTest::qWaitForWindowExposed(mPanel.get(), kWindowWaitMs));
        // The rows were written straight into mRows, so the model has announced nothing itself;
        // the signal is raised by hand once the window is on the screen.
        Q_EMIT mModel->dataChanged();
    }
    void cleanupTestCase()
    {
        // The order matters: the panel takes the table with it while the model it points to still
        // exists, then the model goes before the fixture, and the temporary folder goes last.
        mPanel.reset();
        mModel.reset();
        mFix.reset();
        mTemp.reset();
    }

    void table()
    {
        // The photos and the cover come from the fake platform once the table first paints.
        for (const char *name : {"photo_9002.jpg", "cover_9002.jpg", "photo_9203.jpg"})
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(DataDir::tempFilePath(resUrl(name))), 15000);
        // The files may have only just arrived; the table still needs a moment to paint them
        // before the shot.
        QTest::qWait(300);
        const QImage shot = grabScreen(QStringLiteral("table"));
        const QRect table(mTable->mapToGlobal(QPoint(0, 0)), mTable->size());
        QVERIFY(countNear(shot, table, QColor(0x18, 0x90, 0xFF)) > 50); // operation links
        QVERIFY(countNear(shot, table, QColor(0xFF, 0x00, 0x00)) > 50); // undo, waiting, undone
        QVERIFY(countNear(shot, table, QColor(46, 158, 91)) > 500);     // the photo's square
        QVERIFY(countNear(shot, table, QColor(6, 135, 234)) > 200);     // positive points
        QVERIFY(countNear(shot, table, QColor(0x00, 0xBA, 0x7C)) > 20); // the checked boxes
    }

    void confirmation()
    {
        // The panel is the parent, so it frees the dialog at the latest when it is destroyed
        // itself.
        auto *dialog = new BadgeCancelConfirmWidget(3, mPanel.get());
        dialog->setGeometry(mPanel->rect());
        dialog->showAnimation();
        QTest::qWait(400);
        auto *confirm = dialog->findChild<QPushButton *>(QStringLiteral("btnConfirm"));
        // The fixed wait above may end while the dialog is still sliding, so the button is polled
        // for up to 10 seconds before the picture is kept.
        QTRY_VERIFY_WITH_TIMEOUT(greenButtonShown(confirm), 10000);
        const QImage shot = grabScreen(QStringLiteral("confirm"));
        const QRect button(confirm->mapToGlobal(QPoint(0, 0)), confirm->size());
        // Checks the kept picture as well, since it is a later grab than the one that ended the
        // polling.
        QVERIFY(countNear(shot, button, QColor(0x00, 0xBA, 0x7C)) > button.width() * button.height() / 2);
        // Leaves the panel free for modify(), which lays its own dialog over the same area.
        dialog->close();
    }

    void modify()
    {
        auto *dialog = new BadgeDetailModifyWidget(*PlatMgr::instance()->badges(), mRecords[1].remark,
                                                   mRecords[1].bonuspoint, 11, mPanel.get());
        dialog->setGeometry(mPanel->rect());
        dialog->showAnimation();
        // Calls the handler directly instead of clicking, raising the points by one step from the
        // record's 1; the text of btnPoint is compared with "2" below.
        dialog->onAddPoint();
        QTest::qWait(400);
        auto *save = dialog->findChild<QPushButton *>(QStringLiteral("btnIssue"));
        // The save button is only looked at, never pressed, so the test sends no change to the
        // platform through it.
        QTRY_VERIFY_WITH_TIMEOUT(greenButtonShown(save), 10000);
        const QImage shot = grabScreen(QStringLiteral("modify"));
        const QRect button(save->mapToGlobal(QPoint(0, 0)), save->size());
        QVERIFY(countNear(shot, button, QColor(0x00, 0xBA, 0x7C)) > button.width() * button.height() / 2);
        QCOMPARE(dialog->findChild<QPushButton *>(QStringLiteral("btnPoint"))->text(), QStringLiteral("2"));
        dialog->close();
    }
};

QTEST_MAIN(TestBadgeHistoryX11)
#include "tst_badgehistory_x11.moc"
