#include "quiz/texamfloatwindow.h"

#include "foundation/compositorshape.h"
#include "foundation/labelfit.h"
#include "foundation/scale.h"

#include <QLabel>
#include <QMouseEvent>

namespace {

constexpr int kFloatDragThreshold = 5;

// The labels reach to where the pill's round end begins, and their font shrinks for counts and
// times that would not fit even there ("100人未提交").
void setFloatLabelText(QLabel *label, const QString &text)
{
    LabelFit::setFittedText(label, text, QStringLiteral("color:white;font:%1px Microsoft Yahei;"),
                            scaledFontPixelSize(20));
}

} // namespace

TExamFloatWindow::TExamFloatWindow(QWidget *parent) : QWidget(parent)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(scaledInt(210), scaledInt(90));

    auto *bg = new QWidget(this);
    bg->setObjectName(QStringLiteral("bg"));
    bg->setGeometry(0, 0, scaledInt(210), scaledInt(90));
    bg->setStyleSheet(QStringLiteral("background-color: #FB4579;border-radius:%1px;").arg(scaledInt(45)));
    CompositorShape::keepCutToPanel(this, bg, scaledInt(45));

    auto *icon = new QLabel(this);
    icon->setGeometry(scaledInt(15), scaledInt(9), scaledInt(60), scaledInt(72));
    icon->setPixmap(QPixmap(QStringLiteral(":/timages/t_exam_float.png")));
    icon->setScaledContents(true);

    mTimeLabel = new QLabel(this);
    mTimeLabel->setGeometry(scaledInt(80), scaledInt(5), scaledInt(120), scaledInt(40));
    setFloatLabelText(mTimeLabel, QStringLiteral("30秒"));

    mCountLabel = new QLabel(this);
    mCountLabel->setGeometry(scaledInt(80), scaledInt(45), scaledInt(120), scaledInt(40));
    setFloatLabelText(mCountLabel, QStringLiteral("5人未提交"));
}

void TExamFloatWindow::setLeftTime(int time)
{
    if (time >= 0)
        setFloatLabelText(mTimeLabel, QStringLiteral("%1秒").arg(time));
}

void TExamFloatWindow::setUnAnswerCount(int count)
{
    if (count >= 0)
        setFloatLabelText(mCountLabel, QStringLiteral("%1人未提交").arg(count));
}

void TExamFloatWindow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    mOffsetX = x() - event->globalPos().x();
    mOffsetY = y() - event->globalPos().y();
    mMoved = false;
    mPressed = true;
}

void TExamFloatWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (!mPressed)
        return;
    const QPoint target(event->globalPos().x() + mOffsetX, event->globalPos().y() + mOffsetY);
    // Small moves are a trembling finger, not a drag.
    if (qAbs(target.x() - x()) > kFloatDragThreshold || qAbs(target.y() - y()) > kFloatDragThreshold) {
        move(target);
        mMoved = true;
    }
}

void TExamFloatWindow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !mPressed)
        return;
    mPressed = false;
    const bool moved = mMoved;
    mMoved = false;
    if (!moved)
        Q_EMIT clicked();
}
