/*
 * Shows a ball picture with two numbers over it, the total above and the current points below. The
 * constructor builds the three labels, and the setters only change their text or picture.
 * mBallOpacity records the strength the ball was last painted at, so setHighlighted repaints it
 * only on a change.
 */
#include "quiz/basketwidget.h"

#include "foundation/ilabel.h"
#include "foundation/scale.h"

#include <QPainter>
#include <QPixmap>

namespace {
constexpr qreal kDimmedBall = 0.3;

// The ball at the given strength. Painted into the picture rather than through a graphics effect:
// an effect's cached picture stays behind when the dropping basket moves.
QPixmap basketBall(qreal opacity)
{
    const QPixmap ball(QStringLiteral(":/images/ball.png"));
    // A missing picture is returned as it is, since a painter cannot work on the empty pixmap that
    // would be made from its size.
    if (opacity >= 1.0 || ball.isNull())
        return ball;
    QPixmap faded(ball.size());
    // A new pixmap's content is undefined; without this fill the faded ball would be blended over
    // whatever it held.
    faded.fill(Qt::transparent);
    QPainter painter(&faded);
    painter.setOpacity(opacity);
    painter.drawPixmap(0, 0, ball);
    return faded;
}

// `y` is in unscaled units like the 50 x 30 size; scaledInt converts it here, so callers pass
// plain numbers.
ILabel *basketNumber(QWidget *parent, int y)
{
    auto *label = new ILabel(parent);
    label->setBaseGeometry(0, scaledInt(y), scaledInt(50), scaledInt(30));
    label->setAlignment(Qt::AlignCenter);
    QFont font(QStringLiteral("微软雅黑"));
    font.setPointSize(scaledFontPointSize(20));
    label->setBaseFont(font);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: white;"));
    label->setText(QStringLiteral("0"));
    return label;
}
} // namespace

BasketWidget::BasketWidget(QWidget *parent) : IWidget(parent)
{
    // Created before the numbers: later siblings lie on top, so the ball does not cover them.
    mBall = new ILabel(this);
    mBall->setBaseGeometry(0, 0, scaledInt(50), scaledInt(92));
    mBall->setScaledContents(true);
    mBall->setPixmap(basketBall(mBallOpacity));
    mTotal = basketNumber(this, 10);
    mCurrent = basketNumber(this, 61);
}

void BasketWidget::setTotal(int total)
{
    mTotal->setText(QString::number(total));
}

void BasketWidget::setCurrent(int current)
{
    mCurrent->setText(QString::number(current));
}

void BasketWidget::setHighlighted(bool highlighted)
{
    mHighlighted = highlighted;
    const qreal opacity = highlighted ? 1.0 : kDimmedBall;
    // The exact comparison works because mBallOpacity starts at the same 0.3 as kDimmedBall. If
    // only one of them changed, the first call with false would repaint the ball.
    if (opacity != mBallOpacity) {
        mBallOpacity = opacity;
        mBall->setPixmap(basketBall(mBallOpacity));
    }
}

void BasketWidget::scale(float sx, float sy)
{
    IWidget::scale(sx, sy);
    mBall->scale(sx, sy);
    mTotal->scale(sx, sy);
    mCurrent->scale(sx, sy);
}

QString BasketWidget::totalText() const
{
    return mTotal->text();
}

QString BasketWidget::currentText() const
{
    return mCurrent->text();
}

qreal BasketWidget::ballOpacity() const
{
    return mBallOpacity;
}
