// The edge handle and the menu tile: taps against drags of the handle, where a drop lands, and
// the tile's layout and pressed look.
#include "foundation/scale.h"
#include "mouseinput.h"
#include "shell/listbutton.h"
#include "shell/menuentry.h"
#include "shell/tfloatwindow.h"

#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTextLayout>
#include <QtMath>
#include <QtTest>

namespace {

// Drives the real widgets with synthetic mouse events and checks what they show and emit. Qt Test
// runs the slots in the order they are declared, calling a test once for each row its _data slot
// adds. The scale rates are shared state: initTestCase sets them, the expected pixel sizes rest on
// them, and the one test that changes them puts them back at its end. Handle tests send events
// straight to the widget through sendAt, while tile tests go through MouseInput. The handle starts
// at this y, far enough below the upper limit of 121 for small moves not to reach it.
constexpr int kStartY = 400;

// A pointer event at a screen position, as the window system gives it to the handle.
void sendAt(QWidget *w, QEvent::Type type, int globalY, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    // Ten pixels in from the widget's current left edge, so the pointer moves only vertically
    // during a sequence.
    const QPoint global(w->x() + 10, globalY);
    // Worked out afresh for each event, because a dragged handle moves under the pointer and the
    // same screen point then has another local position.
    const QPoint local = w->mapFromGlobal(global);
    QMouseEvent event(type, QPointF(local), QPointF(local), QPointF(global), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// The ReturnByValue overload gives a pixmap rather than a pointer, so a label without a picture
// yields a null image that callers can test with isNull().
QImage picture(const QLabel *label)
{
    return label->pixmap(Qt::ReturnByValue).toImage();
}

// Loads through QPixmap, as the label's picture is held, so that both sides of a comparison have
// been through the same pixmap-to-image conversion.
QImage resourceImage(const QString &path)
{
    return QPixmap(path).toImage();
}

} // namespace

class TestEdgeHandle : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Registers the compiled-in resources by hand, which Qt needs when they are linked from a
        // static library; the ":/timages/" paths below must resolve before a tile is built.
        Q_INIT_RESOURCE(answer);
        // A 1600-pixel screen: every design size is scaled by 0.9, so an unscaled size shows.
        setScaleRates(96, 1600);
        // 135 * 0.9 is 121.5 and the fraction is dropped. The same 121 is the highest y a drop may
        // have in pointerSequences.
        QCOMPARE(scaledInt(135), 121);
    }

    void handleLooksAsDesigned()
    {
        TFloatWindow handle;
        QCOMPARE(handle.size(), QSize(scaledInt(57), scaledInt(54)));
        QVERIFY(handle.windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(handle.windowFlags() & Qt::FramelessWindowHint);
        auto *arrow = handle.findChild<QLabel *>(QStringLiteral("arrow"));
        QVERIFY(arrow);
        QVERIFY(!picture(arrow).isNull());
    }

    // Pointer offsets from the press, which comes at the handle's y + 20.
    void pointerSequences_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QList<int>>("moves");
        QTest::addColumn<int>("taps");
        QTest::addColumn<QList<int>>("drops");
        QTest::addColumn<int>("finalY");

        // Held as an int because the "button" column is an int, and Qt Test requires the streamed
        // type to match the column's.
        const int left = Qt::LeftButton;
        QTest::newRow("click is a tap") << left << QList<int>{} << 1 << QList<int>{} << kStartY;
        QTest::newRow("5 px drag is a tap") << left << QList<int>{5} << 1 << QList<int>{} << kStartY;
        QTest::newRow("5 px up is a tap") << left << QList<int>{-5} << 1 << QList<int>{} << kStartY;
        // More than 5 px counts as a drag. The press is at 420 and the pointer goes to 426; the
        // handle keeps its 20 px distance from the pointer and lands at 406.
        QTest::newRow("6 px drag moves")
            << left << QList<int>{6} << 0 << QList<int>{kStartY + 6} << kStartY + 6;
        // The small moves are measured from the press, not from each other: -4 to 5 is a 9 px
        // jump, yet both lie within 5 px of the press, so nothing moves until 30.
        QTest::newRow("wobbles then a drag")
            << left << QList<int>{3, -4, 5, 30} << 0 << QList<int>{kStartY + 30} << kStartY + 30;
        // Once dragging, a move counts from the last place taken. Going from 40 back to 36 is only
        // 4 px, so the handle stays at 440 and that is the position reported, not the pointer's
        // 436.
        QTest::newRow("drag and back by less than a step")
            << left << QList<int>{40, 36} << 0 << QList<int>{kStartY + 40} << kStartY + 40;
        // The pointer alone would put the handle at 400 - 350 = 50; it is held at 121, and the
        // signal carries the held value.
        QTest::newRow("dropped near the top") << left << QList<int>{-350} << 0 << QList<int>{121} << 121;
        QTest::newRow("dropped on the line")
            << left << QList<int>{121 - kStartY} << 0 << QList<int>{121} << 121;
        QTest::newRow("right click is a tap")
            << int(Qt::RightButton) << QList<int>{} << 1 << QList<int>{} << kStartY;
    }
    void pointerSequences()
    {
        QFETCH(int, button);
        QFETCH(QList<int>, moves);
        QFETCH(int, taps);
        QFETCH(QList<int>, drops);
        QFETCH(int, finalY);

        TFloatWindow handle;
        handle.move(1800, kStartY);
        handle.show();
        // The spies start after the handle is placed and shown, so they count only what the
        // pointer events cause.
        QSignalSpy tapped(&handle, &TFloatWindow::show_main);
        QSignalSpy dropped(&handle, &TFloatWindow::pos_changed);

        const auto b = Qt::MouseButton(button);
        const int pressY = kStartY + 20;
        sendAt(&handle, QEvent::MouseButtonPress, pressY, b, b);
        int last = pressY;
        for (int offset : moves) {
            last = pressY + offset;
            // A move names no button of its own; the held one is passed in the buttons state, as
            // Qt reports a drag.
            sendAt(&handle, QEvent::MouseMove, last, Qt::NoButton, b);
        }
        // Released where the last move ended, or at the press itself when the row has no moves.
        sendAt(&handle, QEvent::MouseButtonRelease, last, b, Qt::NoButton);

        QCOMPARE(tapped.count(), taps);
        QList<int> seen;
        for (const QList<QVariant> &args : dropped)
            seen << args.at(0).toInt();
        QCOMPARE(seen, drops);
        QCOMPARE(handle.y(), finalY);
        // Dragging is vertical only: x must stay as it was placed.
        QCOMPARE(handle.x(), 1800);

        // Each press starts afresh: a plain tap after a drag is a tap again.
        sendAt(&handle, QEvent::MouseButtonPress, finalY + 10, Qt::LeftButton, Qt::LeftButton);
        sendAt(&handle, QEvent::MouseButtonRelease, finalY + 10, Qt::LeftButton, Qt::NoButton);
        QCOMPARE(tapped.count(), taps + 1);
        // The extra tap must not report a drop again.
        QCOMPARE(dropped.count(), drops.size());
    }

    void onlyLeftPressTakesOffset()
    {
        TFloatWindow handle;
        handle.move(1800, kStartY);
        handle.show();
        QSignalSpy dropped(&handle, &TFloatWindow::pos_changed);
        // A left tap 20 px below the handle's top leaves the offset -20.
        sendAt(&handle, QEvent::MouseButtonPress, kStartY + 20, Qt::LeftButton, Qt::LeftButton);
        sendAt(&handle, QEvent::MouseButtonRelease, kStartY + 20, Qt::LeftButton, Qt::NoButton);
        // A right press 40 px below takes none: the drag goes on with the old offset.
        sendAt(&handle, QEvent::MouseButtonPress, kStartY + 40, Qt::RightButton, Qt::RightButton);
        sendAt(&handle, QEvent::MouseMove, kStartY + 50, Qt::NoButton, Qt::RightButton);
        sendAt(&handle, QEvent::MouseButtonRelease, kStartY + 50, Qt::RightButton, Qt::NoButton);
        // 450 - 20 gives 430. Had the right press taken its own offset of -40, the handle would be
        // at 410.
        QCOMPARE(handle.y(), kStartY + 30);
        QCOMPARE(dropped.count(), 1);
        QCOMPARE(dropped.first().at(0).toInt(), kStartY + 30);
    }

    void tileLayout_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("wraps");
        QTest::addColumn<QRect>("caption");

        QTest::newRow("five characters, one line")
            << 1 << "课堂考勤啊" << QSize(90, 72) << false << QRect(4, 48, 81, 20);
        // The sixth character brings the second line: the caption doubles from 20 to 40 px and the
        // tile grows from 72 to 90.
        QTest::newRow("six characters, two lines")
            << 1 << "六个字的名字" << QSize(90, 90) << true << QRect(4, 48, 81, 40);
        // The caption as high as its Chinese text's line (20 px), not the designed 18 px.
        QTest::newRow("short caption") << 1 << "工具箱" << QSize(90, 72) << false << QRect(4, 48, 81, 20);
        QTest::newRow("inline button") << 2 << "收起" << QSize(90, 36) << false << QRect(13, 4, 40, 27);
    }
    void tileLayout()
    {
        QFETCH(int, style);
        QFETCH(QString, title);
        QFETCH(QSize, size);
        QFETCH(bool, wraps);
        QFETCH(QRect, caption);

        MenuEntry entry;
        entry.title = title;
        entry.icon = QStringLiteral(":/timages/ic_settings.png");
        entry.style = style;
        // The tile is given a pointer to the entry, which is declared first and so is destroyed
        // after the tile.
        ListButton tile(nullptr, &entry);
        QCOMPARE(tile.size(), size);
        auto *label = tile.findChild<QLabel *>(QStringLiteral("title"));
        QCOMPARE(label->text(), title);
        QCOMPARE(label->wordWrap(), wraps);
        QCOMPARE(label->geometry(), caption);
        QVERIFY(label->styleSheet().contains(QLatin1String("rgb(255, 255, 255)")));
        QVERIFY(label->styleSheet().contains(
            QStringLiteral("font-size:%1px").arg(scaledFontPixelSize(style == 1 ? 14 : 16))));

        // A new caption keeps the layout made for the first one, whatever its length.
        for (const QString &text : {QStringLiteral("萌宠乐园"), QStringLiteral("很长很长的新名字")}) {
            tile.setText(text);
            QCOMPARE(label->text(), text);
            QCOMPARE(tile.size(), size);
            QCOMPARE(label->wordWrap(), wraps);
            QCOMPARE(label->geometry(), caption);
        }
    }

    // At every layout rate the caption is as high as its font's lines: at 1366x768 under a 40 px
    // desktop panel it was a pixel short and its foot was cut.
    void tileCaptionFitsItsFont_data()
    {
        QTest::addColumn<QSize>("available");
        QTest::addColumn<qreal>("dpi");
        for (const QSize &size : {QSize(1366, 728), QSize(1366, 768), QSize(1024, 600), QSize(1024, 728),
                                  QSize(1280, 680), QSize(1920, 1040), QSize(3840, 2120)}) {
            for (qreal dpi : {96.0, 120.0, 144.0}) {
                QTest::addRow("%dx%d at %d dpi", size.width(), size.height(), int(dpi)) << size << dpi;
            }
        }
    }
    void tileCaptionFitsItsFont()
    {
        QFETCH(QSize, available);
        QFETCH(qreal, dpi);
        // Set before the tiles are built, since a tile takes its sizes from the rates in force at
        // that time.
        setScaleRates(dpi, available);
        for (const QString &title : {QStringLiteral("课堂考勤"), QStringLiteral("六个字的名字")}) {
            MenuEntry entry;
            entry.title = title;
            entry.icon = QStringLiteral(":/timages/ic_settings.png");
            entry.style = 1;
            ListButton tile(nullptr, &entry);
            auto *label = tile.findChild<QLabel *>(QStringLiteral("title"));
            // The tile is never shown here, so the style sheet's font has to be applied by hand
            // before font() is read for the measurement.
            label->ensurePolished();
            // The caption laid out as the label lays it out, Chinese fallback font included.
            QTextLayout layout(title, label->font());
            QTextOption option;
            option.setWrapMode(label->wordWrap() ? QTextOption::WordWrap : QTextOption::NoWrap);
            layout.setTextOption(option);
            qreal needed = 0;
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                // The width decides where a line breaks, so it must be set before the height is
                // read and the next line is created.
                line.setLineWidth(label->width());
                needed += line.height();
            }
            layout.endLayout();
            // Line heights can be fractional while the label's height is whole, so the need is
            // rounded up: 39.2 px of text requires 40.
            QVERIFY2(label->height() >= qCeil(needed),
                     qPrintable(QStringLiteral("%1: %2 px for %3 px of text").arg(title).arg(label->height()).arg(needed)));
            // QRect::bottom() is top + height - 1, the last row inside the caption. A caption at
            // 48 that is 40 high ends at 87, which fits a 90 px tile.
            QVERIFY(label->geometry().bottom() < tile.height());
        }
        // Back to the rates from initTestCase, on which later tests rely.
        setScaleRates(96, 1600);
    }

    void tilePressedLook_data()
    {
        QTest::addColumn<QString>("pressedIcon");
        QTest::newRow("with pressed picture") << ":/timages/ic_exit.png";
        // An empty path means the normal picture stays while the tile is pressed; only the
        // caption's colour changes.
        QTest::newRow("without pressed picture") << "";
    }
    void tilePressedLook()
    {
        QFETCH(QString, pressedIcon);
        MenuEntry entry;
        entry.title = QStringLiteral("课堂答题");
        entry.icon = QStringLiteral(":/timages/ic_settings.png");
        entry.pressedIcon = pressedIcon;
        ListButton tile(nullptr, &entry);
        tile.show();
        auto *caption = tile.findChild<QLabel *>(QStringLiteral("title"));
        auto *icon = tile.findChild<QLabel *>(QStringLiteral("icon"));
        const QImage normal = resourceImage(entry.icon);
        // Without this check, a picture that failed to load on both sides would compare as equal
        // null images.
        QVERIFY(!normal.isNull());
        QCOMPARE(picture(icon), normal);
        QSignalSpy clicked(&tile, &ListButton::clicked);

        MouseInput::press(&tile, QPoint(30, 30));
        QVERIFY(caption->styleSheet().contains(QLatin1String("color: rgb(68, 202, 135)")));
        QCOMPARE(picture(icon), pressedIcon.isEmpty() ? normal : resourceImage(pressedIcon));
        // The click comes on release, not on press.
        QCOMPARE(clicked.count(), 0);

        MouseInput::release(&tile, QPoint(30, 30));
        QCOMPARE(clicked.count(), 1);
        QVERIFY(caption->styleSheet().contains(QLatin1String("color: rgb(255, 255, 255)")));
        QCOMPARE(picture(icon), normal);

        // A drag over the tile restores the look too, without a click.
        MouseInput::press(&tile, QPoint(30, 30));
        // At the 0.9 rate this is a 9 px move, enough for the tile to take the gesture as a drag.
        MouseInput::move(&tile, QPoint(30, 30 + scaledInt(10)));
        MouseInput::release(&tile, QPoint(30, 30 + scaledInt(10)));
        // The count is still the one from the first press and release.
        QCOMPARE(clicked.count(), 1);
        QVERIFY(caption->styleSheet().contains(QLatin1String("color: rgb(255, 255, 255)")));
        QCOMPARE(picture(icon), normal);
    }
};

// Creates the QApplication that widgets and sendEvent need, then runs the slots. The .moc include
// must follow because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestEdgeHandle)
#include "tst_edgehandle.moc"
