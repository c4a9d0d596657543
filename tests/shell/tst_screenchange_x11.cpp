// Needs a real X server with RandR whose screen may be as large as 1920 x 1080 (CTest runs it on an
// Xvfb of 3840 x 2160): the screen's resolution is changed with xrandr while the panel runs, as
// when a projector takes over, and the handle and an open window must come back within the new
// screen. Their places are read from the X server itself (xwininfo), not from Qt.
#include "panelrig.h"

#include "foundation/scale.h"
#include "foundation/screenplacement.h"
#include "screenshots.h"
#include "shell/tfloatwindow.h"
#include "shell/tmainwindow.h"
#include "shell/tsettingwindow.h"
#include "shell/tstatuswindow.h"
#include "testwaits.h"

#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>

namespace {

const char kStationAddr[] = "00:11:22:33:44:68";

struct Mode
{
    const char *name;
    const char *timings;
};

// CVT timings, as `cvt` gives them; Xvfb only needs the sizes to be named.
const Mode kModes[] = {
    {"1920x1080", "173.00 1920 2048 2248 2576 1080 1083 1088 1120 -hsync +vsync"},
    {"1024x768", "63.50 1024 1072 1176 1328 768 771 775 798 -hsync +vsync"},
};

QString run(const QString &program, const QStringList &args, bool *ok)
{
    QProcess p;
    p.start(program, args);
    *ok = p.waitForFinished(kSignalWaitMs) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
}

// The window's rectangle on the root window as the X server has it.
QRect xGeometry(const QWidget *w)
{
    bool ok = false;
    const QString out =
        run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(w->winId())}, &ok);
    if (!ok)
        return {};
    auto field = [&out](const char *name) {
        const QRegularExpression re(QStringLiteral("%1:\\s*(-?\\d+)").arg(QLatin1String(name)));
        return re.match(out).captured(1).toInt();
    };
    return QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
                 field("Height"));
}

} // namespace

class TestScreenChangeX11 : public QObject, public PanelRig
{
    Q_OBJECT

    QString mXrandr;
    QString mOutput;

    // Sets the screen to a mode named in kModes and waits until Qt reports the new size.
    bool setMode(const QSize &size)
    {
        bool ok = false;
        const QString name = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        const QString out =
            run(mXrandr, {QStringLiteral("--output"), mOutput, QStringLiteral("--mode"), name}, &ok);
        if (!ok) {
            qWarning().noquote() << "xrandr --mode" << name << "failed:" << out;
            return false;
        }
        return QTest::qWaitFor([&] { return QGuiApplication::primaryScreen()->geometry().size() == size; },
                               kSignalWaitMs);
    }

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        mXrandr = QStandardPaths::findExecutable(QStringLiteral("xrandr"));
        if (mXrandr.isEmpty())
            QSKIP("xrandr is not installed (Debian's x11-xserver-utils; scripts/setup.sh installs it)");
        if (QStandardPaths::findExecutable(QStringLiteral("xwininfo")).isEmpty())
            QSKIP("xwininfo is not installed (Debian's x11-utils; scripts/setup.sh installs it)");
        bool ok = false;
        const QString query = run(mXrandr, {QStringLiteral("-q")}, &ok);
        QVERIFY2(ok, qPrintable(query));
        const auto max = QRegularExpression(QStringLiteral("maximum (\\d+) x (\\d+)")).match(query);
        QVERIFY2(max.hasMatch(), qPrintable(query));
        QVERIFY2(max.captured(1).toInt() >= 1920 && max.captured(2).toInt() >= 1080,
                 "the X server's screen may grow to 1920 x 1080 (start it at least that large)");
        mOutput = QRegularExpression(QStringLiteral("^(\\S+) connected"), QRegularExpression::MultilineOption)
                      .match(query)
                      .captured(1);
        QVERIFY2(!mOutput.isEmpty(), qPrintable(query));
        for (const Mode &mode : kModes) {
            const QString name = QLatin1String(mode.name);
            if (query.contains(QRegularExpression(QStringLiteral("^\\s+%1\\s").arg(name),
                                                  QRegularExpression::MultilineOption)))
                continue;
            QStringList args{QStringLiteral("--newmode"), name};
            args += QString::fromLatin1(mode.timings).split(QLatin1Char(' '));
            const QString made = run(mXrandr, args, &ok);
            QVERIFY2(ok, qPrintable(made));
            const QString added = run(mXrandr, {QStringLiteral("--addmode"), mOutput, name}, &ok);
            QVERIFY2(ok, qPrintable(added));
        }
        // The teacher's screen at start.
        QVERIFY(setMode(QSize(1920, 1080)));

        mTest = std::make_unique<LoginTest>();
        startStation(kStationAddr);
        setStationAddress(QString());
        // The screen's own size decides, as when the teacher typed none in the settings.
        Settings::instance()->reloadScreenSize();
        initScaleRates();
        ScreenPlacement::instance()->install();
        Screenshots::styleLabels();
        TMainWindow::setHideDelay(std::chrono::hours(1));
    }
    void cleanupTestCase() { endSession(); }

    // 1920 x 1080 then 1024 x 768 (a projector): the handle, the strip and the settings window are
    // placed again within the smaller screen without a restart, and the panel opens there whole.
    void followsAResolutionChange()
    {
        TMainWindow panel(FeatureServices::ofProgram());
        TFloatWindow *handle = panel.floatWindow();
        handle->show();
        auto *settingsWindow = new TSettingWindow(FeatureServices::ofProgram());
        settingsWindow->setAttribute(Qt::WA_DeleteOnClose);
        const auto closeSettings = qScopeGuard([settingsWindow] { settingsWindow->close(); });
        settingsWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(handle, kWindowWaitMs));
        QVERIFY(QTest::qWaitForWindowExposed(settingsWindow, kWindowWaitMs));
        const QRect wide(0, 0, 1920, 1080);
        QTRY_VERIFY2_WITH_TIMEOUT(xGeometry(handle).right() > 1024, "the handle at the wide screen's edge",
                                  kWindowWaitMs);
        // Where the wide screen lets it be: right of what the projector shows.
        settingsWindow->move(1200, 200);
        QTRY_VERIFY_WITH_TIMEOUT(xGeometry(settingsWindow).x() == 1200, kWindowWaitMs);
        QVERIFY(wide.contains(xGeometry(handle)));

        QVERIFY2(setMode(QSize(1024, 768)), "the screen changes to 1024 x 768");
        const QRect small(0, 0, 1024, 768);
        QCOMPARE(QGuiApplication::primaryScreen()->geometry(), small);
        QTRY_VERIFY2_WITH_TIMEOUT(small.contains(xGeometry(handle)), "the handle on the new screen",
                                  kWindowWaitMs);
        QCOMPARE(xGeometry(handle).right(), small.right());
        QTRY_VERIFY2_WITH_TIMEOUT(small.contains(xGeometry(settingsWindow)),
                                  "the settings window on the new screen", kWindowWaitMs);
        // The layout rate follows the smaller screen: the panel opens whole within it.
        panel.onShow();
        QVERIFY(QTest::qWaitForWindowExposed(&panel, kWindowWaitMs));
        QTRY_VERIFY2_WITH_TIMEOUT(small.contains(xGeometry(&panel)), "the panel on the new screen", 10000);
        QTRY_VERIFY2_WITH_TIMEOUT(small.contains(xGeometry(panel.statusWindow())),
                                  "the strip on the new screen", 10000);

        // And back to the wide screen: the panel folds away into the handle at its right edge.
        QVERIFY(setMode(QSize(1920, 1080)));
        panel.onHide();
        QTRY_VERIFY_WITH_TIMEOUT(handle->isVisible(), kWindowWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(xGeometry(handle).right(), wide.right(), kWindowWaitMs);
    }
};

QTEST_MAIN(TestScreenChangeX11)
#include "tst_screenchange_x11.moc"
