#include "boardfixture.h"
#include "cloud/lessonapi.h"
#include "cloud/platmgr.h"
#include "courseware/coursewarefeatures.h"
#include "courseware/displaywindow.h"
#include "courseware/orvixplatmgr.h"
#include "courseware/orvixplayer.h"
#include "courseware/redflagwidget.h"
#include "foundation/keyboarduse.h"
#include "foundation/scale.h"
#include "foundation/scaledimage.h"
#include "foundation/settings.h"
#include "hostilepictures.h"
#include "logcapture.h"
#include "messageboxwatcher.h"
#include "shell/classboardshow.h"
#include "shell/featureregistry.h"
#include "shell/panelfeatures.h"
#include "shell/panelstartup.h"
#include "shell/tmainwindow.h"
#include "testclips.h"
#include "testenv.h"

#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSpacerItem>
#include <QtTest>

#include <memory>

using namespace BoardFixture;

namespace {

constexpr int kWaitMs = 20000;
// One second of a card's duration in these tests.
constexpr int kSecondMs = 40;

QString labelText(const QWidget *window, const char *name)
{
    auto *label = window->findChild<QLabel *>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("<no %1>").arg(QLatin1String(name));
}

QList<int> rolesOf(const QSignalSpy &spy)
{
    QList<int> out;
    for (const QList<QVariant> &args : spy)
        out << args.at(0).toInt();
    return out;
}

} // namespace

// The class board on a board folder in a throw-away data directory; videos go to a stand-in
// player (fakeboardplayer.cpp) whose exit the test sets, or to the real video player program.
class TestDisplayWindow : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TestEnv> mEnv;
    std::unique_ptr<MessageBoxWatcher> mBoxes;
    QPointer<DisplayWindow> mBoard;

    QString program() const { return mEnv->appFile(QStringLiteral("OrvixVideoPlayer")); }
    void useFakePlayer(const QByteArray &how)
    {
        QFile::remove(program());
        QVERIFY(QFile::copy(QStringLiteral(FAKE_BOARD_PLAYER), program()));
        QFile exitFile(program() + QStringLiteral(".exit"));
        QVERIFY(exitFile.open(QIODevice::WriteOnly));
        exitFile.write(how);
    }

    // A board on the current folder, with short seconds.
    DisplayWindow *makeBoard()
    {
        mBoard = new DisplayWindow;
        mBoard->player()->setSecondLength(kSecondMs);
        return mBoard;
    }

    // Plays until `count` cards have started (the first one included) and returns their indexes
    // with the name shown for each.
    QStringList playedNames(DisplayWindow *board, int count)
    {
        QStringList names{labelText(board, "nameLabel")};
        connect(board->player(), &OrvixPlayer::play_finished, this,
                [&] { names << labelText(board, "nameLabel"); });
        const bool played = QTest::qWaitFor([&] { return names.size() >= count; }, kWaitMs);
        disconnect(board->player(), &OrvixPlayer::play_finished, this, nullptr);
        return played ? names.mid(0, count) : names;
    }

    QMessageBox *openCloseDialog(DisplayWindow *board)
    {
        QMessageBox *seen = nullptr;
        auto grab =
            connect(mBoxes.get(), &MessageBoxWatcher::boxShown, this, [&](QMessageBox *box) { seen = box; });
        board->findChild<QPushButton *>(QStringLiteral("closeButton"))->click();
        const bool shown = QTest::qWaitFor([&] { return seen != nullptr; }, 5000);
        disconnect(grab);
        if (!shown)
            return nullptr;
        return seen;
    }

private Q_SLOTS:
    void cleanupTestCase()
    {
        // A picture read still on the pool after the last test would log while the test log closes.
        QVERIFY(ScaledImage::waitForIdle(60000));
    }

    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        setScaleRates(96, 1920);
        mEnv = std::make_unique<TestEnv>(0);
        mBoxes = std::make_unique<MessageBoxWatcher>();
    }

    void init()
    {
        clearBoard();
        mBoxes->clear();
        mBoxes->setAnswering(true);
        QFile::remove(program());
        QFile::remove(program() + QStringLiteral(".args"));
    }

    void cleanup() { delete mBoard; }

    // No card that is current: nothing is shown and nothing plays.
    void noCurrentCard_data()
    {
        QTest::addColumn<bool>("expired");
        QTest::newRow("no board folder") << false;
        QTest::newRow("only an expired card") << true;
    }
    void noCurrentCard()
    {
        QFETCH(bool, expired);
        if (expired) {
            TeacherCard old = card(QStringLiteral("旧"), QStringLiteral("old.png"));
            old.endTime = QStringLiteral("20010101000000");
            QVERIFY(writeCards({old}));
        }
        LogCapture log;
        DisplayWindow *board = makeBoard();
        QVERIFY(log.contains(QStringLiteral("count: 0")));
        QCOMPARE(board->startDisplay(), 0);
        QVERIFY(!board->isVisible());
        QVERIFY(!board->player()->displayTimer().isActive());
        QVERIFY(!board->parentWidget());
    }

    // The cards go round in order for as long as the board is open, each with its texts.
    void cardsCycle()
    {
        QVERIFY(writeCards({card(QStringLiteral("王丽"), QStringLiteral("a.png")),
                            card(QStringLiteral("赵强"), QStringLiteral("b.png")),
                            card(QStringLiteral("孙敏"), QStringLiteral("c.png"))}));
        DisplayWindow *board = makeBoard();
        QCOMPARE(board->startDisplay(), 3);
        QVERIFY(board->isVisible());
        QCOMPARE(board->geometry(), QGuiApplication::primaryScreen()->geometry());
        QCOMPARE(labelText(board, "lessonLabel"), QStringLiteral("王丽的课"));
        QCOMPARE(labelText(board, "titleLabel"), QStringLiteral("班主任"));
        QCOMPARE(labelText(board, "textLabel"), QStringLiteral("王丽 的寄语"));
        QCOMPARE(playedNames(board, 5),
                 (QStringList{QStringLiteral("王丽"), QStringLiteral("赵强"), QStringLiteral("孙敏"),
                              QStringLiteral("王丽"), QStringLiteral("赵强")}));
    }

    // A lesson end while the board shows restarts nothing.
    void startWhileVisible()
    {
        QVERIFY(writeCards({card(QStringLiteral("甲"), QStringLiteral("a.png"), 1),
                            card(QStringLiteral("乙"), QStringLiteral("b.png"), 1000)}));
        DisplayWindow *board = makeBoard();
        QCOMPARE(board->startDisplay(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(board->currentIndex(), 1, kWaitMs);
        const int remaining = board->player()->displayTimer().remainingTime();
        QCOMPARE(board->startDisplay(), 2);
        QCOMPARE(board->currentIndex(), 1);
        QCOMPARE(labelText(board, "nameLabel"), QStringLiteral("乙"));
        QVERIFY(board->player()->displayTimer().remainingTime() <= remaining);
        QVERIFY(board->isVisible());
    }

    // Ten cards a row, or as many as the width holds where ten do not fit.
    void redflagColumns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<float>("rate");
        QTest::addColumn<int>("columns");
        QTest::newRow("1920") << 1920 << 1.0f << 10;
        QTest::newRow("2560: never more than ten") << 2560 << 1.0f << 10;
        QTest::newRow("1600 at 0.9") << 1600 << 0.9f << 10;
        QTest::newRow("1280 at 0.9") << 1280 << 0.9f << 8;
        QTest::newRow("1024 at 0.75") << 1024 << 0.75f << 7;
        QTest::newRow("narrower than one card") << 100 << 1.0f << 1;
    }
    void redflagColumns()
    {
        QFETCH(int, width);
        QFETCH(float, rate);
        QFETCH(int, columns);
        QCOMPARE(DisplayWindow::redflagColumnCount(width, int(170 * rate), int(10 * rate)), columns);
    }

    // Rows in file order, a spacer under the last row; a new roll replaces the old one. The
    // test screen is 800 pixels wide: cards scaled to 68 pixels fill rows of ten there, full-size
    // ones rows of four.
    void honourRoll_data()
    {
        QTest::addColumn<float>("rate");
        QTest::addColumn<int>("columns");
        QTest::newRow("rows of ten") << 0.4f << 10;
        QTest::newRow("rows of four") << 1.0f << 4;
    }
    void honourRoll()
    {
        QFETCH(float, rate);
        QFETCH(int, columns);
        const float designRate = g_ScreenScaleRate;
        g_ScreenScaleRate = rate;
        const auto restoreRate = qScopeGuard([designRate] { g_ScreenScaleRate = designRate; });
        QVERIFY(writeCards({card(QStringLiteral("甲"), QStringLiteral("a.png"), 1000)}));
        QStringList captions;
        for (int i = 1; i <= 12; ++i)
            captions << QStringLiteral("第%1名").arg(i);
        QVERIFY(writeRedflags(captions));
        DisplayWindow *board = makeBoard();
        auto *grid = board->findChild<QWidget *>(QStringLiteral("redflagLayer"))->findChild<QGridLayout *>();
        QVERIFY(grid);
        QCOMPARE(grid->count(), 13);
        for (int i = 0; i < 12; ++i) {
            QLayoutItem *item = grid->itemAtPosition(i / columns, i % columns);
            QVERIFY2(item && qobject_cast<RedflagWidget *>(item->widget()), qPrintable(captions.at(i)));
            QCOMPARE(labelText(item->widget(), "studentName"), captions.at(i));
            auto *picture = item->widget()->findChild<QLabel *>(QStringLiteral("studentImage"));
            QTRY_VERIFY(!picture->pixmap(Qt::ReturnByValue).isNull());
        }
        const int lastRow = 11 / columns;
        QVERIFY(!grid->itemAtPosition(lastRow, 12 % columns == 0 ? columns : 12 % columns));
        QVERIFY(grid->itemAtPosition(lastRow + 1, 0) && grid->itemAtPosition(lastRow + 1, 0)->spacerItem());
        QVERIFY(board->switchTimer().isActive());
        QCOMPARE(board->switchTimer().interval(), 60000);

        QVERIFY(writeRedflags({QStringLiteral("卫生"), QStringLiteral("纪律")}));
        LogCapture log;
        board->updateData();
        QCOMPARE(log.count(QStringLiteral("remove item")), 13);
        QCOMPARE(grid->count(), 3);
        QCOMPARE(labelText(grid->itemAtPosition(0, 1)->widget(), "studentName"), QStringLiteral("纪律"));
        QVERIFY(grid->itemAtPosition(1, 0)->spacerItem());

        // A board without a roll file keeps the roll it shows.
        QFile::remove(boardFolder() + QStringLiteral("/redflag.xml"));
        board->updateData();
        QCOMPARE(grid->count(), 3);
    }

    // The roll's pictures come from the platform: none is decoded on the GUI thread, each within
    // the bounds of an outside picture, a costly one refused with a message in its place.
    void honourRollPictures_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("shown");
        QTest::newRow("phone photo") << QByteArray() << true;
        QTest::newRow("gif of one pixel on a 9000x9000 screen")
            << HostilePictures::gifScreen(9000, 9000) << false;
        QTest::newRow("svg of one path of 20000 segments") << HostilePictures::svgLongPath(20000) << false;
    }
    void honourRollPictures()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, shown);
        QVERIFY(writeCards({card(QStringLiteral("甲"), QStringLiteral("a.png"), 1000)}));
        QVERIFY(writeRedflags({QStringLiteral("卫生")}));
        const QString path = boardFolder() + QStringLiteral("/redflag/r1.png");
        if (bytes.isEmpty())
            QVERIFY(savePicture(path, QColor(200, 80, 40), QSize(4000, 3000)));
        else
            QVERIFY(writeBytes(path, bytes));
        DisplayWindow *board = makeBoard();
        auto *picture =
            board->findChild<RedflagWidget *>()->findChild<QLabel *>(QStringLiteral("studentImage"));
        // Nothing decoded while the board was built.
        QVERIFY(picture->pixmap(Qt::ReturnByValue).isNull());
        QVERIFY(picture->text().isEmpty());
        if (shown) {
            QTRY_VERIFY(!picture->pixmap(Qt::ReturnByValue).isNull());
            QVERIFY(picture->pixmap(Qt::ReturnByValue).width() <=
                    picture->width() * picture->devicePixelRatioF());
        } else {
            QTRY_COMPARE(picture->text(), QStringLiteral("图片太大，无法显示"));
        }
    }

    // Without redflag.xml there is no roll and nothing to switch.
    void noHonourRoll()
    {
        QVERIFY(writeCards({card(QStringLiteral("甲"), QStringLiteral("a.png"), 1000)}));
        DisplayWindow *board = makeBoard();
        QVERIFY(!board->switchTimer().isActive());
        board->startDisplay();
        board->onTimeoutForSwitchRedflag();
        QVERIFY(board->findChild<QWidget *>(QStringLiteral("redflagLayer"))->isVisible());
        QCOMPARE(board->findChild<QWidget *>(QStringLiteral("redflagLayer"))
                     ->findChildren<RedflagWidget *>()
                     .size(),
                 0);
    }

    // The roll shows first, then the cards alone, each for one period.
    void honourRollToggles()
    {
        QVERIFY(writeCards({card(QStringLiteral("甲"), QStringLiteral("a.png"), 1000)}));
        QVERIFY(writeRedflags({QStringLiteral("卫生")}));
        DisplayWindow *board = makeBoard();
        board->setSwitchInterval(150);
        board->startDisplay();
        auto *layer = board->findChild<QWidget *>(QStringLiteral("redflagLayer"));
        QVERIFY(layer->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!layer->isVisible(), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(layer->isVisible(), kWaitMs);
    }

    // A click anywhere on the board shows or hides the close button's panel.
    void clickTogglesClosePanel()
    {
        QVERIFY(writeCards({card(QStringLiteral("甲"), QStringLiteral("a.png"), 1000)}));
        QVERIFY(writeRedflags({QStringLiteral("卫生")}));
        DisplayWindow *board = makeBoard();
        board->startDisplay();
        auto *panel = board->findChild<QWidget *>(QStringLiteral("closePanel"));
        QVERIFY(!panel->isVisible());
        QTest::mouseClick(board, Qt::LeftButton, Qt::NoModifier,
                          QPoint(board->width() / 2, board->height() / 3));
        QVERIFY(panel->isVisible());
        // On a text label and on an honour-roll card: they leave the click to the board.
        auto *text = board->findChild<QLabel *>(QStringLiteral("nameLabel"));
        QTest::mouseClick(text, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
        QVERIFY(!panel->isVisible());
        QTest::mouseClick(board->findChild<RedflagWidget *>(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QVERIFY(panel->isVisible());
    }

    // The close dialog: its two choices leave as roles and close the board; the box's own close
    // button chooses nothing.
    void closeDialog_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QList<int>>("roles");
        QTest::newRow("3分钟后播放") << "yes" << QList<int>{0};
        QTest::newRow("本次课间不再播放") << "no" << QList<int>{1};
        QTest::newRow("Escape") << "escape" << QList<int>{1};
        QTest::newRow("the box's close button") << "close" << QList<int>();
    }
    void closeDialog()
    {
        QFETCH(QString, answer);
        QFETCH(QList<int>, roles);
        QVERIFY(writeCards({card(QStringLiteral("甲"), QStringLiteral("a.png"), 1000)}));
        DisplayWindow *board = makeBoard();
        QSignalSpy next(board, &DisplayWindow::next_display);
        board->startDisplay();
        QTest::mouseClick(board, Qt::LeftButton);

        if (answer == QLatin1String("yes"))
            mBoxes->answerNext(QMessageBox::Yes);
        else if (answer == QLatin1String("no"))
            mBoxes->answerNext(QMessageBox::No);
        else
            mBoxes->setAnswering(false);
        QPointer<QMessageBox> box = openCloseDialog(board);
        QVERIFY(box);
        const SeenMessageBox seen = mBoxes->last();
        QCOMPARE(seen.title, QStringLiteral("提示"));
        QCOMPARE(seen.text, QStringLiteral("请选择"));
        QCOMPARE(seen.icon, QMessageBox::Information);
        QVERIFY(box->windowModality() != Qt::NonModal);
        QCOMPARE(box->button(QMessageBox::Yes)->text(), QStringLiteral("3分钟后播放"));
        QCOMPARE(box->button(QMessageBox::No)->text(), QStringLiteral("本次课间不再播放"));
        QCOMPARE(box->buttonRole(box->button(QMessageBox::Yes)), QMessageBox::YesRole);
        QCOMPARE(box->buttonRole(box->button(QMessageBox::No)), QMessageBox::NoRole);
        QVERIFY(box->windowFlags() & Qt::WindowStaysOnTopHint);

        if (answer == QLatin1String("escape"))
            QTest::keyClick(box.data(), Qt::Key_Escape);
        else if (answer == QLatin1String("close"))
            box->close();

        if (roles.isEmpty()) {
            QTRY_VERIFY(!box || !box->isVisible());
            QTest::qWait(200);
            QVERIFY(mBoard && mBoard->isVisible());
            QCOMPARE(next.size(), 0);
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(!mBoard, kWaitMs);
        QCOMPARE(rolesOf(next), roles);
    }

    // While the close choice is open the board stands still: the picture's time (seconds of
    // kSecondMs here) stops, the honour roll neither comes nor goes, an item that ends meanwhile
    // starts no next one, and the video card after the picture (whose full-screen player would
    // cover the choice) does not start. A second press of the close button opens no second
    // choice. Closed without a choice, the board goes on with the time the picture had left.
    void closeChoicePausesRotation()
    {
        useFakePlayer("0");
        QVERIFY(writeCards({card(QStringLiteral("图片"), QStringLiteral("p.png"), 5),
                            card(QStringLiteral("视频"), QStringLiteral("clip.mp4"))}));
        QVERIFY(writeRedflags({QStringLiteral("卫生")}));
        DisplayWindow *board = makeBoard();
        board->setSwitchInterval(kSecondMs);
        QSignalSpy next(board, &DisplayWindow::next_display);
        QCOMPARE(board->startDisplay(), 2);
        QTest::mouseClick(board, Qt::LeftButton);
        mBoxes->setAnswering(false);
        QPointer<QMessageBox> box = openCloseDialog(board);
        QVERIFY(box);
        QCOMPARE(board->closeChoice(), box.data());
        QVERIFY(board->player()->isPaused());
        QVERIFY(!board->player()->displayTimer().isActive());
        QVERIFY(!board->switchTimer().isActive());
        auto *roll = board->findChild<QWidget *>(QStringLiteral("redflagLayer"));
        const bool rollShown = roll->isVisible();

        // Twice the picture's time and many honour-roll periods: nothing moves.
        QTest::qWait(10 * kSecondMs);
        board->onUpdteDisplay();
        QCOMPARE(board->currentIndex(), 0);
        QCOMPARE(labelText(board, "nameLabel"), QStringLiteral("图片"));
        QCOMPARE(roll->isVisible(), rollShown);
        QVERIFY(!QFile::exists(program() + QStringLiteral(".args")));
        QVERIFY(box->isVisible());

        board->findChild<QPushButton *>(QStringLiteral("closeButton"))->click();
        QCOMPARE(board->findChildren<QMessageBox *>().size(), 1);

        box->close();
        QTRY_VERIFY(!board->player()->isPaused());
        QVERIFY(!board->closeChoice());
        QVERIFY(board->switchTimer().isActive());
        // The item that ended while the choice was open hands over to the next one now.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(program() + QStringLiteral(".args")), kWaitMs);
        QCOMPARE(next.size(), 0);
        QVERIFY(mBoard && mBoard->isVisible());
    }

    // The viewer's choice in the video player: 1 is "again in three minutes", anything else
    // "not again this break"; either closes the board. A crash only moves on.
    void playerClose_data()
    {
        QTest::addColumn<QByteArray>("how");
        QTest::addColumn<QList<int>>("roles");
        QTest::newRow("code 1") << QByteArray("1") << QList<int>{0};
        QTest::newRow("code 2") << QByteArray("2") << QList<int>{1};
        QTest::newRow("code 7") << QByteArray("7") << QList<int>{1};
        QTest::newRow("crash") << QByteArray("crash") << QList<int>();
    }
    void playerClose()
    {
        QFETCH(QByteArray, how);
        QFETCH(QList<int>, roles);
        useFakePlayer(how);
        QVERIFY(writeCards({card(QStringLiteral("视频"), QStringLiteral("clip.mp4")),
                            card(QStringLiteral("图片"), QStringLiteral("p.png"), 1000)}));
        DisplayWindow *board = makeBoard();
        QSignalSpy next(board, &DisplayWindow::next_display);
        QCOMPARE(board->startDisplay(), 2);
        if (roles.isEmpty()) {
            QTRY_COMPARE_WITH_TIMEOUT(board->currentIndex(), 1, kWaitMs);
            QCOMPARE(labelText(board, "nameLabel"), QStringLiteral("图片"));
            QTest::qWait(300);
            QVERIFY(mBoard && mBoard->isVisible());
            QCOMPARE(next.size(), 0);
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(!mBoard, kWaitMs);
        QCOMPARE(rolesOf(next), roles);
    }

    // An update that leaves no card ends the board after the item on screen, without a choice;
    // one that leaves cards goes on with the new list.
    void updateData()
    {
        QVERIFY(writeCards({card(QStringLiteral("甲"), QStringLiteral("a.png"), 5),
                            card(QStringLiteral("乙"), QStringLiteral("b.png"), 5)}));
        DisplayWindow *board = makeBoard();
        QSignalSpy next(board, &DisplayWindow::next_display);
        board->startDisplay();

        QVERIFY(writeCards({card(QStringLiteral("丙"), QStringLiteral("c.png"), 5),
                            card(QStringLiteral("丁"), QStringLiteral("d.png"), 5),
                            card(QStringLiteral("戊"), QStringLiteral("e.png"), 5)}));
        board->updateData();
        QCOMPARE(board->currentCards().size(), 3);
        QCOMPARE(labelText(board, "nameLabel"), QStringLiteral("甲"));
        // The next card is the second of the new list.
        QCOMPARE(playedNames(board, 2).last(), QStringLiteral("丁"));

        clearBoard();
        board->updateData();
        QVERIFY(board->currentCards().isEmpty());
        QVERIFY(board->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!mBoard, kWaitMs);
        QCOMPARE(next.size(), 0);
    }

    // Videos whose player will not run: the board goes through its cards once, then pauses
    // before it tries again instead of spinning; a picture among them keeps it going as usual.
    void playerDoesNotStart()
    {
        QVERIFY(writeCards({card(QStringLiteral("一"), QStringLiteral("one.mp4")),
                            card(QStringLiteral("二"), QStringLiteral("two.mp4"))}));
        LogCapture log;
        DisplayWindow *board = makeBoard();
        board->setRetryPause(60000);
        board->startDisplay();
        QTRY_VERIFY_WITH_TIMEOUT(board->retryTimer().isActive(), kWaitMs);
        QCOMPARE(log.count(QStringLiteral("processError")), 2);
        QTest::qWait(500);
        QCOMPARE(log.count(QStringLiteral("processError")), 2);
        QVERIFY(board->isVisible());

        // After the pause the next round starts, and the board is still on screen.
        board->setRetryPause(100);
        QTRY_VERIFY_WITH_TIMEOUT(log.count(QStringLiteral("processError")) >= 4, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(board->retryTimer().isActive(), kWaitMs);
        QVERIFY(mBoard);
    }

    // The real video player program (null outputs under the offscreen platform) plays a clip to
    // its end, and the board goes on to the next card.
    void realVideoPlayer()
    {
        QVERIFY(QFile::copy(QStringLiteral(VIDEOPLAYER_PROGRAM), program()));
        QVERIFY(QDir().mkpath(boardFolder() + QStringLiteral("/imgs")));
        const QString clip =
            TestClips::make(boardFolder() + QStringLiteral("/imgs"), QStringLiteral("clip.mp4"), 1.0);
        QVERIFY(!clip.isEmpty());
        QVERIFY(writeCards({card(QStringLiteral("视频"), QStringLiteral("clip.mp4")),
                            card(QStringLiteral("图片"), QStringLiteral("p.png"), 1000)}));
        LogCapture log;
        DisplayWindow *board = makeBoard();
        QSignalSpy next(board, &DisplayWindow::next_display);
        QCOMPARE(board->startDisplay(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(board->currentIndex(), 1, 60000);
        QVERIFY(log.contains(QStringLiteral("media ended: 0")));
        QCOMPARE(labelText(board, "nameLabel"), QStringLiteral("图片"));
        QCOMPARE(next.size(), 0);
    }

    // The panel's hooks: the board comes without parent, tied to the panel, the board client and
    // the class-out timer.
    void panelHooks()
    {
        QVERIFY(writeCards({card(QStringLiteral("甲"), QStringLiteral("a.png"), 1000)}));
        Settings::instance()->setDisplayOrvix(true);
        CoursewareFeatures::install(*FeatureRegistry::instance());
        QVERIFY(featureInterface<ClassBoard>());
        TMainWindow panel(FeatureServices::ofProgram());
        ClassBoardShow *show = PanelStartUp::afterPanel(panel, FeatureServices::ofProgram());
        auto *client = qobject_cast<OrvixPlatMgr *>(show->fetcher());
        QVERIFY(client);
        // The board waits while the teacher's panel is out.
        panel.hide();
        Q_EMIT PlatMgr::instance()->timetable()->class_out();
        QPointer<DisplayWindow> board = qobject_cast<DisplayWindow *>(show->window());
        QVERIFY(board);
        QVERIFY(!board->parentWidget());
        QVERIFY(board->isVisible());
        QCOMPARE(board->currentCards().size(), 1);

        QVERIFY(writeCards({card(QStringLiteral("甲"), QStringLiteral("a.png"), 1000),
                            card(QStringLiteral("乙"), QStringLiteral("b.png"), 1000)}));
        Q_EMIT client->orvix_updated();
        QCOMPARE(board->currentCards().size(), 2);

        LogCapture log;
        Q_EMIT board->next_display(0);
        QVERIFY(log.contains(QStringLiteral("role: 0")));
        board->close();
        QTRY_VERIFY(!board);
        QVERIFY(!show->window());
    }

    // By keyboard, with the program's rules in force: Escape asks as the close button does,
    // whose panel shows only after a tap; it neither closes the board nor chooses.
    void escapeAsksAsTheCloseButton()
    {
        KeyboardUse::install();
        QVERIFY(writeCards({card(QStringLiteral("甲"), QStringLiteral("a.png"), 1000)}));
        DisplayWindow *board = makeBoard();
        QSignalSpy next(board, &DisplayWindow::next_display);
        board->startDisplay();
        board->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(board));
        mBoxes->setAnswering(false);
        QTest::keyClick(board, Qt::Key_Escape);
        QTRY_VERIFY(board->closeChoice() && board->closeChoice()->isVisible());
        QVERIFY(mBoard && mBoard->isVisible());
        QCOMPARE(next.size(), 0);
        board->closeChoice()->close();
    }
};

QTEST_MAIN(TestDisplayWindow)
#include "tst_displaywindow.moc"
