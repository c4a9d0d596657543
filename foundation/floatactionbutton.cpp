/*
 * Builds frameless, always-on-top windows around a picture or an adopted widget and turns mouse
 * events into a drag or a click. A press stores the offset from the cursor to the window's corner,
 * a move adds that offset back to the cursor to find the new corner, and the release emits
 * clicked() only if no move passed the threshold.
 */
#include "foundation/floatactionbutton.h"

#include "foundation/ambientwindow.h"
#include "foundation/scale.h"
#include "foundation/settings.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>

FloatActionButton::FloatActionButton(bool savePosition, const QString &key, QWidget *parent)
    : QWidget(parent), mSavePosition(savePosition), mKey(key)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    AmbientWindow::mark(this);
    // close() also deletes the button, so a pointer kept by its creator is dead after that.
    setAttribute(Qt::WA_DeleteOnClose);
}

FloatActionButton *FloatActionButton::createFromImage(const QString &imagePath, bool savePosition,
                                                      const QString &key)
{
    auto *button = new FloatActionButton(savePosition, key);
    const QPixmap picture(imagePath); // own picture: the program's own ":/" buttons
    const QSize size(scaledInt(picture.width()), scaledInt(picture.height()));
    auto *label = new QLabel(button);
    label->setPixmap(picture);
    // Below the design width the picture shrinks with the label instead of being cut off.
    label->setScaledContents(true);
    label->setGeometry(QRect(QPoint(0, 0), size));
    button->setFixedSize(size);
    return button;
}

FloatActionButton *FloatActionButton::createFromWidget(QWidget *widget, bool savePosition, const QString &key)
{
    auto *button = new FloatActionButton(savePosition, key);
    widget->setParent(button);
    widget->move(0, 0);
    button->setFixedSize(widget->size());
    return button;
}

void FloatActionButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    mDragOffset = pos() - event->globalPos();
    mMoved = false;
}

void FloatActionButton::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint target = event->globalPos() + mDragOffset;
    // Measured from where the window is now, not from the press, so after a step the next one
    // needs more than 5 px again. From (100, 100) a target of (105, 105) is ignored, while (106,
    // 100) moves the window.
    if (qAbs(target.y() - y()) <= 5 && qAbs(target.x() - x()) <= 5)
        return;
    move(target);
    mMoved = true;
    if (mSavePosition)
        Settings::instance()->setFloatActionPos(mKey, target.x(), target.y());
}

void FloatActionButton::mouseReleaseEvent(QMouseEvent *)
{
    if (!mMoved)
        Q_EMIT clicked();
    mMoved = false;
}
