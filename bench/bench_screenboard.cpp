// The screen board on a 1920 x 1080 screen under the offscreen platform: the time from one
// pointer move to the end of the repaint it causes, with 10, 1,000 and 50,000 segments already
// drawn, once all in the current pen (nothing changed the pen) and once in finished strokes of
// 100 segments each. For comparison, the time to paint the whole drawing afresh, which is what a
// board that repaints everything on every move would spend. Figures are printed, not checked.
//
// QT_QPA_PLATFORM=offscreen bench_screenboard

#include "activities/screenboard.h"
#include "foundation/scale.h"
#include "testenv.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QSettings>

#include <cstdio>

namespace {

void silentMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

// Counts the board's paints, to show that every timed move was repainted.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

void sendMouse(QWidget *w, QEvent::Type type, const QPoint &pos)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent event(type, QPointF(pos), QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// Zig-zags across the screen, one segment per move.
QPoint pathPoint(int i)
{
    return QPoint(40 + (i * 37) % 1800, 40 + ((i / 48) * 23) % 900 + (i % 2) * 15);
}

// Draws `segments` segments; with a stroke length, the pen width alternates so that each run of
// that many segments becomes a finished stroke.
void draw(ScreenBoard *board, int segments, int strokeLength)
{
    int drawn = 0;
    int width = 7;
    while (drawn < segments) {
        const int run = strokeLength > 0 ? qMin(strokeLength, segments - drawn) : segments - drawn;
        sendMouse(board, QEvent::MouseButtonPress, pathPoint(drawn));
        for (int i = 1; i < run; ++i)
            sendMouse(board, QEvent::MouseMove, pathPoint(drawn + i));
        sendMouse(board, QEvent::MouseButtonRelease, pathPoint(drawn + run - 1));
        drawn += run;
        if (strokeLength > 0) {
            width = width == 7 ? 5 : 7;
            board->onPenWidthMapped(width);
        }
    }
    QCoreApplication::processEvents();
}

// Microseconds per move, each followed by its repaint.
double timeMoves(ScreenBoard *board, int moves)
{
    sendMouse(board, QEvent::MouseButtonPress, QPoint(300, 300));
    QCoreApplication::processEvents();
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < moves; ++i) {
        sendMouse(board, QEvent::MouseMove, QPoint(300 + (i % 200) * 3, 300 + (i % 7) * 5));
        QCoreApplication::processEvents();
    }
    const double us = clock.nsecsElapsed() / 1000.0 / moves;
    sendMouse(board, QEvent::MouseButtonRelease, QPoint(300, 300));
    QCoreApplication::processEvents();
    return us;
}

// The whole drawing painted afresh onto a screen-sized picture, in microseconds.
double timeWholePaint(const QSize &size, int segments)
{
    QVector<QLine> lines;
    for (int i = 1; i <= segments; ++i)
        lines << QLine(pathPoint(i - 1), pathPoint(i));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    const int rounds = segments > 10000 ? 3 : 20;
    QElapsedTimer clock;
    clock.start();
    for (int r = 0; r < rounds; ++r) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(image.rect(), QColor(255, 255, 255, 1));
        painter.setPen(QPen(QBrush(Qt::red), 7));
        painter.drawLines(lines);
    }
    return clock.nsecsElapsed() / 1000.0 / rounds;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qInstallMessageHandler(silentMessages);
    TestEnv env(0);
    {
        QSettings settings(env.dataFile(QStringLiteral("settings.ini")), QSettings::IniFormat);
        settings.setValue(QStringLiteral("screen/width"), 1920);
        settings.setValue(QStringLiteral("screen/height"), 1080);
    }
    setScaleRates(96, 1920);

    std::printf("%-10s %-18s %14s %8s %18s\n", "segments", "drawn as", "us per move", "paints",
                "whole repaint us");
    for (int segments : {10, 1000, 50000}) {
        for (int strokeLength : {0, 100}) {
            auto *board = new ScreenBoard(nullptr);
            board->show();
            QCoreApplication::processEvents();
            draw(board, segments, strokeLength);
            PaintCounter counter;
            board->installEventFilter(&counter);
            const double move = timeMoves(board, 300);
            board->removeEventFilter(&counter);
            const double whole = timeWholePaint(board->size(), segments);
            std::printf("%-10d %-18s %14.1f %8d %18.1f\n", segments,
                        strokeLength ? "strokes of 100" : "one pen, no change", move, counter.paints, whole);
            std::fflush(stdout);
            delete board;
        }
    }
    return 0;
}
