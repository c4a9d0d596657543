/*
 * Lets the pointer draw line segments over the screen and keeps them twice: as data, to rebuild
 * from, and as pixels in mCache, to paint from. Press, move and release feed appendSegment, which
 * adds to the open stroke mLines and to the cache; paintEvent only copies the cache. A change of
 * pen first closes the open stroke into mStrokes, because the open segments have no colour or
 * width of their own. The tool bar consists of two adjoining containers, found again by object
 * name; the left one folds away when the board gives way to the floating pen button.
 */
#include "activities/screenboard.h"

#include "activities/colorpreviewbutton.h"
#include "activities/linepreviewbutton.h"
#include "activities/penstroke.h"
#include "foundation/compositorshape.h"
#include "foundation/floatactionbutton.h"
#include "foundation/keyboarduse.h"
#include "foundation/modalquestion.h"
#include "foundation/mymenu.h"
#include "foundation/scale.h"
#include "foundation/screenplacement.h"
#include "foundation/settings.h"

#include <QColorDialog>
#include <QCursor>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// All but invisible, yet every pixel of the translucent board takes the pointer.
const QColor kBoardBackground(255, 255, 255, 1);

// One row each in the width bubble, top to bottom. onPenWidthClicked takes the row count from this
// array, so an entry added here also makes the bubble taller.
const int kBoardPenWidths[] = {1, 3, 5, 7, 9, 11, 15};

ScreenBoard::ColorPicker &boardColorPicker()
{
    // One picker shared by all boards, created on first use and empty until setColorPicker fills
    // it.
    static ScreenBoard::ColorPicker picker;
    return picker;
}

// Used both for a single new segment and for a full rebuild, so the two draw with the same pen
// settings.
void drawBoardLines(QPainter &painter, const QColor &color, int width, const QLine *lines, int count)
{
    if (count <= 0)
        return;
    painter.setPen(QPen(QBrush(color), width));
    painter.drawLines(lines, count);
}

QPushButton *makeBoardToolButton(const QString &image, const QRect &design, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setGeometry(scaledRect(design));
    // Tab can reach the button, but a click does not move the keyboard focus to it.
    button->setFocusPolicy(Qt::TabFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(
        QStringLiteral("QPushButton { background-color: transparent; border-image: url(%1); }").arg(image)); // own picture: the buttons' own ":/" pictures
    return button;
}

} // namespace

ScreenBoard::ScreenBoard(QWidget *parent) : QWidget(parent)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // Closing the board deletes it, so it has to be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    // Without a compositing manager the marks go over a picture of the screen, not over black.
    CompositorShape::keepScreenBehind(this);

    const QRect area = ScreenPlacement::usableArea();
    // The board reaches scaledInt(100) below the usable area, while containerRect places the tool
    // bar from the usable height alone.
    setGeometry(QRect(area.topLeft(), QSize(area.width(), area.height() + scaledInt(100))));

    // The pen's tip is the picture's bottom-left pixel (a hot spot must lie inside the picture).
    const QPixmap cursorPicture(QStringLiteral(":/timages/cursor_pen.png"));
    // qMax keeps the hot spot at 0 if the picture has no height, where height - 1 would be -1.
    setCursor(QCursor(cursorPicture, 0, qMax(0, cursorPicture.height() - 1)));

    buildToolBar();
    // Over the whole screen, its tool bar in the middle of the bottom, whatever the screen becomes.
    ScreenPlacement::setRelayout(this, [this] {
        const QRect usable = ScreenPlacement::usableArea();
        setGeometry(QRect(usable.topLeft(), QSize(usable.width(), usable.height() + scaledInt(100))));
        auto *container = findChild<QWidget *>(QStringLiteral("container"));
        auto *container2 = findChild<QWidget *>(QStringLiteral("container2"));
        // Folded away into the pen button, the bar stays folded.
        if (!container || !container2 || container->width() == 0)
            return;
        container->setGeometry(containerRect());
        // right() is x + width - 1, hence the + 1: a left part at x 770, 320 wide, has right()
        // 1089, and the right part starts at 1090.
        container2->move(container->geometry().right() + 1, container->y());
    });
}

ScreenBoard::~ScreenBoard()
{
    // The board owns its closed strokes; the list holds plain pointers.
    qDeleteAll(mStrokes);
}

void ScreenBoard::setColorPicker(ColorPicker picker)
{
    // An empty function brings the colour dialog back.
    boardColorPicker() = std::move(picker);
}

// The left part of the bar, in board coordinates. Before scaling it is 320 wide and the right part
// 60, so starting 190 left of the middle centres the whole 380: on a 1920 wide screen the bar runs
// from 770 to 1150. Its lower edge stays 50 above the usable bottom.
QRect ScreenBoard::containerRect() const
{
    const Settings *settings = Settings::instance();
    const int w = settings->screenWidth();
    const int h = settings->usableScreenHeight();
    return QRect(w / 2 - scaledInt(190), h - scaledInt(50) - scaledInt(70), scaledInt(320), scaledInt(70));
}

// Builds the bar in two parts because only the left one folds; the part with the mouse button
// stays where it is. The object names are more than labels: the slots and the relayout find the
// widgets by them, so renaming one here means renaming it there.
void ScreenBoard::buildToolBar()
{
    const int radius = scaledInt(35);

    auto *container = new QWidget(this);
    container->setObjectName(QStringLiteral("container"));
    container->setAttribute(Qt::WA_StyledBackground);
    container->setGeometry(containerRect());
    // The #container selector keeps the half-transparent black to this widget; a plain QWidget
    // rule would also reach the children.
    container->setStyleSheet(
        QStringLiteral("QWidget#container { background-color: #80000000; "
                       "border-top-left-radius: %1px; border-bottom-left-radius: %1px; }")
            .arg(radius));

    auto *container2 = new QWidget(this);
    container2->setObjectName(QStringLiteral("container2"));
    container2->setAttribute(Qt::WA_StyledBackground);
    // Flush with the left part whatever the rounding of the scaled sizes: an overlap would show
    // as a darker seam in the translucent bar.
    const QRect left = container->geometry();
    container2->setGeometry(left.x() + left.width(), left.y(), scaledInt(60), scaledInt(70));
    container2->setStyleSheet(
        QStringLiteral("QWidget#container2 { background-color: #80000000; "
                       "border-top-right-radius: %1px; border-bottom-right-radius: %1px; }")
            .arg(radius));

    auto *penColor = new ColorPreviewButton(mPenColor, container);
    penColor->setObjectName(QStringLiteral("btnPenColor"));
    penColor->setGeometry(scaledRect(QRect(20, 13, 55, 44)));
    connect(penColor, &ColorPreviewButton::clicked, this, &ScreenBoard::onPenColorClicked);

    // This preview shows the width in the pen's colour, so a colour change has to reach it as well
    // as the colour button.
    auto *penWidth = new LinePreviewButton(mPenWidth, mPenColor, container);
    penWidth->setObjectName(QStringLiteral("btnPenWidth"));
    penWidth->setGeometry(scaledRect(QRect(100, 13, 55, 44)));
    connect(penWidth, &LinePreviewButton::clicked, this, &ScreenBoard::onPenWidthClicked);

    auto *clear =
        makeBoardToolButton(QStringLiteral(":/timages/ic_clear.png"), QRect(180, 13, 44, 44), container);
    clear->setObjectName(QStringLiteral("btnClear"));
    connect(clear, &QPushButton::clicked, this, &ScreenBoard::onClearClicked);

    auto *exit =
        makeBoardToolButton(QStringLiteral(":/timages/ic_exit_1.png"), QRect(260, 13, 44, 44), container);
    exit->setObjectName(QStringLiteral("btnExit"));
    KeyboardUse::markCancel(exit);
    connect(exit, &QPushButton::clicked, this, &QWidget::close);

    auto *mouse =
        makeBoardToolButton(QStringLiteral(":/timages/ic_mouse.png"), QRect(10, 13, 44, 44), container2);
    mouse->setObjectName(QStringLiteral("btnMouse"));
    connect(mouse, &QPushButton::clicked, this, &ScreenBoard::onMouseClicked);
}

void ScreenBoard::mousePressEvent(QMouseEvent *event)
{
    // Pressing only records the start. The release appends a segment in any case, so a click
    // without a move is also entered in mLines.
    mLastPoint = event->pos();
}

void ScreenBoard::mouseMoveEvent(QMouseEvent *event)
{
    // A null point means that no press has come yet. Moves are expected only while a button is
    // held, which relies on mouse tracking being off, Qt's default.
    if (mLastPoint.isNull())
        return;
    appendSegment(event->pos());
    // The next segment starts where this one ended: moves from (10,10) to (14,12) and (20,15) give
    // two lines that share (14,12).
    mLastPoint = event->pos();
}

void ScreenBoard::mouseReleaseEvent(QMouseEvent *event)
{
    // mLastPoint keeps its value; the next press replaces it.
    if (mLastPoint.isNull())
        return;
    appendSegment(event->pos());
}

void ScreenBoard::appendSegment(const QPoint &to)
{
    const QLine segment(mLastPoint, to);
    // The cache can be thrown away at any resize; a segment that was only painted and not listed
    // here would be lost with it.
    mLines.append(segment);
    // The raster painter blends each segment of a drawLines call on its own, so a segment added
    // to the cache now leaves the pixels that painting the whole stroke in one call gives.
    ensureCache();
    {
        QPainter painter(&mCache);
        painter.setRenderHint(QPainter::Antialiasing);
        drawBoardLines(painter, mPenColor, mPenWidth, &segment, 1);
    }
    // Square caps reach half the width past each end, diagonally a little more.
    const int margin = mPenWidth + 2;
    // normalized() is for segments that run left or up. With width 7 the margin is 9, so a segment
    // from (100,100) to (110,104) repaints x 91 to 119 and y 91 to 113.
    update(QRect(segment.p1(), segment.p2()).normalized().adjusted(-margin, -margin, margin, margin));
}

// Makes mCache match the window, and does nothing while pixel size and ratio still fit. A resize,
// a move to a screen with another ratio, or the null image left by clearStrokes leads to a full
// rebuild from the stored strokes.
void ScreenBoard::ensureCache()
{
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = size() * ratio;
    if (mCache.size() == pixels && qFuzzyCompare(mCache.devicePixelRatioF(), ratio))
        return;
    mCache = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    // Set before the painter is opened, so that the strokes can be drawn in the window's logical
    // coordinates.
    mCache.setDevicePixelRatio(ratio);
    mCache.fill(kBoardBackground);
    QPainter painter(&mCache);
    painter.setRenderHint(QPainter::Antialiasing);
    // Oldest first and the open stroke last, so that later marks cover earlier ones as they did
    // when drawn.
    for (const PenStroke *stroke : qAsConst(mStrokes))
        drawBoardLines(painter, stroke->color, stroke->width, stroke->lines.constData(),
                       stroke->lines.size());
    drawBoardLines(painter, mPenColor, mPenWidth, mLines.constData(), mLines.size());
}

void ScreenBoard::paintEvent(QPaintEvent *event)
{
    ensureCache();
    QPainter painter(this);
    // The cache holds the background too: copy it as it is over what the window held before (over
    // the picture of the screen beneath, where the board paints one).
    if (!CompositorShape::paintsScreenBehind(this))
        painter.setCompositionMode(QPainter::CompositionMode_Source);
    // The target is in logical units, the source in cache pixels: at ratio 1.5 a 20 by 10 area at
    // (100,40) is read from (150,60), 30 by 15.
    painter.drawImage(event->rect(), mCache,
                      QRectF(QRectF(event->rect()).topLeft() * mCache.devicePixelRatioF(),
                             QSizeF(event->rect().size()) * mCache.devicePixelRatioF()));
}

// Moves the open segments into a PenStroke of their own. Call it before changing mPenColor or
// mPenWidth, since it reads both; afterwards the old segments would take the new pen at the next
// rebuild. Strokes end at a pen change, not at a release, so one may hold several separate marks.
// The cache already shows them and needs no change.
void ScreenBoard::closeCurrentStroke()
{
    if (mLines.isEmpty())
        return;
    auto *stroke = new PenStroke;
    stroke->width = mPenWidth;
    stroke->color = mPenColor;
    stroke->lines = mLines;
    mStrokes.append(stroke);
    mLines.clear();
}

void ScreenBoard::clearStrokes()
{
    mLines.clear();
    qDeleteAll(mStrokes);
    mStrokes.clear();
    // A null image never matches the window's size, so the next ensureCache starts again from the
    // bare background.
    mCache = QImage();
}

void ScreenBoard::onPenColorClicked()
{
    const QString title = QStringLiteral("请选择画笔颜色");
    QColor color;
    if (boardColorPicker()) {
        color = boardColorPicker()(mPenColor, this, title);
    } else {
        // The board may be closed while the picker is open (a phone command, the lesson's end).
        QPointer<QColorDialog> dialog = new QColorDialog(mPenColor, this);
        dialog->setWindowTitle(title);
        // The dialog is a child of the board, so a board deleted during exec takes it along and
        // the QPointer turns null. Returning then keeps the code below from touching members of a
        // deleted board.
        if (ModalQuestion::exec(dialog, {this}) != QDialog::Accepted || !dialog)
            return;
        color = dialog->selectedColor();
    }
    // An invalid colour means cancelled. An unchanged one returns too, so that the open stroke is
    // not split for nothing.
    if (!color.isValid() || color == mPenColor)
        return;
    closeCurrentStroke();
    mPenColor = color;
    if (auto *button = findChild<ColorPreviewButton *>(QStringLiteral("btnPenColor")))
        button->setColor(color);
    if (auto *button = findChild<LinePreviewButton *>(QStringLiteral("btnPenWidth")))
        button->setColor(color);
}

void ScreenBoard::onPenWidthClicked()
{
    auto *widthButton = findChild<LinePreviewButton *>(QStringLiteral("btnPenWidth"));
    if (!widthButton)
        return;
    // The bubble is drawn at its design size on every screen.
    constexpr int menuWidth = 100;
    constexpr int rowHeight = 30;
    // Seven widths give 210 px of rows: the content is 70 by 210 and the menu around it 100 by
    // 250.
    constexpr int rows = int(sizeof(kBoardPenWidths) / sizeof(kBoardPenWidths[0]));
    constexpr int arrowWidth = 16;
    constexpr int arrowHeight = 10;

    auto *menu = new MyMenu(this);
    menu->setObjectName(QStringLiteral("penWidthMenu"));
    auto *content = new QWidget;
    content->setFixedSize(menuWidth - 30, rows * rowHeight);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int width : kBoardPenWidths) {
        auto *preview = new LinePreviewButton(width, mPenColor, content);
        layout->addWidget(preview);
        connect(preview, &LinePreviewButton::clicked, menu, &QWidget::close);
        // width is captured by value, so each row keeps its own number after the loop has moved
        // on.
        connect(preview, &LinePreviewButton::clicked, this, [this, width] { onPenWidthMapped(width); });
    }
    menu->setArrowDirection(MyMenu::ArrowDown);
    menu->setArrowSize(arrowWidth, arrowHeight);
    menu->setContentWidget(content);
    menu->setFixedSize(menuWidth, rows * rowHeight + 10 + 30);
    // The arrow starts at 50 - 8 = 42, which puts its middle at the menu's middle. The move below
    // sets that middle over the button's centre, with the menu's lower edge on it: a centre of
    // (500,900) puts the menu at (450,650).
    menu->setArrowPosition(menuWidth / 2 - arrowWidth / 2);
    const QPoint centre = widthButton->mapToGlobal(widthButton->rect().center());
    menu->move(centre.x() - menuWidth / 2, centre.y() - menu->height());
    menu->show();
}

void ScreenBoard::onPenWidthMapped(int width)
{
    if (width == mPenWidth)
        return;
    // Before the new width is stored, so that the segments drawn so far keep the old one.
    closeCurrentStroke();
    mPenWidth = width;
    if (auto *button = findChild<LinePreviewButton *>(QStringLiteral("btnPenWidth")))
        button->setWidth(width);
}

void ScreenBoard::onClearClicked()
{
    clearStrokes();
    // clearStrokes only drops the data; this repaint rebuilds the empty cache and wipes the
    // screen.
    update();
}

// Folds the left part of the bar into the right part, then swaps the board for a floating pen
// button. The board is hidden, not closed, so its strokes and pen are still there when
// onPenClicked shows it again.
void ScreenBoard::onMouseClicked()
{
    const Settings *settings = Settings::instance();
    const int w = settings->screenWidth();
    const int h = settings->usableScreenHeight();

    auto *face = new QWidget;
    face->resize(scaledInt(70), scaledInt(70));
    face->setAttribute(Qt::WA_StyledBackground);
    face->setStyleSheet(
        QStringLiteral("QWidget { background-color: #80000000; border-radius: %1px; }").arg(scaledInt(35)));
    auto *pen = new QLabel(face);
    pen->setGeometry(scaledRect(QRect(13, 13, 44, 44)));
    pen->setStyleSheet(
        QStringLiteral("QLabel { background-color: transparent; border-image: url(:/timages/ic_pen.png); }"));
    FloatActionButton *floating = FloatActionButton::createFromWidget(face, false, QString());
    floating->setObjectName(QStringLiteral("penFloatButton"));
    // pos() turns board coordinates into screen ones. Before scaling, x is w / 2 + 120, so the 70
    // wide face ends at w / 2 + 190, the right edge of the bar.
    floating->move(pos() + QPoint(w / 2 + scaledInt(130) - scaledInt(10), h - scaledInt(50) - scaledInt(70)));
    connect(floating, &FloatActionButton::clicked, this, &ScreenBoard::onPenClicked);
    connect(floating, &FloatActionButton::clicked, floating, &QWidget::close);

    auto *container = findChild<QWidget *>(QStringLiteral("container"));
    const QRect from = container->geometry();
    auto *animation = new QPropertyAnimation(container, "geometry", this);
    animation->setDuration(500);
    animation->setEasingCurve(QEasingCurve::OutQuad);
    animation->setStartValue(from);
    // The left edge travels to the right edge while the width shrinks to 0. That zero width is
    // also how the relayout recognises a folded bar.
    animation->setEndValue(QRect(from.x() + from.width(), from.y(), 0, from.height()));
    // Hiding waits for the end of the animation; done earlier, the folding would not be seen.
    connect(animation, &QPropertyAnimation::finished, this, [this, floating] {
        hide();
        floating->show();
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// Runs the fold backwards, from the container's present geometry to containerRect(). The board is
// shown first so that the unfolding is visible.
void ScreenBoard::onPenClicked()
{
    show();
    auto *container = findChild<QWidget *>(QStringLiteral("container"));
    auto *animation = new QPropertyAnimation(container, "geometry", this);
    animation->setDuration(500);
    animation->setEasingCurve(QEasingCurve::InQuad);
    animation->setStartValue(container->geometry());
    animation->setEndValue(containerRect());
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
