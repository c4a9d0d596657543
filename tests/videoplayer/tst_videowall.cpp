#include "common/mpvlibrary.h"
#include "common/rotationprobe.h"
#include "testclips.h"
#include "videoplayer/mpvadapter.h"
#include "videoplayer/screenscale.h"
#include "videoplayer/videowall.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// mpv and the probe start slowly on a loaded machine: waits are long, and end as soon as what
// they wait for is there.
constexpr int kWaitMs = 20000;

// The close dialog as the viewer sees it: a visible message box among the top-level windows.
QMessageBox *waitForBox()
{
    QMessageBox *found = nullptr;
    const bool seen = QTest::qWaitFor(
        [&found] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QMessageBox *>(w);
                if (box && box->isVisible())
                    found = box;
            }
            return found != nullptr;
        },
        kWaitMs);
    return seen ? found : nullptr;
}

QPushButton *buttonWithText(QMessageBox *box, const QString &text)
{
    for (QAbstractButton *b : box->buttons()) {
        if (b->text() == text)
            return qobject_cast<QPushButton *>(b);
    }
    return nullptr;
}

} // namespace

// The wall in the test process: mpv plays to its null outputs under the offscreen platform.
class TestVideoWall : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir mDir;
    QString mShort;   // 1 s
    QString mLong;    // 30 s, plays on while a test looks at it
    QString mRotated; // 30 s, rotation metadata that mpv reads as 270 degrees clockwise
    QString mBroken;

    QString writeProbe(const QByteArray &script)
    {
        const QString path = mDir.filePath(QStringLiteral("ffprobe"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QString();
        file.write("#!/bin/sh\n" + script);
        file.close();
        file.setPermissions(file.permissions() | QFile::ExeOwner | QFile::ExeUser);
        return path;
    }

    // A wall playing the file until its player has started.
    std::unique_ptr<VideoWall> playing(const QString &file, const QString &probe = QString())
    {
        auto wall = std::make_unique<VideoWall>();
        wall->initPlayer();
        if (!probe.isNull())
            wall->probe()->setProgram(probe);
        QSignalSpy started(wall->player(), &MpvAdapter::started);
        wall->playFile(file);
        if (!started.wait(kWaitMs))
            return nullptr;
        return wall;
    }

    static void click(QWidget *widget, const QPoint &at = QPoint())
    {
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at.isNull() ? widget->rect().center() : at);
    }

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(videoplayer);
        initScreenScaleRate(QGuiApplication::primaryScreen()->geometry().width());
        // The engine is opened once up front (the program opens it at its first play), so that no
        // test's wait for a start includes the library's first load on a busy machine.
        QVERIFY2(MpvLibrary::instance()->isValid(), qPrintable(MpvLibrary::instance()->errorString()));
        mShort = TestClips::make(mDir.path(), QStringLiteral("short.mp4"), 1.0);
        mLong = TestClips::make(mDir.path(), QStringLiteral("long.mp4"), 30.0);
        mRotated = TestClips::make(mDir.path(), QStringLiteral("rotated.mp4"), 30.0, 90);
        QVERIFY(!mShort.isEmpty() && !mLong.isEmpty() && !mRotated.isEmpty());
        mBroken = mDir.filePath(QStringLiteral("broken.mp4"));
        QFile broken(mBroken);
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write(QByteArray(4096, 'x'));
    }

    void windowLayout()
    {
        const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
        const int w = screen.width();
        const int h = screen.height();
        VideoWall wall;
        QCOMPARE(wall.rendererName(), QStringLiteral("qpainter"));
        wall.setRendererName(QStringLiteral("OpenGL"));
        QCOMPARE(wall.rendererName(), QStringLiteral("opengl"));

        QWidget *window = wall.window();
        QVERIFY(window->isVisible());
        QCOMPARE(window->geometry(), QRect(0, 0, w, h));
        QVERIFY(window->windowFlags().testFlag(Qt::Tool));
        QVERIFY(window->windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

        QVERIFY(!wall.closePanel()->isVisible());
        QCOMPARE(wall.closePanel()->geometry(), QRect(w / 2 - toScreenScale(50), h - toScreenScale(150),
                                                      toScreenScale(100), toScreenScale(100)));
        QCOMPARE(wall.closePanel()->styleSheet(), QStringLiteral("background-color: #80000000;"));
        QCOMPARE(wall.closeButton()->text(), QStringLiteral("X"));
        QCOMPARE(wall.closeButton()->geometry(),
                 QRect(toScreenScale(25), toScreenScale(25), toScreenScale(50), toScreenScale(50)));
        QVERIFY(
            wall.closeButton()->styleSheet().contains(QStringLiteral("font: %1px").arg(toScreenScale(30))));
        QVERIFY(wall.logo()->isVisible());
        QCOMPARE(wall.logo()->geometry(),
                 QRect(0, h - toScreenScale(104), toScreenScale(252), toScreenScale(104)));
        QVERIFY(!wall.logo()->pixmap(Qt::ReturnByValue).isNull());

        QVERIFY(!wall.player());
        wall.initPlayer();
        QWidget *renderer = wall.player()->renderer();
        QVERIFY(renderer && renderer->isVisible());
        QCOMPARE(renderer->parentWidget()->geometry(), QRect(0, 0, w, h));
        QLayout *layout = renderer->parentWidget()->layout();
        QVERIFY(layout && layout->indexOf(renderer) >= 0);
        QCOMPARE(layout->spacing(), 0);
        QCOMPARE(layout->contentsMargins(), QMargins());
        QTRY_COMPARE(renderer->geometry(), QRect(0, 0, w, h));
        QCOMPARE(wall.player()->videoOutput(), QStringLiteral("null"));

        // A second player replaces the first, renderer and all.
        QPointer<MpvAdapter> first = wall.player();
        QPointer<QWidget> firstRenderer = renderer;
        wall.initPlayer();
        QVERIFY(!first);
        QTRY_VERIFY(!firstRenderer);
        QCOMPARE(layout->count(), 1);
    }

    // Over the primary screen where it stands on the desktop (right of a projector, in one run), its
    // close panel at the bottom of that screen.
    void overThePrimaryScreen()
    {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        VideoWall wall;
        QCOMPARE(wall.window()->geometry(), screen);
        QVERIFY(QRect(QPoint(), screen.size()).contains(wall.closePanel()->geometry()));
        QVERIFY(QRect(QPoint(), screen.size()).contains(wall.logo()->geometry()));
    }

    // A click anywhere on the wall, on the video or the logo, brings the close panel up and the
    // next one takes it away; before there is a player it does nothing.
    void clickTogglesThePanel()
    {
        VideoWall wall;
        click(wall.window());
        QVERIFY(!wall.closePanel()->isVisible());
        wall.initPlayer();
        QWidget *renderer = wall.player()->renderer();
        click(renderer);
        QVERIFY(wall.closePanel()->isVisible());
        click(renderer);
        QVERIFY(!wall.closePanel()->isVisible());
        click(wall.logo());
        QVERIFY(wall.closePanel()->isVisible());
        // The close button keeps its click: the panel stays, the dialog opens.
        click(wall.closeButton());
        QVERIFY(wall.closePanel()->isVisible());
        QVERIFY(waitForBox());
        wall.closeDialog()->close();
    }

    // Escape on the wall asks as its close button does, panel shown or not.
    void escapeAsksAsTheCloseButton()
    {
        VideoWall wall;
        wall.initPlayer();
        QVERIFY(!wall.closePanel()->isVisible());
        QTest::keyClick(wall.window(), Qt::Key_Escape);
        QVERIFY(waitForBox());
        QCOMPARE(wall.exitCode(), -1);
        wall.closeDialog()->close();
    }

    // The video holds still while the close choice is open: a clip that would end meanwhile does
    // not end the wall, and the teacher's choice is what it ends with.
    void choiceHoldsTheVideo()
    {
        const QString clip = TestClips::make(mDir.path(), QStringLiteral("three.mp4"), 3.0);
        QVERIFY(!clip.isEmpty());
        auto wall = playing(clip);
        QVERIFY(wall);
        QSignalSpy finished(wall.get(), &VideoWall::finished);
        click(wall->player()->renderer());
        click(wall->closeButton());
        QMessageBox *box = waitForBox();
        QVERIFY(box);
        QTRY_VERIFY(wall->player()->property(QStringLiteral("pause")) == QLatin1String("yes"));
        // Longer than the clip: unheld, it would have ended by now.
        QTest::qWait(3500);
        QCOMPARE(finished.count(), 0);
        click(buttonWithText(box, QStringLiteral("本次课间不再播放")));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toInt(), 2);
    }

    // The viewer's choice becomes the exit code; closing the box itself chooses nothing.
    void closeDialog_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("3分钟后播放") << "3分钟后播放" << 1;
        QTest::newRow("本次课间不再播放") << "本次课间不再播放" << 2;
        QTest::newRow("Escape") << "Escape" << 2;
        QTest::newRow("the box's close button") << "close" << -1;
    }
    void closeDialog()
    {
        QFETCH(QString, answer);
        QFETCH(int, exitCode);
        auto wall = playing(mLong);
        QVERIFY(wall);
        QSignalSpy finished(wall.get(), &VideoWall::finished);
        QSignalSpy stopped(wall->player(), &MpvAdapter::stopped);

        click(wall->player()->renderer());
        QVERIFY(wall->closePanel()->isVisible());
        click(wall->closeButton());
        QMessageBox *box = waitForBox();
        QVERIFY(box);
        QCOMPARE(box, wall->closeDialog());
        QCOMPARE(box->windowTitle(), QStringLiteral("提示"));
        QCOMPARE(box->text(), QStringLiteral("请选择"));
        QCOMPARE(box->icon(), QMessageBox::Information);
        QVERIFY(!box->parentWidget());
        QCOMPARE(box->windowModality(), Qt::ApplicationModal);
        QVERIFY(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(box->windowFlags().testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!box->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        QPushButton *later = buttonWithText(box, QStringLiteral("3分钟后播放"));
        QPushButton *notAgain = buttonWithText(box, QStringLiteral("本次课间不再播放"));
        QVERIFY(later && notAgain);
        QCOMPARE(box->buttonRole(later), QMessageBox::YesRole);
        QCOMPARE(box->buttonRole(notAgain), QMessageBox::NoRole);

        // A second press of the close button while the box is open opens no second box.
        wall->closeButton()->click();
        int boxes = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            boxes += qobject_cast<QMessageBox *>(w) && w->isVisible() ? 1 : 0;
        QCOMPARE(boxes, 1);

        if (answer == QLatin1String("Escape"))
            QTest::keyClick(box, Qt::Key_Escape);
        else if (answer == QLatin1String("close"))
            box->close();
        else
            click(buttonWithText(box, answer));

        QTRY_VERIFY(!wall->closeDialog());
        if (exitCode < 0) {
            // Playback goes on, and the wall waits for another choice.
            QTest::qWait(500);
            QCOMPARE(finished.count(), 0);
            QCOMPARE(wall->exitCode(), -1);
            QCOMPARE(wall->player()->state(), MpvAdapter::PlayingState);
            QCOMPARE(stopped.count(), 0);
            return;
        }
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toInt(), exitCode);
        // The player was stopped; its stop does not change the choice.
        QVERIFY(stopped.count() > 0 || stopped.wait(kWaitMs));
        QTest::qWait(100);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(wall->exitCode(), exitCode);
    }

    // The end of the video, or a file that cannot be played: exit code 0.
    void endOfPlayback_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("error");
        QTest::newRow("played to its end") << mShort << false;
        QTest::newRow("not a video") << mBroken << true;
    }
    void endOfPlayback()
    {
        QFETCH(QString, file);
        QFETCH(bool, error);
        VideoWall wall;
        wall.initPlayer();
        QSignalSpy finished(&wall, &VideoWall::finished);
        QSignalSpy errors(wall.player(), &MpvAdapter::error);
        QSignalSpy started(wall.player(), &MpvAdapter::started);
        wall.playFile(file);
        QCOMPARE(wall.window()->windowTitle(), QFileInfo(file).fileName());
        QVERIFY(finished.wait(kWaitMs));
        QCOMPARE(finished.at(0).at(0).toInt(), 0);
        QCOMPARE(errors.count(), error ? 1 : 0);
        QCOMPARE(started.count(), error ? 0 : 1);
        if (!error)
            QVERIFY(wall.player()->duration() >= 900);
        QTest::qWait(100);
        QCOMPARE(finished.count(), 1);
    }

    // The picture stands upright exactly once: a clip whose metadata turns it a quarter shows
    // with width and height swapped, whoever reads the metadata; where the probe says otherwise,
    // the probe's answer is what is shown.
    void upright_data()
    {
        QTest::addColumn<bool>("rotatedClip");
        QTest::addColumn<QByteArray>("probe"); // empty: Debian's ffprobe
        QTest::addColumn<QSize>("shown");
        QTest::addColumn<QString>("videoRotate");
        QTest::newRow("plain clip") << false << QByteArray() << QSize(160, 120) << "0";
        QTest::newRow("rotated clip") << true << QByteArray() << QSize(120, 160) << "0";
        QTest::newRow("tag and matrix, once, on a plain clip")
            << false
            << QByteArray(
                   R"(printf '%s' '{"streams":[{"side_data_list":[{"side_data_type":"Display Matrix","rotation":-90}]}]}')"
                   "\n")
            << QSize(120, 160) << "90";
        QTest::newRow("probe says upright, rotated clip") << true
                                                          << QByteArray(R"(printf '%s' '{"streams":[{}]}')"
                                                                        "\n")
                                                          << QSize(160, 120) << "90";
        QTest::newRow("probe fails: mpv's own reading")
            << true << QByteArray("kill -9 $$\n") << QSize(120, 160) << "0";
    }
    void upright()
    {
        QFETCH(bool, rotatedClip);
        QFETCH(QByteArray, probe);
        QFETCH(QSize, shown);
        QFETCH(QString, videoRotate);
        auto wall = playing(rotatedClip ? mRotated : mLong, probe.isEmpty() ? QString() : writeProbe(probe));
        QVERIFY(wall);
        QTRY_COMPARE_WITH_TIMEOUT(wall->player()->shownSize(), shown, kWaitMs);
        QCOMPARE(wall->player()->property(QStringLiteral("video-rotate")), videoRotate);
        wall->player()->stop();
    }

    // A probe that hangs holds nothing up: the wall answers clicks meanwhile, and the clip plays
    // once the probe is killed at its limit.
    void hungProbe()
    {
        VideoWall wall;
        wall.initPlayer();
        wall.probe()->setProgram(writeProbe("exec sleep 60\n"));
        wall.probe()->setTimeout(1500);
        QSignalSpy probed(wall.probe(), &RotationProbe::finished);
        QSignalSpy started(wall.player(), &MpvAdapter::started);
        QElapsedTimer clock;
        clock.start();
        wall.playFile(mRotated);
        QVERIFY(clock.elapsed() < 1000);
        click(wall.player()->renderer());
        QVERIFY(wall.closePanel()->isVisible());
        QVERIFY(probed.wait(kWaitMs));
        QCOMPARE(probed.at(0).at(0).toBool(), false);
        QVERIFY(clock.elapsed() >= 1400);
        QCOMPARE(started.count(), 0); // playback waited for the probe, up to its limit
        QVERIFY(started.wait(kWaitMs));
        QTRY_COMPARE_WITH_TIMEOUT(wall.player()->shownSize(), QSize(120, 160), kWaitMs);
        wall.player()->stop();
    }

    // Without any probe the clip plays, and ends the program with 0.
    void noProbe()
    {
        VideoWall wall;
        wall.initPlayer();
        wall.probe()->setProgram(mDir.filePath(QStringLiteral("missing/ffprobe")));
        QSignalSpy finished(&wall, &VideoWall::finished);
        QSignalSpy started(wall.player(), &MpvAdapter::started);
        wall.playFile(mShort);
        QVERIFY(finished.wait(kWaitMs));
        QCOMPARE(started.count(), 1);
        QCOMPARE(finished.at(0).at(0).toInt(), 0);
    }

    // A choice made while the probe still runs ends the wall; nothing plays after it.
    void choiceWhileProbing()
    {
        VideoWall wall;
        wall.initPlayer();
        wall.probe()->setProgram(writeProbe("sleep 1\nprintf 'rotate : 90\\n' >&2\n"));
        QSignalSpy probed(wall.probe(), &RotationProbe::finished);
        QSignalSpy finished(&wall, &VideoWall::finished);
        QSignalSpy started(wall.player(), &MpvAdapter::started);
        wall.playFile(mShort);
        wall.closeButton()->click();
        QMessageBox *box = waitForBox();
        QVERIFY(box);
        click(buttonWithText(box, QStringLiteral("3分钟后播放")));
        QCOMPARE(finished.count(), 1);
        QVERIFY(probed.wait(kWaitMs));
        QTest::qWait(500);
        QCOMPARE(started.count(), 0);
        QCOMPARE(wall.exitCode(), 1);
    }

    // Without a player nothing is probed or played.
    void playWithoutPlayer()
    {
        VideoWall wall;
        QSignalSpy probed(wall.probe(), &RotationProbe::finished);
        wall.playFile(mShort);
        QVERIFY(!wall.probe()->isRunning());
        QTest::qWait(200);
        QCOMPARE(probed.count(), 0);
        QVERIFY(wall.window()->windowTitle().isEmpty());
    }
};

QTEST_MAIN(TestVideoWall)
#include "tst_videowall.moc"
