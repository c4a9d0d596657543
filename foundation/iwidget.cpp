#include "foundation/iwidget.h"

#include "foundation/scale.h"

#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

IWidget::IWidget(QWidget *parent) : QWidget(parent) {}

void IWidget::setBaseGeometry(int x, int y, int w, int h)
{
    mBaseGeometry = QRect(x, y, w, h);
    setGeometry(mBaseGeometry);
}

void IWidget::scale(float sx, float sy)
{
    setGeometry(int(float(mBaseGeometry.x()) * sx), int(float(mBaseGeometry.y()) * sy),
                int(float(mBaseGeometry.width()) * sx), int(float(mBaseGeometry.height()) * sy));
}

// Travel is measured on the screen, not in the item's own coordinates: inside a drag-scrolled
// area the item moves along with the finger, so its own coordinates would show no travel and
// every drag would end in a click.
void IWidget::mousePressEvent(QMouseEvent *event)
{
    mPressPoint = event->globalPos();
    mMoved = false;
    // Let the press reach the parent too: a scroll area above us starts its drag from it.
    event->ignore();
}

void IWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (!mMoved && (event->globalPos() - mPressPoint).manhattanLength() >= scaledInt(10))
        mMoved = true;
    event->ignore();
}

void IWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (!mMoved)
        Q_EMIT clicked();
    event->accept();
}

void IWidget::paintEvent(QPaintEvent *)
{
    // Without this a plain QWidget subclass ignores the background of its style sheet.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void IWidget::connectNotify(const QMetaMethod &signal)
{
    if (signal == QMetaMethod::fromSignal(&IWidget::clicked))
        setFocusPolicy(Qt::TabFocus);
}
