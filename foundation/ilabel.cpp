#include "foundation/ilabel.h"

#include <QMetaMethod>
#include <QMouseEvent>

#include <algorithm>

namespace {

// Inside the square of 5 px around the point, edges included.
bool near(const QPoint &a, const QPoint &b)
{
    return qAbs(a.x() - b.x()) <= 5 && qAbs(a.y() - b.y()) <= 5;
}

} // namespace

ILabel::ILabel(QWidget *parent) : QLabel(parent) {}

void ILabel::setBaseGeometry(int x, int y, int w, int h)
{
    mBaseGeometry = QRect(x, y, w, h);
    setGeometry(mBaseGeometry);
}

void ILabel::setBaseFont(const QFont &font)
{
    mBaseFont = font;
    setFont(font);
}

void ILabel::scale(float sx, float sy)
{
    setGeometry(int(float(mBaseGeometry.x()) * sx), int(float(mBaseGeometry.y()) * sy),
                int(float(mBaseGeometry.width()) * sx), int(float(mBaseGeometry.height()) * sy));
    // The text grows with the box's smaller stretch: a box stretched wider than tall keeps its
    // letters inside it.
    QFont scaled = mBaseFont;
    const int size = int(float(mBaseFont.pointSize()) * std::min(sx, sy));
    // A font set by pixel size has no point size; a zero size would be refused anyway.
    if (size > 0)
        scaled.setPointSize(size);
    setFont(scaled);
}

// Positions on the screen, as for IWidget: a label inside a drag-scrolled area moves with the
// finger.
void ILabel::mousePressEvent(QMouseEvent *event)
{
    mPressPoint = event->globalPos();
    mMoved = false;
    event->ignore();
}

void ILabel::mouseMoveEvent(QMouseEvent *event)
{
    if (!mMoved && !near(mPressPoint, event->globalPos()))
        mMoved = true;
    event->ignore();
}

void ILabel::mouseReleaseEvent(QMouseEvent *event)
{
    if (mMoved)
        return;
    // However long the press: a finger on a touch board rests longer than a mouse click.
    if (near(mPressPoint, event->globalPos()))
        Q_EMIT clicked();
}

void ILabel::connectNotify(const QMetaMethod &signal)
{
    if (signal == QMetaMethod::fromSignal(&ILabel::clicked))
        setFocusPolicy(Qt::TabFocus);
}
