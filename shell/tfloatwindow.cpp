#include "shell/tfloatwindow.h"

#include "foundation/ambientwindow.h"
#include "foundation/scale.h"
#include "foundation/screenplacement.h"
#include "shell/rightedgeplacement.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>

namespace {
// A finger wobbles: smaller steps than this are not a drag.
constexpr int kFloatDragStep = 6;
// The handle never goes above this line (design pixels).
constexpr int kFloatTopLimit = 135;
} // namespace

TFloatWindow::TFloatWindow(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    AmbientWindow::mark(this);

    auto *background = new QLabel(this);
    background->setObjectName(QStringLiteral("bg"));
    background->setGeometry(QRect(QPoint(0, 0), RightEdgePlacement::handleSize()));
    background->setStyleSheet(QStringLiteral("QLabel { border-image: url(:/timages/t_float_bg.png); }"));
    background->setAlignment(Qt::AlignCenter);

    auto *arrow = new QLabel(this);
    arrow->setObjectName(QStringLiteral("arrow"));
    arrow->setGeometry(scaledInt(20), scaledInt(12), scaledInt(30), scaledInt(30));
    arrow->setScaledContents(true);
    arrow->setPixmap(QPixmap(QStringLiteral(":/timages/t_arrow_left.png")));

    setFixedSize(RightEdgePlacement::handleSize());
}

void TFloatWindow::mousePressEvent(QMouseEvent *event)
{
    // Only the left button starts a drag; any other press leaves the last offset.
    if (event->button() != Qt::LeftButton)
        return;
    mPressOffsetY = y() - event->globalPos().y();
    mMoved = false;
}

void TFloatWindow::mouseMoveEvent(QMouseEvent *event)
{
    const int newY = event->globalPos().y() + mPressOffsetY;
    if (qAbs(newY - y()) >= kFloatDragStep) {
        move(x(), newY);
        mMoved = true;
    }
}

void TFloatWindow::mouseReleaseEvent(QMouseEvent *)
{
    if (mMoved) {
        // Dropped anywhere, the handle stays inside the screen's usable area, clear of its top.
        const QRect area = ScreenPlacement::usableArea();
        const int limit = area.y() + scaledInt(kFloatTopLimit);
        const int top = qMax(limit, qMin(y(), area.y() + area.height() - height()));
        if (top != y())
            move(x(), top);
        Q_EMIT pos_changed(top);
    } else {
        Q_EMIT show_main();
    }
    mMoved = false;
}
