// Needs a real X server (run under xvfb-run): the class board full screen with a card's picture
// and texts, once with the honour roll over it and once with the close button's panel, kept as
// build artefacts named after the screen width.
#include "boardfixture.h"
#include "courseware/displaywindow.h"
#include "courseware/orvixplayer.h"
#include "courseware/redflagwidget.h"
#include "foundation/scale.h"
#include "screenshots.h"
#include "testenv.h"
#include "testwaits.h"

#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

#include <memory>

using namespace BoardFixture;

namespace {

// Whether the label's text is drawn whole: it fits the label, and the label lies on the screen.
bool labelShowsWhole(const QLabel *label)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect onScreen(label->mapToGlobal(QPoint(0, 0)), label->size());
    if (!screen.contains(onScreen))
        return false;
    if (label->wordWrap())
        return label->heightForWidth(label->width()) <= label->height();
    return label->fontMetrics().horizontalAdvance(label->text()) <= label->width();
}

} // namespace

class TestDisplayWindowX11 : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> mEnv;

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        mEnv = std::make_unique<TestEnv>(0);
        initScaleRates();
    }

    void board()
    {
        TeacherCard teacher = card(QStringLiteral("王丽老师"), QStringLiteral("photo.png"), 1000);
        teacher.lesson = QStringLiteral("初二数学");
        teacher.title = QStringLiteral("班主任 · 年级组长");
        teacher.text = QStringLiteral(
            "同学们，课间请走出教室活动一下，注意安全。下节课我们讲一次函数的图像，请提前预习课本第"
            "四十二页到四十五页，带好直尺和铅笔。本周五的数学小测验范围是第三章全部内容。");
        QVERIFY(savePicture(boardFolder() + QStringLiteral("/imgs/photo.png"), QColor(90, 140, 110),
                            QSize(1600, 900)));
        QVERIFY(writeCards({teacher}));
        QStringList captions;
        for (const char *c : {"卫生红旗", "纪律红旗", "学习之星", "进步之星", "文明班级", "体育之星",
                              "阅读之星", "劳动之星", "礼仪之星", "艺术之星", "环保之星", "友爱之星"})
            captions << QString::fromUtf8(c);
        QVERIFY(writeRedflags(captions));

        QPointer<DisplayWindow> board = new DisplayWindow;
        QCOMPARE(board->startDisplay(), 1);
        QVERIFY(QTest::qWaitForWindowExposed(board, kWindowWaitMs));
        Screenshots::shootScreen(QStringLiteral("displaywindow_roll"), 500);

        for (const char *name : {"nameLabel", "lessonLabel", "titleLabel", "textLabel"}) {
            auto *label = board->findChild<QLabel *>(QLatin1String(name));
            QVERIFY2(labelShowsWhole(label), name);
        }
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const QList<RedflagWidget *> flags = board->findChildren<RedflagWidget *>();
        QCOMPARE(flags.size(), 12);
        for (RedflagWidget *flag : flags) {
            QVERIFY(screen.contains(QRect(flag->mapToGlobal(QPoint(0, 0)), flag->size())));
            QVERIFY(labelShowsWhole(flag->findChild<QLabel *>(QStringLiteral("studentName"))));
            for (RedflagWidget *other : flags)
                QVERIFY(other == flag || !other->geometry().intersects(flag->geometry()));
        }
        // At the size the board was drawn for, ten to a row.
        if (screen.width() >= 1920) {
            auto *grid =
                board->findChild<QWidget *>(QStringLiteral("redflagLayer"))->findChild<QGridLayout *>();
            QVERIFY(grid->itemAtPosition(0, 9) && grid->itemAtPosition(1, 1) && !grid->itemAtPosition(1, 2));
        }

        // The minute without the roll, with the close button called up.
        board->onTimeoutForSwitchRedflag();
        QTest::mouseClick(board, Qt::LeftButton, Qt::NoModifier,
                          QPoint(board->width() / 2, board->height() / 3));
        QVERIFY(board->findChild<QWidget *>(QStringLiteral("closePanel"))->isVisible());
        Screenshots::shootScreen(QStringLiteral("displaywindow_card"), 500);

        // The close dialog over the board, its two choices readable.
        board->findChild<QPushButton *>(QStringLiteral("closeButton"))->click();
        QMessageBox *box = board->findChild<QMessageBox *>();
        QVERIFY(box);
        QVERIFY(QTest::qWaitForWindowExposed(box, kWindowWaitMs));
        Screenshots::shootScreen(QStringLiteral("displaywindow_closedialog"), 500);
        for (QAbstractButton *button : box->buttons())
            QVERIFY2(button->fontMetrics().horizontalAdvance(button->text()) <= button->width(),
                     qPrintable(button->text()));
        box->close();
        board->close();
        QTRY_VERIFY(!board);
    }

    // A desktop with a top panel keeps the board in its work area (GNOME places a window that asks
    // for the whole screen there): the board is laid out for the geometry it gets, its logo box
    // and close button inside it, not cut off below.
    void boardUnderATopPanel()
    {
        QVERIFY(writeCards({card(QStringLiteral("王丽老师"), QStringLiteral("photo.png"), 1000)}));
        QPointer<DisplayWindow> board = new DisplayWindow;
        QCOMPARE(board->startDisplay(), 1);
        QVERIFY(QTest::qWaitForWindowExposed(board, kWindowWaitMs));
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const QRect workArea = screen.adjusted(0, 32, 0, 0);
        board->setGeometry(workArea);
        QTRY_COMPARE(board->height(), workArea.height());
        const QRect inside(QPoint(0, 0), board->size());
        for (const char *name : {"logo", "textPanel", "closePanel", "background", "redflagLayer"}) {
            auto *part = board->findChild<QWidget *>(QLatin1String(name));
            QVERIFY2(part && inside.contains(part->geometry()), name);
        }
        QCOMPARE(board->findChild<QWidget *>(QStringLiteral("logo"))->geometry().bottom(), inside.bottom());
        board->close();
        QTRY_VERIFY(!board);
    }
};

QTEST_MAIN(TestDisplayWindowX11)
#include "tst_displaywindow_x11.moc"
