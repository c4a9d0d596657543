/*
 * Resizes the X server's screen by running xrandr and reads window rectangles back from xwininfo.
 * open() must succeed before setSize(), since it finds the xrandr path and the output name and has
 * addMode() add the missing modes. A failing step of open() leaves its reason or the tool's output
 * in mWhy, which success clears.
 */
#include "xrandrscreen.h"

#include "testwaits.h"

#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>

namespace {

struct Mode
{
    const char *name;
    const char *timings;
};

// CVT timings, as `cvt` gives them; Xvfb only needs the sizes to be named.
const Mode kModes[] = {
    {"1920x1080", "173.00 1920 2048 2248 2576 1080 1083 1088 1120 -hsync +vsync"},
    {"1280x720", "74.50 1280 1344 1472 1664 720 723 728 748 -hsync +vsync"},
    {"1024x768", "63.50 1024 1072 1176 1328 768 771 775 798 -hsync +vsync"},
};

// Standard error follows standard output in the result, so a failed run can explain itself; a
// timeout, crash or nonzero exit code makes *ok false.
QString run(const QString &program, const QStringList &args, bool *ok)
{
    QProcess p;
    p.start(program, args);
    *ok = p.waitForFinished(kSignalWaitMs) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
}

} // namespace

bool XrandrScreen::open()
{
    mXrandr = QStandardPaths::findExecutable(QStringLiteral("xrandr"));
    // Set ahead of both lookups so that either early return reports a missing tool.
    mMissingTool = true;
    if (mXrandr.isEmpty()) {
        mWhy = QStringLiteral(
            "xrandr is not installed (Debian's x11-xserver-utils; scripts/setup.sh installs it)");
        return false;
    }
    if (QStandardPaths::findExecutable(QStringLiteral("xwininfo")).isEmpty()) {
        mWhy = QStringLiteral("xwininfo is not installed (Debian's x11-utils; scripts/setup.sh installs it)");
        return false;
    }
    mMissingTool = false;
    bool ok = false;
    const QString query = run(mXrandr, {QStringLiteral("-q")}, &ok);
    mWhy = query;
    if (!ok)
        return false;
    const auto max = QRegularExpression(QStringLiteral("maximum (\\d+) x (\\d+)")).match(query);
    if (!max.hasMatch() || max.captured(1).toInt() < 1920 || max.captured(2).toInt() < 1080) {
        mWhy = QStringLiteral("the X server's screen may grow to 1920 x 1080 (start it at least that large)");
        return false;
    }
    // The space before "connected" keeps out a line such as "VGA-1 disconnected"; multiline
    // matching is needed because the screen's own line comes first.
    mOutput = QRegularExpression(QStringLiteral("^(\\S+) connected"), QRegularExpression::MultilineOption)
                  .match(query)
                  .captured(1);
    if (mOutput.isEmpty())
        return false;
    for (const Mode &mode : kModes) {
        if (!addMode(QLatin1String(mode.name), query))
            return false;
    }
    mWhy.clear();
    return true;
}

bool XrandrScreen::addMode(const QString &name, const QString &query)
{
    if (query.contains(
            QRegularExpression(QStringLiteral("^\\s+%1\\s").arg(name), QRegularExpression::MultilineOption)))
        return true;
    // open() passes only names from kModes, so the loop always finds a mode to dereference.
    const Mode *mode = nullptr;
    for (const Mode &m : kModes) {
        if (name == QLatin1String(m.name))
            mode = &m;
    }
    QStringList args{QStringLiteral("--newmode"), name};
    args += QString::fromLatin1(mode->timings).split(QLatin1Char(' '));
    bool ok = false;
    mWhy = run(mXrandr, args, &ok);
    if (!ok)
        return false;
    // --newmode only defines the mode on the server; the output accepts it in setSize() once it is
    // attached here.
    mWhy = run(mXrandr, {QStringLiteral("--addmode"), mOutput, name}, &ok);
    return ok;
}

bool XrandrScreen::setSize(const QSize &size)
{
    bool ok = false;
    const QString name = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    const QString out =
        run(mXrandr, {QStringLiteral("--output"), mOutput, QStringLiteral("--mode"), name}, &ok);
    if (!ok) {
        qWarning().noquote() << "xrandr --mode" << name << "failed:" << out;
        return false;
    }
    // Qt learns of the new size through events, which qWaitFor keeps processing; the result is
    // false if the size has not arrived in time.
    return QTest::qWaitFor([&] { return QGuiApplication::primaryScreen()->geometry().size() == size; },
                           kSignalWaitMs);
}

QRect XrandrScreen::xGeometry(const QWidget *w)
{
    bool ok = false;
    const QString out =
        run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(w->winId())}, &ok);
    if (!ok)
        return {};
    auto field = [&out](const char *name) {
        // The optional minus sign keeps a window partly off the screen readable, for example at
        // -20; a field that is not found gives 0.
        const QRegularExpression re(QStringLiteral("%1:\\s*(-?\\d+)").arg(QLatin1String(name)));
        return re.match(out).captured(1).toInt();
    };
    return QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
                 field("Height"));
}
