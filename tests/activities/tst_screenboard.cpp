// The screen board driven with synthetic pointer events under the offscreen platform and read
// back from grabs: strokes and pens, the colour and width choices, clear, mouse mode with its
// floating pen button, exit, and that what a move repaints is what a whole repaint shows.
#include "activities/colorpreviewbutton.h"
#include "activities/linepreviewbutton.h"
#include "activities/penstroke.h"
#include "activities/screenboard.h"
#include "foundation/floatactionbutton.h"
#include "foundation/mymenu.h"
#include "foundation/scale.h"
#include "foundation/settings.h"
#include "mouseinput.h"
#include "testenv.h"
#include "testwaits.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QtTest>

namespace {

// Checks a drawing overlay by sending it presses, moves and releases, then comparing its stored
// lines, its closed strokes and its painted pixels with expected values. The helpers at the top
// draw rows, measure ink and rebuild the expected picture. Board tests get a new board from
// open(), and a colour picker installed once in initTestCase() answers with mNextColour and
// records what it was asked. After each test cleanup() deletes the board and any floating pen and
// empties those records, so no test sees the state of another. The expected positions rest on the
// 1024 by 768 screen written in initTestCase().
const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kGreen(0, 160, 0);

// The board's own picture, painted afresh as a whole.
QImage boardImage(QWidget *board)
{
    // grab() renders the widget with its children into a new picture and does not read the window,
    // so the tool bar is in it. The format equals that of expectedPicture(), which lets pixels be
    // compared exactly.
    return board->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The pen's ink across a horizontal segment at x, summed over the rows around y: the pen's
// width in pixels (the background's alpha is 1).
double inkWidthAt(const QImage &image, int x, int y)
{
    // Background alpha 1 adds 0, full ink adds 1 and a half-covered edge row about 0.5. A 7 px pen
    // centred on a pixel boundary gives six full rows and two half rows, so 7. The window of 41
    // rows must hold no other ink, so rows under test are kept 100 px apart.
    double sum = 0;
    for (int row = y - 20; row <= y + 20; ++row)
        sum += (qAlpha(image.pixel(x, row)) - 1) / 254.0;
    return sum;
}

QColor colourAt(const QImage &image, const QPoint &p)
{
    // QColor equality includes alpha, so a match with an opaque colour also shows that the ink
    // covers the pixel fully.
    return QColor::fromRgba(image.pixel(p)).toRgb();
}

// A horizontal drag at height y in steps of 20 px.
void drawRow(QWidget *board, int y, int x0 = 100, int x1 = 400)
{
    // The press only sets the starting point; each move and the release then add one segment.
    MouseInput::press(board, QPoint(x0, y));
    for (int x = x0 + 20; x <= x1; x += 20)
        MouseInput::move(board, QPoint(x, y));
    MouseInput::release(board, QPoint(x1, y));
}

// The picture the board must show: the background, each stroke in order with its pen, then the
// current segments with the current pen, each group in one call.
QImage expectedPicture(const ScreenBoard *board)
{
    // A new QImage has undefined content, so it is cleared before the background of alpha 1 is
    // blended in. Strokes follow in stored order because later ink covers earlier ink where they
    // cross.
    QImage image(board->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(image.rect(), QColor(255, 255, 255, 1));
    for (const PenStroke *stroke : board->strokes()) {
        painter.setPen(QPen(QBrush(stroke->color), stroke->width));
        painter.drawLines(stroke->lines);
    }
    painter.setPen(QPen(QBrush(board->penColor()), board->penWidth()));
    painter.drawLines(board->lines());
    return image;
}

// Pixels that differ outside the tool bar.
int differences(const QImage &a, const QImage &b, const QList<QRect> &skip)
{
    // Pictures of different size give -1, which fails a comparison with 0 and keeps the loops from
    // reading outside b.
    if (a.size() != b.size())
        return -1;
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) == b.pixel(x, y))
                continue;
            bool skipped = false;
            for (const QRect &r : skip)
                skipped = skipped || r.contains(x, y);
            if (!skipped)
                ++count;
        }
    }
    return count;
}

// boardImage() contains the tool bar while expectedPicture() does not paint it, so these areas are
// left out of that comparison.
QList<QRect> toolBarRects(QWidget *board)
{
    return {board->findChild<QWidget *>(QStringLiteral("container"))->geometry(),
            board->findChild<QWidget *>(QStringLiteral("container2"))->geometry()};
}

// Takes the button type as a parameter because the spy needs the clicked signal of that class. The
// release at (300, 300) lies outside the 55 by 44 button and still counts; the last release shows
// that one press gives no second click.
template <typename Button> void checkClicks(Button *button)
{
    QSignalSpy clicked(button, &Button::clicked);
    MouseInput::release(button, QPoint(5, 5));
    QCOMPARE(clicked.count(), 0);
    MouseInput::press(button, QPoint(5, 5));
    MouseInput::release(button, QPoint(300, 300));
    QCOMPARE(clicked.count(), 1);
    MouseInput::release(button, QPoint(5, 5));
    QCOMPARE(clicked.count(), 1);
}

void tap(QWidget *w)
{
    const QPoint centre = w->rect().center();
    MouseInput::press(w, centre);
    MouseInput::release(w, centre);
}

// The pen is a window of its own, so it cannot be found as a child of the board. Hidden pens are
// found too, and null means there is none, which ends the loop in cleanup().
FloatActionButton *floatingPen()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *b = qobject_cast<FloatActionButton *>(w))
            return b;
    }
    return nullptr;
}

} // namespace

class TestScreenBoard : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> mEnv;
    // The board deletes itself when closed, and the QPointer then turns null. That makes the
    // delete in open() and cleanup() harmless after an exit.
    QPointer<ScreenBoard> mBoard;
    // The answer of the next colour choice. An invalid QColor plays the part of a cancelled
    // dialog.
    QColor mNextColour;
    // This list and the two below grow together, one entry for each call of the picker.
    QList<QColor> mAskedWith;
    QList<QString> mAskedTitles;
    QList<QWidget *> mAskedParents;

    ScreenBoard *open()
    {
        // The previous board is destroyed here, so a pointer kept from an earlier open() must not
        // be used afterwards.
        delete mBoard;
        mBoard = new ScreenBoard(nullptr);
        mBoard->show();
        // QVERIFY returns without a value and so cannot stand in a function that returns a
        // pointer; a board that is not exposed only leaves a warning.
        if (!QTest::qWaitForWindowExposed(mBoard, kWindowWaitMs))
            qWarning() << "board not exposed";
        return mBoard;
    }

    void chooseColour(const QColor &colour)
    {
        // Set before the tap because the picker is called while the tap is being handled.
        mNextColour = colour;
        tap(mBoard->findChild<ColorPreviewButton *>(QStringLiteral("btnPenColor")));
    }

    // Opens the width menu from its button and taps the preview of that width.
    void chooseWidth(int width)
    {
        tap(mBoard->findChild<LinePreviewButton *>(QStringLiteral("btnPenWidth")));
        auto *menu = mBoard->findChild<MyMenu *>();
        // A width the menu does not offer matches no preview, so nothing is tapped and the pen
        // stays as it was.
        for (LinePreviewButton *b : menu->findChildren<LinePreviewButton *>()) {
            if (b->lineWidth() == width)
                tap(b);
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        mEnv = std::make_unique<TestEnv>(0);
        {
            // The scope destroys settings at its end, which writes the size to disk before any
            // board is opened.
            QSettings settings(mEnv->dataFile(QStringLiteral("settings.ini")), QSettings::IniFormat);
            settings.setValue(QStringLiteral("screen/width"), 1024);
            settings.setValue(QStringLiteral("screen/height"), 768);
        }
        setScaleRates(96, 1920);
        // The picker answers at once, so a tap on the colour button completes without a modal
        // dialog waiting for input. It is installed once for all boards and captures this, which
        // outlives them.
        ScreenBoard::setColorPicker([this](const QColor &initial, QWidget *parent, const QString &title) {
            mAskedWith << initial;
            mAskedParents << parent;
            mAskedTitles << title;
            return mNextColour;
        });
        // A missing picture would only give a null pixmap without an error, so each one is checked
        // by name here.
        for (const char *picture : {"cursor_pen", "ic_clear", "ic_exit_1", "ic_mouse", "ic_pen"})
            QVERIFY2(!QPixmap(QStringLiteral(":/timages/%1.png").arg(QLatin1String(picture))).isNull(),
                     picture);
    }

    // Qt Test calls this after every test, also after a failed one, so a test that stops halfway
    // leaves no board or pen behind.
    void cleanup()
    {
        delete mBoard;
        while (FloatActionButton *b = floatingPen())
            delete b;
        mAskedWith.clear();
        mAskedTitles.clear();
        mAskedParents.clear();
    }

    void coversTheScreenWithItsToolBar()
    {
        ScreenBoard *board = open();
        // 728 is the configured height of 768 less 40. With the further 100 the board ends at 828,
        // below the screen's edge, which is why a pixel at y = 800 is read later.
        QCOMPARE(board->geometry(), QRect(0, 0, 1024, 728 + 100));
        QVERIFY(board->testAttribute(Qt::WA_TranslucentBackground));
        QVERIFY(board->testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(board->windowFlags() & (Qt::Tool | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint),
                 Qt::Tool | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint);
        // The two parts touch and are centred together: the first runs from 512 - 190 = 322 to
        // 642, the second from 642 to 702 = 512 + 190.
        QCOMPARE(board->findChild<QWidget *>(QStringLiteral("container"))->geometry(),
                 QRect(512 - 190, 728 - 120, 320, 70));
        QCOMPARE(board->findChild<QWidget *>(QStringLiteral("container2"))->geometry(),
                 QRect(512 + 130, 728 - 120, 60, 70));
        QCOMPARE(board->cursor().hotSpot(), QPoint(0, 29));
        // Nearly invisible everywhere, but nowhere fully transparent: the pointer lands on it.
        const QImage image = boardImage(board);
        QCOMPARE(QColor::fromRgba(image.pixel(5, 5)).alpha(), 1);
        QCOMPARE(QColor::fromRgba(image.pixel(1000, 800)).alpha(), 1);
    }

    void firstDragDrawsRedSevenPixels()
    {
        ScreenBoard *board = open();
        drawRow(board, 200);
        // The moves to 120, 140 and so on up to 400 make 15 segments, and the release at 400 adds
        // a sixteenth of zero length.
        QCOMPARE(board->lines().size(), 16);
        QCOMPARE(board->lines().first(), QLine(100, 200, 120, 200));
        QCOMPARE(board->lines().last(), QLine(400, 200, 400, 200));
        // A release does not close a stroke: the segments stay in lines() until the pen changes or
        // the board is cleared.
        QVERIFY(board->strokes().isEmpty());
        const QImage image = boardImage(board);
        QCOMPARE(colourAt(image, QPoint(250, 200)), kRed);
        // x = 250 is the middle of the segment from 240 to 260. Nearer its ends the square caps of
        // neighbouring segments overlap, and the blended edge rows would measure too wide.
        QVERIFY(qAbs(inkWidthAt(image, 250, 200) - 7) < 0.2);
        // A move without a press draws nothing.
        ScreenBoard *fresh = open();
        MouseInput::move(fresh, QPoint(300, 300));
        MouseInput::release(fresh, QPoint(320, 300));
        QVERIFY(fresh->lines().isEmpty());
    }

    void colourChangeClosesTheStroke()
    {
        ScreenBoard *board = open();
        drawRow(board, 200);
        chooseColour(kBlue);
        // One tap asks exactly once and offers the colour still in use, not the one about to be
        // chosen.
        QCOMPARE(mAskedWith, QList<QColor>{kRed});
        QCOMPARE(mAskedTitles, QList<QString>{QStringLiteral("请选择画笔颜色")});
        QCOMPARE(mAskedParents, QList<QWidget *>{board});
        QCOMPARE(board->penColor(), kBlue);
        QCOMPARE(board->findChild<ColorPreviewButton *>(QStringLiteral("btnPenColor"))->color(), kBlue);
        QCOMPARE(board->findChild<LinePreviewButton *>(QStringLiteral("btnPenWidth"))->color(), kBlue);
        QCOMPARE(board->strokes().size(), 1);
        // The closed stroke keeps the pen it was drawn with, red and 7 wide, while the buttons
        // already show the new colour.
        QCOMPARE(board->strokes().first()->color, kRed);
        QCOMPARE(board->strokes().first()->width, 7);
        QCOMPARE(board->strokes().first()->lines.size(), 16);
        QVERIFY(board->lines().isEmpty());

        drawRow(board, 300);
        const QImage image = boardImage(board);
        QCOMPARE(colourAt(image, QPoint(250, 200)), kRed);
        QCOMPARE(colourAt(image, QPoint(250, 300)), kBlue);
        QVERIFY(qAbs(inkWidthAt(image, 250, 300) - 7) < 0.2);
        // The blue row is still in lines(), so only the red stroke counts as closed.
        QCOMPARE(board->strokes().size(), 1);
    }

    // Pen changes with nothing drawn in between store no empty stroke.
    void changesWithoutDrawingStoreNothing()
    {
        ScreenBoard *board = open();
        chooseColour(kBlue);
        chooseColour(kGreen);
        chooseWidth(3);
        QVERIFY(board->strokes().isEmpty());
        drawRow(board, 200);
        chooseWidth(11);
        chooseColour(kRed);
        chooseWidth(1);
        // Only the row drawn in green at width 3 is stored, and the change to width 11 closes it.
        // The two changes after that find no open segments and add nothing.
        QCOMPARE(board->strokes().size(), 1);
        QCOMPARE(board->strokes().first()->color, kGreen);
        QCOMPARE(board->strokes().first()->width, 3);
        const QImage image = boardImage(board);
        QCOMPARE(colourAt(image, QPoint(250, 200)), kGreen);
        QVERIFY(qAbs(inkWidthAt(image, 250, 200) - 3) < 0.2);
    }

    void noChange_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("cancelled colour dialog") << "cancel";
        QTest::newRow("same colour") << "red";
        QTest::newRow("same width") << "width 7";
    }

    // Runs once for each row of noChange_data(). Choosing what is already set, or cancelling, must
    // not split the drawing, so the 16 segments stay open.
    void noChange()
    {
        QFETCH(QString, action);
        ScreenBoard *board = open();
        drawRow(board, 200);
        if (action == QLatin1String("cancel"))
            chooseColour(QColor());
        else if (action == QLatin1String("red"))
            chooseColour(kRed);
        else
            chooseWidth(7);
        QCOMPARE(board->penColor(), kRed);
        QCOMPARE(board->penWidth(), 7);
        QVERIFY(board->strokes().isEmpty());
        QCOMPARE(board->lines().size(), 16);
        QCOMPARE(board->findChild<ColorPreviewButton *>(QStringLiteral("btnPenColor"))->color(), kRed);
        QCOMPARE(board->findChild<LinePreviewButton *>(QStringLiteral("btnPenWidth"))->lineWidth(), 7);
    }

    void widthMenuOffersTheWidthsAndClosesOnAChoice()
    {
        ScreenBoard *board = open();
        chooseColour(kBlue);
        auto *widthButton = board->findChild<LinePreviewButton *>(QStringLiteral("btnPenWidth"));
        tap(widthButton);
        QPointer<MyMenu> menu = board->findChild<MyMenu *>();
        QVERIFY(menu);
        QVERIFY(menu->isVisible());
        QCOMPARE(menu->arrowDirection(), int(MyMenu::ArrowDown));
        // Seven widths at 30 px each make 210, and the further 10 and 30 bring the height to 250.
        QCOMPARE(menu->size(), QSize(100, 7 * 30 + 10 + 30));
        QCOMPARE(menu->arrowPosition(), 42);
        const QPoint centre = widthButton->mapToGlobal(widthButton->rect().center());
        // QRect::bottom() is top + height - 1, so 1 is added to get the real lower edge. The menu
        // ends at the centre of the button, and 50 is half its width of 100.
        QCOMPARE(menu->geometry().bottom() + 1, centre.y());
        QCOMPARE(menu->x(), centre.x() - 50);

        QList<LinePreviewButton *> previews = menu->findChildren<LinePreviewButton *>();
        // findChildren() follows the order of the object tree, not the layout, so the previews are
        // sorted by y to check the order seen from top to bottom.
        std::sort(previews.begin(), previews.end(),
                  [](LinePreviewButton *a, LinePreviewButton *b) { return a->y() < b->y(); });
        QList<int> widths;
        for (LinePreviewButton *b : previews) {
            widths << b->lineWidth();
            QCOMPARE(b->color(), kBlue);
        }
        QCOMPARE(widths, (QList<int>{1, 3, 5, 7, 9, 11, 15}));

        // Index 5 in 1, 3, 5, 7, 9, 11, 15 is the width 11.
        tap(previews.at(5));
        QTRY_VERIFY(!menu);
        QCOMPARE(board->penWidth(), 11);
        QCOMPARE(widthButton->lineWidth(), 11);
        drawRow(board, 200);
        QVERIFY(qAbs(inkWidthAt(boardImage(board), 250, 200) - 11) < 0.2);
    }

    void clearKeepsThePen()
    {
        ScreenBoard *board = open();
        drawRow(board, 200);
        chooseColour(kBlue);
        chooseWidth(3);
        drawRow(board, 300);
        // At this point the red row is a closed stroke and the blue row is still open, so the
        // button has to empty both stores.
        tap(board->findChild<QPushButton *>(QStringLiteral("btnClear")));
        QVERIFY(board->strokes().isEmpty());
        QVERIFY(board->lines().isEmpty());
        QImage image = boardImage(board);
        QCOMPARE(qAlpha(image.pixel(250, 200)), 1);
        QCOMPARE(qAlpha(image.pixel(250, 300)), 1);
        QCOMPARE(board->penColor(), kBlue);
        QCOMPARE(board->penWidth(), 3);

        drawRow(board, 400);
        image = boardImage(board);
        QCOMPARE(colourAt(image, QPoint(250, 400)), kBlue);
        QVERIFY(qAbs(inkWidthAt(image, 250, 400) - 3) < 0.2);
        // The first row must stay gone after new drawing; alpha 1 is the bare background.
        QCOMPARE(qAlpha(image.pixel(250, 200)), 1);
    }

    // Mouse mode folds the tool bar away, hides the board and leaves the floating pen; the pen
    // brings the board back with its drawing and goes away.
    void mouseModeAndBack()
    {
        ScreenBoard *board = open();
        drawRow(board, 200);
        chooseColour(kBlue);
        drawRow(board, 300);
        auto *container = board->findChild<QWidget *>(QStringLiteral("container"));
        const QRect unfolded = container->geometry();

        tap(board->findChild<QPushButton *>(QStringLiteral("btnMouse")));
        // Directly after the tap the fold is still running: the board is visible and the pen
        // already exists but is hidden. They change places once the fold has ended.
        QVERIFY(board->isVisible());
        QPointer<FloatActionButton> pen = floatingPen();
        QVERIFY(pen);
        QVERIFY(!pen->isVisible());
        QCOMPARE(pen->pos(), QPoint(512 + 130 - 10, 728 - 120));
        QCOMPARE(pen->size(), QSize(70, 70));
        QTRY_VERIFY_WITH_TIMEOUT(!board->isVisible(), 5000);
        QVERIFY(pen->isVisible());
        // The bar shrinks towards its right edge, ending at x = 322 + 320 = 642 with width 0, next
        // to the second part.
        QCOMPARE(container->geometry(),
                 QRect(unfolded.x() + unfolded.width(), unfolded.y(), 0, unfolded.height()));
        // The board is only hidden. Closing it would delete it, and the drawing with it.
        QVERIFY(mBoard);

        tap(pen);
        QVERIFY(board->isVisible());
        QTRY_VERIFY(!pen);
        // The board is back at once, but the bar unfolds over time, so its old geometry is waited
        // for.
        QTRY_COMPARE_WITH_TIMEOUT(container->geometry(), unfolded, 5000);
        QCOMPARE(board->strokes().size(), 1);
        QCOMPARE(board->lines().size(), 16);
        const QImage image = boardImage(board);
        QCOMPARE(colourAt(image, QPoint(250, 200)), kRed);
        QCOMPARE(colourAt(image, QPoint(250, 300)), kBlue);
        drawRow(board, 400);
        QCOMPARE(colourAt(boardImage(board), QPoint(250, 400)), kBlue);
    }

    void exitDiscardsTheDrawing()
    {
        ScreenBoard *board = open();
        drawRow(board, 200);
        chooseColour(kBlue);
        chooseWidth(15);
        drawRow(board, 300);
        tap(board->findChild<QPushButton *>(QStringLiteral("btnExit")));
        // The button closes the board, and deletion on close may need the event loop, hence the
        // wait before a new one is opened.
        QTRY_VERIFY(!mBoard);

        board = open();
        QVERIFY(board->strokes().isEmpty());
        QVERIFY(board->lines().isEmpty());
        // Blue and width 15 must not carry over: a new board starts again with red and 7.
        QCOMPARE(board->penColor(), kRed);
        QCOMPARE(board->penWidth(), 7);
        QCOMPARE(board->findChild<ColorPreviewButton *>(QStringLiteral("btnPenColor"))->color(), kRed);
        QCOMPARE(board->findChild<LinePreviewButton *>(QStringLiteral("btnPenWidth"))->lineWidth(), 7);
        const QImage image = boardImage(board);
        QCOMPARE(qAlpha(image.pixel(250, 200)), 1);
        QCOMPARE(qAlpha(image.pixel(250, 300)), 1);
    }

    // Overlapping zig-zags in several pens, long enough to cross many batches: the board's
    // picture is the one painted afresh from its strokes, and what the moves repainted piece by
    // piece on the window is what a repaint of the whole window shows.
    void repaintsMatchAWholePainting()
    {
        ScreenBoard *board = open();
        const QList<QColor> colours = {kRed, QColor(0, 0, 255), QColor(255, 200, 0), QColor(20, 20, 20)};
        const QList<int> widths = {7, 15, 1, 5};
        for (int s = 0; s < colours.size(); ++s) {
            chooseColour(colours.at(s));
            chooseWidth(widths.at(s));
            for (int drag = 0; drag < 2; ++drag) {
                // The rows start between y = 150 and 355, close enough for their zig-zags to
                // overlap and well above the tool bar at 608.
                const int y0 = 150 + 60 * s + 25 * drag;
                MouseInput::press(board, QPoint(120, y0));
                // Two of three points are pulled back by 25 or 50 px, so the path crosses itself:
                // i = 1, 2, 3 give x = 112, 104, 171. The y offset stays between -20 and 19.
                for (int i = 1; i <= 37; ++i)
                    MouseInput::move(board, QPoint(120 + 17 * i - (i % 3) * 25, y0 + ((i * 7) % 40) - 20));
                MouseInput::release(board, QPoint(700 - s * 40, y0 + 5));
                // Lets repaints queued by this drag reach the window before the next drag, so the
                // picture is built up in pieces.
                QCoreApplication::processEvents();
            }
        }
        // Red at width 7 is the starting pen, so the first choice closes nothing. The three later
        // colour changes each close one stroke, and the fourth pen's segments remain open.
        QCOMPARE(board->strokes().size(), 3);
        // Two drags of 37 moves and one release give 2 * 38 = 76 segments.
        QCOMPARE(board->lines().size(), 76);
        QCOMPARE(differences(boardImage(board), expectedPicture(board), toolBarRects(board)), 0);

        QScreen *screen = board->screen();
        QTRY_VERIFY(!screen->grabWindow(board->winId()).isNull());
        // Has to be taken before repaint(), which paints the whole board at once and would hide
        // any piece the moves had left out.
        const QImage piecewise = screen->grabWindow(board->winId()).toImage();
        board->repaint();
        const QImage whole = screen->grabWindow(board->winId()).toImage();
        QCOMPARE(piecewise.size(), whole.size());
        // Both grabs show the tool bar, so no area is left out here.
        QCOMPARE(differences(piecewise, whole, {}), 0);
        // The window really shows the drawing.
        QVERIFY(differences(piecewise, screen->grabWindow(open()->winId()).toImage(), {}) > 1000);
    }

    void previewButtonsPaintAndClick()
    {
        QWidget host;
        host.resize(200, 100);
        auto *colour = new ColorPreviewButton(kBlue, &host);
        colour->setGeometry(0, 0, 55, 44);
        auto *line = new LinePreviewButton(5, kGreen, &host);
        line->setGeometry(100, 0, 55, 44);

        // The square is 4/5 of the shorter side (35 px), centred, outlined in white.
        QImage image = colour->grab().toImage();
        // The corner lies outside the square and the line, so it gives the plain background for
        // the checks below.
        const QRgb background = image.pixel(0, 0);
        QCOMPARE(colourAt(image, QPoint(27, 22)), kBlue);
        // 4/5 of 44 is 35, and (55 - 35) / 2 = 10, so the outline starts at x = 10 and x = 8 is
        // still background.
        QCOMPARE(colourAt(image, QPoint(10, 22)), QColor(Qt::white));
        QCOMPARE(image.pixel(8, 22), background);
        colour->setColor(kGreen);
        QCOMPARE(colourAt(colour->grab().toImage(), QPoint(27, 22)), kGreen);

        // The line runs a third of the width either side of the centre.
        image = line->grab().toImage();
        QCOMPARE(colourAt(image, QPoint(27, 22)), kGreen);
        QCOMPARE(colourAt(image, QPoint(10, 22)), kGreen);
        // A third of 55 is about 18, so the line starts near 27 - 18 = 9: x = 10 has ink, while x
        // = 4 is clear even with a square cap.
        QCOMPARE(image.pixel(4, 22), background);
        QCOMPARE(image.pixel(27, 27), background);
        // At width 5 the ink reaches about 2.5 px below y = 22, so y = 27 was background; at width
        // 15 it reaches about 7.5 px and covers that point.
        line->setWidth(15);
        QCOMPARE(colourAt(line->grab().toImage(), QPoint(27, 27)), kGreen);

        // A click is a press and a release anywhere; a release alone is none.
        checkClicks(colour);
        checkClicks(line);
    }
};

QTEST_MAIN(TestScreenBoard)
#include "tst_screenboard.moc"
