/*
 * Table-driven checks of the pure functions that turn a program path, an argument list, a renderer
 * name and a screen width into start-up settings. Qt Test runs a slot once for each row that its
 * "_data" partner adds, and QFETCH reads the row's columns by name and type, so the two must
 * change together. No player or window is created. The scale test alone goes through global state,
 * which it sets anew in each row, so the order of rows does not matter.
 */
#include "videoplayer/mpvadapter.h"
#include "videoplayer/screenscale.h"
#include "videoplayer/videoplayercommandline.h"

#include <QtTest>

// What the player derives from its command line and its screen before anything is shown.
class TestVideoPlayerStartup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void rendererName_data()
    {
        QTest::addColumn<QString>("programPath");
        QTest::addColumn<QString>("name");
        QTest::newRow("own name") << "/opt/answer/OrvixVideoPlayer"
                                  << "";
        QTest::newRow("upper case") << "OrvixVideoPlayer-GDI"
                                    << "gdi";
        QTest::newRow("up to the first dot") << "C:/Answer/OrvixVideoPlayer-gl.exe"
                                             << "gl";
        QTest::newRow("last dash") << "/opt/answer/OrvixVideoPlayer-old-x11"
                                   << "x11";
        // The search for a dot covers the whole path, not just the part after the dash. Here the
        // first dot, in "answer.d", comes before the last dash, so it cannot end the name.
        QTest::newRow("dot in a folder before the dash runs to the end")
            << "/opt/answer.d/OrvixVideoPlayer-xv"
            << "xv";
        QTest::newRow("and keeps what follows") << "/opt/v1.2/OrvixVideoPlayer-gl.bin"
                                                << "gl.bin";
        // The path is not split into folder and file: the last dash is the one in "my-apps", so
        // the name takes in the slash and the rest, in lower case.
        QTest::newRow("dash in a folder") << "/opt/my-apps/OrvixVideoPlayer"
                                          << "apps/orvixvideoplayer";
        // A dash at index 0 counts as no dash, although text follows it.
        QTest::newRow("dash as first character") << "-OrvixVideoPlayer"
                                                 << "";
        QTest::newRow("nothing after the dash") << "OrvixVideoPlayer-.exe"
                                                << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void rendererName()
    {
        QFETCH(QString, programPath);
        QFETCH(QString, name);
        QCOMPARE(VideoPlayerCommandLine::rendererNameOf(programPath), name);
        // The same rule through the constructor: the name comes from the first argument, and the
        // file after it has no influence.
        QCOMPARE(VideoPlayerCommandLine({programPath, QStringLiteral("a.mp4")}).rendererName(), name);
    }

    void file_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("file");
        QTest::newRow("no arguments at all") << QStringList() << "";
        QTest::newRow("program only") << QStringList{"OrvixVideoPlayer"} << "";
        QTest::newRow("one file") << QStringList{"OrvixVideoPlayer", "/v/a.mp4"} << "/v/a.mp4";
        QTest::newRow("the last of two")
            << QStringList{"OrvixVideoPlayer", "/v/a.mp4", "/v/b.mp4"} << "/v/b.mp4";
        QTest::newRow("a file name with a dash")
            << QStringList{"OrvixVideoPlayer", "/v/-x-gl.mp4"} << "/v/-x-gl.mp4";
    }
    void file()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, file);
        const VideoPlayerCommandLine commandLine(arguments);
        QCOMPARE(commandLine.file(), file);
        QCOMPARE(commandLine.hasFile(), !file.isEmpty());
        // value(0) gives an empty string for an empty list, where at(0) would assert, so the "no
        // arguments at all" row can run too.
        QCOMPARE(commandLine.programPath(), arguments.value(0));
    }

    void videoOutput_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("vo");
        QTest::newRow("gl") << "gl"
                            << "gpu,x11";
        QTest::newRow("opengl") << "opengl"
                                << "gpu,x11";
        QTest::newRow("x11") << "x11"
                             << "x11,gpu";
        QTest::newRow("xv") << "xv"
                            << "xv,gpu,x11";
        QTest::newRow("upper case") << "XV"
                                    << "xv,gpu,x11";
        // Names without a list of their own fall back to "gpu,x11".
        QTest::newRow("d2d") << "d2d"
                             << "gpu,x11";
        QTest::newRow("gdi") << "gdi"
                             << "gpu,x11";
        QTest::newRow("the wall's default") << "qpainter"
                                            << "gpu,x11";
        QTest::newRow("empty") << ""
                               << "gpu,x11";
        // The name is matched as a whole, so a comma-separated list is not handed through to mpv.
        QTest::newRow("no option list") << "x11,null"
                                        << "gpu,x11";
    }
    void videoOutput()
    {
        QFETCH(QString, name);
        QFETCH(QString, vo);
        QCOMPARE(MpvAdapter::videoOutputFor(name), vo);
    }

    void screenScale_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<float>("rate");
        QTest::addColumn<int>("fifty");
        QTest::newRow("design width") << 1920 << 1.0f << 50;
        QTest::newRow("1280 pixels") << 1280 << 1280.0f / 1920.0f << 33;
        // Lengths are cut, not rounded: 50 * 1024 / 1920 is 26.67 and gives 26; at 800 pixels
        // 20.83 gives 20.
        QTest::newRow("1024 pixels, no step") << 1024 << 1024.0f / 1920.0f << 26;
        QTest::newRow("800 pixels, no step") << 800 << 800.0f / 1920.0f << 20;
        QTest::newRow("4K") << 3840 << 2.0f << 100;
    }
    void screenScale()
    {
        QFETCH(int, width);
        QFETCH(float, rate);
        QFETCH(int, fifty);
        // Must come before the checks below, since toScreenScale() takes only a length and relies
        // on the rate set here.
        initScreenScaleRate(width);
        QCOMPARE(g_ScreenScaleRate, rate);
        QCOMPARE(toScreenScale(50), fifty);
        QCOMPARE(toScreenScale(0), 0);
        // A literal check beside the table's own division: 1280 / 1920 * 10000 is 6666.67, rounded
        // to 6667.
        if (width == 1280)
            QCOMPARE(qRound(g_ScreenScaleRate * 10000), 6667);
    }
};

// No GUI application is needed, because the screen width is passed in as a plain number.
QTEST_GUILESS_MAIN(TestVideoPlayerStartup)
#include "tst_videoplayerstartup.moc"
